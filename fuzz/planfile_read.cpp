// Plan files come from anywhere (shared folders, mail attachments): the reader must refuse any
// bytes with an error and never crash, leak or inflate beyond its limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/files/plan_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)sk::files::read_plan_bytes(bytes);
    return 0;
}
