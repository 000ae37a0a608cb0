/*
 * Runs the plan and project commands with JSON arguments and checks the answer, the files on disk
 * and the state kept in svc. Two Programs with separate settings files act as two users: each has
 * its own recent files and file stamps, while the lock file lies beside the plan where both meet
 * it. A save without force is tested first against another holder's lock, then against the stamp
 * the program remembers from its last open or save. Replies are compared word for word in many
 * places, so a changed message text shows up here.
 */
#include <gtest/gtest.h>

#include "commands/plan_io.hpp"
#include "model/json/parse.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::read_text;
using test::ScopedEnv;
using test::TempDir;
using test::write_text;

// The old modified time and appVersion differ from what a save stamps, so the stamping can be
// seen. The text has to end with the closing brace of the document, as one test cuts it off to
// append assets.
const std::string kDoc =
    R"({"schemaVersion":1,"meta":{"title":"Haus","created":"2026-01-02T03:04:05Z","modified":"2026-01-02T03:04:05Z",)"
    R"("appVersion":"0.1.0"},"pages":[]})";

// The extra text is put in unchanged before the closing brace, so it has to bring its own leading
// comma.
std::string save_args(const fs::path& p, const std::string& extra = "") {
    return "{\"path\":" + json_string(p.string()) + ",\"document\":" + kDoc + extra + "}";
}
std::string path_args(const fs::path& p) { return "{\"path\":" + json_string(p.string()) + "}"; }

json::Value parsed(const std::string& text) { return json::parse(text).value(); }

// Returns a copy taken under the settings mutex, so callers can look at it without holding the
// lock.
std::vector<std::string> recent(Program& p) {
    std::lock_guard g(p.svc->settings_mutex);
    return p.svc->settings.record.recent_files;
}

TEST(SavePlan, AddsTheExtensionStampsAndRecords) {
    TempDir dir;
    Program p(dir / "data" / "settings.json");
    std::string answer = p.ok("save_plan", save_args(dir / "Haus"));
    json::Value v = parsed(answer);
    ASSERT_TRUE(v.is_object());
    EXPECT_EQ(answer.rfind("{\"path\":", 0), 0u);
    EXPECT_EQ(v.find("path")->as_string(), (dir / "Haus.skplan").string());
    const json::Value& meta = *v.find("document")->find("meta");
    // The save replaces appVersion and modified but leaves created as it was sent.
    EXPECT_EQ(meta.find("appVersion")->as_string(), "0.11.0");
    EXPECT_EQ(meta.find("created")->as_string(), "2026-01-02T03:04:05Z");
    EXPECT_NE(meta.find("modified")->as_string(), "2026-01-02T03:04:05Z");
    EXPECT_TRUE(fs::exists(dir / "Haus.skplan"));
    EXPECT_EQ(recent(p).front(), (dir / "Haus.skplan").string());
    EXPECT_EQ(p.svc->known_file_stamps.size(), 1u);

    // The saved file reads back as the answered document.
    std::string opened = p.ok("open_plan", path_args(dir / "Haus.skplan"));
    // Compares parsed values, so spacing in the text does not matter.
    EXPECT_EQ(parsed(opened), *v.find("document"));

    // Existing extensions in any letter case stay, others get one more.
    EXPECT_NE(p.ok("save_plan", save_args(dir / "B.SKPLAN")).find("B.SKPLAN\""), std::string::npos);
    // Only the plan extension itself counts: C.txt keeps its own and becomes C.txt.skplan.
    EXPECT_NE(p.ok("save_plan", save_args(dir / "C.txt")).find("C.txt.skplan\""), std::string::npos);
}

TEST(SavePlan, ForceIsAFlagThatMayBeLeftOut) {
    TempDir dir;
    Program p(dir / "settings.json");
    // Null counts as false. The second save meets the file written by the first and still passes
    // without force, because a program's own save renews its stamp.
    EXPECT_EQ(p.call("save_plan", save_args(dir / "a", ",\"force\":null"))->kind, host::Answer::Kind::Json);
    EXPECT_EQ(p.call("save_plan", save_args(dir / "a", ",\"force\":false"))->kind, host::Answer::Kind::Json);
    EXPECT_EQ(
        p.rejected("save_plan", save_args(dir / "b", ",\"force\":\"yes\"")),
        json_string("invalid args `force` for command `save_plan`: invalid type: string \"yes\", expected a "
                    "boolean"));
    // The bad argument is found before anything is written.
    EXPECT_FALSE(fs::exists(dir / "b.skplan"));
    std::string no_doc = p.rejected("save_plan", path_args(dir / "c"));
    EXPECT_EQ(no_doc,
              json_string("invalid args `document` for command `save_plan`: command save_plan missing "
                          "required key document"));
    // The document is present but incomplete, so the message names the missing field inside it and
    // not the argument key.
    std::string bad_doc = p.rejected("save_plan", "{\"path\":\"/x\",\"document\":{\"schemaVersion\":1}}");
    EXPECT_EQ(bad_doc, json_string("invalid args `document` for command `save_plan`: missing field `meta`"));
}

