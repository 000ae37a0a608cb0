/*
 * Drives the autosave commands through Program and checks both the answers and the files in the
 * "autosave" folder beside the settings. A key "k1" stands for three files there: the plan copy
 * k1.skplan, the information file k1.json and k1.lock. Two Programs on one settings path play two
 * windows, and a forked child plays a program that ends or is killed. The tests follow a copy from
 * writing through listing and loading to deletion, and finally to saving a restored plan.
 */
#include "commands/autosave.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/json/parse.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::read_text;
using test::TempDir;
using test::write_text;

// The times are fixed and only the title varies, so a test can tell by the title whose copy it has
// in hand.
std::string doc_json(const std::string& title) {
    return R"({"schemaVersion":1,"meta":{"title":)" + json_string(title) +
           R"(,"created":"2026-01-02T03:04:05Z","modified":"2026-01-02T03:04:05Z","appVersion":"0.1.0"},"pages":[]})";
}
// The original path goes in as raw JSON: callers pass null or the quoted result of json_string,
// not a bare path.
std::string write_args(const std::string& key, const std::string& original = "null",
                       const std::string& title = "Haus") {
    return "{\"key\":" + json_string(key) + ",\"originalPath\":" + original +
           ",\"document\":" + doc_json(title) + "}";
}
std::string key_args(const std::string& key) { return "{\"key\":" + json_string(key) + "}"; }
// Answers "?" when the rejection is no JSON or has no code, so the comparison fails with a
// readable value.
std::string code_of(const std::string& rejection) {
    auto v = json::parse(rejection);
    return v && v->find("code") ? v->find("code")->as_string() : std::string("?");
}

// Runs body in a child process that ends with _exit (its locks end with it); waits for the child to
// report through the pipe before returning its pid.
template <class F>
pid_t in_child(F body) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    // The child leaves through _exit, so it does not go on running the tests it inherited as a
    // copy of this process. The locals of body are still destroyed when body returns.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        body(ready[1]);
        ::_exit(0);
    }
    ::close(ready[1]);
    // Returns on the child's byte, or at end of file if the child ends without writing. The latter
    // works only because the parent has closed its own writing end first.
    char c;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    return pid;
}

TEST(Autosave, TheKeyRuleGuardsEveryCommand) {
    TempDir dir;
    Program p(dir / "data" / "settings.json");
    const std::string refused = R"({"code":"autosave","message":"Ungültiger Name der Sicherungskopie"})";
    // One key for each way to break the rule: empty, 65 characters, a dot, a space, a letter
    // outside ASCII and a path that leads out of the folder.
    for (const std::string& key : {std::string(), std::string(65, 'a'), std::string("a.b"),
                                   std::string("a b"), std::string("Plän"), std::string("../x")}) {
        EXPECT_EQ(p.rejected("write_autosave", write_args(key)), refused) << key;
        EXPECT_EQ(p.rejected("load_autosave", key_args(key)), refused) << key;
        EXPECT_EQ(p.rejected("delete_autosave", key_args(key)), refused) << key;
    }
    // The refused writes did not even create the data folder, so the key is checked before
    // anything touches the disk. Listing without a folder then gives an empty list, not an error.
    EXPECT_FALSE(fs::exists(dir / "data"));
    EXPECT_EQ(p.ok("list_autosaves"), "[]");
    // 64 characters is the longest key allowed, one fewer than the refused one above.
    EXPECT_TRUE(p.call("write_autosave", write_args(std::string(64, 'Z')))->kind == host::Answer::Kind::Json);
    EXPECT_TRUE(p.call("write_autosave", write_args("Ab-9_z"))->kind == host::Answer::Kind::Json);
}

