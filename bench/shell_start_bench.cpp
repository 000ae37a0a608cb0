// Start-up of the desktop program compared on screen: the time from starting the process until the
// start page's heading is painted (the page's probe reports the frame after it), next to the time a
// bare GTK window with a web view needs to paint a page of one heading (peer_bare_window reports
// the frame after it), both measured in this run on the same display. Starts its own Xvfb when no
// display is set.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts argv with stderr on a pipe and answers the milliseconds until a line containing marker
// appeared there; the child and its group are ended afterwards.
std::optional<double> time_until(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& env_add, const std::string& marker) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, fds[1], 2);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    env_text.insert(env_text.end(), env_add.begin(), env_add.end());
    std::vector<char*> envp, args;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_copy = argv;
    for (auto& a : argv_copy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    auto start = Clock::now();
    int rc = posix_spawn(&pid, args[0], &files, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string seen;
    std::optional<double> ms;
    auto deadline = start + std::chrono::seconds(60);
    while (!ms && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
        if (seen.find(marker) != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    fs::path app = bin / "skarvell", bare = bin / "peer_bare_window";
    if (!fs::exists(app) || !fs::exists(bare)) {
        std::fprintf(stderr, "bench_shell_start: needs %s and %s\n", app.c_str(), bare.c_str());
        return 1;
    }
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    pid_t xvfb = 0;
    if (!std::getenv("DISPLAY")) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&files, fds[0]);
        std::string fd = std::to_string(fds[1]);
        const char* xargs[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                               "1600x1000x24", "-nolisten",  "tcp",      nullptr};
        if (posix_spawnp(&xvfb, "Xvfb", &files, nullptr, const_cast<char**>(xargs), environ) != 0) {
            std::fprintf(stderr, "bench_shell_start: no display and no Xvfb\n");
            return 1;
        }
        posix_spawn_file_actions_destroy(&files);
        close(fds[1]);
        char num[16] = {};
        ssize_t n = read(fds[0], num, sizeof num - 1);
        close(fds[0]);
        if (n <= 0) return 1;
        std::string display = ":" + std::string(num, strcspn(num, "\n"));
        setenv("DISPLAY", display.c_str(), 1);
    }
    fs::path data = fs::temp_directory_path() / ("skarvell-bench-" + std::to_string(getpid()));
    std::vector<std::string> env = {"XDG_DATA_HOME=" + data.string(), "SKARVELL_TEST_PROBE=plan:start",
                                    "NO_AT_BRIDGE=1"};
    const std::string ours = "test: probe ok start-painted", peer = "bare: painted";
    std::vector<double> t_app, t_bare;
    // One start of each first, so both find the libraries in the page cache.
    time_until({app.string()}, env, ours);
    time_until({bare.string()}, env, peer);
    for (int i = 0; i < rounds; ++i) {
        auto a = time_until({app.string()}, env, ours);
        auto b = time_until({bare.string()}, env, peer);
        if (a) t_app.push_back(*a);
        if (b) t_bare.push_back(*b);
    }
    fs::remove_all(data);
    if (xvfb) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    if (t_app.empty() || t_bare.empty()) {
        std::fprintf(stderr, "bench_shell_start: a start did not finish\n");
        return 1;
    }
    double ma = median(t_app), mb = median(t_bare);
    std::printf(
        "start to a heading on screen: skarvell's start page %.1f ms, bare GTK window with a web view %.1f "
        "ms, "
        "ratio %.2f (median of %d starts each; goal at most 1.50)\n",
        ma, mb, ma / mb, rounds);
    return 0;
}
