/*
 * Runs decode_reduced on whole picture files and compares the result with sizes and pixel values
 * worked out by hand. The input comes from the convert command through flat_picture or, where
 * exact pixels matter, from encode_png. The tests check the reduced size before they read through
 * px, which checks no bounds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "io-import/image_import.hpp"
#include "test_support.hpp"

namespace sk::imp {
namespace {

namespace fs = std::filesystem;

// A flat picture made by ImageMagick's convert, the peer that writes the JPEG.
std::string flat_picture(const std::string& name, const std::string& size, const std::string& colour) {
    fs::path out = test::scratch_dir() / "reduced" / name;
    fs::create_directories(out.parent_path());
    std::string cmd = "convert -size " + size + " xc:'" + colour + "' -quality 95 '" + out.string() + "'";
    // EXPECT, since the ASSERT form works only in functions that return void. After a failed
    // convert that wrote no file, the caller gets an empty string.
    EXPECT_EQ(test::run(cmd), 0) << cmd;
    return test::read_file(out);
}

// The pointer leads into p.data and lives no longer than it. Widening y first keeps the product
// out of 32-bit arithmetic.
const unsigned char* px(const Pixels& p, std::uint32_t x, std::uint32_t y) {
    return reinterpret_cast<const unsigned char*>(p.data.data()) + (std::size_t(y) * p.width + x) * 4;
}

TEST(DecodeReduced, GivesTheSizesOfHalvingStepByStepRoundingUp) {
    struct Case {
        const char* name;
        unsigned steps;
        std::uint32_t w, h, rw, rh;
    };
    // Each halving rounds up, so 2051 goes to 1026, 513 and 257, and 5 × 4 goes to 3 × 2 and then
    // 2 × 1.
    for (const Case& c : {Case{"a.jpg", 3, 2051, 1203, 257, 151}, Case{"b.jpg", 1, 33, 17, 17, 9},
                          Case{"c.png", 3, 2051, 1203, 257, 151}, Case{"d.png", 2, 5, 4, 2, 1}}) {
        std::string bytes = flat_picture(c.name, std::to_string(c.w) + "x" + std::to_string(c.h), "#3366cc");
        auto r = decode_reduced(bytes, c.steps);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
        EXPECT_EQ(r->full_width, c.w) << c.name;
        EXPECT_EQ(r->full_height, c.h) << c.name;
        ASSERT_EQ(r->pixels.width, c.rw) << c.name;
        ASSERT_EQ(r->pixels.height, c.rh) << c.name;
        ASSERT_EQ(r->pixels.data.size(), std::size_t(c.rw) * c.rh * 4) << c.name;
        // Every pixel the flat colour, the edge blocks too.
        for (std::uint32_t y = 0; y<c.rh; y += c.rh - 1> 0 ? c.rh - 1 : 1)
            for (std::uint32_t x = 0; x < c.rw; x += c.rw - 1) {
                // The loops jump from the first row and column to the last, so the corners are
                // sampled. A result one row high steps by 1 to end the loop.
                const unsigned char* p = px(r->pixels, x, y);
                EXPECT_NEAR(p[0], 0x33, 3) << c.name << " " << x << "," << y;
                EXPECT_NEAR(p[1], 0x66, 3) << c.name;
                EXPECT_NEAR(p[2], 0xcc, 3) << c.name;
                EXPECT_EQ(p[3], 255) << c.name;
            }
    }
}

TEST(DecodeReduced, AveragesPngBlocksByTheirOpacity) {
    // 4 × 2: left half opaque red and transparent green, right half opaque blue.
    Pixels in{4, 2, 4, std::string()};
    const unsigned char rgba[] = {255, 0,   0, 255, 0,   255, 0, 0,   0, 0, 255, 255, 0, 0, 255, 255,
                                  0,   255, 0, 0,   255, 0,   0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    in.data.assign(reinterpret_cast<const char*>(rgba), sizeof rgba);
    auto png = encode_png(in);
    ASSERT_TRUE(png.ok());
    auto r = decode_reduced(*png, 1);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->pixels.width, 2u);
    ASSERT_EQ(r->pixels.height, 1u);
    const unsigned char* left = px(r->pixels, 0, 0);
    EXPECT_EQ(left[0], 255);  // the transparent green lends no colour
    EXPECT_EQ(left[1], 0);
    // Two of the four pixels are opaque: 510 / 4 = 127.5, rounded up.
    EXPECT_EQ(left[3], 128);  // half of the block is opaque
    const unsigned char* right = px(r->pixels, 1, 0);
    EXPECT_EQ(right[2], 255);
    EXPECT_EQ(right[3], 255);
}

TEST(DecodeReduced, RefusesWhatItCannotReduce) {
    std::string jpg = flat_picture("e.jpg", "64x64", "#808080");
    struct Case {
        std::string bytes;
        unsigned steps;
    };
    // Step counts 0 and 4 lie just outside the 1 to 3 that the size test uses.
    for (const Case& c : {Case{"GIF89a", 1}, Case{jpg.substr(0, jpg.size() / 2), 1}, Case{jpg, 0},
                          Case{jpg, 4}, Case{"\x89PNG\r\n\x1a\n", 1}}) {
        EXPECT_FALSE(decode_reduced(c.bytes, c.steps).ok()) << c.bytes.size() << " " << c.steps;
    }
    // A photo that may ask to be turned: an Exif segment right after the start marker.
    std::string turned = jpg.substr(0, 2) +
                         std::string(
                             "\xFF\xE1\x00\x0C"
                             "Exif\0\0MM\0\x2A",
                             14) +
                         jpg.substr(2);
    // The same picture without the segment passes, so the refusal below comes from the segment.
    EXPECT_TRUE(decode_reduced(jpg, 1).ok());
    EXPECT_FALSE(decode_reduced(turned, 1).ok());
    // Beyond the pixel budget.
    EXPECT_FALSE(decode_reduced(jpg, 1, 100).ok());
    // One halving of 64 × 64 leaves 32 × 32 = 1024 pixels: the budget counts the reduced picture
    // and may be met exactly.
    EXPECT_TRUE(decode_reduced(jpg, 1, 32 * 32).ok());
}

}  // namespace
}  // namespace sk::imp
