#include "pixel_compare.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

using sk::bench::Picture;
using sk::bench::visibly_differing;
using Rgb = std::array<unsigned char, 3>;

constexpr Rgb kWhite{255, 255, 255};

Picture filled(int w, int h, Rgb c) {
    Picture p;
    p.w = w;
    p.h = h;
    for (int i = 0; i < w * h; ++i) p.rgb.insert(p.rgb.end(), c.begin(), c.end());
    return p;
}

void put(Picture& p, int x, int y, Rgb c) {
    for (int k = 0; k < 3; ++k) p.rgb[(static_cast<std::size_t>(y) * p.w + x) * 3 + k] = c[k];
}

// A vertical line one pixel wide at column x.
Picture line_at(int x, Rgb c = {30, 41, 59}) {
    Picture p = filled(20, 20, kWhite);
    for (int y = 0; y < 20; ++y) put(p, x, y, c);
    return p;
}

TEST(PixelCompare, PicturesOfWhatPrintsAndWhatShowsAreHeldAsAPersonSeesThem) {
    struct Case {
        const char* what;
        Picture a, b;
        long differing;
    };
    Picture tinted = filled(20, 20, {217, 235, 254});  // #93c5fd at 35 % on white
    Picture twice = filled(20, 20, {192, 220, 253});   // the same laid twice
    Picture soft = line_at(8, {80, 90, 105});          // the same line antialiased a little lighter
    Picture half = line_at(8, {143, 148, 157});        // the line at half its ink
    const Case cases[] = {
        {"the same picture", line_at(8), line_at(8), 0},
        {"a line one pixel further", line_at(8), line_at(9), 0},
        {"a line two pixels further", line_at(8), line_at(10), 40},
        {"a missing line", line_at(8), filled(20, 20, kWhite), 20},
        {"a line antialiased a little lighter", line_at(8), soft, 0},
        {"a line at half its ink", line_at(8), half, 20},
        {"a room's tint left out", tinted, filled(20, 20, kWhite), 400},
        {"an overlap tinted once instead of twice", tinted, twice, 400},
        {"a change below what is seen", tinted, filled(20, 20, {225, 240, 255}), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visibly_differing(c.a, c.b), c.differing) << c.what;
        EXPECT_EQ(visibly_differing(c.b, c.a), c.differing) << c.what << ", the other way round";
    }
}

TEST(PixelCompare, TheDifferencePictureMarksWhereEachSideHasInkTheOtherLacks) {
    Picture diff;
    ASSERT_EQ(visibly_differing(filled(20, 20, kWhite), line_at(5), &diff), 20);
    EXPECT_EQ(diff.w, 20);
    EXPECT_EQ(diff.at(5, 3)[0], 220);  // red: the second picture is darker here
    EXPECT_EQ(diff.at(5, 3)[2], 30);
    EXPECT_EQ(diff.at(12, 3)[0], 255);  // white stays white, faded
    ASSERT_EQ(visibly_differing(line_at(5), filled(20, 20, kWhite), &diff), 20);
    EXPECT_EQ(diff.at(5, 3)[2], 220);  // blue: the first picture is darker here
}

TEST(PixelCompare, APictureRenderedLargerIsReducedAndRegisteredToTheScreen) {
    // The line of column 8 at four times the scale, a quarter pixel further right, with half a
    // pixel more on every side.
    Picture big = filled(4 * 20 + 4, 4 * 20 + 4, kWhite);
    for (int y = 0; y < big.h; ++y)
        for (int x = 35; x < 39; ++x) put(big, x, y, {30, 41, 59});
    const auto r = sk::bench::registered(line_at(8), big, 4, 2);
    EXPECT_EQ(r.differing, 0);
    EXPECT_DOUBLE_EQ(r.dx, 0.25);
    EXPECT_DOUBLE_EQ(r.dy, -0.5);  // every row fits a vertical line: the first tried stands
    EXPECT_EQ(r.picture.at(8, 10)[0], 30);
    // A quarter of the line's pixel covered comes out as a quarter of its ink.
    const Picture q = sk::bench::reduced(big, 4, 2, 2, 20, 20);
    EXPECT_EQ(q.at(8, 10)[0], (3 * 30 + 255 + 2) / 4);
}

}  // namespace
