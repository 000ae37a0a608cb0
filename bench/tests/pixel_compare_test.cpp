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

// Rows of text: a bar of ink stands for a line of letters.
TEST(PixelCompare, RowsOfTextAreMeasuredToAFractionOfAPixel) {
    Picture p = filled(60, 40, kWhite);
    auto bar = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(p, x, y, {0, 0, 0});
    };
    bar(10, 29, 3, 8);        // a row 20 pixels long
    put(p, 9, 5, {128, 128, 128});  // its left edge half covered: half a pixel longer
    bar(12, 40, 12, 13);      // a rule two rows high: no row of text
    bar(5, 50, 20, 22);       // a row with its umlauts' dots two rows above
    bar(8, 8, 17, 17);
    bar(0, 20, 30, 34);       // a row cut off at the left limit
    const auto rows = sk::bench::ink_rows(p, 0, 60);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].top, 3);
    EXPECT_NEAR(rows[0].length(), 20.5, 0.05);
    EXPECT_EQ(rows[1].top, 17);
    EXPECT_EQ(rows[1].bottom, 22);
    EXPECT_NEAR(rows[1].length(), 46.0, 0.05);
}

// A row of "letters" (bars of several widths at uneven places), drawn at a stretch and a stroke weight.
Picture letters(double stretch, int bold) {
    Picture p = filled(400, 12, kWhite);
    const int places[] = {0, 9, 15, 31, 38, 52, 60, 71, 90, 97, 120, 133, 140, 161, 170, 190, 203, 222, 240, 251, 270, 290};
    int k = 0;
    for (int at : places) {
        const int x0 = 20 + static_cast<int>(at * stretch + 0.5), w = 1 + (k++ % 3) + bold;
        for (int y = 2; y < 10; ++y)
            for (int x = x0; x < x0 + w; ++x) put(p, x, y, {20, 20, 20});
    }
    return p;
}

TEST(PixelCompare, ARowOfTextIsHeldToAnotherLetterForLetterWhateverItsWeight) {
    struct Case {
        const char* what;
        double stretch;
        int bold;
    };
    const Case cases[] = {{"the same row", 1.0, 0}, {"two per cent longer", 1.02, 0},
                          {"one per cent shorter and bolder", 0.99, 1}, {"the same but bolder", 1.0, 2}};
    const Picture base = letters(1.0, 0);
    const auto rb = sk::bench::ink_rows(base, 0, 400);
    ASSERT_EQ(rb.size(), 1u);
    for (const auto& c : cases) {
        const Picture p = letters(c.stretch, c.bold);
        const auto ra = sk::bench::ink_rows(p, 0, 400);
        ASSERT_EQ(ra.size(), 1u) << c.what;
        EXPECT_NEAR(sk::bench::row_stretch(p, ra[0], base, rb[0]), c.stretch, 0.002) << c.what;
    }
}
