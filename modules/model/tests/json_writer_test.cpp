/*
 * Checks the way from numbers, writer calls and value trees to JSON text. The number formatters
 * fill a buffer of the caller and are compared with literal texts, with std::to_chars and with
 * what the parser reads back. The writer tests send calls through the pretty and the compact
 * writer into a string, mostly by way of written. Small buffers, a failing sink and refused
 * numbers show how a writer behaves when output is split or must stop.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "model/json/number_text.hpp"
#include "model/json/parse.hpp"
#include "model/json/writer.hpp"

namespace sk::json {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(JsonNumberText, FloatFormByDecimalExponent) {
    struct Case {
        double value;
        const char* text;
    };
    // The decimal exponent picks the form: 1e15 and 0.00001 are still written out, 1e16 and
    // 0.000001 get an exponent. Whole numbers end in .0 so that they read back as floats. The
    // literal 9007199254740993.0 is already rounded to ...992 by the compiler, as a double cannot
    // hold it. NaN and inf are texts for people, not JSON.
    const Case cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {-2.0, "-2.0"},
        {100.0, "100.0"},
        {0.1, "0.1"},
        {1234.5, "1234.5"},
        {-1234.5, "-1234.5"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {123456789012345.6, "123456789012345.6"},
        {9007199254740993.0, "9007199254740992.0"},
        {9007199254740991.0, "9007199254740991.0"},
        {-9007199254740991.0, "-9007199254740991.0"},
        {4503599627370495.5, "4503599627370495.5"},
        {1000000000000001.0, "1000000000000001.0"},
        {1e15 + 0.5, "1000000000000000.5"},
        {120000.0, "120000.0"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {0.000001, "1e-6"},
        {1.25e-7, "1.25e-7"},
        {0.30000000000000004, "0.30000000000000004"},
        {0.35, "0.35"},
        {-2988.375, "-2988.375"},
        {0.0001, "0.0001"},
        {0.000123456, "0.000123456"},
        {0.0009765625, "0.0009765625"},
        {12.3456789, "12.3456789"},
        {1000.0000001, "1000.0000001"},
        {0.1 + 0.7, "0.7999999999999999"},
        {67108863.9999999, "67108863.9999999"},
        {67108864.25, "67108864.25"},
        {5e-324, "5e-324"},
        {-5e-324, "-5e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {1e100, "1e+100"},
        {kNaN, "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(f64_text(c.value), c.text) << c.text;
}

TEST(JsonNumberText, IntegersWholeRange) {
    char b[kNumberTextMax];
    // The formatter returns the length, and the string takes that many characters from b. The call
    // runs before the constructor reads the buffer, because arguments are evaluated first.
    EXPECT_EQ(std::string(b, format_u64(0, b)), "0");
    EXPECT_EQ(std::string(b, format_u64(4294967295u, b)), "4294967295");
    // This number and the smallest signed one below both take 20 characters, the longest texts of
    // 64-bit integers.
    EXPECT_EQ(std::string(b, format_u64(18446744073709551615u, b)), "18446744073709551615");
    EXPECT_EQ(std::string(b, format_i64(-1, b)), "-1");
    EXPECT_EQ(std::string(b, format_i64(std::numeric_limits<std::int64_t>::min(), b)),
              "-9223372036854775808");
    EXPECT_EQ(std::string(b, format_i64(std::numeric_limits<std::int64_t>::max(), b)), "9223372036854775807");
}

TEST(JsonNumberText, PlainFormOfMessages) {
    // Messages show numbers without an exponent and without a trailing .0, however large or small
    // they are; a negative zero still keeps its sign.
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.5"},        {20000, "20000"},   {10000.5, "10000.5"},
        {0.999, "0.999"},    {-0.0, "-0"},       {0, "0"},
        {1e-7, "0.0000001"}, {-12.25, "-12.25"}, {1e16, "10000000000000000"},
        {kNaN, "NaN"},       {kInf, "inf"},      {-kInf, "-inf"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(f64_plain_text(v), text) << text;
}

TEST(JsonNumberText, RandomDoublesReadBackBitForBit) {
    std::mt19937_64 rng(20261231);
    char b[kNumberTextMax];
    int checked = 0;
    for (int i = 0; i < 1000000; ++i) {
        // Random bits spread over all exponents, unlike random values from a range, and so reach
        // subnormal and huge numbers too.
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // One exponent in 2048 stands for NaN or infinity, which have no JSON form; about 490 of
        // the million draws are skipped here.
        if (!std::isfinite(d)) continue;
        std::size_t n = format_f64(d, b);
        auto r = parse(std::string_view(b, n));
        ASSERT_TRUE(r.ok()) << std::string(b, n);
        // The text must carry a point or an exponent, or the parser would return an integer kind.
        ASSERT_TRUE(r->is_float()) << std::string(b, n);
        double back = r->as_float();
        ASSERT_EQ(std::memcmp(&back, &d, sizeof d), 0) << std::string(b, n);
        ++checked;
    }
    // Guards against a loop that passes because it skipped nearly everything.
    EXPECT_GT(checked, 990000);
}

// Drawn values have few decimals: those and their neighbouring doubles get the digits of the
// shortest scientific form of std::to_chars.
TEST(JsonNumberText, FewDecimalsHaveTheShortestDigits) {
    std::mt19937_64 rng(20261230);
    char b[kNumberTextMax], sci[kNumberTextMax];
    for (int i = 0; i < 300000; ++i) {
        // Up to 16 digits with up to 9 decimals, halved or doubled now and then.
        const double digits = static_cast<double>(rng() % 10000000000000000ull);
        // Dividing by this and rounding down cuts the number to fewer digits. With digits
        // 1234567890123456 and magnitude 1e10, 123456 remains, and a division by 1000 on the next
        // line gives 123.456.
        const double magnitude = std::pow(10.0, static_cast<double>(rng() % 17));
        double v = std::floor(digits / magnitude) / std::pow(10.0, static_cast<double>(rng() % 10));
        // The exponent change is -1, 0 or 1, so the value is halved, kept or doubled.
        v = std::ldexp(v, static_cast<int>(rng() % 3) - 1);
        // v changes from step to step: first the value itself, then the double just above it. The
        // third step goes down twice from there and so ends just below the start.
        for (int step = 0; step < 3; ++step) {
            if (step == 1) v = std::nextafter(v, 1e300);
            if (step == 2) v = std::nextafter(std::nextafter(v, 0.0), 0.0);
            // Zero has no significant digits, and the stripping of trailing zeros below would call
            // back() on an empty string.
            if (v == 0) continue;
            // The significant digits of both forms, without the layout.
            auto significant = [](std::string_view text) {
                // Sign, point, exponent and the zeros at both ends are dropped, so 120000.0 and
                // 1.2e+05 both become 12.
                std::string digits;
                for (char c : text.substr(0, text.find('e')))
                    if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
                while (digits.back() == '0') digits.pop_back();
                return digits;
            };
            const std::string text(b, format_f64(v, b));
            // Without a precision, std::to_chars gives the fewest digits that still read back as
            // the same double.
            const char* sci_end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
            const std::string expected = significant(std::string_view(sci, std::size_t(sci_end - sci)));
            ASSERT_EQ(significant(text), expected) << text;
        }
    }
}

// Runs fill on a writer of type W and returns the text. The writer type is named by the caller and
// the type of fill is deduced, so one generic lambda can drive both writers. finish comes before
// the return because the end of the text may still be in the buffer.
template <class W>
std::string written(auto&& fill, WriterOptions options = {}) {
    std::string out;
    StringSink sink(out);
    W w(sink, options);
    fill(w);
    EXPECT_TRUE(w.finish().ok());
    return out;
}

TEST(JsonPrettyWriter, LayoutOfNestedContainers) {
    // A generic lambda, so that exactly the same calls produce both layouts below.
    auto doc = [](auto& w) {
        w.begin_object();
        json_pretty_field(w, "name", "Plan");
        // Empty containers must close on the same line, both as members and inside another array.
        w.key("empty");
        w.begin_array();
        w.end_array();
        w.key("none");
        w.begin_object();
        w.end_object();
        w.key("points");
        w.begin_array();
        w.begin_object();
        json_pretty_field(w, "x", 1.0);
        json_pretty_field(w, "y", -0.0);
        w.end_object();
        w.end_array();
        w.key("nested");
        w.begin_array();
        w.begin_array();
        w.u32(1);
        w.u32(2);
        w.end_array();
        w.begin_array();
        w.end_array();
        w.null();
        w.end_array();
        json_pretty_field(w, "ok", true);
        // The explicit types choose the signed and the unsigned 32-bit form of the helper; a bare
        // -7 would be an int.
        json_pretty_field(w, "n", std::int64_t{-7});
        json_pretty_field(w, "u", std::uint32_t{4294967295u});
        json_pretty_field(w, "nothing", nullptr);
        w.end_object();
    };
    EXPECT_EQ(written<PrettyJsonWriter>(doc),
              "{\n"
              "  \"name\": \"Plan\",\n"
              "  \"empty\": [],\n"
              "  \"none\": {},\n"
              "  \"points\": [\n"
              "    {\n"
              "      \"x\": 1.0,\n"
              "      \"y\": -0.0\n"
              "    }\n"
              "  ],\n"
              "  \"nested\": [\n"
              "    [\n"
              "      1,\n"
              "      2\n"
              "    ],\n"
              "    [],\n"
              "    null\n"
              "  ],\n"
              "  \"ok\": true,\n"
              "  \"n\": -7,\n"
              "  \"u\": 4294967295,\n"
              "  \"nothing\": null\n"
              "}");
    // The field helper serves the compact writer as well, despite its name; only the blanks and
    // line breaks disappear.
    EXPECT_EQ(written<CompactJsonWriter>(doc),
              "{\"name\":\"Plan\",\"empty\":[],\"none\":{},\"points\":[{\"x\":1.0,\"y\":-0.0}],"
              "\"nested\":[[1,2],[],null],\"ok\":true,\"n\":-7,\"u\":4294967295,\"nothing\":null}");
}

TEST(JsonPrettyWriter, EmptyRootsAndScalars) {
    EXPECT_EQ(written<PrettyJsonWriter>([](auto& w) { w.begin_object(), w.end_object(); }), "{}");
    EXPECT_EQ(written<PrettyJsonWriter>([](auto& w) { w.begin_array(), w.end_array(); }), "[]");
    // JSON has no text for NaN or infinity, so with default options the writer puts null where
    // f64_text gives NaN or inf.
    EXPECT_EQ(written<PrettyJsonWriter>([](auto& w) { w.f64(kNaN); }), "null");
    EXPECT_EQ(written<CompactJsonWriter>([](auto& w) { w.f64(-kInf); }), "null");
    EXPECT_EQ(written<CompactJsonWriter>([](auto& w) { w.string("x"); }), "\"x\"");
}

TEST(JsonPrettyWriter, FloatsAsTheDocumentWritesThem) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {100.0, "100.0"},
        {0.1, "0.1"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {kNaN, "null"},
        {kInf, "null"},
        {-kInf, "null"},
    };
    // The finite rows must match the forms of f64_text; only the three others differ and become
    // null.
    for (auto [value, text] : cases) {
        EXPECT_EQ(written<PrettyJsonWriter>([&](auto& w) {
                      w.begin_object();
                      json_pretty_field(w, "v", value);
                      w.end_object();
                  }),
                  std::string("{\n  \"v\": ") + text + "\n}");
    }
}

TEST(JsonPrettyWriter, StringEscapes) {
    struct Case {
        // A std::string, since one case contains a zero byte and needs its explicit length of 4.
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"tab\tlf\nquote\"\x01", "\"tab\\tlf\\nquote\\\"\\u0001\""},
        {"a/b \xC3\xA4", "\"a/b \xC3\xA4\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"\b\f\r", "\"\\b\\f\\r\""},
        {std::string("\0\x1b\x1f\x7f", 4), "\"\\u0000\\u001b\\u001f\x7f\""},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\"\xE2\x80\xA8\xE2\x80\xA9\""},
    };
    for (const Case& c : cases) {
        // The two calls cover both entry points for strings, write_json_string and string, against
        // the same expected text.
        EXPECT_EQ(written<PrettyJsonWriter>([&](auto& w) { w.write_json_string(c.text); }), c.json);
        EXPECT_EQ(written<CompactJsonWriter>([&](auto& w) { w.string(c.text); }), c.json);
    }
    // Keys pass through the same escaping.
    EXPECT_EQ(written<CompactJsonWriter>([](auto& w) {
                  w.begin_object();
                  w.key("k\"");
                  w.u32(1);
                  w.end_object();
              }),
              "{\"k\\\"\":1}");
}

TEST(JsonPrettyWriter, RefusesNonFiniteWhenAsked) {
    std::string out;
    StringSink sink(out);
    PrettyJsonWriter w(sink, {.refuse_non_finite = true});
    w.begin_object();
    json_pretty_field(w, "a", 1.5);
    // The separator and the key are already written when the value is refused, which is why the
    // output ends behind the colon. The calls that follow must add nothing, since a further member
    // would hide the gap.
    EXPECT_FALSE(json_pretty_field(w, "b", kNaN));
    w.key("c");
    w.u32(3);
    w.end_object();
    // finish reports the earlier fault, so a caller may leave the single results unchecked and ask
    // once at the end.
    auto r = w.finish();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().fault, WriteFault::NonFinite);
    EXPECT_EQ(out, "{\n  \"a\": 1.5,\n  \"b\": ");  // nothing after the refused value
}

// Accepts a fixed number of bytes, then fails every write.
class FailingSink final : public ByteSink {
  public:
    explicit FailingSink(std::size_t room) : room_(room) {}
    Result<void, SinkError> write(std::string_view bytes) override {
        // Failed attempts count too, which lets a test see whether the writer tries again after an
        // error.
        ++calls;
        // A write that does not fit stores the part that does, as a full disk may. With 36 bytes
        // left, a write of 64 stores 36, leaves no room and returns the error.
        if (bytes.size() > room_) {
            got.append(bytes.substr(0, room_));
            room_ = 0;
            return Err{SinkError{28, "Kein Platz"}};
        }
        room_ -= bytes.size();
        got.append(bytes);
        return {};
    }
    std::string got;
    int calls = 0;

  private:
    std::size_t room_;
};

TEST(JsonPrettyWriter, SinkFailureStopsEverything) {
    // 100 bytes take one filled buffer of 64 but not a second, so the failure comes in the middle
    // of the run rather than at the first write.
    FailingSink sink(100);
    PrettyJsonWriter w(sink, {.buffer_size = 64});
    w.begin_array();
    bool all_ok = true;
    // The call stands to the left of && so that it is still made after a failure; the other way
    // round the loop would stop calling the writer and prove nothing about later calls.
    for (int i = 0; i < 1000; ++i) all_ok = w.string("0123456789") && all_ok;
    w.end_array();
    EXPECT_FALSE(all_ok);
    EXPECT_FALSE(w.ok());
    auto r = w.finish();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().fault, WriteFault::Sink);
    // The code and message of the sink must arrive unchanged, so that the caller can tell the user
    // the real cause.
    EXPECT_EQ(r.error().sink.code, 28);
    EXPECT_EQ(r.error().sink.message, "Kein Platz");
    EXPECT_EQ(sink.calls, 2);  // the failing write was the last one
}

TEST(JsonPrettyWriter, LongTextsPassThroughTheBuffer) {
    std::string big(200000, 'x');
    // The line break splits the text into plain runs of 123456 and 76543 characters, both far
    // longer than the buffer of 1024.
    big[123456] = '\n';
    std::string out;
    StringSink sink(out);
    PrettyJsonWriter w(sink, {.buffer_size = 1024});
    w.string(big);
    ASSERT_TRUE(w.finish().ok());
    std::string want = "\"" + big.substr(0, 123456) + "\\n" + big.substr(123457) + "\"";
    EXPECT_EQ(out, want);
}

TEST(JsonWriteValue, RoundTripsParsedTexts) {
    // These texts already have the pretty layout and sorted keys, so writing the parsed value must
    // give back the same bytes.
    const char* texts[] = {
        "{}",
        "[]",
        "{\n  \"a\": [\n    1,\n    -2,\n    3.5,\n    \"x\",\n    true,\n    null\n  ],\n  \"b\": {}\n}",
        "{\n  \"f\": -0.0,\n  \"g\": 1e+16\n}",
    };
    for (const char* t : texts) {
        auto v = parse(t);
        ASSERT_TRUE(v.ok());
        EXPECT_EQ(to_pretty_text(*v), t);
    }
    auto v = parse(R"( { "z" : [ 1 , { "y" : "\u00e4" } ] , "a" : null } )");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(to_compact_text(*v), "{\"a\":null,\"z\":[1,{\"y\":\"\xC3\xA4\"}]}");
}

TEST(JsonPrettyWriter, IndentsEveryLevel) {
    // Deeper than any precomputed indentation, so both ways of indenting are used.
    const int depth = 100;
    std::string want;
    for (int i = 0; i < depth; ++i) want += (i ? "\n" + std::string(2 * i, ' ') : "") + "[";
    // Both elements lie inside 100 arrays and so stand behind 200 blanks; the comma stays on the
    // line of the first.
    want += "\n" + std::string(2 * depth, ' ') + "1,\n" + std::string(2 * depth, ' ') + "\"a\"";
    for (int i = depth - 1; i >= 0; --i) want += "\n" + std::string(2 * i, ' ') + "]";
    EXPECT_EQ(written<PrettyJsonWriter>([&](auto& w) {
                  for (int i = 0; i < depth; ++i) w.begin_array();
                  w.u32(1);
                  w.string("a");
                  for (int i = 0; i < depth; ++i) w.end_array();
              }),
              want);
}

TEST(JsonWriteValue, VeryDeepValuesWithoutRecursion) {
    // A default Value is null and forms the core. The tree is built by hand because the parser
    // refuses such depth.
    Value v;
    for (int i = 0; i < 200000; ++i) {
        Array a;
        a.push_back(std::move(v));
        v = Value(std::move(a));
    }
    std::string out = to_compact_text(v);
    // 200000 opening brackets, four letters and 200000 closing brackets make 400004. Offset 199998
    // is where the last two opening brackets begin, so eight characters from there show the whole
    // centre.
    EXPECT_EQ(out.size(), 400004u);
    EXPECT_EQ(out.substr(199998, 8), "[[null]]");
}

}  // namespace
}  // namespace sk::json
