/*
 * Checks that read_regular_file gives back a file's exact bytes when its size is within the limit,
 * and refuses a larger one with an error and no bytes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/file_lock.hpp"
#include "test_support.hpp"

namespace sk::platform {
namespace {

using cmd::test::TempDir;
using cmd::test::write_text;

// Every byte value, so that a piece read twice or left out shows.
std::string pattern(std::size_t n) {
    // The factor 7 is odd, so the values run through 3, 10, 17 and on over all 256 before the
    // sequence repeats.
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return s;
}

TEST(ReadRegularFile, ReadsWholeFilesOfAnySizeUpToTheLimitAndRefusesLarger) {
    TempDir dir;
    struct Case {
        std::size_t size, limit;
        bool ok;
    };
    constexpr std::size_t MiB = 1u << 20;
    // The limit is inclusive: 10 bytes pass a limit of 10, 11 do not.
    for (const Case& c :
         {Case{0, 10, true}, Case{1, 1, true}, Case{10, 10, true}, Case{11, 10, false},
          Case{3 * MiB + 5, 3 * MiB + 5, true}, Case{3 * MiB + 5, 3 * MiB + 4, false},
          Case{3 * MiB + 5, 256 * MiB, true}, Case{MiB, MiB, true}, Case{MiB + 1, MiB, false}}) {
        // Size and limit both go into the name, because sizes recur among the cases.
        const auto path = dir / ("f-" + std::to_string(c.size) + "-" + std::to_string(c.limit));
        const std::string content = pattern(c.size);
        write_text(path, content);
        ReadOutcome r = read_regular_file(path, c.limit, Links::Follow);
        EXPECT_EQ(r.ok, c.ok) << c.size << " " << c.limit;
        if (c.ok) {
            EXPECT_TRUE(r.bytes == content) << c.size << " " << c.limit;
        } else {
            EXPECT_EQ(r.error, EFBIG) << c.size << " " << c.limit;
            EXPECT_TRUE(r.bytes.empty());
        }
    }
}

}  // namespace
}  // namespace sk::platform
