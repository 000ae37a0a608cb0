#pragma once
// Just enough JSON for the bridge's own envelopes ({"cmd": …, "args": …} and the test endpoints):
// a whole text is checked once, then the members of an object are handed out as spans of the
// original text. Values the bridge passes on (command arguments, dialog answers, event payloads)
// travel as the text the peer sent, never re-encoded.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace sk::bridge {

inline constexpr int kMaxJsonDepth = 128;

enum class JsonKind { Null, Bool, Number, String, Array, Object };

struct JsonMember {
    std::string key;         // decoded
    std::string_view value;  // the member's value as it stands in the text, without surrounding blanks
};

// Checks that text is exactly one JSON value (blanks around it allowed) in valid UTF-8, with the
// project's nesting bound: the outermost array or object counts as 1 and level kMaxJsonDepth is
// refused. Answers the value without the surrounding blanks.
Result<std::string_view, std::string> json_check(std::string_view text);

// The kind of a checked value.
JsonKind json_kind(std::string_view value);

// The members of a checked object in their order. A repeated key fails with its name.
Result<std::vector<JsonMember>, std::string> json_members(std::string_view object);

// The elements of a checked array in their order.
std::vector<std::string_view> json_elements(std::string_view array);

// The decoded text of a checked string value (escapes resolved, lone surrogates as U+FFFD).
std::string json_string(std::string_view value);

// The member with this key, if present.
std::optional<std::string_view> json_find(const std::vector<JsonMember>& members, std::string_view key);

// A JSON string literal for text; invalid UTF-8 sequences become U+FFFD.
std::string json_quote_text(std::string_view text);

}  // namespace sk::bridge
