#pragma once
// The bridge's access token: who holds it may call commands.

#include <string>
#include <string_view>

namespace sk::bridge {

// Compares in time that depends only on the lengths, never on where the texts differ.
bool token_equal(std::string_view given, std::string_view expected);

// A token is 16 to 256 characters of [A-Za-z0-9._~-]: it travels in a header and is written into
// the page's script, and these characters need no escaping in either.
bool token_acceptable(std::string_view token);

// Random bytes from the kernel, as lower-case hex (2 characters per byte).
std::string random_hex(std::size_t bytes);

}  // namespace sk::bridge
