/*
 * Pins down which texts the parser takes, what kind of value a number becomes, and the wording and
 * position of its errors. Most tests run tables of cases through parsed, which expects success, or
 * through fault, which turns an error into one comparable string. Random decimals are checked
 * against std::from_chars. Objects are read in both member orders: sorted with the last repeat
 * kept, and as written with repeats and positions.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/json/parse.hpp"

namespace sk::json {
namespace {

// A refused text is recorded as a test failure and yields a default Value, so the caller goes on
// and its own kind check reports as well.
Value parsed(std::string_view text, MemberOrder order = MemberOrder::Sorted) {
    auto r = parse(text, {order});
    EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().text());
    return r.ok() ? std::move(r).value() : Value();
}

// The marker for success equals none of the expected messages, so a text that is wrongly accepted
// shows up as a plain mismatch.
std::string fault(std::string_view text) {
    auto r = parse(text);
    if (r.ok()) return "(parsed)";
    return r.error().text();
}

// The == operator calls 0.0 and -0.0 equal; comparing the bytes tells them apart, which the signed
// zero cases need.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(JsonParse, NumbersKeepTheirKind) {
    struct Case {
        const char* text;
        Kind kind;
        // Only the field that belongs to kind is compared; the other two are fillers.
        std::uint64_t u;
        std::int64_t i;
        double f;
    };
    // This is 2 to the power of 64, one more than the largest unsigned 64-bit integer, and a
    // double holds it exactly.
    const double big = 18446744073709551616.0;
    // A text without fraction or exponent stays an integer as long as 64 bits hold it: unsigned
    // when not negative, NegInt down to the smallest signed value, and Float one step beyond
    // either end. -0 is a Float because an integer would lose the sign. A fraction or exponent
    // always makes a Float, even in 3.0 or 1e2, and a value too small for a double becomes a zero
    // that keeps its sign.
    const Case cases[] = {
        {"0", Kind::UInt, 0, 0, 0},
        {"7", Kind::UInt, 7, 0, 0},
        {"18446744073709551615", Kind::UInt, 18446744073709551615u, 0, 0},
        {"18446744073709551616", Kind::Float, 0, 0, big},
        {"-1", Kind::NegInt, 0, -1, 0},
        {"-9223372036854775808", Kind::NegInt, 0, std::numeric_limits<std::int64_t>::min(), 0},
        {"-9223372036854775809", Kind::Float, 0, 0, -9223372036854775808.0},
        {"-0", Kind::Float, 0, 0, -0.0},
        {"0.0", Kind::Float, 0, 0, 0.0},
        {"-0.0", Kind::Float, 0, 0, -0.0},
        {"3.0", Kind::Float, 0, 0, 3.0},
        {"1e2", Kind::Float, 0, 0, 100.0},
        {"1E+2", Kind::Float, 0, 0, 100.0},
        {"25e-1", Kind::Float, 0, 0, 2.5},
        {"0.30000000000000004", Kind::Float, 0, 0, 0.30000000000000004},
        {"1.7976931348623157e308", Kind::Float, 0, 0, 1.7976931348623157e308},
        {"5e-324", Kind::Float, 0, 0, 5e-324},
        {"1e-400", Kind::Float, 0, 0, 0.0},
        {"-1e-400", Kind::Float, 0, 0, -0.0},
        {"0.00000000000000000000000000000000000000000000000000001e-300", Kind::Float, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        Value v = parsed(c.text);
        ASSERT_EQ(v.kind(), c.kind) << c.text;
        if (c.kind == Kind::UInt) {
            EXPECT_EQ(v.as_uint(), c.u) << c.text;
        } else if (c.kind == Kind::NegInt) {
            EXPECT_EQ(v.as_negint(), c.i) << c.text;
        } else {
            EXPECT_TRUE(same_bits(v.as_float(), c.f)) << c.text << " " << v.as_float();
        }
    }
}

// Decimals without an exponent, of every length around the exact range of a double, read as
// the nearest double, as std::from_chars reads them.
TEST(JsonParse, DecimalsReadAsTheNearestDouble) {
    std::mt19937_64 rng(20261231);
    // The first two have the digits 9007199254740992 and 9007199254740993 once the point is
    // removed: 2 to the power of 53, and the first integer above it that a double cannot hold. A
    // reader that scales an integer by a power of ten goes wrong from there on.
    std::vector<std::string> texts = {"900719925474099.2", "900719925474099.3", "0.9007199254740993",
                                      "-0.0000000000000000000001", "0.00000000000000000000001",
                                      "1234567890123456.78", "0.1", "-2988.375"};
    for (int i = 0; i < 200000; ++i) {
        std::string t = rng() % 2 ? "-" : "";
        // whole runs from 0 to 17 and places from 1 to 24, so the digits together range from few
        // to far more than a double can keep.
        const int whole = static_cast<int>(rng() % 18), places = 1 + static_cast<int>(rng() % 24);
        // The first digit is zero only when it stands alone, since a leading zero as in 01 is
        // refused. With whole at 3 this adds one digit from 1 to 9 and the loop adds two more.
        t += whole == 0 ? '0' : static_cast<char>('1' + rng() % 9);
        for (int k = 1; k < whole; ++k) t += static_cast<char>('0' + rng() % 10);
        t += '.';
        for (int k = 0; k < places; ++k) t += static_cast<char>('0' + rng() % 10);
        texts.push_back(std::move(t));
    }
    for (const std::string& t : texts) {
        double want = 0;
        std::from_chars(t.data(), t.data() + t.size(), want);
        Value v = parsed(t);
        ASSERT_TRUE(v.is_float()) << t;
        // Comparing bits also covers drawn texts such as -0.0, which must keep their sign.
        ASSERT_TRUE(same_bits(v.as_float(), want)) << t;
    }
}

TEST(JsonParse, FaultsNameWhatAndWhere) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Columns count from 1. A text that ends too early is reported one past its last character, so
    // [1, gives column 4, and a wrong character is reported where it stands. A number out of range
    // is reported at its start. A lone trailing surrogate is reported at its backslash, column 2,
    // but a lone leading one just behind its escape, column 8.
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 1"},
        {"   \n  ", "EOF while parsing a value at line 2 column 3"},
        {"[", "EOF while parsing a list at line 1 column 2"},
        {"[1", "EOF while parsing a list at line 1 column 3"},
        {"[1,", "EOF while parsing a value at line 1 column 4"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{", "EOF while parsing an object at line 1 column 2"},
        {"{\"a\"", "EOF while parsing an object at line 1 column 5"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{\"a\":1,2}", "key must be a string at line 1 column 8"},
        {"\"abc", "EOF while parsing a string at line 1 column 5"},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
        {"\"\\udc00\"", "invalid unicode code point at line 1 column 2"},
        {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
        {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 8"},
        {"\"\xC3\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xFF\"", "invalid unicode code point at line 1 column 2"},
        {"tru", "EOF while parsing a value at line 1 column 4"},
        {"trux", "expected ident at line 1 column 4"},
        {"nul l", "expected ident at line 1 column 4"},
        {"-", "invalid number at line 1 column 2"},
        {"-a", "invalid number at line 1 column 2"},
        {"01", "invalid number at line 1 column 2"},
        {"1.", "invalid number at line 1 column 3"},
        {"1.e3", "invalid number at line 1 column 3"},
        {"1e", "invalid number at line 1 column 3"},
        {"1e+", "invalid number at line 1 column 4"},
        {"1e400", "number out of range at line 1 column 1"},
        {"-1e400", "number out of range at line 1 column 1"},
        {"+1", "expected value at line 1 column 1"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"NaN", "expected value at line 1 column 1"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"1 2", "trailing characters at line 1 column 3"},
        {"[\n  1,\n  x]", "expected value at line 3 column 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(fault(c.text), c.message) << c.text;
}

TEST(JsonParse, NestingStopsAt128Levels) {
    auto nested = [](int depth, char open, char close) {
        std::string s(static_cast<std::size_t>(depth), open);
        // An inner object needs a key in front of it, so the string is built anew: depth 3 gives
        // {"a":{"a":{}}}.
        if (open == '{') {
            s.clear();
            for (int i = 0; i < depth; ++i) s += i + 1 < depth ? "{\"a\":" : "{";
            for (int i = 0; i < depth; ++i) s += '}';
            return s;
        }
        s += std::string(static_cast<std::size_t>(depth), close);
        return s;
    };
    // 127 open containers are the most that pass. The error points at the bracket that opens the
    // 128th; for objects each outer level takes five characters, so that brace stands at 127 * 5 +
    // 1 = 636.
    EXPECT_TRUE(parse(nested(127, '[', ']')).ok());
    EXPECT_TRUE(parse(nested(127, '{', '}')).ok());
    EXPECT_EQ(fault(nested(128, '[', ']')), "recursion limit exceeded at line 1 column 128");
    EXPECT_EQ(fault(nested(128, '{', '}')), "recursion limit exceeded at line 1 column 636");
    // Far beyond the limit: refused, not a crash.
    EXPECT_EQ(fault(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
    // Arrays and objects alternate to show that they share one count; with separate counts the
    // limit would be reached only at twice the depth.
    std::string mixed;
    for (int i = 0; i < 100000; ++i) mixed += i % 2 ? "{\"k\":" : "[";
    EXPECT_EQ(parse(mixed).error().message(), "recursion limit exceeded");
}

TEST(JsonParse, StringsAreUnescaped) {
    struct Case {
        const char* text;
        std::string value;
    };
    const Case cases[] = {
        {R"("")", ""},
        {R"("plain")", "plain"},
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u0000")", std::string(1, '\0')},
        {R"("\u00e4\u00C4")", "\xC3\xA4\xC3\x84"},
        {R"("\u20ac")", "\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {"\"\xC3\xA4 \xF0\x9F\x98\x80 \xE2\x80\xA8\"", "\xC3\xA4 \xF0\x9F\x98\x80 \xE2\x80\xA8"},
        {"\"long run without escapes 0123456789 and then \\n one\"",
         "long run without escapes 0123456789 and then \n one"},
    };
    for (const Case& c : cases) {
        Value v = parsed(c.text);
        ASSERT_TRUE(v.is_string()) << c.text;
        EXPECT_EQ(v.as_string(), c.value) << c.text;
    }
}

TEST(JsonParse, SortedViewOrdersKeysByBytesAndLastRepeatWins) {
    Value v = parsed(R"({"b": 1, "\u00e4": 2, "ab": 3, "a": 4, "B": 5, "b": 6, "a": 7})");
    ASSERT_TRUE(v.is_object());
    const Object& o = v.as_object();
    ASSERT_EQ(o.size(), 5u);
    const char* keys[] = {"B", "a", "ab", "b", "\xC3\xA4"};
    const std::uint64_t values[] = {5, 7, 3, 6, 2};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(o[i].key, keys[i]);
        EXPECT_EQ(o[i].value.as_uint(), values[i]);
    }
    // A repeated key inside a point: the last one is what the record reader sees.
    Value p = parsed(R"({"x": 1, "y": 2, "x": 5})");
    EXPECT_EQ(p.find("x")->as_uint(), 5u);
    EXPECT_EQ(p.as_object().size(), 2u);
}

TEST(JsonParse, TextViewKeepsOrderRepeatsAndPositions) {
    const char* text = "{\n  \"b\": 1,\n  \"a\": [true, null],\n  \"b\": \"x\"\n}";
    // Text order keeps the repeated b, so three members remain, and find has to pick the last one
    // itself.
    Value v = parsed(text, MemberOrder::Text);
    const Object& o = v.as_object();
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].key, "b");
    EXPECT_EQ(o[1].key, "a");
    EXPECT_EQ(o[2].key, "b");
    EXPECT_EQ(v.position(), (Position{1, 1}));
    // The end position is that of the closing brace, not of the place behind it.
    EXPECT_EQ(v.end_position(), (Position{5, 1}));
    EXPECT_EQ(o[0].key_position, (Position{2, 3}));
    EXPECT_EQ(o[0].value.position(), (Position{2, 8}));
    EXPECT_EQ(o[1].value.position(), (Position{3, 8}));
    EXPECT_EQ(o[1].value.as_array()[1].position(), (Position{3, 15}));
    EXPECT_EQ(o[2].value.position(), (Position{4, 8}));
    EXPECT_EQ(v.find("b")->as_string(), "x");  // the last of the repeated keys

    // Sorting the text view afterwards gives exactly the sorted parse.
    Value sorted = v;
    // Sorting must also drop the first b, not merely reorder: the sorted parse holds only a and
    // the b with the value x.
    sort_all_members(sorted);
    EXPECT_EQ(sorted, parsed(text));
}

TEST(JsonParse, BlanksAndLiterals) {
    // Tab, carriage return, line break and space are skipped before and after the value.
    Value v = parsed(" \t\r\n[true,false,null,{},[]] \n");
    const Array& a = v.as_array();
    ASSERT_EQ(a.size(), 5u);
    EXPECT_TRUE(a[0].is_bool() && a[0].as_bool());
    EXPECT_TRUE(a[1].is_bool() && !a[1].as_bool());
    EXPECT_TRUE(a[2].is_null());
    EXPECT_TRUE(a[3].is_object() && a[3].as_object().empty());
    EXPECT_TRUE(a[4].is_array() && a[4].as_array().empty());
    // Form feed and vertical tab are no JSON blanks.
    EXPECT_EQ(fault("\f1"), "expected value at line 1 column 1");
}

}  // namespace
}  // namespace sk::json
