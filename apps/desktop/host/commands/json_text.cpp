/*
 * Sorts object members by key, in place and at every depth, stopping at the first repeated key
 * found; it also words read errors with or without their position.
 */
#include "commands/json_text.hpp"

#include <algorithm>
#include <tuple>

#include "model/json/describe.hpp"

namespace sk::cmd {

Result<void, std::string> to_document_view(json::Value& value) {
    if (value.is_array()) {
        for (json::Value& e : value.as_array()) SK_TRY(to_document_view(e));
        return {};
    }
    if (!value.is_object()) return {};
    json::Object& members = value.as_object();
    std::stable_sort(members.begin(), members.end(),
                     [](const json::Member& a, const json::Member& b) { return a.key < b.key; });
    // After a stable sort the first of two equal keys is the earlier one in the text.
    for (std::size_t i = 1; i < members.size(); ++i) {
        // Sorting has put equal keys side by side, so comparing neighbours is enough.
        if (members[i].key == members[i - 1].key) {
            return Err{json::at_position(json::duplicate_field(members[i].key), members[i].key_position)};
        }
    }
    // Nested values come after this object's own keys, so a repeat here is reported before a
    // deeper one.
    for (json::Member& m : members) SK_TRY(to_document_view(m.value));
    return {};
}

std::string read_error_text(const doc::ReadError& e, bool from_text) {
    return from_text && e.position.line != 0 ? json::at_position(e.message, e.position) : e.message;
}

}  // namespace sk::cmd
