/*
 * Spawns a second copy of the running program and returns, leaving it to the caller to end this
 * process. The executable path and the arguments both come from /proc/self, so nothing has to be
 * saved at start-up. Each failure comes back as a German text before or instead of the spawn.
 */
#include "platform/restart.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "base/atomic_file.hpp"
#include "platform/process.hpp"

extern char** environ;

namespace sk::platform {

Result<void, std::string> start_new_instance() {
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) return Err{"Programmdatei nicht gefunden: " + describe_errno(ec.value())};
    // An installer that replaced the executable leaves the old file marked as deleted.
    constexpr std::string_view kDeleted = " (deleted)";
    // For example, "/opt/sk (deleted)" becomes "/opt/sk", where the replacement is expected; the
    // check below fails if nothing executable is there.
    if (exe.size() > kDeleted.size() &&
        exe.compare(exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
        exe.resize(exe.size() - kDeleted.size());
    }
    if (!is_executable_file(exe)) return Err{"Programmdatei nicht ausf\u00fchrbar: " + exe};
    auto cmdline = read_file_limited("/proc/self/cmdline", 1 << 20);
    if (!cmdline) return Err{cmdline.error().message};
    std::vector<std::string> args;
    std::string_view rest = *cmdline;
    // Arguments are separated by NUL bytes, so "sk\0\0-x\0" yields "sk", "" and "-x"; empty
    // arguments are kept. The break matters for text without a final NUL, because npos + 1 wraps
    // to 0 and the loop would never advance.
    while (!rest.empty()) {
        size_t nul = rest.find('\0');
        args.emplace_back(rest.substr(0, nul));
        if (nul == std::string_view::npos) break;
        rest.remove_prefix(nul + 1);
    }
    if (args.empty()) args.push_back(exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A new session has no controlling terminal, so the new instance is not tied to the one this
    // process was started from.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, exe.c_str(), &files, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return Err{"Neustart fehlgeschlagen: " + describe_errno(rc)};
    return {};
}

}  // namespace sk::platform
