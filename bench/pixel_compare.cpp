#include "pixel_compare.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace sk::bench {

namespace {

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

long visibly_differing(const Picture& a, const Picture& b, Picture* diff) {
    if (diff) {
        diff->w = a.w;
        diff->h = a.h;
        diff->rgb.assign(a.rgb.size(), 0);
    }
    long differing = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const unsigned char* va = a.at(x, y);
            const unsigned char* vb = b.at(x, y);
            const bool same = matched(a, b, x, y) && matched(b, a, x, y) && !tint_differs(a, b, x, y);
            if (!same) ++differing;
            if (!diff) continue;
            unsigned char* d = &diff->rgb[(static_cast<std::size_t>(y) * a.w + x) * 3];
            if (same) {
                for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(255 - (255 - va[c]) / 4);
                continue;
            }
            const bool b_darker = ink(vb) >= ink(va);
            d[0] = b_darker ? 220 : 30;
            d[1] = 30;
            d[2] = b_darker ? 30 : 220;
        }
    return differing;
}

Picture reduced(const Picture& big, int factor, int x, int y, int w, int h) {
    Picture out;
    out.w = w;
    out.h = h;
    out.rgb.resize(static_cast<std::size_t>(w) * h * 3);
    const int n = factor * factor;
    for (int oy = 0; oy < h; ++oy)
        for (int ox = 0; ox < w; ++ox)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < factor; ++j)
                    for (int i = 0; i < factor; ++i) {
                        const int bx = std::min(big.w - 1, x + ox * factor + i);
                        const int by = std::min(big.h - 1, y + oy * factor + j);
                        sum += big.at(bx, by)[c];
                    }
                out.rgb[(static_cast<std::size_t>(oy) * w + ox) * 3 + c] =
                    static_cast<unsigned char>((sum + n / 2) / n);
            }
    return out;
}

Registered registered(const Picture& a, const Picture& big, int factor, int margin) {
    Registered best;
    best.differing = -1;
    long long best_sum = 0;
    for (int y = 0; y <= 2 * margin; ++y)
        for (int x = 0; x <= 2 * margin; ++x) {
            Picture r = reduced(big, factor, x, y, a.w, a.h);
            const long d = visibly_differing(a, r);
            // Of offsets alike in what differs visibly, the one closest in every pixel.
            long long sum = 0;
            for (std::size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(a.rgb[i] - r.rgb[i]);
            if (best.differing < 0 || d < best.differing || (d == best.differing && sum < best_sum)) {
                best.picture = std::move(r);
                best.differing = d;
                best_sum = sum;
                best.dx = static_cast<double>(x - margin) / factor;
                best.dy = static_cast<double>(y - margin) / factor;
            }
        }
    return best;
}

}  // namespace sk::bench
