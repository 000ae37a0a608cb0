#pragma once
// Reading the members of a script value the page sent.

#include <jsc/jsc.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sk::platform::js {

// The member as text when it is a string; none when absent or of another kind.
std::optional<std::string> string_property(JSCValue* object, const char* name);
// none: the member is neither absent, null nor a string (a wrong kind); inner none: absent or null.
std::optional<std::optional<std::string>> optional_string_property(JSCValue* object, const char* name);
std::optional<bool> bool_property(JSCValue* object, const char* name);
// The member as bytes when it is an array of integers 0–255.
std::optional<std::vector<uint8_t>> byte_array_property(JSCValue* object, const char* name);
// The member's value (a new reference) unless absent or undefined.
JSCValue* property(JSCValue* object, const char* name);

}  // namespace sk::platform::js
