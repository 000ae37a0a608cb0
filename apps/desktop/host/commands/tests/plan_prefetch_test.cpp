/*
 * Checks the read ahead, which loads a plan in the background before the page asks for it.
 * PlanPrefetch::start begins the read, keep_plan_prefetch stores it in the service state, and the
 * next open takes it out through take_prefetched_plan. It is used only if path and bytes still
 * match; otherwise the open reads the file itself, so its answer must be the same either way. The
 * tests change, remove or swap the file between those steps, and check which start-up actions
 * begin a read and which commands give one up.
 */
#include "commands/plan_prefetch.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "commands/plan_io.hpp"
#include "model/json/parse.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::TempDir;
using test::write_text;

// The title goes into the JSON unescaped, so pass only texts without quotes or backslashes.
std::string plan_json(const std::string& title) {
    return R"({"schemaVersion":1,"meta":{"title":")" + title +
           R"(","created":"2026-01-02T03:04:05Z","modified":"2026-01-02T03:04:05Z","appVersion":"0.1.0"},)"
           R"("pages":[]})";
}

std::string path_args(const fs::path& p) { return "{\"path\":" + json_string(p.string()) + "}"; }

// Two plans whose files differ in their content but not in their size.
struct Plans {
    // p needs dir, which is why dir is declared before it below.
    Plans() : p(dir / "settings.json") {
        a = dir / "a.skplan";
        b = dir / "b.skplan";
        EXPECT_NE(p.ok("save_plan",
                       "{\"path\":" + json_string(a.string()) + ",\"document\":" + plan_json("Haus A") + "}"),
                  "");
        // Written without new stamps, so that only the title differs.
        doc::Document other = read_plan(a).value();
        other.meta.title = "Haus B";
        EXPECT_TRUE(write_plan(other, b).ok());
        // "Haus A" and "Haus B" are equally long. With equal file sizes a check by size alone
        // would take one plan for the other, which is what the tests below rely on.
        EXPECT_EQ(fs::file_size(a), fs::file_size(b));
        EXPECT_NE(test::read_text(a), test::read_text(b));
    }
    std::string title_opened(const fs::path& path) {
        std::string answer = p.ok("open_plan", path_args(path));
        auto v = json::parse(answer);
        // An answer that is no JSON comes back in angle brackets, so the failed comparison shows
        // it.
        if (!v) return "<" + answer + ">";
        return v->find("meta")->find("title")->as_string();
    }
    // The text an open would send for this document, used to compare whole documents at once.
    std::string reply(const doc::Document& d) { return doc::reply_json(d).value(); }

    TempDir dir;
    Program p;
    fs::path a, b;
};

TEST(PlanPrefetch, IsHandedOutOnlyForTheSamePathAndTheSameBytes) {
    struct Case {
        const char* name;
        std::function<void(Plans&)> after_read;  // what happens between the read ahead and the open
        bool take_other_path;
        bool handed_out;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](Plans&) {}, false, true},
        {"rewritten with the same bytes",
         [](Plans& t) {
             // Copying and renaming puts a new file in the old one's place. It is still handed
             // out, so the content decides and not which file it is.
             fs::copy_file(t.a, t.dir / "c", fs::copy_options::overwrite_existing);
             fs::rename(t.dir / "c", t.a);
         },
         false, true},
        {"replaced by another plan of the same size",
         [](Plans& t) { fs::copy_file(t.b, t.a, fs::copy_options::overwrite_existing); }, false, false},
        {"grown by a byte", [](Plans& t) { test::write_text(t.a, test::read_text(t.a) + " "); }, false,
         false},
        {"removed", [](Plans& t) { fs::remove(t.a); }, false, false},
        {"opened under another path", [](Plans&) {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plans t;
        // Read before after_read runs, because some cases replace or remove the file.
        const std::string before = t.reply(read_plan(t.a).value());
        keep_plan_prefetch(*t.p.svc, PlanPrefetch::start(t.a.string()));
        // Without this wait the background read might only see the file after the change, and the
        // cases would no longer test what they name.
        ASSERT_TRUE(t.p.svc->plan_prefetch->wait_for_bytes());
        c.after_read(t);
        auto taken = take_prefetched_plan(*t.p.svc, (c.take_other_path ? t.b : t.a).string());
        EXPECT_EQ(taken.has_value(), c.handed_out);
        if (taken) {
            EXPECT_EQ(t.reply(taken->document), before);
            // The reply written ahead is the one the open would write.
            EXPECT_EQ(taken->reply.value_or(""), before);
        }
        // Used or not, it is gone: a second look finds nothing.
        EXPECT_EQ(t.p.svc->plan_prefetch, nullptr);
        // Asked with the plan's own path, so even the case that asked for the other path first
        // shows that one look uses the read up.
        EXPECT_FALSE(take_prefetched_plan(*t.p.svc, t.a.string()).has_value());
    }
}

