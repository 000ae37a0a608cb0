// Saves of one plan from several callers at once, through the real table on real worker threads:
// every call's answer finds its own document on disk, the newest call's document is there at the end,
// a program killed in the middle of such saves leaves a whole plan no older than the last answered
// save, and saves queued when the program is taken down are still written.
//
// SKARVELL_RACE_ROUNDS sets the rounds of the race (10 unless set).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "base/base64.hpp"
#include "model/document/draft_rules.hpp"
#include "model/files/plan_file.hpp"
#include "shell/task_pool.hpp"
#include "templates/builtin.hpp"
#include "templates/new_plan.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The shell's two lanes: long work, and the user's files (finished when the program ends).
class PooledApp final : public host::AppHandle {
  public:
    Result<void, std::string> emit(std::string_view, std::string) override { return {}; }
    void spawn(std::function<void()> task) override { general.spawn(std::move(task)); }
    void spawn_file_task(std::function<void()> task) override { files->spawn(std::move(task)); }
    void run_on_main(std::function<void()> fn) override { fn(); }
    Result<void, std::string> open_path(const fs::path&) override { return {}; }

    host::TaskPool general{4};
    std::unique_ptr<host::TaskPool> files = std::make_unique<host::TaskPool>(4, host::AtShutdown::Finish);
};

struct PooledProgram {
    explicit PooledProgram(const fs::path& settings) {
        svc = create_service_state(settings, host::StartupAction::none()).value();
        app.manage<ServiceState>(svc);
        add_core_commands(table);
    }
    std::shared_ptr<ServiceState> svc;
    PooledApp app;
    CommandTable table;
};

// The title tells the versions apart: "Version <n>".
long version_of(const doc::Document& d) {
    const std::string& t = d.meta.title;
    return t.rfind("Version ", 0) == 0 ? std::atol(t.c_str() + 8) : -1;
}

long version_on_disk(const fs::path& plan) {
    auto read = files::read_plan_file(plan);
    return read ? version_of(*read) : -2;
}

// The save_plan arguments of a new plan with a picture of `picture_bytes` on its page: the picture
// makes a save take long (its text is read, decoded and written) or short.
std::string save_args(const fs::path& path, long version, std::size_t picture_bytes, std::mt19937& rng) {
    auto templates = tpl::builtin_templates().value();
    doc::Document d = tpl::create_plan_from_draft(doc::default_new_plan_draft(),
                                                  {templates, "2026-03-02T09:30:00Z", "0.11.0"})
                          .value();
    d.meta.title = "Version " + std::to_string(version);
    if (picture_bytes > 0) {
        std::string bytes(picture_bytes, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        d.assets["scan"] = doc::Asset{"image/png", base64_encode(bytes)};
        doc::entity::Underlay u;
        u.id = "u1";
        u.asset_id = "scan";
        u.rect = {0, 0, 1000, 700};
        u.opacity = 1;
        d.pages.front().layers.front().entities.push_back(std::move(u));
    }
    return "{\"path\":" + json_string(path.string()) + ",\"document\":" + doc::reply_json(d).value() + "}";
}

// Answers counted and waited for.
struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    std::vector<std::string> failures;

    void add(const host::Answer& a, const std::string& what) {
        std::lock_guard lock(mutex);
        if (a.kind != host::Answer::Kind::Json) failures.push_back(what + " -> " + a.json);
        ++count;
        changed.notify_all();
    }
    bool wait_for(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(2), [&] { return count >= n; });
    }
};

TEST(SaveOrder, TwoCallersOfOnePathEveryAnswerFindsItsOwnDocumentAndTheNewestStays) {
    const char* rounds_env = std::getenv("SKARVELL_RACE_ROUNDS");
    const int rounds = rounds_env ? std::max(1, std::atoi(rounds_env)) : 10;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempDir dir;
    PooledProgram p(dir / "data" / "settings.json");
    const fs::path plan = dir / "Halle.skplan";

    // Each caller saves a large plan and then a small one; their calls interleave. The calls are
    // numbered in the order the table receives them, which is the order the window would send them.
    std::mutex dispatch;
    long issued = 0;
    std::atomic<long> wrong_on_answer{0};
    Answers answers;
    auto caller = [&](unsigned caller_seed) {
        std::mt19937 rng(caller_seed);
        for (int r = 0; r < rounds; ++r) {
            for (std::size_t picture : {std::size_t(6) << 20, std::size_t(0)}) {
                std::lock_guard lock(dispatch);
                const long v = ++issued;
                host::Call c;
                c.cmd = "save_plan";
                c.args_json = save_args(plan, v, picture, rng);
                // The answer is given before a later call of the file may write: what is on disk then
                // is exactly this call's document.
                c.reply = host::Reply(
                    [&, v](host::Answer a) {
                        if (version_on_disk(plan) != v) ++wrong_on_answer;
                        answers.add(a, "save " + std::to_string(v));
                    },
                    "save_plan");
                ASSERT_TRUE(p.table.invoke_handler(c, p.app));
            }
        }
    };
    std::thread a(caller, seed), b(caller, seed + 1);
    a.join();
    b.join();
    ASSERT_TRUE(answers.wait_for(4 * rounds));
    EXPECT_TRUE(answers.failures.empty()) << answers.failures.front();
    EXPECT_EQ(wrong_on_answer.load(), 0);
    EXPECT_EQ(version_on_disk(plan), issued);

    // A later call of the same plan, a read among them, meets what the saves before it wrote.
    std::mt19937 rng(seed + 2);
    std::optional<host::Answer> opened;
    {
        host::Call save;
        save.cmd = "save_plan";
        save.args_json = save_args(plan, 999, std::size_t(4) << 20, rng);
        save.reply = host::Reply([&](host::Answer a) { answers.add(a, "save 999"); }, "save_plan");
        host::Call open;
        open.cmd = "open_plan";
        open.args_json = "{\"path\":" + json_string(plan.string()) + "}";
        open.reply = host::Reply(
            [&](host::Answer a) {
                opened = a;
                answers.add(a, "open");
            },
            "open_plan");
        ASSERT_TRUE(p.table.invoke_handler(save, p.app));
        ASSERT_TRUE(p.table.invoke_handler(open, p.app));
    }
    ASSERT_TRUE(answers.wait_for(4 * rounds + 2));
    ASSERT_TRUE(opened);
    EXPECT_NE(opened->json.find("\"title\":\"Version 999\""), std::string::npos);
}

