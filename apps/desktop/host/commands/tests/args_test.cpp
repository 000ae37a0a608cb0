/*
 * Pins down how Args turns the JSON text of a command call into typed values, and the exact
 * message when it refuses. Each test builds a call, wraps it in Args and reads keys by kind.
 * Messages are compared whole, so a change of wording in Args must be made here as well.
 */
#include "commands/args.hpp"

#include <gtest/gtest.h>

namespace sk::cmd {
namespace {

// The command name is fixed because the expected messages, here and in prefix(), repeat it.
host::Call call_with(const std::string& args) {
    host::Call c;
    c.cmd = "walk_fetch";
    c.args_json = args;
    return c;
}

std::string prefix(const char* key) {
    return std::string("invalid args `") + key + "` for command `walk_fetch`: ";
}

TEST(ArgumentKinds, IntegersAreWholeSigned64BitNumbersOnly) {
    // A case with a value must be accepted, and its reason is then not looked at; without a value
    // the reason must follow the prefix exactly. One above INT64_MAX is refused rather than
    // wrapped, and 12.0 is refused although it is whole, because it is written as a floating point
    // number. The message shows the parsed number, so 1e2 appears as 100.0.
    struct Case {
        const char* args;
        std::optional<std::int64_t> value;
        const char* reason;
    } cases[] = {
        {R"({"id":12})", 12, ""},
        {R"({"id":-9223372036854775808})", INT64_MIN, ""},
        {R"({"id":9223372036854775807})", INT64_MAX, ""},
        {R"({"id":9223372036854775808})", std::nullopt,
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"id":12.0})", std::nullopt, "invalid type: floating point `12.0`, expected i64"},
        {R"({"id":1e2})", std::nullopt, "invalid type: floating point `100.0`, expected i64"},
        {R"({"id":"12"})", std::nullopt, "invalid type: string \"12\", expected i64"},
        {R"({"id":null})", std::nullopt, "invalid type: null, expected i64"},
        {R"({})", std::nullopt, "command walk_fetch missing required key id"},
    };
    for (const Case& c : cases) {
        host::Call call = call_with(c.args);
        Args args(call);
        auto r = args.integer("id");
        if (c.value) {
            ASSERT_TRUE(r.ok()) << c.args << " " << r.error();
            EXPECT_EQ(*r, *c.value);
        } else {
            ASSERT_FALSE(r.ok()) << c.args;
            EXPECT_EQ(r.error(), prefix("id") + c.reason);
        }
    }
}

TEST(ArgumentKinds, OptionalKindsTakeAbsentAndNullAsNone) {
    // "a" is present but null and "missing" is not there at all; the optional kinds must answer
    // none for either.
    host::Call call =
        call_with(R"({"a":null,"n":150.5,"i":7,"s":"x","t":"x","f":true,"any":null,"big":1e39})");
    Args args(call);
    EXPECT_EQ(*args.optional_text("missing"), std::nullopt);
    EXPECT_EQ(*args.optional_text("a"), std::nullopt);
    EXPECT_EQ(*args.optional_text("s"), std::optional<std::string>("x"));
    EXPECT_EQ(*args.optional_flag("a"), std::nullopt);
    EXPECT_EQ(*args.optional_flag("f"), std::optional<bool>(true));
    // A whole number is accepted where a floating one is asked for. The reverse, 150.5 as an
    // integer, is refused further down.
    EXPECT_EQ(*args.optional_number("i"), std::optional<double>(7.0));
    EXPECT_EQ(*args.optional_number("n"), std::optional<double>(150.5));
    EXPECT_EQ(*args.optional_integer("a"), std::nullopt);
    EXPECT_EQ(*args.optional_integer("i"), std::optional<std::int64_t>(7));
    // 150.5 has an exact single-precision form, so plain equality holds.
    EXPECT_EQ(*args.single_number("n"), 150.5f);
    EXPECT_EQ(*args.single_number("i"), 7.0f);
    // any() takes null as a value of its own, while an absent key, "gone" below, is an error.
    EXPECT_TRUE(args.any("any")->is_null());
    // Each argument is read once: a text is moved out of the arguments.
    EXPECT_EQ(args.optional_flag("t").error(),
              prefix("t") + "invalid type: string \"x\", expected a boolean");
    EXPECT_EQ(args.optional_number("t").error(), prefix("t") + "invalid type: string \"x\", expected f64");
    // single_number is not an optional kind, so null is refused here.
    EXPECT_EQ(args.single_number("a").error(), prefix("a") + "invalid type: null, expected f32");
    // Beyond the single-precision range a number would become infinite: refused instead.
    EXPECT_EQ(args.single_number("big").error(),
              prefix("big") + "invalid value: floating point `1e+39`, expected f32");
    EXPECT_EQ(args.optional_integer("n").error(),
              prefix("n") + "invalid type: floating point `150.5`, expected i64");
    EXPECT_EQ(args.any("gone").error(), prefix("gone") + "command walk_fetch missing required key gone");
}

// Command arguments are more lenient than the symbol library's file, where a repeated key is
// refused.
TEST(ArgumentKinds, OfAKeyGivenTwiceTheLastCounts) {
    host::Call call = call_with(R"({"s":"first","s":"last"})");
    Args args(call);
    EXPECT_EQ(*args.text("s"), "last");
}

}  // namespace
}  // namespace sk::cmd
