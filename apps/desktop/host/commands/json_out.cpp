/*
 * Writes a JSON value, or a single text as a quoted JSON string, into a fresh string through the
 * compact writer.
 */
#include "commands/json_out.hpp"

namespace sk::cmd {

std::string compact_json(const json::Value& v) {
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    write_json_value(w, v);
    (void)w.finish();
    return out;
}

std::string json_string(std::string_view s) {
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    w.string(s);
    (void)w.finish();
    return out;
}

}  // namespace sk::cmd
