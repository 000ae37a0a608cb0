/*
 * Checks the JSON reader and the quoting that goes with it. json_check decides whether a text is
 * valid, json_members and json_elements then split a value into raw pieces of its text, and
 * json_string decodes a string piece. Pieces stay undecoded, so the tests compare them with their
 * quotes and inner spaces.
 */
#include "bridge/json_view.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sk::bridge {
namespace {

TEST(JsonCheck, AcceptsJsonAndNothingElse) {
    // Nesting is accepted to 127 levels and refused at 128, so the two bracket cases pin the limit
    // from both sides. Raw control characters, bad escapes and malformed UTF-8 inside strings are
    // refused too.
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {" {\"a\": [1, -2.5e3, true, false, null, \"x\\u00e4\\n\"]} ", true},
        {"\"Grundri\xc3\x9f\"", true},
        {"0", true},
        {"-0.0E+1", true},
        {"[]", true},
        {"{}", true},
        {"", false},
        {"{\"a\":1,}", false},
        {"[1,]", false},
        {"01", false},
        {"1.", false},
        {".5", false},
        {"+1", false},
        {"NaN", false},
        {"tru", false},
        {"\"a", false},
        {"\"tab\there\"", false},
        {"\"\\x\"", false},
        {"\"\\u12g4\"", false},
        {"\"\xc3\"", false},          // cut-off sequence
        {"\"\xc0\xaf\"", false},      // overlong '/'
        {"\"\xed\xa0\x80\"", false},  // encoded surrogate
        {"{\"a\" 1}", false},
        {"{1:2}", false},
        {"[1] [2]", false},
        {std::string(127, '[') + std::string(127, ']'), true},
        {std::string(128, '[') + std::string(128, ']'), false},
        {std::string(100000, '['), false},  // refused by depth, no stack overflow
    };
    // Only the first 40 bytes go into the message, since one case is 100000 brackets long.
    for (const auto& c : cases) EXPECT_EQ(json_check(c.text).ok(), c.ok) << c.text.substr(0, 40);
}

TEST(JsonMembers, KeepOrderAndRawValuesAndRefuseRepeatedKeys) {
    // The brace inside the string "}" must not close the object, so the splitter has to track
    // strings as well as depth.
    auto v = json_check(
        " { \"cmd\" : \"open_plan\" , \"args\" : { \"path\" : \"/a b\" , \"n\":[1,{\"x\":\"}\"}] } } ");
    ASSERT_TRUE(v.ok());
    auto m = json_members(*v);
    ASSERT_TRUE(m.ok());
    ASSERT_EQ(m->size(), 2u);
    EXPECT_EQ((*m)[0].key, "cmd");
    EXPECT_EQ((*m)[0].value, "\"open_plan\"");
    EXPECT_EQ((*m)[1].value, "{ \"path\" : \"/a b\" , \"n\":[1,{\"x\":\"}\"}] }");
    EXPECT_EQ(json_find(*m, "args"), (*m)[1].value);
    // Keys are matched with their case.
    EXPECT_FALSE(json_find(*m, "Args"));

    auto dup = json_check("{\"cmd\":\"a\",\"c\\u006dd\":\"b\"}");
    ASSERT_TRUE(dup.ok());
    auto r = json_members(*dup);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "duplicate field `cmd`");
}

TEST(JsonElements, SplitsAtTopLevelOnly) {
    // The commas in "a,b" and [1,2] belong to a string and to an inner array, so they do not
    // split.
    auto v = json_check("[ \"a,b\" , [1,2] ,{\"k\":[3]}, 4 ]");
    ASSERT_TRUE(v.ok());
    auto e = json_elements(*v);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0], "\"a,b\"");
    EXPECT_EQ(e[1], "[1,2]");
    EXPECT_EQ(e[2], "{\"k\":[3]}");
    EXPECT_EQ(e[3], "4");
    EXPECT_TRUE(json_elements("[]").empty());
}

TEST(JsonString, DecodesEscapesAndPairsSurrogates) {
    // The pair d83d de00 joins into U+1F600, four bytes in UTF-8. Half a pair on its own becomes
    // the replacement character U+FFFD (ef bf bd), and the x after it is kept.
    struct Case {
        const char* json;
        const char* text;
    } cases[] = {
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u00e4\u20ac")", "\xc3\xa4\xe2\x82\xac"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("\ud83dx")", "\xef\xbf\xbdx"},
        {R"("\ude00")", "\xef\xbf\xbd"},
    };
    for (const auto& c : cases) EXPECT_EQ(json_string(c.json), c.text) << c.json;
}

TEST(JsonQuote, RoundTripsThroughTheChecker) {
    // The byte ff is never valid in UTF-8, so it comes back as U+FFFD; the rest returns unchanged.
    // The control byte 01 has to be written as an escape, or the checker would refuse the result.
    std::string text = "Pl\xc3\xa4ne \"A\"\\\n\x01\x7f bad:\xff";
    std::string q = json_quote_text(text);
    ASSERT_TRUE(json_check(q).ok()) << q;
    EXPECT_EQ(json_string(q), "Pl\xc3\xa4ne \"A\"\\\n\x01\x7f bad:\xef\xbf\xbd");
}

}  // namespace
}  // namespace sk::bridge
