/*
 * Renames a file to a time-stamped name in its own folder, trying up to 99 names and moving on
 * only when one is taken. Where the rename flag is not supported, a hard link followed by an
 * unlink does the same job.
 */
#include "commands/keep_aside.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "base/atomic_file.hpp"

namespace sk::cmd {

namespace fs = std::filesystem;

Result<fs::path, std::string> keep_damaged_file(const fs::path& path) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    std::string base = path.filename().string() + ".damaged-" + stamp;
    for (int n = 1; n < 100; ++n) {
        fs::path target = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        // renameat2 with RENAME_NOREPLACE: an earlier copy kept in the same second stays untouched.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        int e = errno;
        if (e == EEXIST) continue;
        // The file is no longer there to be moved; the empty path counts as success.
        if (e == ENOENT) return fs::path();
        if (e == EINVAL || e == ENOSYS) {
            // File systems without the flag: a hard link never replaces either.
            if (::link(path.c_str(), target.c_str()) == 0) {
                ::unlink(path.c_str());
                return target;
            }
            if (errno == EEXIST) continue;
            // The failed link has set errno anew, so the message names its error instead of the
            // rename's.
            e = errno;
        }
        return Err{describe_errno(e) + " (" + target.string() + ")"};
    }
    return Err{describe_errno(EEXIST) + " (" + base + ")"};
}

}  // namespace sk::cmd
