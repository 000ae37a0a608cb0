#pragma once
// Base64 in the standard alphabet (A-Z a-z 0-9 + /) with "=" padding. The decoder accepts only the
// canonical form, so every text it accepts is exactly what the encoder gives for the decoded bytes.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sk {

std::string base64_encode(std::string_view bytes);
void base64_encode_append(std::string_view bytes, std::string& out);

// Fails with a German description of the first fault: a length that is no multiple of four, a
// character outside the alphabet (white space, "-" and "_" included), misplaced or missing padding,
// or unused bits of the last character that are not zero.
Result<std::string, std::string> base64_decode(std::string_view text);

// Exact decoded size of a text that base64_decode accepts (an upper bound otherwise).
std::size_t base64_decoded_size(std::string_view text);

}  // namespace sk
