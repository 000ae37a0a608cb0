#include "commands/export_commands.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "commands/tests/test_support.hpp"

namespace sk::cmd::test {
namespace {

// The SVG uses single quotes for its attributes so that it can sit in a JSON string without
// escapes.
const char* kPage =
    R"({"svg":"<svg xmlns='http://www.w3.org/2000/svg' width='210mm' height='297mm' viewBox='0 0 210 297'><text x='10' y='20' font-family='Segoe UI, sans-serif' font-size='5'>Plan</text></svg>","widthMm":210,"heightMm":297})";

// The folder is declared before the program, whose settings file lies in it, and so outlives it.
struct ExportCommands : ::testing::Test {
    TempDir dir;
    Program program{dir / "settings.json"};

    // Gives the full path as JSON text. Since the exports answer with a path in the same form, it
    // serves both for building arguments and for the expected answer.
    std::string at(const std::string& name) const { return json_string((dir / name).string()); }
};

TEST_F(ExportCommands, ExtensionRuleAndWrittenPath) {
    struct Case {
        std::string cmd, name, args, written;
    };
    // Each fragment starts with a comma because it is appended right after the path argument; the
    // closing brace is added at the call.
    std::string pages = std::string(",\"pages\":[") + kPage + "],\"title\":\"Plan\"";
    std::string page = std::string(",\"page\":") + kPage + ",\"dpi\":40";
    std::string table = R"(,"table":{"title":"T","headers":["a","b"],"rows":[[1,"x"]]})";
    std::string svg = R"(,"svg":"<svg xmlns='http://www.w3.org/2000/svg'/>")";
    // The last entry is the file that must appear. A fitting extension counts in any letter case
    // and stays as typed, while a foreign one is kept and the right one added: plan.png becomes
    // plan.png.pdf. A name that is only ".pdf" has no extension yet and becomes .pdf.pdf. Tables
    // take csv as it is, and everything else here becomes xlsx, even Liste.csv.bak, because only
    // the very end of the name counts.
    std::vector<Case> cases = {
        {"export_pdf", "Plan.PDF", pages, "Plan.PDF"},
        {"export_pdf", "Plan", pages, "Plan.pdf"},
        {"export_pdf", "plan.png", pages, "plan.png.pdf"},
        {"export_pdf", ".pdf", pages, ".pdf.pdf"},
        {"export_pdf", "Plan.", pages, "Plan..pdf"},
        {"export_png", "Plan.PNG", page, "Plan.PNG"},
        {"export_svg", "Ansicht", svg, "Ansicht.svg"},
        {"export_table", "Liste.CSV", table, "Liste.CSV"},
        {"export_table", "Liste.csv.bak", table, "Liste.csv.bak.xlsx"},
        {"export_table", "a.cs", table, "a.cs.xlsx"},
        {"export_table", "Liste.txt", table, "Liste.txt.xlsx"},
    };
    for (const auto& c : cases) {
        // The answer has to name the file really written, not the one asked for.
        EXPECT_EQ(program.ok(c.cmd, "{\"path\":" + at(c.name) + c.args + "}"), at(c.written)) << c.name;
        EXPECT_TRUE(fs::exists(dir / c.written)) << c.written;
    }
    // CSV starts with the UTF-8 byte order mark, separates with semicolons and ends lines with CR
    // LF. The literal is split because the "a" after \xBF would otherwise be read as another hex
    // digit of the escape.
    EXPECT_EQ(read_text(dir / "Liste.CSV"),
              "\xEF\xBB\xBF"
              "a;b\r\n1;x\r\n");
    // An xlsx file is a ZIP archive, which starts with PK.
    EXPECT_EQ(read_text(dir / "Liste.txt.xlsx").substr(0, 2), "PK");
    EXPECT_EQ(read_text(dir / "Plan.pdf").substr(0, 5), "%PDF-");
    // The first byte of a PNG is not a letter, so the name is compared from the second byte on.
    EXPECT_EQ(read_text(dir / "Plan.PNG").substr(1, 3), "PNG");
}

TEST_F(ExportCommands, SvgCheck) {
    // White space before the root element is allowed and must reach the file unchanged.
    std::string kept = "\n\n  <svg xmlns='http://www.w3.org/2000/svg'/>";
    EXPECT_EQ(program.ok("export_svg", "{\"path\":" + at("a.svg") + ",\"svg\":" + json_string(kept) + "}"),
              at("a.svg"));
    EXPECT_EQ(read_text(dir / "a.svg"), kept);
    // A no-break space and an XML declaration before the root are accepted too.
    EXPECT_EQ(program.ok("export_svg",
                         "{\"path\":" + at("b.svg") + R"(,"svg":"\u00a0<?xml version='1.0'?><svg/>"})"),
              at("b.svg"));
    // An upper-case root, an HTML page and an empty text are refused. All three aim at the same
    // file, which must not exist afterwards.
    for (std::string bad : {"<SVG/>", "<!DOCTYPE html><html></html>", ""}) {
        EXPECT_EQ(
            program.rejected("export_svg", "{\"path\":" + at("c.svg") + ",\"svg\":" + json_string(bad) + "}"),
            R"({"code":"export","message":"Ungültiges SVG"})");
    }
    EXPECT_FALSE(fs::exists(dir / "c.svg"));
}

TEST_F(ExportCommands, FailuresLeaveTheTargetAsItWas) {
    // An older file at the target; the refused exports below must leave its text as it is.
    write_text(dir / "alt.pdf", "alt");
    EXPECT_EQ(program.rejected("export_pdf", "{\"path\":" + at("alt.pdf") + R"(,"pages":[],"title":""})"),
              R"({"code":"export","message":"Ungültige Eingabe: keine Seiten"})");
    EXPECT_EQ(read_text(dir / "alt.pdf"), "alt");
    // 35.5 lies just under the lower bound of 36. The raw string needs its own delimiter because
    // the message itself contains a closing bracket followed by a quote.
    EXPECT_EQ(program.rejected("export_png",
                               "{\"path\":" + at("alt.pdf") + ",\"page\":" + kPage + ",\"dpi\":35.5}"),
              R"j({"code":"export","message":"Ungültige Eingabe: Auflösung 35.5 dpi (erlaubt 36–1200)"})j");
    EXPECT_EQ(program.rejected("export_table", "{\"path\":" + at("t.csv") +
                                                   R"(,"table":{"title":"","headers":[],"rows":[]}})"),
              R"({"code":"export","message":"Ungültige Eingabe: Tabelle ohne Spalten"})");
    // A write failure names the user's file and the reason, not the temporary file or a number.
    std::string missing = program.rejected(
        "export_pdf", "{\"path\":" + at("fehlt/x.pdf") + ",\"pages\":[" + kPage + "],\"title\":\"\"}");
    EXPECT_EQ(
        missing,
        "{\"code\":\"io\",\"message\":\"Datei konnte nicht geschrieben werden: Ordner nicht gefunden (" +
            (dir / "fehlt/x.pdf").string() + ")\"}");
    fs::create_directories(dir / "zu");
    // Without the write permission no file can be created in this folder.
    fs::permissions(dir / "zu", fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {  // root writes anywhere
        std::string denied =
            program.rejected("export_svg", "{\"path\":" + at("zu/x.svg") + R"(,"svg":"<svg/>"})");
        EXPECT_EQ(
            denied,
            "{\"code\":\"io\",\"message\":\"Datei konnte nicht geschrieben werden: Zugriff verweigert (" +
                (dir / "zu/x.svg").string() + ")\"}");
    }
    // The permissions come back first so that the folder can be cleaned up. The remove works only
    // on an empty folder, so it also shows that the refused export left nothing in it.
    fs::permissions(dir / "zu", fs::perms::owner_all);
    fs::remove(dir / "zu");
    // The JSON escape puts a zero byte into the path; it is reported as an ordinary io error. Only
    // the start of the answer is compared.
    EXPECT_EQ(
        program.rejected("export_svg", R"({"path":"a\u0000b","svg":"<svg/>"})").rfind(R"({"code":"io")", 0),
        0u);
    // Only what was there before: no temporary file stays behind.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    // Directory order is not specified, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"alt.pdf"}));
}

TEST_F(ExportCommands, ArgumentsAreReadByTheRecordTables) {
    // Cells may be numbers or texts, as in the table further up; true is neither. Argument errors
    // are plain JSON texts without a code.
    EXPECT_EQ(
        program.rejected("export_table", "{\"path\":" + at("t.csv") +
                                             R"(,"table":{"title":"","headers":["a"],"rows":[[true]]}})"),
        "\"invalid args `table` for command `export_table`: data did not match any variant of untagged enum "
        "Cell\"");
    EXPECT_EQ(
        program.rejected("export_pdf", R"({"path":"x","title":""})"),
        "\"invalid args `pages` for command `export_pdf`: command export_pdf missing required key pages\"");
    // Two items go in but the report counts one: the text holding just a space is not counted and
    // raises no warning.
    EXPECT_EQ(program.ok("export_dxf",
                         "{\"path\":" + at("plan") +
                             R"(,"layers":[{"name":"Wände","visible":true,"items":[)"
                             R"({"kind":"polyline","points":[{"x":0,"y":0},{"x":1,"y":1}],"closed":false},)"
                             R"({"kind":"text","position":{"x":0,"y":0},"text":" ","size":1}]}]})"),
              "{\"path\":" + at("plan.dxf") + R"(,"report":{"entityCount":1,"warnings":[]}})");
}

// Export bodies called off through their progress: at the first page, or while cairo writes.
TEST_F(ExportCommands, ACancelledPdfLeavesTheTargetAsItWas) {
    write_text(dir / "alt.pdf", "alt");
    auto page = doc::PageSvg{
        "<svg xmlns='http://www.w3.org/2000/svg' width='210mm' height='297mm'>"
        "<rect width='100' height='100'/></svg>",
        210, 297};
    // Stops once at the first report of each stage. The flag is set inside report, so the next
    // question to cancelled sees it.
    for (std::string stop_at : {"parse", "pages"}) {
        bool stop = false;
        std::vector<std::string> stages;
        Progress p;
        p.report = [&](std::string_view stage, std::uint64_t, std::uint64_t) {
            stages.emplace_back(stage);
            if (stage == stop_at) stop = true;
        };
        p.cancelled = [&] { return stop; };
        auto r = export_pdf((dir / "alt.pdf").string(), {page, page}, "Plan", p);
        ASSERT_FALSE(r) << stop_at;
        EXPECT_EQ(r.error().code, "cancelled") << stop_at;
        EXPECT_EQ(read_text(dir / "alt.pdf"), "alt") << stop_at;
        // No later stage may have begun after the stop.
        EXPECT_EQ(stages.back(), stop_at);
    }
    // Uncancelled, the stages come in order and end with the last page done.
    std::vector<std::string> seen;
    // Only report is set here; without a cancelled function the export simply runs to its end.
    Progress p;
    p.report = [&](std::string_view stage, std::uint64_t done, std::uint64_t total) {
        seen.push_back(std::string(stage) + " " + std::to_string(done) + "/" + std::to_string(total));
    };
    ASSERT_TRUE(export_pdf((dir / "alt.pdf").string(), {page, page}, "Plan", p));
    // With two pages, parse reports 0/2 and 1/2, then pages goes on to 2/2, which is the last
    // report.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"parse 0/2", "parse 1/2", "pages 0/2", "pages 1/2", "pages 2/2"}));
    EXPECT_EQ(read_text(dir / "alt.pdf").substr(0, 4), "%PDF");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"alt.pdf"}));
}

