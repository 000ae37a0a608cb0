/*
 * Tests the settings record from its JSON text up to the commands that change it. settings_text
 * and parse_settings turn the record into text and back, load_settings and save_settings do so
 * against a file, and create_service_state keeps the loaded record in memory for push_recent_file,
 * store_update_url and the commands run through test::Program. What matters most is what becomes
 * of the user's data when something fails: a damaged file, a folder that cannot be made, a listed
 * plan that is gone. Tests that touch the disk work in a TempDir of their own, and warnings are
 * read by capturing stderr around the one call that should print them.
 */
#include "commands/settings.hpp"

#include <gtest/gtest.h>

#include "commands/service_state.hpp"
#include "commands/session_commands.hpp"
#include "model/json/parse.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;

using test::read_text;
using test::TempDir;
using test::write_text;

// A complete draft object without the member name around it, so that a test can set it as the
// value of lastDraft. It mixes null, nested objects, a list and the fraction 12.5, which a round
// trip has to keep.
const char* const kDraft =
    R"({"planType":"custom","sheet":{"format":"A4","orientation":"portrait","margins":{"top":10,"right":10,)"
    R"("bottom":10,"left":12.5}},"scale":{"ratio":50},"units":{"length":"m","angle":"deg"},)"
    R"("titleBlock":{"templateId":null,"logo":{"kind":"placeholder"},"fields":{"a":"b"},"legendLanguages":["de"]}})";

// An empty list is written as [] and absent values as null, but an unset tavo_port gets no line at
// all: two braces and four members make the six lines. The text ends at the brace, without a line
// break.
TEST(SettingsFile, FreshRecordIsWrittenAsSixLines) {
    auto text = settings_text(Settings{});
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text,
              "{\n  \"lastDraft\": null,\n  \"recentFiles\": [],\n  \"dwgConverter\": null,\n"
              "  \"updateUrl\": null\n}");
}

TEST(SettingsFile, RoundTripsEveryMember) {
    Settings s;
    // The empty string is a valid entry and has to come back like the others.
    s.recent_files = {"C:\\Pläne\\Haus.skplan", "/home/a/b.skproj", ""};
    s.dwg_converter = "/opt/oda/ODAFileConverter";
    s.update_url = "https://updates.example/x";
    s.tavo_port = 49152;
    // The draft is made by the parser itself, so the comparison at the end sets a once-read draft
    // against one that was read, written and read again.
    auto draft = parse_settings(std::string(R"({"lastDraft":)") + kDraft + "}");
    ASSERT_TRUE(draft.ok()) << draft.error();
    s.last_draft = draft->last_draft;
    ASSERT_TRUE(s.last_draft);
    EXPECT_EQ(s.last_draft->scale.ratio, 50.0);
    auto text = settings_text(s);
    ASSERT_TRUE(text.ok());
    // Windows paths keep their doubled backslashes, slashes and umlauts stay as they are.
    EXPECT_NE(text->find(R"("C:\\Pläne\\Haus.skplan")"), std::string::npos) << *text;
    EXPECT_NE(text->find("\"https://updates.example/x\""), std::string::npos);
    // Pins the member order and the indentation of two spaces per level, down to the third level.
    EXPECT_NE(text->find("  \"lastDraft\": {\n    \"planType\": \"custom\",\n    \"sheet\": {\n      "
                         "\"format\": \"A4\",\n"),
              std::string::npos)
        << *text;
    auto back = parse_settings(*text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->recent_files, s.recent_files);
    EXPECT_EQ(back->dwg_converter, s.dwg_converter);
    EXPECT_EQ(back->update_url, s.update_url);
    EXPECT_NE(text->find("\"tavoPort\": 49152"), std::string::npos);
    EXPECT_EQ(back->tavo_port, s.tavo_port);
    ASSERT_TRUE(back->last_draft.has_value());
    EXPECT_EQ(*back->last_draft, *s.last_draft);
}

