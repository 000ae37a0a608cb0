#pragma once
// The texts of reading errors: how a found value is described and the message templates that
// every record reader fills. Built here once so that all readers say exactly the same thing.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "model/json/value.hpp"

namespace sk::json {

// "null", "boolean `true`", "integer `-3`", "floating point `2.0`", "string \"a\\\"b\"",
// "sequence", "map".
std::string describe(const Value& value);
std::string describe_bool(bool value);
std::string describe_uint(std::uint64_t value);
std::string describe_negint(std::int64_t value);
std::string describe_float(double value);
// The word string and the text between quotation marks; inside them quotation marks and
// backslashes get a backslash, tab, line feed, carriage return and U+0000 become \t, \n, \r,
// \0, and other characters that do not print (controls, format characters, separators other
// than the blank, unassigned code points, combining marks) become \u{hex}.
std::string describe_string(std::string_view text);

// Message templates.
std::string missing_field(std::string_view key);    // missing field `key`
std::string duplicate_field(std::string_view key);  // duplicate field `key`
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
// unknown variant `name`, expected `a` | `a` or `b` | one of `a`, `b`, `c`
std::string unknown_variant(std::string_view name, std::span<const std::string_view> variants);
std::string unknown_variant(std::string_view name, std::initializer_list<std::string_view> variants);
// The expected list alone, as in the unknown-variant message.
std::string variant_list(std::span<const std::string_view> variants);
// "1 element in sequence" / "N elements in sequence": the surplus text of buffered array forms.
std::string elements_in_sequence(std::size_t count);
// "message at line L column C": how readers of JSON text report where they stopped.
std::string at_position(std::string_view message, Position position);

}  // namespace sk::json
