/*
 * Runs the template store against real files, mostly inside a temporary folder that disappears
 * when the test ends. A test usually takes the list from load_templates, where the six built-in
 * templates come first and user templates follow, so index 6 is the first user template. That list
 * and the folder are then passed together to save_user_template and delete_user_template, and the
 * expectations compare both sides. Expected file contents come from template_file_text, so a
 * change of the JSON layout does not have to be repeated here.
 */
#include "templates/store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sk::tpl {
namespace {

namespace fs = std::filesystem;

// Owns one uniquely named folder. Because removal sits in the destructor, the folder also goes
// away when an ASSERT macro returns early from the test body.
class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the six trailing X characters inside the buffer it is given, so this
        // has to be a modifiable string that outlives the call.
        std::string templ = (fs::temp_directory_path() / "sk-templates-XXXXXX").string();
        path_ = ::mkdtemp(templ.data());
    }
    ~TempDir() {
        // With an error_code a failed removal is ignored instead of thrown; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// loaded right afterwards. The parent folder must already exist. Binary mode keeps the bytes as
// given.
void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}
// A file that cannot be opened yields an empty string, so a comparison with expected text fails
// rather than throws.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Builds a template without a legend that is valid as long as id, name and field count are. Keys
// are numbered, so fields = 2 gives f0 and f1 and a large count never trips the duplicate-key rule
// by accident.
Template user(std::string id, std::string name = "Büro", std::size_t fields = 2) {
    Template t;
    t.id = std::move(id);
    t.plan_type = doc::PlanType::Custom;
    t.name = std::move(name);
    t.default_title = "Plan";
    t.title_block = TitleBlockLayout{180.0, 14.0, 8.0, 40.0, 2, 2.5, 5.5, {}};
    for (std::size_t i = 0; i < fields; ++i)
        t.title_block.fields.push_back({"f" + std::to_string(i), "Feld"});
    return t;
}

std::string file_of(const Template& t) { return template_file_text(t).value(); }

std::vector<std::string> ids(const std::vector<Template>& list) {
    std::vector<std::string> out;
    for (const Template& t : list) out.push_back(t.id);
    return out;
}

// Lists leftovers of unfinished writes. If the folder cannot be opened, the iterator starts at its
// end and the result is empty.
std::vector<std::string> temp_files(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".tmp") out.push_back(e.path().filename().string());
    return out;
}

TEST(Store, AMissingFolderGivesTheBuiltInTemplatesAndNoWarning) {
    TempDir dir;
    auto load = load_templates(dir / "templates");
    ASSERT_TRUE(load) << load.error().text();
    EXPECT_EQ(load->templates.size(), 6u);
    EXPECT_TRUE(load->warnings.empty());
    EXPECT_EQ(template_for_plan_type(load->templates, doc::PlanType::EscapeRescue).value()->id,
              "escape-rescue-standard");
    EXPECT_EQ(template_for_plan_type(load->templates, doc::PlanType::Custom).value()->id, "custom-blank");
}

