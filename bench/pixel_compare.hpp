#pragma once
// Compares two pictures of the same part of a sheet, the window's and the printed one, as a person
// would see them (skarvell-pixdiff, for the desktop smoke test).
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

#include <cstddef>
#include <vector>

namespace sk::bench {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // w * h pixels of three bytes
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

// The number of visibly differing pixels of two pictures of the same size; `diff`, when given,
// becomes the picture of the differences.
long visibly_differing(const Picture& a, const Picture& b, Picture* diff = nullptr);

// The w × h picture whose pixels are the means of `factor` × `factor` pixels of `big`, starting at
// (x, y) of `big`: a picture rendered larger, brought to the screen's scale with each pixel showing
// how much of it is covered.
Picture reduced(const Picture& big, int factor, int x, int y, int w, int h);

// `big` holds what `a` shows at `factor` times its scale, with `margin` pixels more on every side;
// answers the reduction that differs least from `a` (visibly, then in all pixels), the two
// registered to 1 / factor of a pixel (the screen may place its bitmap that far off what the view
// says).
struct Registered {
    Picture picture;
    long differing = 0;
    double dx = 0, dy = 0;  // where `a` lies in it, in pixels of `a`
};
Registered registered(const Picture& a, const Picture& big, int factor, int margin);

// A row of text as it lies in a picture: the rows of pixels it covers and where its ink begins and
// ends, to a fraction of a pixel (where the darkness of its outermost columns crosses one half).
struct InkRow {
    int top = 0, bottom = 0;  // first and last row of pixels
    double left = 0, right = 0;
    double length() const { return right - left; }
};

// The rows of dark ink between columns x0 and x1 (exclusive) of `p`: runs of pixel rows with a
// pixel at least half dark, joined over gaps of up to two rows (dots, umlauts), at least three
// rows high (rules and frame lines are thinner), whose ink does not reach either limit (a row cut
// off there has no length of its own).
std::vector<InkRow> ink_rows(const Picture& p, int x0, int x1);

// How much longer row `ra` of `a` is than row `rb` of `b` (1.01: one per cent): the stretch at which
// the darkness of its columns follows the other's most closely, letter for letter. Unlike its edges,
// this does not depend on how dark one rasteriser sets the outermost strokes of small letters.
double row_stretch(const Picture& a, const InkRow& ra, const Picture& b, const InkRow& rb);

}  // namespace sk::bench
