// Saves that are killed at any moment: a program saves a plan with several MB of pictures, through
// a link, over and over, and is killed with SIGKILL at random moments. Afterwards the plan must read
// back whole, hold at least the last save the program was told had succeeded, keep its mode and its
// link, and the next save must leave no temporary file behind.
//
// SKARVELL_KILL_LOOPS sets the number of kills (40 unless set).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "base/base64.hpp"
#include "commands/plan_commands.hpp"
#include "commands/session_commands.hpp"
#include "model/document/draft_rules.hpp"
#include "model/files/plan_file.hpp"
#include "templates/builtin.hpp"
#include "templates/new_plan.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::TempDir;

// A plan as planners save them: the new-plan page with three scanned pictures on it.
doc::Document plan_with_pictures(std::mt19937& rng) {
    auto templates = tpl::builtin_templates().value();
    doc::Document d = tpl::create_plan_from_draft(doc::default_new_plan_draft(),
                                                  {templates, "2026-03-02T09:30:00Z", "0.11.0"})
                          .value();
    for (int k = 0; k < 3; ++k) {
        std::string bytes(1536 * 1024, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        const std::string id = "scan-" + std::to_string(k);
        d.assets[id] = doc::Asset{"image/png", base64_encode(bytes)};
        doc::entity::Underlay u;
        u.id = "u" + std::to_string(k);
        u.asset_id = id;
        u.rect = {0, 0, 1000.0 * (k + 1), 700.0 * (k + 1)};
        u.opacity = 1;
        d.pages.front().layers.front().entities.push_back(std::move(u));
    }
    return d;
}

int temporary_files(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".tmp") ++n;
    return n;
}

long version_of(const doc::Document& d) {
    const std::string& t = d.meta.title;
    return t.rfind("Version ", 0) == 0 ? std::atol(t.c_str() + 8) : -1;
}

TEST(KillDuringSave, NoPlanIsDamagedOrLostAndModeLinkAndFolderStayClean) {
    const char* loops_env = std::getenv("SKARVELL_KILL_LOOPS");
    const int kills = loops_env ? std::max(1, std::atoi(loops_env)) : 40;
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    TempDir dir;
    fs::create_directories(dir / "share");
    fs::create_directories(dir / "desk");
    const fs::path real = dir / "share" / "Halle.skplan";
    const fs::path link = dir / "desk" / "Halle.skplan";  // the planner's link to the team's plan
    const fs::path settings = dir / "data" / "settings.json";
    doc::Document plan = plan_with_pictures(rng);

    // The team's plan, readable and writable by the group; one save measured to aim the kills.
    const mode_t old_umask = ::umask(022);
    auto started = std::chrono::steady_clock::now();
    {
        Program first(settings);
        plan.meta.title = "Version 0";
        ASSERT_TRUE(save_plan(*first.svc, saved_plan_file(real.string()), plan, false).ok());
    }
    const auto one_save = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(::chmod(real.c_str(), 0664), 0);
    fs::create_symlink(real, link);

    int damaged = 0, lost = 0, mode_changed = 0, link_replaced = 0, saves_confirmed = 0, max_stale = 0;
    int mid_write = 0;   // kills that left a temporary file: the save was cut off while writing
    long confirmed = 0;  // the newest version a save_plan answered as written
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(one_save * 3);
    for (int kill = 0; kill < kills; ++kill) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const long base = (kill + 1) * 100000L;
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(report[0]);
            Program p(settings);
            (void)lock_plan(*p.svc,
                            link.string());  // as the window does; a killed holder's lock is taken over
            const char go = 'g';
            if (::write(report[1], &go, 1) != 1) ::_exit(2);
            for (long v = base + 1;; ++v) {
                plan.meta.title = "Version " + std::to_string(v);
                if (!save_plan(*p.svc, saved_plan_file(link.string()), plan, false).ok()) ::_exit(3);
                if (::write(report[1], &v, sizeof v) != sizeof v) ::_exit(4);
            }
        }
        ::close(report[1]);
        char go = 0;
        ASSERT_EQ(::read(report[0], &go, 1), 1);
        std::uniform_int_distribution<long> moment(0, static_cast<long>(span.count()));
        ::usleep(static_cast<useconds_t>(moment(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving program failed by itself: " << status;
        long v = 0;
        while (::read(report[0], &v, sizeof v) == sizeof v) {
            confirmed = v;
            ++saves_confirmed;
        }
        ::close(report[0]);

        auto read = files::read_plan_file(real);
        if (!read) {
            ++damaged;
            ADD_FAILURE() << "kill " << kill << ": " << read.error().display_text();
            continue;
        }
        // At least the last confirmed save; at most one more, written but not yet reported.
        const long on_disk = version_of(*read);
        if (on_disk < confirmed || read->assets != plan.assets) ++lost;
        EXPECT_GE(on_disk, confirmed) << "kill " << kill;
        EXPECT_LE(on_disk, std::max(confirmed, base) + 1) << "kill " << kill;
        EXPECT_EQ(read->assets, plan.assets) << "kill " << kill;
        confirmed = std::max(confirmed, on_disk);
        struct stat st {};
        if (::stat(real.c_str(), &st) != 0 || (st.st_mode & 07777) != 0664) ++mode_changed;
        if (!fs::is_symlink(link)) ++link_replaced;
        const int stale = temporary_files(dir / "share");
        if (stale > 0) ++mid_write;
        max_stale = std::max(max_stale, stale);
    }
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(mode_changed, 0);
    EXPECT_EQ(link_replaced, 0);

    // The next save clears what the killed saves left.
    {
        Program after(settings);
        plan.meta.title = "Version " + std::to_string(confirmed + 1);
        ASSERT_TRUE(save_plan(*after.svc, saved_plan_file(link.string()), plan, true).ok());
    }
    const int stale_after = temporary_files(dir / "share") + temporary_files(dir / "desk");
    EXPECT_EQ(stale_after, 0);
    EXPECT_EQ(version_of(files::read_plan_file(real).value()), confirmed + 1);
    ::umask(old_umask);

    std::printf(
        "[kill during save] %d kills of a %.1f MB plan (seed %u): %d saves confirmed, %d damaged, "
        "%d lost, %d mode changed, %d link replaced, %d cut off while writing, at most %d temporary "
        "files between saves, %d after the next save\n",
        kills, static_cast<double>(fs::file_size(real)) / 1e6, seed, saves_confirmed, damaged, lost,
        mode_changed, link_replaced, mid_write, max_stale, stale_after);
}

}  // namespace
}  // namespace sk::cmd
