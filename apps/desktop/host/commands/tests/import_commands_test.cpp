// The import commands through the real table: argument rules, error codes and replies.

#include "commands/import_commands.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace sk::cmd {
namespace {

using test::TempDir;

struct ImportProgram : test::Program {
    explicit ImportProgram(const std::filesystem::path& settings) : test::Program(settings) {
        add_import_commands(table);
    }
};

std::string arg_path(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// A unitless drawing with one line one unit long.
constexpr const char* kUnitlessLine =
    "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n0\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n0\nEOF\n";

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
        EXPECT_NE(json.find(std::string("\"w\":") + c.width + ",\"h\":0.0}"), std::string::npos) << json;
        EXPECT_NE(json.find(std::string("1 Einheit = ") + c.factor + " mm\"]"), std::string::npos) << json;
    }
    EXPECT_EQ(unitless_factor(std::numeric_limits<double>::infinity()), 1.0);
    EXPECT_EQ(unitless_factor(std::numeric_limits<double>::quiet_NaN()), 1.0);
    EXPECT_EQ(unitless_factor(std::numeric_limits<double>::denorm_min()),
              std::numeric_limits<double>::denorm_min());

    std::string bad =
        p.rejected("import_dxf", "{\"path\":" + arg_path(dir / "a.dxf") + ",\"unitlessMm\":\"10\"}");
    EXPECT_EQ(bad.rfind("\"invalid args `unitlessMm` for command `import_dxf`: ", 0), 0u) << bad;
}

TEST(ImportCommands, ImportErrorsHaveCodeImport) {
    TempDir dir;
    ImportProgram p(dir / "settings.json");
    test::write_text(dir / "text.dxf", "kein DXF\n");
    EXPECT_EQ(
        p.rejected("import_dxf", "{\"path\":" + arg_path(dir / "text.dxf") + "}"),
        "{\"code\":\"import\",\"message\":\"DXF-Datei ist ungültig: Ungültiger Gruppencode in Zeile 1\"}");
    std::string missing = p.rejected("import_dxf", "{\"path\":" + arg_path(dir / "fehlt.dxf") + "}");
    EXPECT_EQ(missing.rfind("{\"code\":\"import\",\"message\":\"Datei konnte nicht gelesen werden: ", 0), 0u)
        << missing;
}

}  // namespace
}  // namespace sk::cmd
