// Any bytes as a DXF file: the reader and the conversion answer with the import or one error, never
// a crash, and whatever they answer can be written as the command's reply.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io-import/dxf_import.hpp"
#include "model/document/record_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto r = sk::imp::import_dxf_bytes(bytes, 1.0);
    if (r) {
        if (r->entity_count > sk::imp::kDxfEntityLimit) std::abort();
        if (!sk::doc::reply_json(*r)) std::abort();
    } else if (r.error().display().empty()) {
        std::abort();
    }
    return 0;
}
