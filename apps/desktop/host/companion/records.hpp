#pragma once
// The companion's answers on the command channel: the address of the phone server on this PC and
// the address of a walk on the company server, each with its QR code. Written by the one record
// engine from the model's table and the one in records.cpp.

#include <cstdint>
#include <string>

#include "model/document/command_records.hpp"
#include "model/document/schema.hpp"

namespace sk::companion {

// The phone server's address: the model's record, port as a 16-bit count.
using doc::TavoInfo;

struct WalkInfo {
    std::string server;
    std::int64_t id = 0;
    std::string token;
    std::string url;
    std::string qr_svg;
    friend bool operator==(const WalkInfo&, const WalkInfo&) = default;
};

}  // namespace sk::companion

SK_SCHEMA_RECORD(sk::companion::WalkInfo)
