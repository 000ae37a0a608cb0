// skarvell-pixdiff A.png B.png DIFF.png: prints "differing N of M pixels = P %" of two pictures of
// the same part of a sheet (pixel_compare.hpp tells what differs visibly) and writes the picture of
// the differences.
// skarvell-pixdiff --reduce F M A.png BIG.png DIFF.png B.png: BIG shows the same at F times the
// scale with M pixels more on every side; it is reduced and registered to A (pixel_compare.hpp),
// the reduction written to B, and the offset printed as well.
// skarvell-pixdiff --text-rows A.png B.png X0 X1: the lengths of the rows of text in both pictures
// between the fractions X0 and X1 of their width (pixel_compare.hpp tells what counts as a row and
// how one is held to the other), A's against B's, and the largest difference as "text lengths
// differ by at most P %".

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "pixel_compare.hpp"

using sk::bench::Picture;

namespace {

bool write_png(const char* path, const Picture& p) {
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(p.w);
    out.height = static_cast<png_uint_32>(p.h);
    out.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&out, path, 0, p.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", path, out.message);
        return false;
    }
    return true;
}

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

int text_rows(const char* pa, const char* pb, double f0, double f1) {
    Picture a, b;
    if (!read_png(pa, a) || !read_png(pb, b)) return 1;
    if (a.w != b.w || a.h != b.h) {
        std::fprintf(stderr, "the pictures differ in size: %dx%d and %dx%d\n", a.w, a.h, b.w, b.h);
        return 1;
    }
    const int x0 = static_cast<int>(f0 * a.w), x1 = static_cast<int>(f1 * a.w);
    const auto ra = sk::bench::ink_rows(a, x0, x1), rb = sk::bench::ink_rows(b, x0, x1);
    if (ra.empty() || ra.size() != rb.size()) {
        std::fprintf(stderr, "rows of text: %zu in %s, %zu in %s\n", ra.size(), pa, rb.size(), pb);
        return 1;
    }
    double worst = 0;
    for (std::size_t i = 0; i < ra.size(); ++i) {
        const double off = 100.0 * (sk::bench::row_stretch(a, ra[i], b, rb[i]) - 1.0);
        worst = std::max(worst, std::fabs(off));
        std::printf("text row at %d-%d: edges %.2f px and %.2f px apart, letter for letter %+.2f %%\n", ra[i].top,
                    ra[i].bottom, ra[i].length(), rb[i].length(), off);
    }
    std::printf("text lengths differ by at most %.2f %%\n", worst);
    return 0;
}

int main(int argc, char** argv) {
    Picture a, b, diff;
    long differing = 0;
    if (argc == 6 && std::string_view(argv[1]) == "--text-rows")
        return text_rows(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]));
    if (argc == 8 && std::string_view(argv[1]) == "--reduce") {
        const int factor = std::atoi(argv[2]), margin = std::atoi(argv[3]);
        Picture big;
        if (factor < 1 || margin < 0 || !read_png(argv[4], a) || !read_png(argv[5], big)) return 1;
        if (big.w < a.w * factor + 2 * margin || big.h < a.h * factor + 2 * margin) {
            std::fprintf(stderr, "the larger picture is too small: %dx%d for %dx%d\n", big.w, big.h, a.w,
                         a.h);
            return 1;
        }
        auto r = sk::bench::registered(a, big, factor, margin);
        b = std::move(r.picture);
        differing = sk::bench::visibly_differing(a, b, &diff);
        if (!write_png(argv[6], diff) || !write_png(argv[7], b)) return 1;
        std::printf("registered at %+.2f %+.2f px\n", r.dx, r.dy);
    } else if (argc == 4) {
        if (!read_png(argv[1], a) || !read_png(argv[2], b)) return 1;
        if (a.w != b.w || a.h != b.h || a.w == 0 || a.h == 0) {
            std::fprintf(stderr, "the pictures differ in size: %dx%d and %dx%d\n", a.w, a.h, b.w, b.h);
            return 1;
        }
        differing = sk::bench::visibly_differing(a, b, &diff);
        if (!write_png(argv[3], diff)) return 1;
    } else {
        std::fprintf(stderr,
                     "usage: skarvell-pixdiff A.png B.png DIFF.png\n"
                     "       skarvell-pixdiff --reduce F M A.png BIG.png DIFF.png B.png\n"
                     "       skarvell-pixdiff --text-rows A.png B.png X0 X1\n");
        return 2;
    }
    const long total = static_cast<long>(a.w) * a.h;
    std::printf("differing %ld of %ld pixels = %.2f %%\n", differing, total, 100.0 * differing / total);
    return 0;
}
