// Any bytes as a JSON text of its own read as one of the records that cross the command channel
// (the symbol library file, a phone's upload, the last draft, and the arguments the page sends):
// reading answers with the record or one error, never a crash. What reads is written as a reply,
// and that reply reads again as a command argument to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model/document/command_records.hpp"
#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "model/json/parse.hpp"

using namespace sk;
using namespace sk::doc;

namespace {

template <class T>
void round_trip(std::string_view text) {
    auto first = read_json_text<T>(text);
    if (!first) {
        // Every failure of a text says where reading stopped.
        if (first.error().message.find(" at line ") == std::string::npos) std::abort();
        return;
    }
    auto written = reply_json(*first);
    if (!written) std::abort();
    auto parsed = json::parse(*written);
    if (!parsed) std::abort();
    auto second = read_argument<T>(std::move(parsed).value());
    if (!second) std::abort();
    if (!(*second == *first)) {
        // A value passed on unread keeps repeated keys from a text, which the argument's sorted
        // view folds; the reply of both is what the peer sees.
        auto again = reply_json(*second);
        if (!again) std::abort();
        auto reread = read_argument<T>(json::parse(*again).value());
        if (!reread || !(*reread == *second)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 12) {
        case 0:
            round_trip<SymbolLibrary>(text);
            break;
        case 1:
            round_trip<TavoUpload>(text);
            break;
        case 2:
            round_trip<NewPlanDraft>(text);
            break;
        case 3:
            round_trip<Document>(text);
            break;
        case 4:
            round_trip<Template>(text);
            break;
        case 5:
            round_trip<Table>(text);
            break;
        case 6:
            round_trip<TavoSession>(text);
            break;
        case 7:
            round_trip<std::vector<PrimitiveLayer>>(text);
            break;
        case 8:
            round_trip<std::vector<PageSvg>>(text);
            break;
        case 9:
            round_trip<LockOwner>(text);
            break;
        case 10:
            round_trip<AutosaveInfo>(text);
            break;
        case 11:
            round_trip<Published>(text);
            break;
    }
    return 0;
}
