#pragma once
// The bridge's command line: --port P --token T --dist DIR, each exactly once.

#include <cstdint>
#include <string>

#include "base/result.hpp"

namespace sk::bridge {

struct BridgeOptions {
    std::uint16_t port = 0;  // 0: a free port
    std::string token;
    std::string dist;
};

Result<BridgeOptions, std::string> parse_bridge_args(int argc, const char* const* argv);

}  // namespace sk::bridge