TEST(SavePlan, AnotherHolderOrAChangedFileNeedsForce) {
    // The names in the "locked" message come from these variables, so they have to be set before
    // the lock is taken.
    ScopedEnv user("USERNAME", "anna"), computer("COMPUTERNAME", "PC-17");
    TempDir dir;
    Program a(dir / "a" / "settings.json"), b(dir / "b" / "settings.json");
    fs::path plan = dir / "Haus.skplan";
    ASSERT_NE(a.ok("save_plan", save_args(plan)), "");
    ASSERT_EQ(a.ok("lock_plan", path_args(plan)), "null");
    // Opening gives b a stamp of the plan. Without one, the later save by a would not count as a
    // change for b.
    ASSERT_NE(b.ok("open_plan", path_args(plan)), "");

    // The path lacks the extension on purpose: it is completed to Haus.skplan before the lock is
    // looked up, so a shorter spelling does not get around the holder.
    EXPECT_EQ(b.rejected("save_plan", save_args(dir / "Haus")),
              R"({"code":"locked","message":"„Haus.skplan“ wird gerade von anna auf PC-17 bearbeitet."})");
    // The holder itself only faces the change test; a saves again and so changes the file for b.
    ASSERT_NE(a.ok("save_plan", save_args(plan)), "");
    // The lock has to go first, or b would be told "locked" again and never reach the change test.
    a.ok("unlock_plan");
    EXPECT_EQ(
        b.rejected("save_plan", save_args(plan)),
        R"({"code":"changed","message":"„Haus.skplan“ wurde inzwischen von jemand anderem geändert und gespeichert."})");
    EXPECT_EQ(b.call("save_plan", save_args(plan, ",\"force\":true"))->kind, host::Answer::Kind::Json);
    // The forced save gave b a fresh stamp, so the next one needs no force.
    EXPECT_EQ(b.call("save_plan", save_args(plan))->kind, host::Answer::Kind::Json);

    // Locked wins over changed; a holder without names is "jemand anderem".
    fs::path lock = dir / "~$Haus.skplan.sklock";
    // An empty record names neither user nor computer. The test takes the file lock itself, so the
    // holder is neither a nor b.
    write_text(lock, "{}");
    platform::LockAcquire held = platform::acquire_file_lock(lock);
    ASSERT_EQ(held.kind, platform::LockAcquire::Kind::Acquired);
    // Force also passes another holder's lock. This save changes the file once more, so b now
    // faces both reasons and has to report the lock.
    ASSERT_NE(a.ok("save_plan", save_args(plan, ",\"force\":true")), "");
    EXPECT_EQ(b.rejected("save_plan", save_args(plan)),
              R"({"code":"locked","message":"„Haus.skplan“ wird gerade von jemand anderem bearbeitet."})");
    platform::release_and_unlink(held.fd, lock);
}

TEST(SavePlan, ADeletedOrNeverSeenFileIsNoChange) {
    TempDir dir;
    Program p(dir / "settings.json");
    fs::path plan = dir / "x.skplan";
    // The program has never opened this file and has no stamp to compare, so the save replaces it
    // although its content is no plan.
    write_text(plan, "anything");
    EXPECT_EQ(p.call("save_plan", save_args(plan))->kind, host::Answer::Kind::Json);
    // Now a stamp exists but the file is gone; there is nobody's work to overwrite, and the save
    // writes it anew.
    fs::remove(plan);
    EXPECT_EQ(p.call("save_plan", save_args(plan))->kind, host::Answer::Kind::Json);
}