// A call whose work the page called off before the call's turn answers "cancelled" without
// running its body: no file is written, and no failure of the body shows.
TEST_F(ExportCommands, ACallCancelledBeforeItsTurnDoesNotRun) {
    // The second target lies in a missing folder. Had the body run, the answer would be a write
    // failure, so "cancelled" shows that it did not.
    for (const auto& [cmd, args] : std::vector<std::pair<std::string, std::string>>{
             {"export_pdf", "{\"path\":" + at("neu.pdf") + ",\"pages\":[" + kPage + "],\"title\":\"\"}"},
             {"export_png", "{\"path\":" + at("fehlt/neu.png") + ",\"page\":" + kPage + ",\"dpi\":40}"}}) {
        std::optional<host::Answer> got;
        host::Call c;
        c.cmd = cmd;
        c.args_json = args;
        c.work = std::make_shared<host::Work>("w1", nullptr);
        // Called off before the call is handed over, so the work is already cancelled when its
        // turn comes.
        c.work->cancel();
        c.reply = host::Reply([&](host::Answer a) { got = std::move(a); }, cmd);
        ASSERT_TRUE(program.table.invoke_handler(c, program.app));
        ASSERT_TRUE(got) << cmd;
        EXPECT_EQ(got->json, R"({"code":"cancelled","message":"Abgebrochen"})") << cmd;
    }
    EXPECT_FALSE(fs::exists(dir / "neu.pdf"));
}

