// Any bytes as the JSON text of a record: reading answers with the record or one error, never a
// crash; what reads is written back, and that text reads again and writes the same bytes. The
// first byte picks the record, so small inputs reach the inner readers directly.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "model/json/parse.hpp"
#include "model/json/writer.hpp"

using namespace sk;
using namespace sk::doc;

namespace {

template <class T>
std::string write_or_die(const T& value) {
    std::string out;
    json::StringSink sink(out);
    json::PrettyJsonWriter w(sink);
    // Whatever was read from a parse is finite and no deeper than the parse allowed.
    if (!write_json(w, value).ok() || !w.finish().ok()) std::abort();
    return out;
}

template <class T>
void round_trip(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return;
    auto first = read_json_value<T>(std::move(parsed).value());
    if (!first) return;
    const std::string written = write_or_die(*first);
    auto again = json::parse(written);
    if (!again) std::abort();
    auto second = read_json_value<T>(std::move(again).value());
    if (!second || write_or_die(*second) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 8) {
        case 0:
            round_trip<Document>(text);
            break;
        case 1:
            round_trip<Page>(text);
            break;
        case 2:
            round_trip<Entity>(text);
            break;
        case 3:
            round_trip<TitleBlock>(text);
            break;
        case 4:
            round_trip<LegendItem>(text);
            break;
        case 5:
            round_trip<ObjectInfo>(text);
            break;
        case 6:
            round_trip<Finding>(text);
            break;
        case 7:
            round_trip<NewPlanDraft>(text);
            break;
    }
    return 0;
}