// One fault anywhere makes parse_settings answer an error in place of a partly filled record. The
// message names the problem and its position, with columns counted from 1: in the case with units
// before planType, the 5 is the 25th character of the line, and it is reported although planType
// is wrong too, because it comes first.
TEST(SettingsFile, DamagedTextsAreRefusedWhole) {
    struct Case {
        const char* text;
        const char* message_part;
    } cases[] = {
        {"\xEF\xBB\xBF\xEF\xBB\xBF{}", "expected value"},  // one mark is dropped, not two
        {R"({"recentFiles": [], "recentFiles": []})", "duplicate field `recentFiles`"},
        {R"({"recentFiles": null})", "invalid type: null, expected a sequence"},
        {R"({"recentFiles": ["a", 3]})", "invalid type: integer `3`, expected a string"},
        {R"({"dwgConverter": true})", "invalid type: boolean `true`, expected a string"},
        {R"({"updateUrl": 1.5})", "invalid type: floating point `1.5`, expected a string"},
        {R"({"lastDraft": "x"})", "invalid type: string \"x\", expected struct NewPlanDraft"},
        {R"({"lastDraft": {"planType": "custom"}})", "missing field `sheet`"},
        {R"({"lastDraft": {"planType": "custom", "planType": "custom"}})", "duplicate field `planType`"},
        {R"({"lastDraft": {"planType": "garden"}})", "unknown variant `garden`"},
        // The draft's members are met in the file's order, not sorted.
        {R"({"lastDraft": {"units": 5, "planType": 7}})",
         "integer `5`, expected struct Units at line 1 column 25"},
        {R"("settings")", "expected struct Settings"},
        {R"([[], ["a"]])", "invalid type: sequence, expected struct Settings"},
        {"{} x", "trailing characters"},
        {"", "EOF while parsing a value"},
    };
    for (const Case& c : cases) {
        auto r = parse_settings(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error().find(c.message_part), std::string::npos) << c.text << " -> " << r.error();
        // Even the empty text has to give a position.
        EXPECT_NE(r.error().find(" at line "), std::string::npos) << r.error();
    }
}

// Unknown members do not fail the parse, but they are not carried along either: the next save of
// the record loses them. The blanks around the object are accepted, unlike the stray x among the
// damaged texts.
TEST(SettingsFile, MembersOutsideTheRecordAreReadAndDropped) {
    auto r = parse_settings(R"( {"theme": {"dark": [1, 2]}, "recentFiles": ["a"]} )");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->recent_files, std::vector<std::string>{"a"});
    EXPECT_EQ(settings_text(*r)->find("theme"), std::string::npos);
}

TEST(RecentFiles, InsertionKeepsTheNewPathAndTheNineBefore) {
    Settings s;
    // The list starts with twelve entries, above the ten that an insertion leaves. After the push
    // it holds /p/new and then /p/0 to /p/8, so index 9 is /p/8, and /p/9 to /p/11 are cut off.
    for (int i = 0; i < 12; ++i) s.recent_files.push_back("/p/" + std::to_string(i));
    push_recent_path(s, "/p/new");
    ASSERT_EQ(s.recent_files.size(), 10u);
    EXPECT_EQ(s.recent_files[0], "/p/new");
    EXPECT_EQ(s.recent_files[9], "/p/8");
    // /p/3 is already listed, so it moves to the front and pushes nothing out; a second copy would
    // break the order that follows.
    push_recent_path(s, "/p/3");
    EXPECT_EQ(s.recent_files[0], "/p/3");
    EXPECT_EQ(s.recent_files[1], "/p/new");
    EXPECT_EQ(s.recent_files.size(), 10u);
    // Letter case makes another entry.
    push_recent_path(s, "/P/3");
    EXPECT_EQ(s.recent_files[1], "/p/3");
}

// The folder is missing as well as the file. This is the normal first start, so there is nothing
// to warn of and no existing file to keep aside.
TEST(LoadSettings, MissingFileGivesDefaultsAndNoWarning) {
    TempDir dir;
    SettingsLoad l = load_settings(dir / "none" / "settings.json");
    EXPECT_FALSE(l.warning);
    EXPECT_FALSE(l.keep_existing_file);
    EXPECT_TRUE(l.settings.recent_files.empty());
}

