// Any bytes: the parser must answer with a value or an error, never crash, and what it accepts
// must survive writing and reading back unchanged in both layouts.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/json/describe.hpp"
#include "model/json/parse.hpp"
#include "model/json/writer.hpp"

using namespace sk::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto sorted = parse(text);
    auto in_text_order = parse(text, {MemberOrder::Text});
    if (sorted.ok() != in_text_order.ok()) std::abort();
    if (!sorted.ok()) {
        if (sorted.error().text() != in_text_order.error().text()) std::abort();
        return 0;
    }
    Value resorted = *in_text_order;
    sort_all_members(resorted);
    if (!(resorted == *sorted)) std::abort();

    for (const std::string& written : {to_pretty_text(*sorted), to_compact_text(*sorted)}) {
        auto back = parse(written);
        if (!back.ok() || !(*back == *sorted)) std::abort();
    }
    if (sorted->is_string()) (void)describe(*sorted);
    return 0;
}