TEST(Autosave, AHolderWritesAgainWhileOthersAreTurnedAway) {
    TempDir dir;
    Program a(dir / "settings.json"), b(dir / "settings.json");
    fs::path folder = dir / "autosave";
    // The reply is the time of saving as a JSON string with its quotes, so it can be put unchanged
    // into the expected file text below.
    std::string first = a.ok("write_autosave", write_args("k1", json_string("/p/Haus.skplan")));
    ASSERT_EQ(first.front(), '"');
    std::string info = read_text(folder / "k1.json");
    EXPECT_EQ(info,
              "{\n  \"key\": \"k1\",\n  \"originalPath\": \"/p/Haus.skplan\",\n  \"title\": \"Haus\",\n"
              "  \"savedAt\": " +
                  first + "\n}");
    EXPECT_TRUE(fs::exists(folder / "k1.skplan"));
    EXPECT_TRUE(fs::exists(folder / "k1.lock"));

    std::string second = a.ok("write_autosave", write_args("k1", "null", "Neu"));
    // The times compare as text in the order of time. Equal is allowed because both writes may
    // fall within the same tick of the clock.
    EXPECT_GE(second, first);
    EXPECT_NE(read_text(folder / "k1.json").find("\"originalPath\": null"), std::string::npos);
    EXPECT_EQ(a.ok("list_autosaves"), "[]");  // its own copies are no crash leftovers

    // Taken before the other window tries, to show that a refused write changes neither the copy
    // nor its information file.
    std::string plan_before = read_text(folder / "k1.skplan"), info_before = read_text(folder / "k1.json");
    EXPECT_EQ(
        b.rejected("write_autosave", write_args("k1", "null", "Fremd")),
        R"({"code":"autosave","message":"Sicherungskopie wird von einem anderen Skarvell-Fenster benutzt"})");
    EXPECT_EQ(read_text(folder / "k1.skplan"), plan_before);
    EXPECT_EQ(read_text(folder / "k1.json"), info_before);
    EXPECT_EQ(b.ok("list_autosaves"), "[]");  // held by a

    // Loading needs no lock and no information file.
    EXPECT_NE(b.ok("load_autosave", key_args("k1")).find("\"title\":\"Neu\""), std::string::npos);

    // Deleting also gives up the lock: all three files go, and the other Program can then take the
    // key.
    EXPECT_EQ(a.ok("delete_autosave", key_args("k1")), "null");
    EXPECT_FALSE(fs::exists(folder / "k1.json"));
    EXPECT_FALSE(fs::exists(folder / "k1.skplan"));
    EXPECT_FALSE(fs::exists(folder / "k1.lock"));
    EXPECT_EQ(a.ok("delete_autosave", key_args("k1")), "null");  // nothing left to delete
    // Given up by a, the key can now be taken by b.
    EXPECT_EQ(b.call("write_autosave", write_args("k1"))->kind, host::Answer::Kind::Json);
    // The key is valid but has no copy, so the code is "io", from the failed read, and not
    // "autosave", which stands for a refused key or one in use.
    std::string missing = a.rejected("load_autosave", key_args("nope"));
    EXPECT_EQ(code_of(missing), "io");
    EXPECT_NE(missing.find("Datei konnte nicht gelesen/geschrieben werden: "), std::string::npos) << missing;
}