TEST(PrintFileName, FromTitle) {
    struct Case {
        std::string title, file;
    };
    std::string seventy(70, 'a');
    // 59 letters, a space and a c make 61 characters. Cutting at 60 leaves the space at the end,
    // so the expected name has two spaces before "(Druck)": trimming comes before cutting.
    std::string spaced = std::string(59, 'b') + " c";
    for (const auto& c : std::vector<Case>{{"EG / Nord: 2. OG", "EG _ Nord_ 2_ OG (Druck).pdf"},
                                           {"  Büro 1  ", "Büro 1 (Druck).pdf"},
                                           {"???", "___ (Druck).pdf"},
                                           {"", "Plan (Druck).pdf"},
                                           {"   ", "Plan (Druck).pdf"},
                                           {"a\tb", "a_b (Druck).pdf"},
                                           {"Ⅻ ½ 7", "Ⅻ ½ 7 (Druck).pdf"},
                                           {seventy, std::string(60, 'a') + " (Druck).pdf"},
                                           {spaced, std::string(59, 'b') + "  (Druck).pdf"}}) {
        EXPECT_EQ(print_file_name(c.title), c.file) << c.title;
    }
}

// Holds the tasks it is given; run_all starts each on a thread of its own, all at once.
class ThreadedApp final : public host::AppHandle {
  public:
    Result<void, std::string> emit(std::string_view, std::string) override { return {}; }
    // Nothing runs yet, so a test can see that the commands return without having done the work.
    void spawn(std::function<void()> task) override { held.push_back(std::move(task)); }
    void run_on_main(std::function<void()> fn) override { fn(); }
    Result<void, std::string> open_path(const fs::path&) override { return {}; }
    void run_all() {
        std::vector<std::thread> threads;
        for (auto& task : held) threads.emplace_back(std::move(task));
        // Every thread is joined before the list is cleared, so all replies have been delivered
        // when run_all returns.
        for (auto& t : threads) t.join();
        held.clear();
    }
    std::vector<std::function<void()>> held;
};

