/*
 * Exercises the commands for templates, drafts and plan creation against real files in a temporary
 * folder. User templates live as one JSON file per id in the templates folder beside the settings,
 * and the last draft is kept in the settings file. Many expectations compare whole JSON texts, so
 * key order and number format count as part of the contract. Several tests start a second Program
 * on the same path to see what survives a restart, or capture stderr to see what is logged when
 * the disk does not cooperate.
 */
#include <gtest/gtest.h>

#include "model/json/parse.hpp"
#include "templates/store.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;

using test::Program;
using test::TempDir;

// Swaps the first occurrence only. A pattern that is not found fails the test, because otherwise a
// case could run on an unchanged draft and check nothing.
std::string replace(std::string s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << s;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Must match the reply of default_draft byte for byte, down to 10.0 rather than 10. The other
// drafts are made from it by text replacement, so a change here can break their patterns as well.
const std::string kDefaultDraft =
    R"({"planType":"escape-rescue","sheet":{"format":"A3","orientation":"landscape","margins":{"top":10.0,)"
    R"("right":10.0,"bottom":10.0,"left":10.0}},"scale":{"ratio":100.0},"units":{"length":"m","angle":"deg"},)"
    R"("titleBlock":{"templateId":null,"logo":{"kind":"placeholder"},"fields":{},"legendLanguages":["de"]}})";

// Written exactly as get_template returns it, which lets a saved template be compared as text. The
// id and name go in unescaped and must not contain quotes or backslashes.
std::string user_template(const std::string& id, const std::string& name = "Büro") {
    return R"({"id":")" + id + R"(","planType":"custom","name":")" + name +
           R"(","defaultTitle":"Plan","titleBlock":{"width":180.0,"titleHeight":14.0,"rowHeight":8.0,)"
           R"("logoWidth":40.0,"columns":2,"fontSize":2.5,"titleFontSize":5.5,"fields":[{"key":"a","label":"A"}]},)"
           R"("legend":null})";
}

// Keeps the order of the list, since the tests also check where a template appears. Every entry
// needs a string id.
std::vector<std::string> listed_ids(const std::string& json) {
    auto v = json::parse(json).value();
    std::vector<std::string> out;
    for (const json::Value& e : v.as_array()) out.push_back(std::string(e.find("id")->as_string()));
    return out;
}

TEST(TemplateCommands, ListAndGet) {
    TempDir dir;
    Program p(dir / "settings.json");
    std::string list = p.ok("list_templates");
    EXPECT_EQ(listed_ids(list).size(), 6u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test on
    // the long list.
    EXPECT_EQ(list.rfind(
                  R"([{"id":"escape-rescue-standard","planType":"escape-rescue","name":"Flucht- und )"
                  R"(Rettungsplan – mit Legende","defaultTitle":"Flucht- und Rettungsplan","hasLegend":true,)"
                  R"("fields":[{"key":"object","label":"Objekt"},)",
                  0),
              0u)
        << list;
    EXPECT_EQ(json::parse(list).value().as_array().size(), 6u);
    // With no user templates saved, no entry may be marked as anything but built in.
    EXPECT_EQ(list.find(R"("builtin":false)"), std::string::npos);

    // The single template carries the full title block and legend, where a list entry has only
    // hasLegend and the fields.
    EXPECT_EQ(
        p.ok("get_template", R"({"id":"custom-blank"})"),
        R"({"id":"custom-blank","planType":"custom","name":"Freier Plan","defaultTitle":"Plan","titleBlock":)"
        R"({"width":180.0,"titleHeight":14.0,"rowHeight":8.0,"logoWidth":40.0,"columns":2,"fontSize":2.5,)"
        R"("titleFontSize":5.5,"fields":[{"key":"object","label":"Objekt"},{"key":"issued","label":"Stand"},)"
        R"({"key":"author","label":"Erstellt von"}]},"legend":null})");
    // Ids are compared with case, so this spelling names no template.
    EXPECT_EQ(p.rejected("get_template", R"({"id":"Custom-Blank"})"),
              R"({"code":"template","message":"Unbekannte Vorlage 'Custom-Blank'"})");
    EXPECT_EQ(
        p.rejected("get_template", R"({"id":7})"),
        json_string(
            "invalid args `id` for command `get_template`: invalid type: integer `7`, expected a string"));
}

