/*
 * Turns found JSON values and schema tables into the texts of reading errors. The functions that
 * name a found value describe it first and hand that text to the JSON templates. The others spell
 * out from a table what was expected, so a message follows the table when it changes.
 */
#include "model/document/messages.hpp"

#include "model/json/describe.hpp"

namespace sk::doc::msg {

std::string describe(const json::Value& v) { return json::describe(v); }
std::string missing_field(std::string_view key) { return json::missing_field(key); }
std::string duplicate_field(std::string_view key) { return json::duplicate_field(key); }

std::string invalid_type(const json::Value& found, std::string_view expected) {
    return json::invalid_type(json::describe(found), expected);
}
std::string invalid_value(const json::Value& found, std::string_view expected) {
    return json::invalid_value(json::describe(found), expected);
}
std::string invalid_length(std::size_t length, std::string_view expected) {
    return json::invalid_length(length, expected);
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
    return json::unknown_variant(name, names);
}

// The tags are gathered in a fixed array, so at most the first 32 variants are named. The views
// point at the table's own texts, and nothing is copied before the message is built.
std::string unknown_variant(std::string_view name, const schema::UnionTable& u) {
    std::string_view tags[32];
    const std::size_t n = u.variants.size() < 32 ? u.variants.size() : 32;
    for (std::size_t i = 0; i < n; ++i) tags[i] = u.variants[i].tag;
    return json::unknown_variant(name, std::span<const std::string_view>(tags, n));
}

std::string record_text(const schema::RecordTable& table) {
    return std::string(table.variant ? "struct variant " : "struct ") + std::string(table.name);
}

std::string record_array_text(const schema::RecordTable& table) {
    std::size_t n = 0;
    // Fields that are only written take no element when reading, so they are not counted: two
    // readable fields and one written one give "with 2 elements".
    for (const schema::Field& f : table.fields) n += f.presence != schema::Presence::WriteOnly;
    return record_text(table) + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

std::string union_text(const schema::UnionTable& u) {
    return "internally tagged enum " + std::string(u.name);
}

std::string elements_in_sequence(std::size_t n) { return json::elements_in_sequence(n); }

}  // namespace sk::doc::msg
