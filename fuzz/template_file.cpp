// Any bytes as a user-template file: it reads as a template or fails with a positioned message;
// what reads is checked and placed on a sheet without a crash, and a template the store would keep
// is written in the file form and reads back as the same template.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "templates/layout.hpp"
#include "templates/store.hpp"

using namespace sk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = doc::read_json_text<tpl::Template>(text);
    if (!read) {
        if (read.error().message.find(" at line ") == std::string::npos) std::abort();
        return 0;
    }
    (void)tpl::place(*read, doc::Rect{10.0, 10.0, 400.0, 277.0});
    if (!tpl::validate_template(*read) || !tpl::is_user_template_id(read->id)) return 0;
    auto file = tpl::template_file_text(*read);
    if (!file) std::abort();
    auto again = doc::read_json_text<tpl::Template>(*file);
    if (!again || !(*again == *read)) std::abort();
    return 0;
}