// Loading does not shorten the list; the cut to ten belongs to push_recent_path.
TEST(LoadSettings, TwelveEntriesAreReadAsTheyStand) {
    TempDir dir;
    std::string text = R"({"recentFiles": [)";
    for (int i = 0; i < 12; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    write_text(dir / "settings.json", text + "]}");
    EXPECT_EQ(load_settings(dir / "settings.json").settings.recent_files.size(), 12u);
}

TEST(LoadSettings, DamagedFileIsKeptAsideBeforeTheFirstWrite) {
    TempDir dir;
    fs::path path = dir / "settings.json";
    // The duplicate member spoils the whole text, so the intact updateUrl is not taken over either
    // and the defaults apply.
    const std::string damaged = R"({"recentFiles": ["/a"], "recentFiles": ["/b"], "updateUrl": "u"})";
    write_text(path, damaged);
    testing::internal::CaptureStderr();
    auto svc = create_service_state(path, host::StartupAction::none()).value();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[skarvell] settings.json beschädigt, Standardwerte verwendet: duplicate field "
                       "`recentFiles` at line 1 column "),
              std::string::npos)
        << err;
    EXPECT_TRUE(svc->settings.record.recent_files.empty());
    EXPECT_FALSE(svc->settings.record.update_url);
    EXPECT_EQ(read_text(path), damaged);  // reading changes nothing

    // The copy is made by the first write, not by the load, hence a second capture for its
    // message.
    testing::internal::CaptureStderr();
    push_recent_file(*svc, (dir / "x.skplan").string());
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[skarvell] beschädigte settings.json aufbewahrt als "), std::string::npos) << err;
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        // rfind with position 0 tests only the start of the name; what follows the prefix is left
        // open.
        if (name.rfind("settings.json.damaged-", 0) == 0) {
            ++kept;
            EXPECT_EQ(read_text(e.path()), damaged);
        }
    }
    EXPECT_EQ(kept, 1);
    EXPECT_NE(read_text(path).find("x.skplan"), std::string::npos);

    // Only the first write keeps a copy.
    push_recent_file(*svc, (dir / "y.skplan").string());
    kept = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        kept += e.path().filename().string().rfind("settings.json.damaged-", 0) == 0;
    }
    EXPECT_EQ(kept, 1);
}

TEST(SaveSettings, FailedWriteIsReportedAndLeavesTheChangeInMemory) {
    TempDir dir;
    // A regular file stands where the parent folder should be, so the folder cannot be created,
    // whatever rights the test runs with.
    write_text(dir / "blocker", "a file where the folder should be");
    fs::path path = dir / "blocker" / "settings.json";
    auto saved = save_settings(path, Settings{});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().text().rfind("Einstellungen konnten nicht gespeichert werden: ", 0), 0u);

    auto svc = create_service_state(path, host::StartupAction::none()).value();
    testing::internal::CaptureStderr();
    // push_recent_file only prints the failure. The new entry stays in the record, so the list
    // goes on working for this run; store_update_url behaves differently, see UpdateUrl below.
    push_recent_file(*svc, "/p/a.skplan");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[skarvell] Einstellungen konnten nicht gespeichert werden: ", 0), 0u) << err;
    EXPECT_EQ(svc->settings.record.recent_files.front(), "/p/a.skplan");
}

