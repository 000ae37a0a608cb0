/*
 * Tests the value tree itself and the phrases that error messages use for it. Values are built
 * directly or parsed from short texts, then compared, copied, searched and destroyed, with chains
 * so deep that one call per level would exhaust the stack. The describe tests fix the phrase for a
 * found value, and the template tests put such phrases into whole messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/json/describe.hpp"
#include "model/json/parse.hpp"
#include "model/json/value.hpp"

namespace sk::json {
namespace {

// Builds a chain of n objects and arrays, alternating, with a string at the bottom.
Value deep_chain(int n) {
    Value v = Value::string("bottom");
    // The chain grows from the inside out, so the last round makes the root: an object for an even
    // n, an array for an odd one. Moving v into each new layer keeps the build linear, as a copy
    // would walk the whole chain every time.
    for (int i = 0; i < n; ++i) {
        if (i % 2) {
            Object o;
            o.push_back(Member{"k", std::move(v)});
            v = Value(std::move(o));
        } else {
            Array a;
            a.push_back(Value::uint(1));
            a.push_back(std::move(v));
            v = Value(std::move(a));
        }
    }
    return v;
}

TEST(JsonValue, DeepValuesCopyCompareAndDestroyWithoutRecursion) {
    Value a = deep_chain(1000000);
    Value b = a;
    EXPECT_EQ(a, b);
    // This chain is built separately, so its equality with a can only come from the contents.
    Value c = deep_chain(1000000);
    EXPECT_EQ(a, c);
    // One layer fewer also makes the root an array where a has an object.
    Value d = deep_chain(999999);
    EXPECT_NE(a, d);
    b = Value::null();  // destroys one copy
    EXPECT_TRUE(b.is_null());
}

TEST(JsonValue, EqualityIsByKindAndBits) {
    EXPECT_EQ(Value::integer(5), Value::uint(5));  // a non-negative integer is always unsigned
    EXPECT_NE(Value::uint(5), Value::floating(5.0));
    // The two zeros are equal as doubles but have different bits, and they are written
    // differently.
    EXPECT_NE(Value::floating(0.0), Value::floating(-0.0));
    EXPECT_NE(Value::integer(-1), Value::floating(-1.0));
    // The texts differ in blanks and therefore in positions, so equality must leave positions out.
    EXPECT_EQ(*parse("{\"a\":[1,{\"b\":null}]}"), *parse(" { \"a\" : [ 1 , { \"b\" : null } ] } "));
    EXPECT_NE(*parse("{\"a\":1}"), *parse("{\"b\":1}"));
    EXPECT_NE(*parse("[1,2]"), *parse("[1]"));
}

TEST(JsonValue, TextsNeverBecomeBooleans) {
    // A string literal turns into bool by a built-in conversion, which C++ prefers to a conversion
    // through std::string_view. A constructor for bool alone would therefore turn this text into
    // true.
    EXPECT_TRUE(Value("text").is_string());
    EXPECT_EQ(Value("text").as_string(), "text");
    EXPECT_TRUE(Value(std::string_view("sv")).is_string());
    EXPECT_TRUE(Value(true).is_bool());
}

TEST(JsonValue, CopiesKeepPositions) {
    Value v = *parse("[\n {\"a\": 1}]", {MemberOrder::Text});
    Value c = v;
    const Member& m = c.as_array()[0].as_object()[0];
    // The second line begins with a blank, which puts the brace at column 2, the key at 3 and the
    // value at 8. All are read through the copy.
    EXPECT_EQ(m.key_position, (Position{2, 3}));
    EXPECT_EQ(m.value.position(), (Position{2, 8}));
    EXPECT_EQ(c.as_array()[0].position(), (Position{2, 2}));
}

TEST(JsonValue, FindGivesTheLastOfRepeatedKeys) {
    // Text order keeps both members named a, so the choice falls to find; a sorted parse would
    // hold only one.
    Value v = *parse(R"({"a": 1, "b": 2, "a": 3})", {MemberOrder::Text});
    EXPECT_EQ(v.find("a")->as_uint(), 3u);
    EXPECT_EQ(v.find("c"), nullptr);
    // A value that is not an object gives a null pointer just like a missing key, so a caller need
    // not check the kind first.
    EXPECT_EQ(Value::uint(1).find("a"), nullptr);
}

TEST(JsonDescribe, DescriptionsOfFoundValues) {
    struct Case {
        const char* json;
        const char* description;
    };
    const Case cases[] = {
        {"null", "null"},
        {"true", "boolean `true`"},
        {"false", "boolean `false`"},
        {"0", "integer `0`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"-9223372036854775808", "integer `-9223372036854775808`"},
        {"2.0", "floating point `2.0`"},
        {"3", "integer `3`"},
        {"-0", "floating point `-0.0`"},
        {"1e16", "floating point `1e+16`"},
        {"0.000001", "floating point `1e-6`"},
        {"18446744073709551616", "floating point `1.8446744073709552e+19`"},
        {R"("portrait")", "string \"portrait\""},
        {R"("a\"b\\c")", "string \"a\\\"b\\\\c\""},
        {R"("it's")", "string \"it's\""},
        {R"("\t\n\r\u0000")", "string \"\\t\\n\\r\\0\""},
        {R"("\u0001\u001b\u007f")", "string \"\\u{1}\\u{1b}\\u{7f}\""},
        {R"("\u00e4 \u00a0 \u00ad \u200b \u2028 e\u0301")",
         "string \"\xC3\xA4 \\u{a0} \\u{ad} \\u{200b} \\u{2028} e\\u{301}\""},
        {R"("\ud83d\ude00 \ue000")", "string \"\xF0\x9F\x98\x80 \\u{e000}\""},
        {"[]", "sequence"},
        {"{}", "map"},
    };
    for (const Case& c : cases) {
        auto v = parse(c.json);
        ASSERT_TRUE(v.ok()) << c.json;
        EXPECT_EQ(describe(*v), c.description) << c.json;
    }
}

TEST(JsonDescribe, MessageTemplates) {
    EXPECT_EQ(missing_field("type"), "missing field `type`");
    EXPECT_EQ(duplicate_field("x"), "duplicate field `x`");
    EXPECT_EQ(invalid_type(describe_float(3.0), "u32"), "invalid type: floating point `3.0`, expected u32");
    EXPECT_EQ(invalid_value(describe_negint(-1), "u32"), "invalid value: integer `-1`, expected u32");
    // 4294967296 is one more than a u32 can hold.
    EXPECT_EQ(invalid_value(describe_uint(4294967296), "u32"),
              "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(invalid_type(describe_bool(true), "f64"), "invalid type: boolean `true`, expected f64");
    EXPECT_EQ(invalid_length(1, "struct Point with 2 elements"),
              "invalid length 1, expected struct Point with 2 elements");
    EXPECT_EQ(invalid_length(3, elements_in_sequence(2)),
              "invalid length 3, expected 2 elements in sequence");
    EXPECT_EQ(elements_in_sequence(1), "1 element in sequence");
    // The wording follows the number of variants: a single one stands alone, two are joined by or,
    // and the four below become a list after one of.
    EXPECT_EQ(unknown_variant("x", {"only"}), "unknown variant `x`, expected `only`");
    EXPECT_EQ(unknown_variant("Treppe", {"stair", "ramp"}),
              "unknown variant `Treppe`, expected `stair` or `ramp`");
    EXPECT_EQ(unknown_variant("Door", {"door", "doubleDoor", "window", "passage"}),
              "unknown variant `Door`, expected one of `door`, `doubleDoor`, `window`, `passage`");
    EXPECT_EQ(at_position(duplicate_field("type"), Position{3, 14}),
              "duplicate field `type` at line 3 column 14");
}

}  // namespace
}  // namespace sk::json