TEST(TemplateCommands, SaveAndDelete) {
    TempDir dir;
    Program p(dir / "settings.json");
    fs::path folder = dir / "templates";

    // Saving answers with the updated list, which spares the caller a second call.
    std::string after = p.ok("save_template", R"({"template":)" + user_template("user-a") + "}");
    EXPECT_EQ(listed_ids(after).back(), "user-a");
    EXPECT_NE(after.find(R"({"id":"user-a","planType":"custom","name":"Büro","defaultTitle":"Plan",)"
                         R"("hasLegend":false,"fields":[{"key":"a","label":"A"}],"builtin":false})"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "user-a.json"));
    p.ok("save_template", R"({"template":)" + user_template("user-b") + "}");
    // Saving a known id replaces that template instead of adding a second entry; user-a still
    // stands before user-b, and both follow the built-in ones.
    after = p.ok("save_template", R"({"template":)" + user_template("user-a", "Neu") + "}");
    EXPECT_EQ(listed_ids(after), (std::vector<std::string>{
                                     "escape-rescue-standard", "escape-rescue-compact",
                                     "fire-brigade-standard", "fire-protection-standard",
                                     "explosion-protection-standard", "custom-blank", "user-a", "user-b"}));
    EXPECT_EQ(p.ok("get_template", R"({"id":"user-a"})"), user_template("user-a", "Neu"));

    const std::string long_id = "user-" + std::string(65, 'x');
    // An id that is not an acceptable user id gets the same message as a built-in one: nothing
    // after the prefix, a capital letter, or 65 characters after it. The last case has a good id
    // and fails only because its name is blank.
    struct Case {
        std::string tpl;
        std::string message;
    } refused[] = {
        {user_template("escape-rescue-standard"),
         "Mitgelieferte Vorlage 'escape-rescue-standard' kann nicht geändert werden"},
        {user_template("user-"), "Mitgelieferte Vorlage 'user-' kann nicht geändert werden"},
        {user_template("user-Abc"), "Mitgelieferte Vorlage 'user-Abc' kann nicht geändert werden"},
        {user_template(long_id), "Mitgelieferte Vorlage '" + long_id + "' kann nicht geändert werden"},
        {user_template("user-leer", "  "), "Vorlage 'user-leer' ist ungültig: Name fehlt"},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(p.rejected("save_template", R"({"template":)" + c.tpl + "}"),
                  R"({"code":"template","message":)" + json_string(c.message) + "}");
    }
    EXPECT_EQ(p.ok("list_templates"), after);
    // The lower-case name also shows that user-Abc was not quietly folded into a valid file name.
    EXPECT_FALSE(fs::exists(folder / "user-abc.json") || fs::exists(folder / "user-leer.json"));

    // A template its reader refuses never reaches the body.
    EXPECT_EQ(p.rejected("save_template", R"({"template":{"id":"user-c"}})"),
              json_string("invalid args `template` for command `save_template`: missing field `planType`"));

    // The file vanishes behind the program's back. Deleting must still succeed and drop the entry,
    // or the user could not get rid of it; only the second delete finds the id unknown.
    fs::remove(folder / "user-a.json");
    after = p.ok("delete_template", R"({"id":"user-a"})");
    EXPECT_EQ(listed_ids(after).back(), "user-b");
    EXPECT_EQ(p.rejected("delete_template", R"({"id":"user-a"})"),
              R"({"code":"template","message":"Unbekannte Vorlage 'user-a'"})");
    EXPECT_EQ(
        p.rejected("delete_template", R"({"id":"custom-blank"})"),
        R"({"code":"template","message":"Mitgelieferte Vorlage 'custom-blank' kann nicht geändert werden"})");

    // The next start finds the folder as the commands left it.
    Program again(dir / "settings.json");
    // A fresh program reads the folder again: user-b is still there and user-a has not come back.
    EXPECT_EQ(listed_ids(again.ok("list_templates")).back(), "user-b");
}