TEST(ExportLanes, ExportsRunOffTheEventLoopAndSideBySideGiveTheSameFiles) {
    TempDir dir;
    auto svc = create_service_state(dir / "settings.json", host::StartupAction::none()).value();
    ThreadedApp app;
    app.manage<ServiceState>(svc);
    CommandTable table;
    add_core_commands(table);
    // The replies come from several threads at once, so the shared list needs a lock.
    std::mutex answers_mutex;
    std::vector<host::Answer> answers;
    const int n = 4;
    for (int i = 0; i < n; ++i) {
        for (const char* cmd : {"export_png", "export_pdf"}) {
            host::Call c;
            c.cmd = cmd;
            // The name has no extension; the exports add .png and .pdf, which the reads below
            // expect.
            const std::string file = (dir / (std::string(cmd) + std::to_string(i))).string();
            c.args_json =
                std::string(cmd) == "export_png"
                    ? "{\"path\":" + json_string(file) + ",\"page\":" + kPage + ",\"dpi\":60}"
                    : "{\"path\":" + json_string(file) + ",\"pages\":[" + kPage + "],\"title\":\"Plan\"}";
            c.reply = host::Reply(
                [&](host::Answer a) {
                    std::lock_guard lock(answers_mutex);
                    answers.push_back(std::move(a));
                },
                cmd);
            ASSERT_TRUE(table.invoke_handler(c, app));
        }
    }
    EXPECT_TRUE(answers.empty()) << "an export answered on the calling thread";
    // Four rounds with two exports each make eight held tasks.
    EXPECT_EQ(app.held.size(), 2u * n);
    app.run_all();
    ASSERT_EQ(answers.size(), 2u * n);
    for (const auto& a : answers) EXPECT_EQ(a.kind, host::Answer::Kind::Json) << a.json;
    const std::string png = read_text(dir / "export_png0.png");
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The same page at the same resolution must give byte-equal pictures however the threads
    // interleave. The PDFs are checked only by their first bytes.
    for (int i = 1; i < n; ++i)
        EXPECT_EQ(read_text(dir / ("export_png" + std::to_string(i) + ".png")), png) << i;
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(read_text(dir / ("export_pdf" + std::to_string(i) + ".pdf")).substr(0, 5), "%PDF-");
}

