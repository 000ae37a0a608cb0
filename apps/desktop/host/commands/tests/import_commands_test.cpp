// The import commands through the real table: argument rules, error codes and replies.

#include "commands/import_commands.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.hpp"

namespace sk::cmd {
namespace {

using test::TempDir;

// The import commands join the table in the constructor body, after the base has built it, so ok,
// rejected and call reach them by name.
struct ImportProgram : test::Program {
    explicit ImportProgram(const std::filesystem::path& settings) : test::Program(settings) {
        add_import_commands(table);
    }
};

// Sets quotes around the path without escaping anything, so it suits only paths free of quotes,
// backslashes and control characters.
std::string arg_path(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// A unitless drawing with one line one unit long.
constexpr const char* kUnitlessLine =
    "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n0\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n0\nEOF\n";

// A missing, null, zero or negative unitlessMm falls back to the factor 1; a positive one is taken
// as it stands.
TEST(ImportCommands, UnitFactorOfImportDxf) {
    TempDir dir;
    ImportProgram p(dir / "settings.json");
    test::write_text(dir / "a.dxf", kUnitlessLine);
    struct Case {
        const char* extra;
        const char* width;
        const char* factor;
    } cases[] = {
        {"", "1.0", "1"},
        {",\"unitlessMm\":null", "1.0", "1"},
        {",\"unitlessMm\":0", "1.0", "1"},
        {",\"unitlessMm\":-5", "1.0", "1"},
        {",\"unitlessMm\":25.4", "25.4", "25.4"},
        {",\"unitlessMm\":10", "10.0", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        std::string json = p.ok("import_dxf", "{\"path\":" + arg_path(dir / "a.dxf") + c.extra + "}");
        // The line is horizontal and one unit long, so its width in mm is the factor itself and
        // its height 0. With 10 the width reads 10.0 while the note says "1 Einheit = 10 mm": the
        // two numbers are formatted differently.
        EXPECT_NE(json.find(std::string("\"w\":") + c.width + ",\"h\":0.0}"), std::string::npos) << json;
        EXPECT_NE(json.find(std::string("1 Einheit = ") + c.factor + " mm\"]"), std::string::npos) << json;
    }
    // JSON has no way to write infinity or NaN, so these go to the function directly. The smallest
    // positive double comes back unchanged, which puts the lower bound at zero itself and not at
    // some small threshold.
    EXPECT_EQ(unitless_factor(std::numeric_limits<double>::infinity()), 1.0);
    EXPECT_EQ(unitless_factor(std::numeric_limits<double>::quiet_NaN()), 1.0);
    EXPECT_EQ(unitless_factor(std::numeric_limits<double>::denorm_min()),
              std::numeric_limits<double>::denorm_min());

    // A value of the wrong type is answered with a plain JSON string, not with the object holding
    // code and message that failed imports give.
    std::string bad =
        p.rejected("import_dxf", "{\"path\":" + arg_path(dir / "a.dxf") + ",\"unitlessMm\":\"10\"}");
    EXPECT_EQ(bad.rfind("\"invalid args `unitlessMm` for command `import_dxf`: ", 0), 0u) << bad;
}

// Holds the tasks it is given until the test runs them.
class HeldTasks final : public host::AppHandle {
  public:
    Result<void, std::string> emit(std::string_view, std::string) override { return {}; }
    // Only stores the task, so nothing it does can be seen before the test calls it.
    void spawn(std::function<void()> task) override { held.push_back(std::move(task)); }
    void run_on_main(std::function<void()> fn) override { fn(); }
    Result<void, std::string> open_path(const std::filesystem::path&) override { return {}; }
    std::vector<std::function<void()>> held;
};

TEST(ImportCommands, ImportsRunOffTheEventLoop) {
    TempDir dir;
    test::write_text(dir / "a.dxf", kUnitlessLine);
    test::write_text(dir / "a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='1'/>");
    test::write_text(dir / "a.pdf", "%PDF-1.4\n");
    CommandTable table;
    add_import_commands(table);
    HeldTasks app;
    for (const auto& [cmd, file] : {std::pair{"import_dxf", "a.dxf"}, std::pair{"load_image", "a.svg"},
                                    std::pair{"read_pdf", "a.pdf"}}) {
        SCOPED_TRACE(cmd);
        std::optional<host::Answer> got;
        host::Call c;
        c.cmd = cmd;
        c.args_json = "{\"path\":" + arg_path(dir / file) + "}";
        // The callback writes to got by reference, so the task has to run before this round of the
        // loop ends.
        c.reply = host::Reply([&](host::Answer a) { got = std::move(a); }, cmd);
        ASSERT_TRUE(table.invoke_handler(c, app));
        EXPECT_FALSE(got);  // nothing done on the calling thread
        // Exactly one task per command. The list is cleared after the run so that the next command
        // is counted from zero again.
        ASSERT_EQ(app.held.size(), 1u);
        app.held.front()();
        app.held.clear();
        ASSERT_TRUE(got);
        // The kind differs by command, for instance bytes for read_pdf, so the check is only that
        // none of them was rejected.
        EXPECT_NE(got->kind, host::Answer::Kind::Reject) << got->json;
    }
}

TEST(ImportCommands, ImportErrorsHaveCodeImport) {
    TempDir dir;
    ImportProgram p(dir / "settings.json");
    // A DXF file alternates group codes and values, so its first line has to be a number; this
    // text fails right there, hence "Zeile 1" in the message.
    test::write_text(dir / "text.dxf", "kein DXF\n");
    EXPECT_EQ(
        p.rejected("import_dxf", "{\"path\":" + arg_path(dir / "text.dxf") + "}"),
        "{\"code\":\"import\",\"message\":\"DXF-Datei ist ungültig: Ungültiger Gruppencode in Zeile 1\"}");
    std::string missing = p.rejected("import_dxf", "{\"path\":" + arg_path(dir / "fehlt.dxf") + "}");
    EXPECT_EQ(missing.rfind("{\"code\":\"import\",\"message\":\"Datei konnte nicht gelesen werden: ", 0), 0u)
        << missing;
}

TEST(ImportCommands, LoadImageAnswersTheImportedImage) {
    TempDir dir;
    ImportProgram p(dir / "settings.json");
    test::write_text(dir / "a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='50'/>");
    std::string json = p.ok("load_image", "{\"path\":" + arg_path(dir / "a.svg") + "}");
    // The reply is checked at both ends, leaving out the encoded data between them. Both sides
    // grow by five, 200 by 50 to 1000 by 250, so the ratio of 4 to 1 stays.
    EXPECT_EQ(json.rfind("{\"mime\":\"image/svg+xml\",\"data\":\"", 0), 0u) << json;
    EXPECT_NE(json.find("\",\"widthPx\":1000,\"heightPx\":250}"), std::string::npos) << json;

    // The name ends in .png but the content is no picture; the extension alone does not get it
    // accepted.
    test::write_text(dir / "b.png", "kein Bild");
    EXPECT_EQ(
        p.rejected("load_image", "{\"path\":" + arg_path(dir / "b.png") + "}"),
        "{\"code\":\"import\",\"message\":\"Bild konnte nicht gelesen werden: unbekanntes Bildformat\"}");
}

TEST(ImportCommands, ReadPdfChecks) {
    TempDir dir;
    ImportProgram p(dir / "settings.json");
    // The extension counts in capitals too, and the content comes back byte for byte.
    test::write_text(dir / "a.PDF", "%PDF-1.4 body");
    auto ok = p.call("read_pdf", "{\"path\":" + arg_path(dir / "a.PDF") + "}");
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->kind, host::Answer::Kind::Bytes);
    EXPECT_EQ(std::string(ok->bytes.begin(), ok->bytes.end()), "%PDF-1.4 body");

    // One byte short of the "%PDF" that is enough for the file at the limit below.
    test::write_text(dir / "short.pdf", "%PD");
    test::write_text(dir / "big.pdf", "");
    // Growing the empty file fills it with zeros up to 200 * 1024 * 1024 + 1 bytes. It has no PDF
    // header either, yet the reply names the size, so the size is judged before the content.
    ASSERT_EQ(::truncate((dir / "big.pdf").c_str(), 209'715'201), 0);
    struct Case {
        std::string path;
        std::string reply;
    } cases[] = {
        // The name is judged before the file is touched: none of these exists.
        {(dir / "a.pdfx").string(),
         "{\"code\":\"import\",\"message\":\"Nur PDF-Dateien können als Hintergrund geladen werden\"}"},
        {(dir / "a").string(),
         "{\"code\":\"import\",\"message\":\"Nur PDF-Dateien können als Hintergrund geladen werden\"}"},
        {(dir / ".pdf").string(),
         "{\"code\":\"import\",\"message\":\"Nur PDF-Dateien können als Hintergrund geladen werden\"}"},
        {(dir / "short.pdf").string(), "{\"code\":\"import\",\"message\":\"Die Datei ist kein PDF\"}"},
        {(dir / "big.pdf").string(), "{\"code\":\"import\",\"message\":\"PDF ist größer als 200 MB\"}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.rejected("read_pdf", "{\"path\":\"" + c.path + "\"}"), c.reply) << c.path;
    // With an acceptable name the missing file is an "io" error here, whereas import_dxf reports a
    // missing file as "import".
    std::string missing = p.rejected("read_pdf", "{\"path\":" + arg_path(dir / "fehlt.pdf") + "}");
    EXPECT_EQ(missing.rfind("{\"code\":\"io\",\"message\":", 0), 0u) << missing;

    // Exactly the limit passes.
    std::string at_limit = (dir / "limit.pdf").string();
    test::write_text(at_limit, "%PDF");
    // The four header bytes stay in place and zeros follow up to 200 * 1024 * 1024 bytes.
    ASSERT_EQ(::truncate(at_limit.c_str(), 209'715'200), 0);
    auto limit = p.call("read_pdf", "{\"path\":\"" + at_limit + "\"}");
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->kind, host::Answer::Kind::Bytes);
    EXPECT_EQ(limit->bytes.size(), 209'715'200u);
}

}  // namespace
}  // namespace sk::cmd
