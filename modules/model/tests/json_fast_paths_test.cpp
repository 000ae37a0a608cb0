// The short cuts of the JSON core give what the plain ways give: member sorting of small and
// large objects, string escaping word by word, indentation at any depth.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/json/parse.hpp"
#include "model/json/value.hpp"
#include "model/json/writer.hpp"

namespace sk::json {
namespace {

// Ascending byte order, the last of equal keys kept: what every sorted object must hold.
std::vector<std::pair<std::string, std::uint64_t>> reference(
    std::vector<std::pair<std::string, std::uint64_t>> m) {
    // Stability keeps equal keys in text order, so the last of a run of equals is the one written
    // last. The members a:0, b:1, a:2 sort to a:0, a:2, b:1, and the loop keeps a:2 and b:1.
    std::stable_sort(m.begin(), m.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (std::size_t i = 0; i < m.size(); ++i)
        if (i + 1 == m.size() || m[i].first != m[i + 1].first) out.push_back(m[i]);
    return out;
}

TEST(JsonFastPaths, SortedMembersOfAnySize) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(7);
    // Keys of zero to two pieces give only 1 + 5 + 25 = 31 different keys, so objects of up to 47
    // members repeat keys often, and the empty key occurs too. The two-byte letter must sort
    // behind the ASCII ones, which a comparison of signed bytes would get wrong.
    const std::string alphabet[] = {"a", "b", "\xc3\xa4", "Z", "_"};
    for (int round = 0; round < 3000; ++round) {
        const std::size_t n = rng() % 48;
        std::vector<std::pair<std::string, std::uint64_t>> members;
        std::string text = "{";
        for (std::size_t i = 0; i < n; ++i) {
            std::string key;
            for (std::size_t k = rng() % 3; k > 0; --k) key += alphabet[rng() % 5];
            // The value is the member's place in the text, so the comparison below shows which of
            // several repeats survived.
            members.emplace_back(key, i);
            text += (i ? ",\"" : "\"") + key + "\":" + std::to_string(i);
        }
        text += "}";
        auto v = parse(text);
        ASSERT_TRUE(v.ok()) << text;
        const auto want = reference(members);
        const Object& got = v->as_object();
        ASSERT_EQ(got.size(), want.size()) << text;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].key, want[i].first) << text;
            EXPECT_EQ(got[i].value.as_uint(), want[i].second) << text;
        }
    }
}

// The byte by byte reference for the writer's string escaping. Bytes from 0x20 up, 0x7f included,
// are copied unless they are a quote or a backslash.
std::string escaped(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

TEST(JsonFastPaths, EveryByteEscapedAtEveryPlace) {
    for (int b = 0; b < 256; ++b) {
        if (b >= 0x80) continue;  // texts are UTF-8; bytes above pass unchanged in sequences
        // Lengths up to 19 place the byte before, on and after offsets 8 and 16, where code that
        // handles eight bytes at a time would change over.
        for (std::size_t len = 1; len <= 19; ++len) {
            for (std::size_t at = 0; at < len; ++at) {
                std::string s(len, 'x');
                s[at] = static_cast<char>(b);
                std::string out;
                StringSink sink(out);
                // With an 8-byte buffer the longer texts cannot be held whole, so escapes also
                // meet the edge of the buffer.
                CompactJsonWriter w(sink, WriterOptions{.buffer_size = 8});
                w.string(s);
                // The text is complete only after finish, since its end may still sit in the
                // buffer.
                ASSERT_TRUE(w.finish().ok());
                ASSERT_EQ(out, escaped(s)) << "byte " << b << " at " << at << " of " << len;
            }
        }
    }
    std::string out;
    StringSink sink(out);
    CompactJsonWriter w(sink);
    // Sequences above 0x7f, U+2028, the slash and 0x7f itself come out unchanged. The literal is
    // split because a hex escape takes all hex digits that follow, so the e would otherwise join
    // \x9f.
    w.string(
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe2\x80\xa8 / \x7f ok");
    ASSERT_TRUE(w.finish().ok());
    EXPECT_EQ(out,
              "\"Gr\xc3\xbc\xc3\x9f"
              "e \xe2\x80\xa8 / \x7f ok\"");
}

TEST(JsonFastPaths, IndentationBeyondOneHundredTwentySevenLevels) {
    std::string out;
    StringSink sink(out);
    PrettyJsonWriter w(sink);
    const int depth = 140;
    for (int i = 0; i < depth; ++i) w.begin_array();
    w.null();
    for (int i = 0; i < depth; ++i) w.end_array();
    ASSERT_TRUE(w.finish().ok());
    std::string want;
    // The bracket of level i stands behind 2 * i blanks, and only the outermost has no line break
    // before it. The null inside level 139 is indented by 280 blanks.
    for (int i = 0; i < depth; ++i) want += (i ? "\n" + std::string(2 * i, ' ') : std::string()) + "[";
    want += "\n" + std::string(2 * depth, ' ') + "null";
    for (int i = depth - 1; i >= 0; --i) want += "\n" + std::string(2 * i, ' ') + "]";
    EXPECT_EQ(out, want);
}

}  // namespace
}  // namespace sk::json

namespace sk::json {
namespace {

TEST(JsonFastPaths, PositionsAfterLongRunsOfBlanks) {
    for (std::size_t blanks = 0; blanks < 40; ++blanks) {
        const std::string text = "[\n" + std::string(blanks, ' ') + "x]";
        auto v = parse(text);
        ASSERT_FALSE(v.ok());
        // Columns count from 1, so three blanks put the x at column 4.
        EXPECT_EQ(v.error().position, (Position{2, static_cast<std::uint32_t>(blanks + 1)})) << blanks;
        auto ok = parse("[\n" + std::string(blanks, ' ') + "1 ,\t" + std::string(blanks, ' ') + "2]");
        ASSERT_TRUE(ok.ok());
        EXPECT_EQ(ok->as_array()[1].position(), (Position{2, static_cast<std::uint32_t>(2 * blanks + 5)}));
        // A run that ends in a line break, and one that ends the text.
        auto broken = parse("[" + std::string(blanks, ' ') + "\n" + std::string(blanks % 11, ' ') + "x]");
        ASSERT_FALSE(broken.ok());
        // Only blanks behind the line break count for the column: 13 blanks before it and 13 % 11
        // = 2 after it give column 3.
        EXPECT_EQ(broken.error().position, (Position{2, static_cast<std::uint32_t>(blanks % 11 + 1)}))
            << blanks;
        // Here the run of blanks meets the end of the text, which must end the skipping without an
        // error.
        EXPECT_TRUE(parse("1" + std::string(blanks, ' ')).ok()) << blanks;
    }
}

}  // namespace
}  // namespace sk::json
