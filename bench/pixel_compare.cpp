#include "pixel_compare.hpp"

#include <algorithm>
#include <cmath>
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

namespace {

// How dark a pixel is, 0 (white) to 1 (black).
double darkness(const unsigned char* v) { return (765.0 - v[0] - v[1] - v[2]) / 765.0; }

// The darkest pixel of each column of `p` over rows top to bottom.
std::vector<double> column_profile(const Picture& p, int top, int bottom) {
    std::vector<double> profile(static_cast<std::size_t>(p.w), 0.0);
    for (int y = std::max(0, top); y <= std::min(p.h - 1, bottom); ++y)
        for (int x = 0; x < p.w; ++x) {
            double& d = profile[static_cast<std::size_t>(x)];
            d = std::max(d, darkness(p.at(x, y)));
        }
    return profile;
}

// The profile at a fractional column, the value of pixel i lying at i + 0.5.
double sample(const std::vector<double>& f, double x) {
    const double u = x - 0.5;
    const int i = static_cast<int>(std::floor(u));
    const double t = u - i;
    auto at = [&](int k) { return k < 0 || k >= static_cast<int>(f.size()) ? 0.0 : f[static_cast<std::size_t>(k)]; };
    return at(i) * (1 - t) + at(i + 1) * t;
}

}  // namespace

std::vector<InkRow> ink_rows(const Picture& p, int x0, int x1) {
    x0 = std::max(0, x0);
    x1 = std::min(p.w, x1);
    std::vector<InkRow> rows;
    if (x1 - x0 < 3) return rows;
    auto inked = [&](int y) {
        for (int x = x0; x < x1; ++x)
            if (darkness(p.at(x, y)) >= 0.5) return true;
        return false;
    };
    auto measure = [&](int top, int bottom) {
        // The darkest pixel of each column over the row.
        std::vector<double> profile(static_cast<std::size_t>(x1 - x0), 0.0);
        for (int y = top; y <= bottom; ++y)
            for (int x = x0; x < x1; ++x) {
                double& d = profile[static_cast<std::size_t>(x - x0)];
                d = std::max(d, darkness(p.at(x, y)));
            }
        int first = 0, last = static_cast<int>(profile.size()) - 1;
        while (first <= last && profile[static_cast<std::size_t>(first)] < 0.5) ++first;
        while (last >= first && profile[static_cast<std::size_t>(last)] < 0.5) --last;
        if (first <= 0 || last >= static_cast<int>(profile.size()) - 1) return;
        // The edge lies where the darkness crosses one half between the last light column and
        // the first dark one; pixel i covers i to i + 1, its darkness taken at i + 0.5.
        auto crossing = [&](int light, int dark) {
            const double a = profile[static_cast<std::size_t>(light)], b = profile[static_cast<std::size_t>(dark)];
            const double t = b > a ? (0.5 - a) / (b - a) : 0.5;
            return x0 + light + 0.5 + t * (dark - light);
        };
        rows.push_back({top, bottom, crossing(first - 1, first), crossing(last + 1, last)});
    };
    int top = -1, bottom = -1;
    for (int y = 0; y < p.h; ++y) {
        if (!inked(y)) continue;
        if (top >= 0 && y - bottom > 3) {
            if (bottom - top >= 2) measure(top, bottom);
            top = -1;
        }
        if (top < 0) top = y;
        bottom = y;
    }
    if (top >= 0 && bottom - top >= 2) measure(top, bottom);
    return rows;
}

double row_stretch(const Picture& a, const InkRow& ra, const Picture& b, const InkRow& rb) {
    const auto pa = column_profile(a, std::min(ra.top, rb.top) - 1, std::max(ra.bottom, rb.bottom) + 1);
    const auto pb = column_profile(b, std::min(ra.top, rb.top) - 1, std::max(ra.bottom, rb.bottom) + 1);
    // Pearson's correlation of a's columns with b's, b stretched by `r` about its left edge and
    // moved by `d`: the weight of the strokes drops out, their places remain.
    auto correlation = [&](double r, double d) {
        double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        for (int x = static_cast<int>(ra.left) - 2; x <= static_cast<int>(ra.right) + 2; ++x) {
            const double va = sample(pa, x + 0.5);
            const double vb = sample(pb, rb.left + d + (x + 0.5 - ra.left) / r);
            n += 1;
            sa += va;
            sb += vb;
            saa += va * va;
            sbb += vb * vb;
            sab += va * vb;
        }
        const double cov = sab - sa * sb / n, var = (saa - sa * sa / n) * (sbb - sb * sb / n);
        return var > 0 ? cov / std::sqrt(var) : -1.0;
    };
    double best = -2, stretch = 1;
    for (double r = 0.9; r <= 1.1; r += 0.0005)
        for (double d = -2; d <= 2.001; d += 0.1) {
            const double c = correlation(r, d);
            if (c > best) {
                best = c;
                stretch = r;
            }
        }
    return stretch;
}

}  // namespace sk::bench