TEST(SaveOrder, CrashCopiesOfOneKeyKeepTheirCallOrder) {
    TempDir dir;
    PooledProgram p(dir / "data" / "settings.json");
    std::mt19937 rng(7);
    Answers answers;
    for (long v = 1; v <= 6; ++v) {
        std::string save = save_args(dir / "x.skplan", v, v % 2 ? std::size_t(4) << 20 : 0, rng);
        // The same document, as write_autosave takes it.
        std::string doc_json = save.substr(save.find(",\"document\":") + 12);
        doc_json.pop_back();
        host::Call c;
        c.cmd = "write_autosave";
        c.args_json = "{\"key\":\"k1\",\"originalPath\":null,\"document\":" + doc_json + "}";
        c.reply = host::Reply([&, v](host::Answer a) { answers.add(a, "copy " + std::to_string(v)); },
                              "write_autosave");
        ASSERT_TRUE(p.table.invoke_handler(c, p.app));
    }
    ASSERT_TRUE(answers.wait_for(6));
    EXPECT_TRUE(answers.failures.empty()) << answers.failures.front();
    EXPECT_EQ(version_on_disk(dir / "data" / "autosave" / "k1.skplan"), 6);
}

TEST(SaveOrder, KilledWhileSavingLeavesAWholePlanNoOlderThanTheLastAnswer) {
    TempDir dir;
    const fs::path plan = dir / "Halle.skplan";
    const fs::path settings = dir / "data" / "settings.json";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    long answered = 0;
    for (int kill = 0; kill < 6; ++kill) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const long base = (kill + 1) * 1000L;
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(report[0]);
            PooledProgram p(settings);
            std::mt19937 child_rng(seed + static_cast<unsigned>(kill));
            // Pairs of saves, a large one and a small one right after it; each answer is reported.
            for (long v = base + 1;; v += 2) {
                for (long w : {v, v + 1}) {
                    host::Call c;
                    c.cmd = "save_plan";
                    c.args_json = save_args(plan, w, w == v ? std::size_t(3) << 20 : 0, child_rng);
                    const int fd = report[1];
                    c.reply = host::Reply(
                        [fd, w](host::Answer a) {
                            if (a.kind != host::Answer::Kind::Json) ::_exit(3);
                            if (::write(fd, &w, sizeof w) != sizeof w) ::_exit(4);
                        },
                        "save_plan");
                    p.table.invoke_handler(c, p.app);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        ::close(report[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + rng() % 400));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        long v = 0;
        while (::read(report[0], &v, sizeof v) == sizeof v) answered = std::max(answered, v);
        ::close(report[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving program ended by itself: " << status;
        const long on_disk = version_on_disk(plan);
        EXPECT_GE(on_disk, answered) << "after kill " << kill;
    }
    EXPECT_GT(answered, 0) << "no save was answered before the kills";
}

TEST(SaveOrder, SavesQueuedWhenTheProgramEndsAreWrittenAndAnswered) {
    TempDir dir;
    std::mt19937 rng(11);
    Answers answers;
    {
        PooledProgram p(dir / "data" / "settings.json");
        // More saves than workers, so that some are still queued when the file lane is taken down.
        for (int i = 0; i < 10; ++i) {
            host::Call c;
            c.cmd = "save_plan";
            c.args_json =
                save_args(dir / ("p" + std::to_string(i) + ".skplan"), i, std::size_t(2) << 20, rng);
            c.reply = host::Reply([&, i](host::Answer a) { answers.add(a, "save " + std::to_string(i)); },
                                  "save_plan");
            ASSERT_TRUE(p.table.invoke_handler(c, p.app));
        }
        // As the shell's teardown does when the system ends the program.
        p.app.files.reset();
        EXPECT_EQ(answers.count, 10);
    }
    EXPECT_TRUE(answers.failures.empty()) << answers.failures.front();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(version_on_disk(dir / ("p" + std::to_string(i) + ".skplan")), i);
}

}  // namespace
}  // namespace sk::cmd
