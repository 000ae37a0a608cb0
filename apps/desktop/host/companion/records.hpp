#pragma once
// The companion's answers on the command channel: the address of the phone server on this PC and
// the address of a walk on the company server, each with its QR code. Written by the one record
// engine from the tables in records.cpp.

#include <cstdint>
#include <string>

#include "model/document/schema.hpp"

namespace sk::companion {

struct TavoInfo {
    std::string url;
    std::uint32_t port = 0;  // a TCP port; the channel has no 16-bit kind
    std::string qr_svg;
    friend bool operator==(const TavoInfo&, const TavoInfo&) = default;
};

struct WalkInfo {
    std::string server;
    std::int64_t id = 0;
    std::string token;
    std::string url;
    std::string qr_svg;
    friend bool operator==(const WalkInfo&, const WalkInfo&) = default;
};

}  // namespace sk::companion

SK_SCHEMA_RECORD(sk::companion::TavoInfo)
SK_SCHEMA_RECORD(sk::companion::WalkInfo)