// The letters a to j fix the order in which files are handled, and with it the order of templates
// and warnings. Of the eleven files, a, h and user-eins load, b, c, d, i and j each give one
// warning, and e, f and g are passed over silently.
TEST(Store, LoadingSkipsEachFaultyFileWithItsWarningAndKeepsTheOthers) {
    TempDir dir;
    fs::path t = dir / "templates";
    fs::create_directories(t);
    Template fortyone = user("user-viele", "Viele", 41);
    write(t / "a.json", file_of(user("user-zwei", "Zwei")));     // loaded under the id it holds
    write(t / "b.json", file_of(user("user-zwei", "Doppelt")));  // the same id, sorted after a.json
    // The id belongs to a built-in template, yet the expected warning is the one about the prefix,
    // not the one about a duplicate.
    write(t / "c.json", file_of(user("escape-rescue-standard")));
    write(t / "d.json", file_of(user("user-Gross")));
    // The content here and in the next file is valid, so only the file name can keep them out: the
    // extension match is case-sensitive, and a name ending in .tmp does not count.
    write(t / "e.JSON", file_of(user("user-gross-geschrieben")));
    write(t / "f.json.tmp", file_of(user("user-rest")));
    write(t / "g.txt", "kein json");
    write(t / "h.json", "\xEF\xBB\xBF" + file_of(user("user-bom")));
    write(t / "i.json", file_of(fortyone));
    write(t / "j.json", "{\"id\": \"user-kaputt\",");
    write(t / "user-eins.json", file_of(user("user-eins", "Eins")));

    auto load = load_templates(t);
    ASSERT_TRUE(load);
    // User templates follow file names, not ids: user-zwei from a.json stands before user-bom from
    // h.json.
    std::vector<std::string> want_ids = {"escape-rescue-standard",
                                         "escape-rescue-compact",
                                         "fire-brigade-standard",
                                         "fire-protection-standard",
                                         "explosion-protection-standard",
                                         "custom-blank",
                                         "user-zwei",
                                         "user-bom",
                                         "user-eins"};
    EXPECT_EQ(ids(load->templates), want_ids);
    // Of two files with the same id, the first in file order wins.
    EXPECT_EQ(load->templates[6].name, "Zwei");

    std::string p = t.string() + "/";
    // A byte-order mark that a Windows editor put before the text is dropped: h.json loads.
    ASSERT_EQ(load->warnings.size(), 5u);
    EXPECT_EQ(load->warnings[0], p + "b.json: ID 'user-zwei' doppelt");
    EXPECT_EQ(load->warnings[1], p + "c.json: ID 'escape-rescue-standard' muss mit 'user-' beginnen");
    EXPECT_EQ(load->warnings[2], p + "d.json: ID 'user-Gross' muss mit 'user-' beginnen");
    EXPECT_EQ(load->warnings[3], p + "i.json: Vorlage 'user-viele' ist ungültig: höchstens 40 Felder");
    // Only the path and the position marker are checked, which leaves the wording of the syntax
    // error to the JSON reader.
    EXPECT_EQ(load->warnings[4].rfind(p + "j.json: ", 0), 0u) << load->warnings[4];
    EXPECT_NE(load->warnings[4].find("at line 1 column"), std::string::npos) << load->warnings[4];
}

TEST(Store, FindIsExactAndCaseSensitive) {
    auto list = load_templates("/nonexistent-sk-templates").value().templates;
    EXPECT_TRUE(find_template(list, "custom-blank"));
    auto miss = find_template(list, "Custom-Blank");
    ASSERT_FALSE(miss);
    EXPECT_EQ(miss.error().text(), "Unbekannte Vorlage 'Custom-Blank'");
    // An empty list gives an error, not some default template.
    EXPECT_EQ(template_for_plan_type({}, doc::PlanType::Custom).error().text(),
              "Für den Plantyp gibt es keine Vorlage");
}

TEST(Store, SavingAppendsOrReplacesInPlaceAndSurvivesARestart) {
    TempDir dir;
    fs::path t = dir / "templates";
    std::vector<Template> list = load_templates(t).value().templates;

    ASSERT_TRUE(save_user_template(list, t, user("user-zz", "Zett")));  // creates the folder
    ASSERT_TRUE(save_user_template(list, t, user("user-aa", "Ah")));
    // A new template goes to the end of the list in memory, although user-aa sorts before user-zz.
    EXPECT_EQ(ids(list).back(), "user-aa");
    EXPECT_EQ(list.size(), 8u);
    EXPECT_EQ(read(t / "user-aa.json"), file_of(user("user-aa", "Ah")));

    // Saving an id that is already listed overwrites the entry where it stands: the count stays at
    // 8 and index 6 keeps user-zz.
    ASSERT_TRUE(save_user_template(list, t, user("user-zz", "Zett neu")));
    EXPECT_EQ(list.size(), 8u);
    EXPECT_EQ(list[6].name, "Zett neu");
    EXPECT_TRUE(temp_files(t).empty());

    // After a restart the user templates stand in file-name order.
    auto again = load_templates(t).value();
    EXPECT_TRUE(again.warnings.empty());
    // Reloading swaps the two, since user-aa.json sorts before user-zz.json; the template at index
    // 6 before the restart is now at 7.
    EXPECT_EQ(again.templates[6].id, "user-aa");
    EXPECT_EQ(again.templates[7], list[6]);
}

