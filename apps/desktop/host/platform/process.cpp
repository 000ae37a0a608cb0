/*
 * Runs one child program to its end and reports how it ended. run_child checks the program, spawns
 * it as the leader of a new process group, then loops: reap if ended, kill on stop or time-out,
 * otherwise sleep for a short slice. The group's id equals the child's pid, which is what lets a
 * negative pid in kill reach the whole group. The call blocks its thread until the child has been
 * reaped or waiting fails.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/atomic_file.hpp"

extern char** environ;

namespace sk::platform {

namespace {

std::string errno_text(int e) { return describe_errno(e); }

// Ends the whole group; the child leads it, so its own children go too.
void kill_group(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

// Exit code 3 gives {Exited, 3} and death by SIGKILL gives {Signalled, 9}. The -1 for any other
// status keeps success() false.
ChildEnd end_from_status(int status) {
    if (WIFEXITED(status)) return {ChildEnd::How::Exited, WEXITSTATUS(status)};
    if (WIFSIGNALED(status)) return {ChildEnd::How::Signalled, WTERMSIG(status)};
    return {ChildEnd::How::Exited, -1};
}

}  // namespace

bool is_executable_file(const std::filesystem::path& path) {
    struct stat st {};
    // Folders usually carry the execute bit too, so access alone would accept them.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

Result<ChildEnd, std::string> run_child(const std::filesystem::path& program,
                                        const std::vector<std::string>& args, const ChildOptions& options) {
    if (!program.is_absolute()) {
        return Err{"Programm \u201e" + program.string() + "\u201c: kein absoluter Pfad"};
    }
    if (!is_executable_file(program)) {
        return Err{"Programm \u201e" + program.string() + "\u201c ist keine ausführbare Datei"};
    }
    std::vector<std::string> argv_text;
    argv_text.push_back(program.string());
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argv_text, so that vector must be complete before this loop and stay
    // unchanged until the spawn.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd : {0, 1, 2}) {
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // Changing the folder cannot change which program runs, because its path was required to be
    // absolute.
    if (options.working_dir) posix_spawn_file_actions_addchdir_np(&files, options.working_dir->c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    // Blocked and ignored signals survive an exec. An empty mask and default handling for these
    // four keep the host's own signal setup from leaking into the child.
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 means a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (rc != 0) return Err{"Programm \u201e" + program.string() + "\u201c startet nicht: " + errno_text(rc)};

    // A pid descriptor lets the wait sleep until the child ends; without one the wait polls.
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    auto deadline = std::chrono::steady_clock::now() + options.timeout;
    for (;;) {
        int status = 0;
        // Checked before stop and deadline, so a child that has already ended reports its real
        // result even if time ran out meanwhile. WNOHANG returns 0 while it still runs.
        pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            if (pidfd >= 0) ::close(pidfd);
            // Whatever the child left running in its group does not outlive it.
            ::kill(-pid, SIGKILL);
            return end_from_status(status);
        }
        if (w < 0 && errno != EINTR) {
            if (pidfd >= 0) ::close(pidfd);
            return Err{"Auf das Programm kann nicht gewartet werden: " + errno_text(errno)};
        }
        bool stopped = options.stop.stop_requested();
        auto now = std::chrono::steady_clock::now();
        if (stopped || now >= deadline) {
            kill_group(pid);
            // The killed child still has to be reaped or it would stay a zombie; a signal may
            // interrupt this wait, so it is repeated.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (pidfd >= 0) ::close(pidfd);
            // A stop request takes precedence when the deadline has passed as well.
            return ChildEnd{stopped ? ChildEnd::How::Stopped : ChildEnd::How::TimedOut, 0};
        }
        // Short slices, so that a stop request is seen soon.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        // With 120 ms left the slice is 50 ms, with 20 ms left it is 20 ms, so the wait does not
        // overshoot the deadline by a full slice.
        int slice = static_cast<int>(std::min<long long>(left.count(), 50));
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            ::poll(&p, 1, slice);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(slice, 10)));
        }
    }
}

}  // namespace sk::platform
