/*
 * Forks several processes that run the real commands on the same files at the same time, then
 * reads the result with one more program in the parent. Titles have the form "p3-11", program and
 * round, so the parent can tell whose write it finds and how late it was made. Children report
 * through their exit status alone, and the parent waits for all of them before it looks at the
 * files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "commands/settings.hpp"
#include "model/json/parse.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::read_text;
using test::TempDir;

std::string doc_json(const std::string& title) {
    return R"({"schemaVersion":1,"meta":{"title":)" + json_string(title) +
           R"(,"created":"2026-01-02T03:04:05Z","modified":"2026-01-02T03:04:05Z","appVersion":"0.1.0"},"pages":[]})";
}

// Text that does not parse or has no meta gives a marker that no program uses as a title, so a
// child can count it as a failure.
std::string title_of(const std::string& document_json) {
    auto v = json::parse(document_json);
    if (!v || !v->find("meta")) return "<unreadable>";
    return v->find("meta")->find("title")->as_string();
}

// Eight programs share one plan, one settings file and one autosave folder, each saving, opening
// and backing up in turn. Every write must land whole: the plan and the settings always read, and
// each program's last backup holds its last document.
TEST(ManyPrograms, ShareOnePlanWithoutLosingAWrite) {
    constexpr int kPrograms = 8;
    constexpr int kRounds = 12;
    TempDir dir;
    fs::path settings = dir / "data" / "settings.json";
    fs::path plan = dir / "Haus.skplan";
    std::string plan_arg = json_string(plan.string());

    std::vector<pid_t> children;
    for (int c = 0; c < kPrograms; ++c) {
        // The parent has no Program of its own yet, so each child builds its services afresh and
        // inherits no open lock or settings.
        pid_t pid = ::fork();
        if (pid == 0) {
            Program p(settings);
            // Counted instead of asserted, because a test failure recorded in the child would
            // never reach the parent. The child leaves with _exit, which runs no destructors, so
            // dir is not torn down while others still use it.
            int failures = 0;
            for (int r = 0; r < kRounds; ++r) {
                std::string title = "p" + std::to_string(c) + "-" + std::to_string(r);
                // Another program may have saved since this one last saw the plan; without force
                // such a save would be refused as changed.
                auto saved = p.call("save_plan", "{\"path\":" + plan_arg +
                                                     ",\"document\":" + doc_json(title) + ",\"force\":true}");
                if (!saved || saved->kind != host::Answer::Kind::Json) ++failures;
                auto opened = p.call("open_plan", "{\"path\":" + plan_arg + "}");
                if (!opened || opened->kind != host::Answer::Kind::Json ||
                    title_of(opened->json) == "<unreadable>") {
                    ++failures;
                }
                // One key per program, so the backups share the folder but do not replace each
                // other.
                auto backed = p.call("write_autosave", "{\"key\":\"k" + std::to_string(c) +
                                                           "\",\"originalPath\":" + plan_arg +
                                                           ",\"document\":" + doc_json(title) + "}");
                if (!backed || backed->kind != host::Answer::Kind::Json) ++failures;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = -1;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a program saw a failed command";
    }

    Program after(settings);
    std::string final_title = title_of(after.ok("open_plan", "{\"path\":" + plan_arg + "}"));
    // Whoever saved last overall was in its own last round, so the number after the dash is 11
    // whichever program won.
    EXPECT_EQ(final_title.substr(final_title.find('-') + 1), std::to_string(kRounds - 1));
    for (int c = 0; c < kPrograms; ++c) {
        std::string restored = after.ok("load_autosave", "{\"key\":\"k" + std::to_string(c) + "\"}");
        EXPECT_EQ(title_of(restored), "p" + std::to_string(c) + "-" + std::to_string(kRounds - 1));
    }
    EXPECT_EQ(json::parse(after.ok("list_autosaves"))->as_array().size(),
              static_cast<std::size_t>(kPrograms));
    auto s = parse_settings(read_text(settings));
    ASSERT_TRUE(s.ok()) << s.error();
    // Every program recorded the same path many times over, yet it is listed once.
    EXPECT_EQ(s->recent_files, std::vector<std::string>{plan.string()});
    for (const fs::path& folder : {dir.path(), dir / "data", dir / "data" / "autosave"}) {
        for (const auto& e : fs::directory_iterator(folder)) {
            EXPECT_NE(e.path().extension(), ".tmp") << e.path();
        }
    }
}

}  // namespace
}  // namespace sk::cmd
