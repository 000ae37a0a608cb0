/*
 * Checks the Base64 encoder and decoder from both sides: known pairs and round trips must agree,
 * and text that is not canonical must be refused with a German message. The cases are tables
 * walked by a loop, so a new case is one more row.
 */
#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Pair {
    const char* bytes;
    const char* text;
};

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    // The lengths 0 to 6 meet each padding case twice or more: no pad, two pads, one pad.
    const Pair cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                          {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(sk::base64_encode(c.bytes), c.text);
        auto back = sk::base64_decode(c.text);
        ASSERT_TRUE(back.ok()) << c.text;
        EXPECT_EQ(*back, c.bytes);
        EXPECT_EQ(sk::base64_decoded_size(c.text), std::string(c.bytes).size());
    }
}

TEST(Base64, UsesPlusAndSlashAndRoundTripsEveryByte) {
    // The 24 bits split into 62, 63, 62, 63, the two values whose characters differ in the
    // URL-safe alphabet.
    EXPECT_EQ(sk::base64_encode("\xfb\xff\xbf"), "+/+/");
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // 37 leaves 1 when divided by 3, so the lengths 0, 37, 74 up to 222 go through the three
    // padding cases in turn.
    for (std::size_t len = 0; len <= all.size(); len += 37) {
        std::string part = all.substr(0, len);
        auto back = sk::base64_decode(sk::base64_encode(part));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, part);
    }
}

TEST(Base64, RefusesEveryNonCanonicalText) {
    // On the unused bits: in "Zg==" the g is 32, binary 100000, and its last four bits are zero.
    // The h in "Zh==" is 33, binary 100001, so a bit would be lost in decoding.
    const char* bad[] = {
        "Zg",         // padding missing
        "Zg=",        // padding short
        "Zm9vYg",     // padding missing after a full group
        "Zh==",       // unused bits not zero
        "Zm9=",       // unused bits not zero (one pad)
        "Zg==\n",     // trailing line break
        "Zm9v\nYmFy", // line break inside
        " Zm9v",      // white space
        "Zm-v",       // url-safe alphabet
        "Zm_v",       // url-safe alphabet
        "Z===",       // too much padding
        "Zg=A",       // data after padding
        "=Zg=",       // padding first
        "Zm9vYg==Zg==",  // padding in the middle
        "Zm9\xc3\xa4",   // non-ASCII
    };
    for (const char* t : bad) {
        auto r = sk::base64_decode(t);
        EXPECT_FALSE(r.ok()) << t;
        if (!r.ok()) {
            EXPECT_FALSE(r.error().empty());
        }
    }
}

TEST(Base64, NamesTheFaultInGerman) {
    EXPECT_EQ(sk::base64_decode("Zg").error(), "Länge 2 ist kein Vielfaches von 4");
    EXPECT_EQ(sk::base64_decode("Zm-v").error(),
              "Zeichen '-' an Stelle 3 gehört nicht zum Base64-Alphabet");
    // Places count from 1. The text is eight characters long with its line break, so it passes the
    // length check and the character is what gets reported.
    EXPECT_EQ(sk::base64_decode("Zm9v\nYmF").error(),
              "Zeilenumbruch an Stelle 5 gehört nicht zum Base64-Alphabet");
    EXPECT_EQ(sk::base64_decode("Zh==").error(),
              "ungenutzte Bits des letzten Zeichens sind nicht null");
}

}  // namespace
