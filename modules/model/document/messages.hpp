#pragma once
// The texts of reading errors. The templates are fixed; callers and the user interface match
// them, so they must not change.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "model/document/schema.hpp"
#include "model/json/value.hpp"

namespace sk::doc::msg {

// How a found value is named in "invalid type" and "invalid value" messages: "null",
// "boolean `true`", "integer `-3`", "floating point `2.0`", "string \"a\\tb\"", "sequence", "map".
std::string describe(const json::Value& v);

std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_type(const json::Value& found, std::string_view expected);
std::string invalid_value(const json::Value& found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);
std::string unknown_variant(std::string_view name, const schema::UnionTable& u);

// "struct Point", "struct variant Entity::Wall"
std::string record_text(const schema::RecordTable& table);
// "struct Point with 2 elements", "struct Scale with 1 element"
std::string record_array_text(const schema::RecordTable& table);
// "internally tagged enum Entity"
std::string union_text(const schema::UnionTable& u);
// "4 elements in sequence", "1 element in sequence"
std::string elements_in_sequence(std::size_t n);

}  // namespace sk::doc::msg
