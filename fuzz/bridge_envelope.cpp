// Any bytes as the body of a bridge call: the checker accepts or refuses, never crashes, and the
// parts it hands out of an accepted text are themselves whole JSON values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bridge/json_view.hpp"

using namespace sk::bridge;

namespace {

void walk(std::string_view v, int depth) {
    if (!json_check(v).ok() || depth > kMaxJsonDepth) std::abort();
    switch (json_kind(v)) {
        case JsonKind::Object: {
            auto members = json_members(v);
            if (!members.ok()) return;
            for (const auto& m : *members) walk(m.value, depth + 1);
            break;
        }
        case JsonKind::Array:
            for (auto e : json_elements(v)) walk(e, depth + 1);
            break;
        case JsonKind::String: {
            auto text = json_string(v);
            auto quoted = json_quote_text(text);
            if (!json_check(quoted).ok() || json_string(quoted) != text) std::abort();
            break;
        }
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto v = json_check(text);
    if (v.ok()) walk(*v, 0);
    // Whatever the bytes, quoting them yields a string the checker accepts.
    if (!json_check(json_quote_text(text)).ok()) std::abort();
    return 0;
}