TEST(TemplateCommands, StartSkipsFaultyUserFilesWithALine) {
    TempDir dir;
    fs::create_directories(dir / "templates");
    test::write_text(dir / "templates" / "x.json", "{");
    // The folder is read while the program is constructed, so the capture has to begin before
    // that.
    testing::internal::CaptureStderr();
    Program p(dir / "settings.json");
    std::string err = testing::internal::GetCapturedStderr();
    // Only the start of the line is fixed, up to the path and colon; the reason after it is left
    // open.
    EXPECT_EQ(
        err.rfind("[skarvell] Vorlage übersprungen: " + (dir / "templates" / "x.json").string() + ": ", 0),
        0u)
        << err;
    EXPECT_EQ(listed_ids(p.ok("list_templates")).size(), 6u);
}

TEST(TemplateCommands, DraftIssuesAndTemplateErrorsLeaveTheLastDraft) {
    TempDir dir;
    Program p(dir / "settings.json");
    EXPECT_EQ(p.ok("default_draft"), kDefaultDraft);
    EXPECT_EQ(p.ok("last_draft"), "null");

    // 4194304 base64 characters decode to 3145728 bytes, which is refused as more than 3 MB.
    const std::string big_logo = std::string("data:image/png;base64,") + std::string(4 * 1024 * 1024, 'A');
    // The first draft has two faults, ratio 0 and no legend language, and both must be listed in
    // one answer. Template faults instead carry the code template and no issues: the first names a
    // template of another plan type, the second an id that does not exist.
    struct Case {
        std::string draft;
        std::string answer;
    } cases[] = {
        {replace(replace(kDefaultDraft, R"("ratio":100.0)", R"("ratio":0)"), R"("legendLanguages":["de"])",
                 R"("legendLanguages":[])"),
         R"({"code":"invalid","message":"Eingaben ungültig","issues":[{"field":"scale.ratio","message":"Maßstab )"
         R"j(muss zwischen 1:1 und 1:10000 liegen (war 1:0)"},{"field":"titleBlock.legendLanguages","message":)j"
         R"("Mindestens eine Sprache für die Legende wählen"}]})"},
        {replace(kDefaultDraft, R"({"kind":"placeholder"})",
                 R"({"kind":"dataUri","dataUri":")" + big_logo + "\"}"),
         R"({"code":"invalid","message":"Eingaben ungültig","issues":[{"field":"titleBlock.logo","message":)"
         R"("Logo ist größer als 3 MB"}]})"},
        {replace(kDefaultDraft, R"("templateId":null)", R"("templateId":"fire-brigade-standard")"),
         R"({"code":"template","message":"Vorlage 'fire-brigade-standard' passt zu einem anderen Plantyp"})"},
        {replace(kDefaultDraft, R"("templateId":null)", R"("templateId":"user-weg")"),
         R"({"code":"template","message":"Unbekannte Vorlage 'user-weg'"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.rejected("create_plan", R"({"draft":)" + c.draft + "}"), c.answer);
    // A refused draft is neither remembered nor written, so not even the settings file comes into
    // being.
    EXPECT_EQ(p.ok("last_draft"), "null");
    EXPECT_FALSE(fs::exists(dir / "settings.json"));

    EXPECT_EQ(p.rejected("create_plan", R"({"draft":{"planType":"escape-rescue"}})"),
              json_string("invalid args `draft` for command `create_plan`: missing field `sheet`"));
}

TEST(TemplateCommands, TheLastDraftIsTheDraftAsSentAndOutlivesTheProgram) {
    TempDir dir;
    const std::string draft =
        replace(kDefaultDraft, R"("fields":{})", R"("fields":{"object":"  Schule  ","title":"  Haus  "})");
    {
        // The inner block ends this program before the next one starts, so the draft can only come
        // back from the settings file.
        Program p(dir / "settings.json");
        std::string doc = p.ok("create_plan", R"({"draft":)" + draft + "}");
        // The document gets the trimmed title, while last_draft below must return the draft with
        // its blanks intact.
        EXPECT_NE(doc.find(R"("title":"Haus")"), std::string::npos) << doc;
        EXPECT_NE(doc.find(R"("name":"Seite 1")"), std::string::npos);
        EXPECT_NE(doc.find(R"("appVersion":"0.11.0")"), std::string::npos);
        EXPECT_EQ(p.ok("last_draft"), draft);
    }
    Program again(dir / "settings.json");
    EXPECT_EQ(again.ok("last_draft"), draft);
    // The trimmed value from the stored draft shows that the plan was built from it and not from
    // the default.
    std::string doc = again.ok("create_plan_with_last_settings");
    EXPECT_NE(doc.find(R"("value":"Schule")"), std::string::npos);
}