TEST(Store, RefusedSavesWriteNothingAndKeepTheList) {
    TempDir dir;
    fs::path t = dir / "templates";
    std::vector<Template> list = load_templates(t).value().templates;
    const std::vector<Template> before = list;
    // The first four ids break the rule for user ids and share one message, even where no such
    // built-in template exists. The 65 letters are one more than the rule allows. The last id is
    // fine, so its blank name is what gets reported.
    struct Case {
        Template tpl;
        std::string text;
    } cases[] = {
        {user("custom-blank"), "Mitgelieferte Vorlage 'custom-blank' kann nicht geändert werden"},
        {user("user-"), "Mitgelieferte Vorlage 'user-' kann nicht geändert werden"},
        {user("user-Abc"), "Mitgelieferte Vorlage 'user-Abc' kann nicht geändert werden"},
        {user("user-" + std::string(65, 'a')),
         "Mitgelieferte Vorlage 'user-" + std::string(65, 'a') + "' kann nicht geändert werden"},
        {user("user-leer", " "), "Vorlage 'user-leer' ist ungültig: Name fehlt"},
    };
    for (const Case& c : cases) {
        auto r = save_user_template(list, t, c.tpl);
        ASSERT_FALSE(r) << c.tpl.id;
        EXPECT_EQ(r.error().text(), c.text);
    }
    EXPECT_EQ(list, before);
    // The folder was never created, so a refusal has to come before any work on disk.
    EXPECT_FALSE(fs::exists(t));
}

TEST(Store, FailedWritesAndRemovalsKeepListAndFolderAgreeing) {
    TempDir dir;
    fs::path t = dir / "templates";
    std::vector<Template> list = load_templates(t).value().templates;
    ASSERT_TRUE(save_user_template(list, t, user("user-a", "Alt")));
    const std::vector<Template> before = list;
    // Something that is neither replaced nor removed stands where the file belongs.
    fs::remove(t / "user-a.json");
    // The inner folder matters: fs::remove would delete an empty directory, but neither a rename
    // of a file onto this one nor its removal can succeed.
    fs::create_directories(t / "user-a.json" / "inhalt");

    auto r = save_user_template(list, t, user("user-a", "Neu"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, TemplateError::Kind::SaveFailed);
    EXPECT_EQ(r.error().text().rfind("Vorlage konnte nicht gespeichert werden: ", 0), 0u) << r.error().text();
    // The list may change only once the file operation has succeeded; otherwise memory would show
    // a template that the disk does not hold.
    EXPECT_EQ(list, before);
    EXPECT_TRUE(temp_files(t).empty());

    auto d = delete_user_template(list, t, "user-a");
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().kind, TemplateError::Kind::SaveFailed);
    EXPECT_EQ(d.error().text().rfind("Vorlage konnte nicht gespeichert werden: ", 0), 0u) << d.error().text();
    EXPECT_EQ(list, before);
    EXPECT_TRUE(fs::exists(t / "user-a.json" / "inhalt"));

    // A folder that cannot be made.
    TempDir other;
    // A regular file takes the folder's name, so the folder cannot be created. Loading from that
    // path still gives the six built-in templates.
    write(other / "templates", "eine Datei");
    std::vector<Template> fresh = load_templates(other / "templates").value().templates;
    auto made = save_user_template(fresh, other / "templates", user("user-b"));
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind, TemplateError::Kind::SaveFailed);
    EXPECT_EQ(fresh.size(), 6u);
}

TEST(Store, Deleting) {
    TempDir dir;
    fs::path t = dir / "templates";
    std::vector<Template> list = load_templates(t).value().templates;
    ASSERT_TRUE(save_user_template(list, t, user("user-a")));
    ASSERT_TRUE(save_user_template(list, t, user("user-b")));
    ASSERT_TRUE(save_user_template(list, t, user("user-c")));

    EXPECT_EQ(delete_user_template(list, t, "custom-blank").error().text(),
              "Mitgelieferte Vorlage 'custom-blank' kann nicht geändert werden");
    // The id is well formed but not in the list, which is a different error from touching a
    // built-in template.
    EXPECT_EQ(delete_user_template(list, t, "user-x").error().text(), "Unbekannte Vorlage 'user-x'");

    ASSERT_TRUE(delete_user_template(list, t, "user-b"));
    EXPECT_FALSE(fs::exists(t / "user-b.json"));
    // A file already removed by hand is no error.
    fs::remove(t / "user-a.json");
    ASSERT_TRUE(delete_user_template(list, t, "user-a"));
    // Six built-in templates plus user-c, the one user template left.
    EXPECT_EQ(ids(list).size(), 7u);
    EXPECT_EQ(ids(list).back(), "user-c");
    EXPECT_EQ(load_templates(t).value().templates.size(), 7u);
}

}  // namespace
}  // namespace sk::tpl
