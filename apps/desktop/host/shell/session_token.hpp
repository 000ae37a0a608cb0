#pragma once
// The companion's session token: a version-4 UUID from the system's random source, written as 32
// lower-case hex digits without hyphens.

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"

namespace sk::host {

// Formats 16 random bytes as such a token, setting the version and variant bits.
std::string format_uuid_v4_hex(std::array<uint8_t, 16> bytes);

// Fails only when the system's random source cannot be read.
Result<std::string, std::string> new_session_token();

}  // namespace sk::host
