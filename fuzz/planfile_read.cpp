// Plan files come from anywhere (shared folders, mail attachments): the reader must refuse any
// bytes with an error and never crash, leak or inflate beyond its limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/files/plan_container.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto reader = sk::files::PlanContainerReader::open_bytes(bytes);
    if (!reader) return 0;
    (void)reader->read_document_json();
    for (std::string_view id : {"a", "img", "photo-1"}) (void)reader->read_asset(id);
    return 0;
}