TEST(Autosave, ACopyLeftByAProgramThatEndedIsListedAndRestored) {
    TempDir dir;
    fs::path settings = dir / "settings.json";
    std::string written_at;
    int status = 0;
    // The ended child returns from its body, so its Program is destroyed in the normal way. The
    // killed one runs no destructor, which shows that a copy becomes available even when nothing
    // was tidied up.
    for (bool killed : {false, true}) {
        std::string key = killed ? "killed" : "ended";
        // A second pipe, beside the one in in_child, carries the time of saving. The child writes
        // it before it reports ready, so the whole text is waiting when the parent reads it.
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        pid_t pid = in_child([&](int ready) {
            // Created after the fork, so that the lock belongs to the child and goes with it.
            Program child(settings);
            std::string at =
                child.ok("write_autosave", write_args(key, json_string("/p/" + key + ".skplan"), key));
            (void)!::write(saved[1], at.data(), at.size());
            (void)!::write(ready, "1", 1);
            if (killed) ::pause();  // waits for SIGKILL
        });
        char buf[64] = {};
        ssize_t n = ::read(saved[0], buf, sizeof buf);
        ::close(saved[0]);
        ::close(saved[1]);
        // The buffer is cut to the bytes received. A failed read gives -1, which is taken as an
        // empty text here instead of being turned into a huge length.
        written_at = std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (killed) {
            Program meanwhile(settings);  // the child is still running and holds the key
            EXPECT_EQ(meanwhile.ok("list_autosaves").find(key), std::string::npos);
            ::kill(pid, SIGKILL);
        }
        ::waitpid(pid, &status, 0);

        // The child has been waited for by now, so its lock is surely gone; asked earlier, the key
        // could still count as held.
        Program next(settings);
        std::string list = next.ok("list_autosaves");
        EXPECT_NE(list.find("{\"key\":\"" + key + "\",\"originalPath\":\"/p/" + key +
                            ".skplan\",\"title\":\"" + key + "\",\"savedAt\":" + written_at + "}"),
                  std::string::npos)
            << list;
        // Compared as parsed values, so the spacing of the answer does not matter.
        std::string restored = next.ok("load_autosave", key_args(key));
        EXPECT_EQ(json::parse(restored).value(), json::parse(doc_json(key)).value());
        // Taking the copy over makes it this program's own.
        EXPECT_EQ(next.call("write_autosave", write_args(key))->kind, host::Answer::Kind::Json);
        // The key is now held by this very program, and its own copies are not listed.
        EXPECT_EQ(next.ok("list_autosaves").find(key), std::string::npos);
        EXPECT_EQ(next.ok("delete_autosave", key_args(key)), "null");
    }
}

TEST(Autosave, TheListKeepsOnlyUsableCopiesNewestFirst) {
    TempDir dir;
    fs::path folder = dir / "autosave";
    fs::create_directories(folder);
    // The extra text goes in before the closing brace, so it must start with a comma, as the
    // originalPath of "a" does.
    auto info = [](const std::string& key, const std::string& at, const std::string& more = "") {
        return "{\"key\":\"" + key + "\",\"title\":\"T\",\"savedAt\":\"" + at + "\"" + more + "}";
    };
    // The copies hold just "x" and are still listed: the list asks for a copy to exist, not for
    // one that can be read as a plan.
    for (const char* key : {"a", "b", "c", "same", "nolock", "d", "e", "f", "g", "h", "i"}) {
        write_text(folder / (std::string(key) + ".skplan"), "x");
    }
    write_text(folder / "a.json", info("a", "2026-01-01T00:00:01Z", ",\"originalPath\":null"));
    write_text(folder / "b.json", info("b", "2026-01-01T00:00:03Z"));           // no originalPath
    write_text(folder / "other-name.json", info("c", "2026-01-01T00:00:02Z"));  // name differs
    // Two information files name the same key and both are listed. The key inside the file counts,
    // not the file's name, as "other-name.json" shows as well.
    write_text(folder / "same1.json", info("same", "2026-01-01T00:00:00Z"));
    write_text(folder / "same2.json", info("same", "2026-01-01T00:00:00Z"));
    write_text(folder / "nolock.json", info("nolock", "2025-01-01T00:00:00Z"));
    write_text(folder / "missing.json", info("missing", "2026-01-01T00:00:00Z"));  // no plan copy
    write_text(folder / "d.json", info("d.x", "2026-01-01T00:00:00Z"));            // invalid key
    write_text(folder / "e.json", "{\"key\":\"e\",");                              // damaged
    write_text(folder / "f.json", info("f", "2026-01-01T00:00:00Z") + " {}");      // text after it
    write_text(folder / "g.json", "{\"key\":\"g\",\"title\":\"T\"}");              // no savedAt
    write_text(folder / "h.JSON", info("h", "2026-01-01T00:00:00Z"));              // other case
    write_text(folder / "i.json.tmp", info("i", "2026-01-01T00:00:00Z"));          // temporary
    // A folder whose name ends in ".json" must be passed over like the unusable files.
    fs::create_directory(folder / "folder.json");
    // These lock files have no holder, as after a program that ended, so their keys count as left
    // over. "nolock" gets none and must be listed all the same.
    for (const char* key : {"a", "b", "c", "same"}) write_text(folder / (std::string(key) + ".lock"), "");

    Program p(dir / "settings.json");
    json::Value list = json::parse(p.ok("list_autosaves")).value();
    std::vector<std::string> keys;
    for (const json::Value& e : list.as_array()) keys.push_back(e.find("key")->as_string());
    // Six remain: "b" at second 03, "c" at 02, "a" at 01, "same" twice at 00, and "nolock" from
    // the year before. The others each miss one condition, noted beside them above.
    ASSERT_EQ(keys.size(), 6u) << p.ok("list_autosaves");
    EXPECT_EQ(keys[0], "b");
    EXPECT_EQ(keys[1], "c");
    EXPECT_EQ(keys[2], "a");
    EXPECT_EQ(keys[3], "same");
    EXPECT_EQ(keys[4], "same");
    EXPECT_EQ(keys[5], "nolock");
    // An information file without originalPath is answered with the member present and null.
    EXPECT_TRUE(list.as_array()[0].find("originalPath")->is_null());
}

