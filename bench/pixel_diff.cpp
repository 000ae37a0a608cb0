// Compares two pictures of the same part of a sheet, the window's and the printed one, as a person
// would see them, for the desktop smoke test:
//
//   skarvell-pixdiff A.png B.png DIFF.png     prints "differing N of M pixels = P %"
//
// A pixel differs visibly when
// - its colour in one picture has no counterpart within 64 of 255 in every channel among the nine
//   pixels around it in the other picture, looked for both ways: a missing or added line, letter
//   or sign, a changed colour. The one-pixel neighbourhood absorbs an edge that one rasteriser puts
//   half a pixel further than the other, and the half pixel by which the pictures may be out of
//   register; 64 absorbs the different antialiasing of edges;
// - or both pictures are flat there (no neighbour more than 6 off) and a channel differs by more
//   than 24: a tint that is lighter, darker or missing over an area, as two translucent rooms over
//   each other make it, is plain to see at that difference, and away from edges no antialiasing
//   explains it. The screen-only drawing-area frame (#e2e8f0 on white, at most 29 off) is a line,
//   not an area, and stays below the first rule.
// DIFF.png shows A faded, the differing pixels red where B is darker and blue where A is.

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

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

constexpr int kEdgeTolerance = 64;
constexpr int kFlatTolerance = 24;
constexpr int kFlatness = 6;

bool alike(const unsigned char* a, const unsigned char* b) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > kEdgeTolerance) return false;
    return true;
}

// Whether the colour of `p` at (x, y) is found in `q` at (x, y) or one of its eight neighbours.
bool matched(const Picture& p, const Picture& q, int x, int y) {
    const unsigned char* v = p.at(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int qx = x + dx, qy = y + dy;
            if (qx < 0 || qy < 0 || qx >= q.w || qy >= q.h) continue;
            if (alike(v, q.at(qx, qy))) return true;
        }
    return false;
}

// Whether no neighbour of (x, y) is more than kFlatness off its colour in any channel.
bool flat(const Picture& p, int x, int y) {
    const unsigned char* v = p.at(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int qx = x + dx, qy = y + dy;
            if (qx < 0 || qy < 0 || qx >= p.w || qy >= p.h) continue;
            const unsigned char* q = p.at(qx, qy);
            for (int c = 0; c < 3; ++c)
                if (std::abs(v[c] - q[c]) > kFlatness) return false;
        }
    return true;
}

bool tint_differs(const Picture& a, const Picture& b, int x, int y) {
    const unsigned char* va = a.at(x, y);
    const unsigned char* vb = b.at(x, y);
    bool off = false;
    for (int c = 0; c < 3; ++c) off = off || std::abs(va[c] - vb[c]) > kFlatTolerance;
    return off && flat(a, x, y) && flat(b, x, y);
}

int ink(const unsigned char* v) { return 765 - v[0] - v[1] - v[2]; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: skarvell-pixdiff A.png B.png DIFF.png\n");
        return 2;
    }
    Picture a, b;
    if (!read_png(argv[1], a) || !read_png(argv[2], b)) return 1;
    if (a.w != b.w || a.h != b.h || a.w == 0 || a.h == 0) {
        std::fprintf(stderr, "the pictures differ in size: %dx%d and %dx%d\n", a.w, a.h, b.w, b.h);
        return 1;
    }
    std::vector<unsigned char> diff(a.rgb.size());
    long differing = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            unsigned char* d = &diff[(static_cast<std::size_t>(y) * a.w + x) * 3];
            const unsigned char* va = a.at(x, y);
            const unsigned char* vb = b.at(x, y);
            if (matched(a, b, x, y) && matched(b, a, x, y) && !tint_differs(a, b, x, y)) {
                for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(255 - (255 - va[c]) / 4);
                continue;
            }
            ++differing;
            const bool b_darker = ink(vb) >= ink(va);
            d[0] = b_darker ? 220 : 30;
            d[1] = 30;
            d[2] = b_darker ? 30 : 220;
        }
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(a.w);
    out.height = static_cast<png_uint_32>(a.h);
    out.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&out, argv[3], 0, diff.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", argv[3], out.message);
        return 1;
    }
    const long total = static_cast<long>(a.w) * a.h;
    std::printf("differing %ld of %ld pixels = %.2f %%\n", differing, total, 100.0 * differing / total);
    return 0;
}