// The save also creates the missing folder sub, and the single entry in it must be the settings
// file.
TEST(SaveSettings, NoTemporaryFileStaysBehind) {
    TempDir dir;
    fs::path path = dir / "sub" / "settings.json";
    ASSERT_TRUE(save_settings(path, Settings{}).ok());
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir / "sub")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(RecentFilesCommand, DropsDeletedFilesAndWritesOnce) {
    TempDir dir;
    fs::path settings = dir / "settings.json";
    std::string a = (dir / "a.skplan").string(), b = (dir / "b.skplan").string(),
                c = (dir / "c.skproj").string();
    for (const auto& p : {a, b, c}) write_text(p, "x");
    {
        Settings s;
        s.recent_files = {a, b, c};
        ASSERT_TRUE(save_settings(settings, s).ok());
    }
    test::Program prog(settings);
    // The file is deleted only once the program is up, so the command has to look at the disk when
    // it is called.
    fs::remove(b);
    std::string want = "[" + json_string(a) + "," + json_string(c) + "]";
    EXPECT_EQ(prog.ok("recent_files"), want);
    std::string written = read_text(settings);
    EXPECT_EQ(written.find("b.skplan"), std::string::npos);
    auto before = fs::last_write_time(settings);
    // With the settings file removed, any further write would bring it back. The second call finds
    // the list already cleaned, answers it from memory and must leave the file absent.
    fs::remove(settings);
    EXPECT_EQ(prog.ok("recent_files"), want);
    EXPECT_FALSE(fs::exists(settings)) << "an unchanged list is not written";
    (void)before;
}

TEST(StartupAction, IsTakenOnceAndLastSessionOpensTheNewestFileThatExists) {
    TempDir dir;
    fs::path settings = dir / "settings.json";
    std::string gone = (dir / "gone.skplan").string(), there = (dir / "there.skplan").string();
    write_text(there, "x");
    Settings s;
    // The newest entry comes first and does not exist, so last_session has to pass over it to the
    // next one.
    s.recent_files = {gone, there};
    ASSERT_TRUE(save_settings(settings, s).ok());

    test::Program prog(settings, host::StartupAction::last_session());
    EXPECT_EQ(prog.ok("take_startup_action"), "{\"kind\":\"open\",\"path\":" + json_string(there) + "}");
    // Taking the action clears it: a second call must not open the plan again.
    EXPECT_EQ(prog.ok("take_startup_action"), R"({"kind":"none"})");

    // No settings were saved here, so there is no recent file to open and the answer is none.
    test::Program empty(dir / "other" / "settings.json", host::StartupAction::last_session());
    EXPECT_EQ(empty.ok("take_startup_action"), R"({"kind":"none"})");

    // An explicit path is handed on as given, still relative, with its quotes escaped for JSON.
    test::Program opener(dir / "other" / "settings.json", host::StartupAction::open("rel/\"x\".skplan"));
    EXPECT_EQ(opener.ok("take_startup_action"), R"({"kind":"open","path":"rel/\"x\".skplan"})");
    test::Program newer(dir / "other" / "settings.json", host::StartupAction::make_new());
    EXPECT_EQ(newer.ok("take_startup_action"), R"({"kind":"new"})");
}

}  // namespace
}  // namespace sk::cmd

namespace sk::cmd {
namespace {

// Unlike the recent files, the address is a setting whose caller gets the error, so memory must
// not claim a value that the disk never received. Storing nullopt clears the address.
TEST(UpdateUrl, AFailedWriteIsTheErrorAndTakesTheChangeBack) {
    test::TempDir dir;
    auto svc = create_service_state(dir / "settings.json", host::StartupAction::none()).value();
    ASSERT_TRUE(store_update_url(*svc, "https://u.example/").ok());
    EXPECT_EQ(read_update_url(*svc), std::optional<std::string>("https://u.example/"));
    ASSERT_TRUE(store_update_url(*svc, std::nullopt).ok());
    EXPECT_EQ(read_update_url(*svc), std::nullopt);

    test::write_text(dir / "blocker", "");
    auto blocked =
        create_service_state(dir / "blocker" / "settings.json", host::StartupAction::none()).value();
    auto r = store_update_url(*blocked, "https://u.example/");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text().rfind("Einstellungen konnten nicht gespeichert werden: ", 0), 0u);
    // The value from before the call is back, here none.
    EXPECT_EQ(read_update_url(*blocked), std::nullopt);
}

}  // namespace
}  // namespace sk::cmd