TEST(OpenPlan, AReadAheadNeverChangesWhatTheOpenAnswers) {
    Plans t;
    // The same file: the prepared document, and the open does all it does otherwise.
    EXPECT_FALSE(recorded_file_stamp(*t.p.svc, PlanFile::at(t.b.string())).has_value());
    keep_plan_prefetch(*t.p.svc, PlanPrefetch::start(t.b.string()));
    // There is no wait here on purpose of the check: the open must answer correctly whether or not
    // the background read has finished.
    EXPECT_EQ(t.title_opened(t.b), "Haus B");
    EXPECT_EQ(t.p.svc->plan_prefetch, nullptr);
    {
        // recent_files is read under the mutex that guards the settings; the block releases it
        // before the next command runs.
        std::lock_guard g(t.p.svc->settings_mutex);
        EXPECT_EQ(t.p.svc->settings.record.recent_files.front(), t.b.string());
    }
    EXPECT_TRUE(recorded_file_stamp(*t.p.svc, PlanFile::at(t.b.string())).has_value());

    // Another plan opened first: that plan, and the read ahead is given up.
    keep_plan_prefetch(*t.p.svc, PlanPrefetch::start(t.a.string()));
    EXPECT_EQ(t.title_opened(t.b), "Haus B");
    EXPECT_EQ(t.p.svc->plan_prefetch, nullptr);

    // Changed after the read ahead: the file as it is now.
    keep_plan_prefetch(*t.p.svc, PlanPrefetch::start(t.a.string()));
    ASSERT_TRUE(t.p.svc->plan_prefetch->wait_for_bytes());
    // b's bytes have the same size as a's, so the title shows that the content was compared and
    // the file read again.
    fs::copy_file(t.b, t.a, fs::copy_options::overwrite_existing);
    EXPECT_EQ(t.title_opened(t.a), "Haus B");
}

TEST(OpenPlan, AReadAheadOfABrokenFileLeavesTheUsualError) {
    TempDir dir;
    // Two programs with separate settings open the same file, one after a read ahead and one
    // without. Their errors must match to the letter.
    Program with(dir / "1" / "settings.json"), without(dir / "2" / "settings.json");
    for (const std::string& bytes : {std::string("kein zip"), std::string()}) {
        SCOPED_TRACE(bytes);
        write_text(dir / "x.skplan", bytes);
        keep_plan_prefetch(*with.svc, PlanPrefetch::start((dir / "x.skplan").string()));
        std::string err = with.rejected("open_plan", path_args(dir / "x.skplan"));
        EXPECT_EQ(err, without.rejected("open_plan", path_args(dir / "x.skplan")));
        EXPECT_NE(err.find("\"io\""), std::string::npos) << err;
    }
}

TEST(PlanPrefetch, StartsForAPlanOfTheStartUpActionAndEndsWithAnotherPlan) {
    TempDir dir;
    Plans t;
    struct Case {
        host::StartupAction action;
        bool reads_ahead;
    };
    // Only an open action that names a plan reads ahead: the ending .SKPROJ, in capitals too, is a
    // project, and a path with a NUL byte names no file. The length 10 keeps the NUL inside the
    // string, which would otherwise end after "a".
    const std::vector<Case> cases = {
        {host::StartupAction::open(t.a.string()), true},
        {host::StartupAction::open((dir / "Projekt.SKPROJ").string()), false},
        {host::StartupAction::open(std::string("a\0b.skplan", 10)), false},
        {host::StartupAction::make_new(), false},
        {host::StartupAction::last_session(), false},
        {host::StartupAction::none(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(host::startup_kind_name(c.action.kind)) + " " + c.action.path);
        std::shared_ptr<PlanPrefetch> started = prefetch_startup_plan(c.action);
        EXPECT_EQ(started != nullptr, c.reads_ahead);
        if (started) {
            EXPECT_EQ(started->path(), c.action.path);
            // This read was never stored in a service state, so no open will take it and the test
            // gives it up itself.
            started->drop();
        }
    }

    // Making a new plan, opening a project or a crash copy give it up.
    const std::vector<std::pair<std::string, std::string>> others = {
        {"create_plan_with_last_settings", "{}"},
        {"open_project", path_args(dir / "nichts.skproj")},
        {"load_autosave", "{\"key\":\"nichts\"}"},
    };
    for (const auto& [cmd, args] : others) {
        SCOPED_TRACE(cmd);
        // Started anew in each round, because the command of the round before has already removed
        // its read ahead.
        keep_plan_prefetch(*t.p.svc, PlanPrefetch::start(t.a.string()));
        ASSERT_NE(t.p.svc->plan_prefetch, nullptr);
        // The answer is not looked at: the project named here does not exist, and the read ahead
        // is given up all the same.
        t.p.call(cmd, args);
        EXPECT_EQ(t.p.svc->plan_prefetch, nullptr);
    }
}

}  // namespace
}  // namespace sk::cmd