TEST(TemplateCommands, CreateWithLastSettings) {
    TempDir dir;
    Program p(dir / "settings.json");
    // With no last draft the default one is used. Its null template id becomes
    // escape-rescue-standard in the document, yet the draft stored afterwards keeps the null.
    std::string doc = p.ok("create_plan_with_last_settings");
    EXPECT_NE(doc.find(R"("templateId":"escape-rescue-standard")"), std::string::npos);
    EXPECT_EQ(p.ok("last_draft"), kDefaultDraft);

    // A last draft naming a user template deleted since fails; nothing falls back.
    p.ok("save_template", R"({"template":)" + user_template("user-frei") + "}");
    // The saved template is of plan type custom, so the draft's plan type has to change with the
    // id; otherwise it would be refused as belonging to another type.
    std::string mine = replace(replace(kDefaultDraft, R"("templateId":null)", R"("templateId":"user-frei")"),
                               R"("planType":"escape-rescue")", R"("planType":"custom")");
    p.ok("create_plan", R"({"draft":)" + mine + "}");
    p.ok("delete_template", R"({"id":"user-frei"})");
    EXPECT_EQ(p.rejected("create_plan_with_last_settings"),
              R"({"code":"template","message":"Unbekannte Vorlage 'user-frei'"})");
    // The failed call does not clear the stored draft either.
    EXPECT_EQ(p.ok("last_draft"), mine);
}

TEST(TemplateCommands, AFailedSettingsWriteStillAnswersThePlan) {
    TempDir dir;
    // Since blocked is a plain file, settings.json below it can be neither read nor created.
    test::write_text(dir / "blocked", "a file where the folder should be");
    testing::internal::CaptureStderr();
    Program p(dir / "blocked" / "settings.json");
    (void)testing::internal::GetCapturedStderr();  // the settings could not be read either
    // Only one stderr capture can be open at a time. The second starts after the first has
    // swallowed the start-up messages, so it holds just what create_plan logs.
    testing::internal::CaptureStderr();
    std::string doc = p.ok("create_plan", R"({"draft":)" + kDefaultDraft + "}");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(doc.find(R"("name":"Seite 1")"), std::string::npos);
    EXPECT_EQ(err.rfind("[skarvell] ", 0), 0u) << err;
    // The failed write is reported once, on a single line, and does not turn the answer into a
    // rejection.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    // The draft is still remembered within the running program, although it never reached the
    // disk.
    EXPECT_EQ(p.ok("last_draft"), kDefaultDraft);
}

TEST(TemplateCommands, ACreatedPlanSavedAndOpenedAgainIsTheSame) {
    TempDir dir;
    Program p(dir / "settings.json");
    std::string created = p.ok("create_plan", R"({"draft":)" + kDefaultDraft + "}");
    fs::path plan = dir / "neu.skplan";
    std::string saved =
        p.ok("save_plan", R"({"path":)" + json_string(plan.string()) + R"(,"document":)" + created + "}");
    std::string opened = p.ok("open_plan", R"({"path":)" + json_string(plan.string()) + "}");
    p.ok("unlock_plan");
    // Saving stamps the modification time; everything else comes back as it was created.
    auto modified = [](const std::string& doc) {
        // The searched text is 12 characters long, so at + 12 is where the value begins. The
        // result runs from the key up to, but without, the closing quote; the document must
        // contain the key, or substr throws.
        auto at = doc.find(R"("modified":")");
        return doc.substr(at, doc.find('"', at + 12) - at);
    };
    // Puts the created stamp into the opened text and then compares everything byte for byte, so
    // any other difference fails.
    EXPECT_EQ(replace(opened, modified(opened), modified(created)), created);
    // The save reply must hold the document exactly as it was later read back, including the new
    // stamp.
    EXPECT_NE(saved.find(opened), std::string::npos);
}

}  // namespace
}  // namespace sk::cmd