TEST(OpenPlan, ANonPlanFileIsAnIoErrorAndChangesNothing) {
    TempDir dir;
    Program p(dir / "settings.json");
    write_text(dir / "x.skplan", "kein zip");
    std::string err = p.rejected("open_plan", path_args(dir / "x.skplan"));
    json::Value v = parsed(err);
    EXPECT_EQ(v.find("code")->as_string(), "io");
    EXPECT_EQ(v.find("message")->as_string().rfind("Keine gültige Skarvell-Datei: ", 0), 0u) << err;
    EXPECT_EQ(v.find("issues"), nullptr);
    // A failed open leaves no trace: the path is not listed as recent and gets no stamp that a
    // later save would be compared with.
    EXPECT_TRUE(recent(p).empty());
    EXPECT_TRUE(p.svc->known_file_stamps.empty());
    EXPECT_EQ(
        p.rejected("open_plan", "{}"),
        json_string(
            "invalid args `path` for command `open_plan`: command open_plan missing required key path"));
    // No extension is added when opening.
    ASSERT_NE(p.ok("save_plan", save_args(dir / "y")), "");
    // The save made y.skplan; y itself does not exist, and opening takes the path as given.
    EXPECT_EQ(parsed(p.rejected("open_plan", path_args(dir / "y"))).find("code")->as_string(), "io");
}

TEST(ReadPlan, TouchesNeitherRecentFilesNorStamps) {
    TempDir dir;
    // The plan is written by a second program, because the save would fill the recent files and
    // stamps of the one under test.
    Program writer(dir / "w" / "settings.json"), p(dir / "settings.json");
    ASSERT_NE(writer.ok("save_plan", save_args(dir / "a")), "");
    EXPECT_EQ(parsed(p.ok("read_plan", path_args(dir / "a.skplan"))).find("meta")->find("title")->as_string(),
              "Haus");
    EXPECT_TRUE(recent(p).empty());
    EXPECT_TRUE(p.svc->known_file_stamps.empty());
}

TEST(Projects, SaveAddsTheExtensionAndOpenKeepsThePath) {
    TempDir dir;
    Program p(dir / "settings.json");
    // The fields are sent as b, a and come back as a, b: they are written in key order, so the
    // expected text differs from the input.
    std::string project =
        R"({"schemaVersion":1,"name":"Schule","fields":{"b":"2","a":"1"},"plans":[{"path":")" +
        (dir / "p1.skplan").string() + R"(","label":"EG"}]})";
    std::string answer = p.ok("save_project", "{\"path\":" + json_string((dir / "Mappe").string()) +
                                                  ",\"project\":" + project + "}");
    // Unlike save_plan, the answer is only the path, with the extension added.
    EXPECT_EQ(answer, json_string((dir / "Mappe.skproj").string()));
    EXPECT_EQ(recent(p).front(), (dir / "Mappe.skproj").string());
    std::string opened = p.ok("open_project", path_args(dir / "Mappe.skproj"));
    EXPECT_EQ(opened, R"({"schemaVersion":1,"name":"Schule","fields":{"a":"1","b":"2"},"plans":[{"path":")" +
                          (dir / "p1.skplan").string() + R"(","label":"EG"}]})");
    EXPECT_EQ(parsed(p.rejected("open_project", path_args(dir / "Mappe"))).find("code")->as_string(), "io");
    EXPECT_EQ(
        p.rejected("save_project", "{\"path\":\"/x\",\"project\":{\"name\":\"n\"}}"),
        json_string("invalid args `project` for command `save_project`: missing field `schemaVersion`"));
}

TEST(SavePlan, TheAnswerKeepsEveryAssetSentWhileTheFileKeepsTheUsedOnes) {
    TempDir dir;
    Program p(dir / "settings.json");
    // Replaces the closing brace of kDoc with an assets member that no page refers to, as pages is
    // empty.
    std::string doc =
        kDoc.substr(0, kDoc.size() - 1) + R"(,"assets":{"unused":{"mime":"image/png","data":"AAAA"}}})";
    std::string answer =
        p.ok("save_plan", "{\"path\":" + json_string((dir / "a").string()) + ",\"document\":" + doc + "}");
    EXPECT_NE(answer.find("\"unused\""), std::string::npos);
    // The answer to the save still held the asset; reading the file again shows that it was not
    // stored.
    EXPECT_EQ(p.ok("open_plan", path_args(dir / "a.skplan")).find("\"unused\""), std::string::npos);
}

