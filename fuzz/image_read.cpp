// Any bytes as a raster image: recognised, measured and (except PNG and JPEG) decoded and written as
// PNG, answering the image or one error, never a crash. Sides are bounded lower than in the program
// so that each run stays short; the codecs' paths are the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/base64.hpp"
#include "io-import/image_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto r = sk::imp::decode_image_with_side_limit(bytes, 512);
    if (r) {
        if (r->width_px < 1 || r->width_px > 512 || r->height_px < 1 || r->height_px > 512) std::abort();
        if (!sk::base64_decode(r->data)) std::abort();
    } else if (r.error().display().empty()) {
        std::abort();
    }
    return 0;
}
