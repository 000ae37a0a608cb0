/*
 * Starts real /bin/sh children through run_child and checks how each end is reported: normal exit,
 * signal, timeout or stop request. Further tests cover which program paths are refused, that a
 * timeout also reaches processes started by the child, and that the working folder takes effect.
 * The tests need a Linux /proc and use private temporary folders that they remove at the end.
 */
#include "platform/process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "platform/paths.hpp"

namespace sk::platform {
namespace {

using namespace std::chrono_literals;

// A process counts as gone when it no longer exists or is only a zombie waiting for its parent.
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may itself contain spaces or a ")", so the search
    // runs from the end. In "42 (sleep) Z 1" the state letter is two characters after the last
    // ")".
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(ChildProcess, EndsAndExitCodes) {
    struct Case {
        std::vector<std::string> args;
        ChildEnd::How how;
        // Holds the exit status for Exited and the signal number for Signalled.
        int code;
    };
    const Case cases[] = {
        {{"-c", "exit 0"}, ChildEnd::How::Exited, 0},
        {{"-c", "exit 3"}, ChildEnd::How::Exited, 3},
        {{"-c", "kill -TERM $$"}, ChildEnd::How::Signalled, SIGTERM},
        // Output goes nowhere and input is empty, so neither blocks the child.
        {{"-c", "yes | head -c 1000000; read x; exit 0"}, ChildEnd::How::Exited, 0},
    };
    for (const Case& c : cases) {
        auto r = run_child("/bin/sh", c.args, {5000ms});
        ASSERT_TRUE(r.ok()) << c.args.back() << ": " << r.error();
        EXPECT_EQ(r->how, c.how) << c.args.back();
        EXPECT_EQ(r->code, c.code) << c.args.back();
    }
}

TEST(ChildProcess, RefusesWhatIsNoAbsoluteExecutable) {
    auto dir = make_private_temp_dir("skarvell-proc-");
    ASSERT_TRUE(dir.ok());
    std::ofstream(*dir / "plain.txt") << "echo hi\n";
    // A bare "sh" is refused although the search path would probably find it; relative paths, a
    // file without execute permission, a folder and a missing file are refused too.
    for (std::filesystem::path p : {std::filesystem::path("sh"), std::filesystem::path("bin/sh"),
                                    *dir / "plain.txt", *dir, *dir / "missing"}) {
        auto r = run_child(p, {});
        EXPECT_FALSE(r.ok()) << p;
    }
    std::filesystem::remove_all(*dir);
}

TEST(ChildProcess, TimeOutEndsTheWholeGroup) {
    auto dir = make_private_temp_dir("skarvell-proc-");
    ASSERT_TRUE(dir.ok());
    auto pidfile = *dir / "pid";
    // The shell writes down the process id of its background sleep and then waits, so both are
    // still running when the 300 ms are over.
    auto r = run_child("/bin/sh", {"-c", "sleep 30 & echo $! > " + pidfile.string() + "; wait"}, {300ms});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->how, ChildEnd::How::TimedOut);
    pid_t grandchild = 0;
    std::ifstream(pidfile) >> grandchild;
    ASSERT_GT(grandchild, 0);
    // The sleep is not a child of this process and cannot be waited for here, and its end may take
    // a moment to show. Polling allows up to 100 times 10 ms, about one second.
    for (int i = 0; i < 100 && !gone(grandchild); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(gone(grandchild));
    std::filesystem::remove_all(*dir);
}

TEST(ChildProcess, StopRequestAndWorkingFolder) {
    std::stop_source stop;
    // Asks for the stop after 100 ms, well before the 10 s limit, so the result can be told apart
    // from a timeout. Being declared after the stop source, the thread is joined before the source
    // goes away.
    std::jthread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    auto r = run_child("/bin/sh", {"-c", "sleep 30"}, {10000ms, std::nullopt, stop.get_token()});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->how, ChildEnd::How::Stopped);

    auto dir = make_private_temp_dir("skarvell-proc-");
    ASSERT_TRUE(dir.ok());
    // The script names a relative file, so it lands in the temporary folder only if the child
    // really started there.
    auto ok = run_child("/bin/sh", {"-c", "touch here"}, {5000ms, *dir});
    ASSERT_TRUE(ok.ok());
    EXPECT_TRUE(ok->success());
    EXPECT_TRUE(std::filesystem::exists(*dir / "here"));
    std::filesystem::remove_all(*dir);
}

}  // namespace
}  // namespace sk::platform