TEST(SavePlan, EverySpellingOfOnePlanMeetsOneLockAndOneStamp) {
    ScopedEnv user("USERNAME", "anna");
    TempDir dir;
    fs::create_directory(dir / "share");
    // The shared folder under a second name, and a link to the plan itself in another folder.
    fs::create_directory_symlink(dir / "share", dir / "mnt");
    fs::create_directory(dir / "desk");
    Program a(dir / "a" / "settings.json"), b(dir / "b" / "settings.json");
    const fs::path real = dir / "share" / "Haus.skplan";
    ASSERT_NE(a.ok("save_plan", save_args(real)), "");
    fs::create_symlink(real, dir / "desk" / "Aktuell.skplan");
    // Four names for one file: the real path, the folder link, the file link, and a path that
    // leaves share by ".." and comes back through mnt.
    const std::vector<fs::path> spellings = {real, dir / "mnt" / "Haus.skplan", dir / "desk" / "Aktuell.skplan",
                                             dir / "share" / ".." / "mnt" / "Haus.skplan"};

    // A holds the plan through the folder link; the lock lies beside the real file only.
    ASSERT_EQ(a.ok("lock_plan", path_args(dir / "mnt" / "Haus.skplan")), "null");
    const fs::path lock = dir / "share" / "~$Haus.skplan.sklock";
    ASSERT_TRUE(fs::exists(lock));
    EXPECT_FALSE(fs::exists(dir / "desk" / "~$Aktuell.skplan.sklock"));
    // Kept to show that locking again under another spelling leaves the lock file's text as it is.
    const std::string text = read_text(lock);
    for (const fs::path& p : spellings) {
        // Null means that nobody else holds the plan: a program's own lock is not reported to it,
        // while b sees anna for the same path.
        EXPECT_EQ(a.ok("lock_holder", path_args(p)), "null") << p;
        EXPECT_EQ(a.ok("lock_plan", path_args(p)), "null") << p;  // the lock already held
        EXPECT_EQ(read_text(lock), text) << p;
        EXPECT_NE(b.ok("lock_holder", path_args(p)).find("\"anna\""), std::string::npos) << p;
        EXPECT_NE(b.rejected("save_plan", save_args(p)).find("\"locked\""), std::string::npos) << p;
    }
    EXPECT_EQ(a.ok("unlock_plan"), "null");
    EXPECT_FALSE(fs::exists(lock));

    // A opened the plan through the file link; a colleague's save of the real file is noticed
    // whichever spelling A saves under.
    ASSERT_NE(a.ok("open_plan", path_args(dir / "desk" / "Aktuell.skplan")), "");
    ASSERT_NE(b.ok("save_plan", save_args(real)), "");
    // A refused save does not renew the stamp, so the one change made by b is still noticed at
    // each of the four spellings.
    for (const fs::path& p : spellings)
        EXPECT_NE(a.rejected("save_plan", save_args(p)).find("\"changed\""), std::string::npos) << p;
    EXPECT_TRUE(fs::is_symlink(dir / "desk" / "Aktuell.skplan"));
}

TEST(SavePlan, StaleTemporaryFilesGoAtTheNextStartOrLockInTheirFolder) {
    TempDir dir;
    fs::create_directories(dir / "data" / "autosave");
    fs::create_directories(dir / "plans");
    // A leftover is named after its target, followed by twelve hex digits and .tmp.
    // Haus.skplan.tmp below lacks the digits and therefore has to survive both cleanups.
    const std::vector<fs::path> stale = {dir / "data" / "settings.json.0123456789ab.tmp",
                                         dir / "data" / "autosave" / "k1.skplan.abcdef012345.tmp",
                                         dir / "plans" / "Haus.skplan.00ff00ff00ff.tmp"};
    for (const fs::path& p : stale) write_text(p, "left by a killed save");
    write_text(dir / "plans" / "Haus.skplan.tmp", "not ours");

    // Starting the program clears the settings folder and the autosave folder below it, but knows
    // nothing of plan folders.
    Program p(dir / "data" / "settings.json");
    EXPECT_FALSE(fs::exists(stale[0]));
    EXPECT_FALSE(fs::exists(stale[1]));
    EXPECT_TRUE(fs::exists(stale[2]));  // nothing has written that folder yet
    // Locking clears the folder of the plan. The plan file itself does not exist here, and the
    // lock is granted all the same.
    EXPECT_EQ(p.ok("lock_plan", path_args(dir / "plans" / "Haus.skplan")), "null");
    EXPECT_FALSE(fs::exists(stale[2]));
    EXPECT_TRUE(fs::exists(dir / "plans" / "Haus.skplan.tmp"));
}

}  // namespace
}  // namespace sk::cmd
