// skarvell-pixdiff A.png B.png DIFF.png: prints "differing N of M pixels = P %" of two pictures of
// the same part of a sheet (pixel_compare.hpp tells what differs visibly) and writes the picture of
// the differences.

#include <png.h>

#include <cstdio>

#include "pixel_compare.hpp"

using sk::bench::Picture;

namespace {

bool read_png(const char* path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out.w = static_cast<int>(image.width);
    out.h = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // Transparent pixels come out on white, as paper shows them.
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, out.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: skarvell-pixdiff A.png B.png DIFF.png\n");
        return 2;
    }
    Picture a, b, diff;
    if (!read_png(argv[1], a) || !read_png(argv[2], b)) return 1;
    if (a.w != b.w || a.h != b.h || a.w == 0 || a.h == 0) {
        std::fprintf(stderr, "the pictures differ in size: %dx%d and %dx%d\n", a.w, a.h, b.w, b.h);
        return 1;
    }
    const long differing = sk::bench::visibly_differing(a, b, &diff);
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(a.w);
    out.height = static_cast<png_uint_32>(a.h);
    out.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&out, argv[3], 0, diff.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", argv[3], out.message);
        return 1;
    }
    const long total = static_cast<long>(a.w) * a.h;
    std::printf("differing %ld of %ld pixels = %.2f %%\n", differing, total, 100.0 * differing / total);
    return 0;
}