// The information file also keeps a stamp of the plan file, "planFile". After a restart it lets
// save_plan notice that somebody else has saved the plan since the copy was made.
TEST(Autosave, ARestoredCopyAsksBeforeItReplacesAColleaguesSave) {
    TempDir dir;
    const fs::path settings = dir / "data" / "settings.json";
    const fs::path plan = dir / "Halle.skplan";
    const std::string plan_args = "{\"path\":" + json_string(plan.string()) + "}";
    auto save_args = [&](const std::string& title) {
        return "{\"path\":" + json_string(plan.string()) + ",\"document\":" + doc_json(title) + "}";
    };
    struct Case {
        const char* what;
        bool colleague_saves;  // between the crash and the restart
        bool old_copy;         // the information file as programs wrote it before the stamp was kept
        bool asks;
    };
    const Case cases[] = {
        {"a colleague saved meanwhile", true, false, true},
        {"nobody touched the file", false, false, false},
        {"a copy without the stamp restores as before", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the settings and copies of the previous case. The plan lies outside this folder
        // and stays; the first save below writes it anew.
        fs::remove_all(dir / "data");
        {
            // The Program ends with this block and without delete_autosave, which is what leaves
            // the copy behind.
            Program mine(settings);  // opens the plan, changes it, and its copy is left behind
            ASSERT_NE(mine.ok("save_plan", save_args("Halle")), "");
            ASSERT_NE(mine.ok("open_plan", plan_args), "");
            ASSERT_NE(mine.ok("write_autosave", write_args("k1", json_string(plan.string()), "Meins")), "");
        }
        const fs::path info = dir / "data" / "autosave" / "k1.json";
        const std::string text = read_text(info);
        EXPECT_NE(text.find("\"planFile\": {"), std::string::npos) << text;
        // Cuts the text at the comma before "planFile" and closes the object again, which leaves
        // valid JSON without the stamp.
        if (c.old_copy) write_text(info, text.substr(0, text.find(",\n  \"planFile\"")) + "\n}");
        if (c.colleague_saves) {
            // The colleague has settings in a folder of their own and shares nothing but the plan
            // file.
            Program colleague(dir / "colleague" / "settings.json");
            ASSERT_NE(colleague.ok("save_plan", save_args("Seins")), "");
        }

        Program again(settings);
        const std::string list = again.ok("list_autosaves");
        EXPECT_NE(list.find("\"key\":\"k1\""), std::string::npos) << list;
        // The stamp stays in the information file; the list does not pass it on.
        EXPECT_EQ(list.find("planFile"), std::string::npos) << list;
        ASSERT_NE(again.ok("load_autosave", key_args("k1")), "");
        // Null means that nobody else holds the plan, so a refusal below comes from the changed
        // file and not from a lock.
        EXPECT_EQ(again.ok("lock_plan", plan_args), "null");
        if (c.asks) {
            EXPECT_EQ(code_of(again.rejected("save_plan", save_args("Meins"))), "changed");
            // A refused save must leave the plan on disk alone: the restored title has not reached
            // it.
            EXPECT_EQ(read_text(plan).find("Meins"), std::string::npos);
        } else {
            EXPECT_NE(again.ok("save_plan", save_args("Meins")), "");
        }
    }
}

}  // namespace
}  // namespace sk::cmd