class OpenerApp final : public host::AppHandle {
  public:
    Result<void, std::string> emit(std::string_view, std::string) override { return {}; }
    void spawn(std::function<void()> task) override { task(); }
    void run_on_main(std::function<void()> fn) override { fn(); }
    // The path is recorded before the failure is returned, so a refused opening counts as an
    // attempt too.
    Result<void, std::string> open_path(const fs::path& path) override {
        opened.push_back(path);
        if (fail) return Err{std::string("kein Programm für PDF")};
        return {};
    }
    std::vector<fs::path> opened;
    bool fail = false;
};

TEST(PrintPages, WritesIntoThePrintFolderAndOpensIt) {
    auto page = doc::PageSvg{"<svg xmlns='http://www.w3.org/2000/svg' width='10mm' height='10mm'/>", 10, 10};
    OpenerApp app;
    auto first = print_pages(app, {page}, "EG / Nord");
    ASSERT_TRUE(first) << first.error().message;
    fs::path file(*first);
    EXPECT_EQ(file.filename(), "EG _ Nord (Druck).pdf");
    EXPECT_EQ(file.parent_path().filename(), "skarvell-druck");
    // The folder around the print folder gives all rights to its owner and none to anyone else.
    EXPECT_EQ(fs::status(file.parent_path().parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    ASSERT_EQ(app.opened.size(), 1u);
    EXPECT_EQ(app.opened[0], file);

    // Overwriting the first print makes visible whether the second one really writes the file
    // again under the same name.
    write_text(file, "alt");
    // From here on opening fails while writing still works. The error must therefore name the
    // finished file, which stays for the user.
    app.fail = true;
    auto second = print_pages(app, {page}, "EG / Nord");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, "io");
    EXPECT_EQ(second.error().message, "PDF wurde erstellt (" + file.string() +
                                          "), konnte aber nicht geöffnet werden: kein Programm für PDF");
    EXPECT_EQ(read_text(file).substr(0, 5), "%PDF-");  // replaced by the second print, and still there

    // Without pages the print is refused before a file named after the title appears.
    auto refused = print_pages(app, {}, "Leer");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "export");
    EXPECT_FALSE(fs::exists(file.parent_path() / "Leer (Druck).pdf"));
    std::error_code ec;
    // The print folder lies outside any TempDir, so the test removes it itself; the error code
    // keeps a failed cleanup from throwing.
    fs::remove_all(file.parent_path().parent_path(), ec);
}

}  // namespace
}  // namespace sk::cmd::test
