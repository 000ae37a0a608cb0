/*
 * Checks the text and path helpers that the command bodies share, along with the lock file naming
 * and lock identity built beside them. Each test feeds literal inputs and compares whole results.
 * Tests that depend on environment variables set them through ScopedEnv first, since the helpers
 * read the environment when they are called.
 */
#include "commands/text.hpp"

#include <gtest/gtest.h>

#include "commands/plan_lock.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;

// Only the last component counts, so the dot in /p.skplan/Haus does not stop the append, and a
// near miss such as .skpla gets a second extension.
TEST(EnsureExtension, AppendsUnlessTheLastComponentEndsInIt) {
    struct Case {
        const char* path;
        const char* want;
    } cases[] = {
        {"/p/Haus", "/p/Haus.skplan"},
        {"/p/Haus.skplan", "/p/Haus.skplan"},
        {"/p/Haus.SKPLAN", "/p/Haus.SKPLAN"},
        {"/p/Haus.txt", "/p/Haus.txt.skplan"},
        {"/p/.skplan", "/p/.skplan.skplan"},  // a leading dot starts no extension
        {"/p.skplan/Haus", "/p.skplan/Haus.skplan"},
        {"Haus.skpla", "Haus.skpla.skplan"},
        {"Haus.skplann", "Haus.skplann.skplan"},
    };
    for (const Case& c : cases) EXPECT_EQ(ensure_extension(c.path, "skplan"), c.want) << c.path;
}

TEST(LockFilePath, ReplacesTheFileNameAndFallsBackToPlan) {
    EXPECT_EQ(lock_file_path("/Pläne/Haus.skplan"), "/Pläne/~$Haus.skplan.sklock");
    EXPECT_EQ(lock_file_path("Haus.skplan"), "~$Haus.skplan.sklock");
    // Neither "/" nor ".." names a file, so the plan's name is replaced by Plan.
    EXPECT_EQ(lock_file_path("/"), "/~$Plan.sklock");
    EXPECT_EQ(lock_file_path("/a/.."), "/a/../~$Plan.sklock");
    // A name that is no valid text is written with U+FFFD.
    EXPECT_EQ(lock_file_path("/a/x\xff.skplan"), "/a/~$x\xEF\xBF\xBD.skplan.sklock");
}

TEST(Rfc3339, WritesSecondsAndATrimmedFraction) {
    EXPECT_EQ(rfc3339(1772439245, 0), "2026-03-02T08:14:05Z");
    EXPECT_EQ(rfc3339(1772439245, 500000000), "2026-03-02T08:14:05.5Z");
    // 1234500 ns pads to 001234500; dropping the trailing zeros leaves 0012345, with the leading
    // zeros kept because they carry the place value.
    EXPECT_EQ(rfc3339(1772439245, 1234500), "2026-03-02T08:14:05.0012345Z");
    EXPECT_EQ(rfc3339(253402300800LL, 0), "1970-01-01T00:00:00Z");  // year 10000
    std::string now = now_rfc3339();
    EXPECT_EQ(now.back(), 'Z');
    EXPECT_EQ(now[10], 'T');
    // The clock's value is unknown here, so only the shape and the greatest length are checked.
    EXPECT_LE(now.size(), std::string("2026-03-02T08:14:05.1234567Z").size());
}

TEST(EnvVarOr, SkipsUnsetAndBlankValues) {
    test::ScopedEnv a("SK_TEST_A", "  \t"), b("SK_TEST_B", " anna ");
    EXPECT_EQ(env_var_or("SK_TEST_A", "SK_TEST_B"), " anna ");
    test::ScopedEnv a2("SK_TEST_A", "bob");
    EXPECT_EQ(env_var_or("SK_TEST_A", "SK_TEST_B"), "bob");
    // Both candidates now fail, one as invalid UTF-8 and one as unset, which leaves the empty
    // text.
    test::ScopedEnv a3("SK_TEST_A", "x\xff"), b3("SK_TEST_B", nullptr);
    EXPECT_EQ(env_var_or("SK_TEST_A", "SK_TEST_B"), "");
}

TEST(LockIdentity, ComputerFallsBackToTheHostName) {
    test::ScopedEnv c("COMPUTERNAME", nullptr), h("HOSTNAME", nullptr);
    // The host name differs between machines, so it is only required to be non-empty.
    EXPECT_FALSE(lock_computer().empty());
    test::ScopedEnv c2("COMPUTERNAME", "PC-17");
    EXPECT_EQ(lock_computer(), "PC-17");
}

TEST(Utf8, ReplacesIllFormedSequences) {
    EXPECT_TRUE(is_valid_utf8("Pläne €𝄞"));
    EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));  // a surrogate
    EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));      // overlong
    EXPECT_EQ(lossy_utf8("a\xffz"), "a\xEF\xBF\xBDz");
}

}  // namespace
}  // namespace sk::cmd
