// Files that other programs wrote: Windows editors put a byte-order mark before the JSON text they
// save. The program reads such files as if the mark were not there, and never writes one.

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::read_text;
using test::TempDir;
using test::write_text;

const std::string kBom = "\xEF\xBB\xBF";

std::string path_args(const fs::path& p) { return "{\"path\":" + json_string(p.string()) + "}"; }

TEST(FilesFromElsewhere, AByteOrderMarkIsDroppedWhenReadingAndNeverWritten) {
    TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data / "templates");
    const fs::path plan = dir / "Haus.skplan";  // recent files that are gone are not listed
    write_text(plan, "x");
    write_text(data / "settings.json", kBom + "{\"recentFiles\": [" + json_string(plan.string()) + "]}");
    write_text(data / "symbols.json", kBom + R"({"symbols":[{"id":"s","name":"Eigen","children":[]}]})");
    write_text(data / "templates" / "user-a.json",
               kBom + R"({"id":"user-a","planType":"custom","name":"Büro","defaultTitle":"Plan",)"
                      R"("titleBlock":{"width":180,"titleHeight":14,"rowHeight":8,"logoWidth":30,)"
                      R"("columns":2,"fontSize":3,"titleFontSize":5,"fields":[{"key":"a","label":"A"}]}})");
    write_text(dir / "Mappe.skproj", kBom + R"({"schemaVersion": 1, "name": "Mappe"})");

    Program p(data / "settings.json");
    EXPECT_EQ(p.ok("recent_files"), "[" + json_string(plan.string()) + "]");
    EXPECT_EQ(p.ok("load_symbol_library"),
              R"({"symbols":[{"id":"s","name":"Eigen","children":[]}],"assets":{}})");
    EXPECT_NE(p.ok("list_templates").find(R"("id":"user-a")"), std::string::npos);
    EXPECT_EQ(p.ok("open_project", path_args(dir / "Mappe.skproj")),
              R"({"schemaVersion":1,"name":"Mappe","fields":{},"plans":[]})");

    // What the program writes back starts with the JSON text itself.
    EXPECT_EQ(p.ok("save_symbol_library", R"({"library":{}})"), "null");
    EXPECT_EQ(p.ok("save_project", "{\"path\":" + json_string((dir / "Mappe.skproj").string()) +
                                       R"(,"project":{"schemaVersion":1,"name":"Mappe"}})"),
              json_string((dir / "Mappe.skproj").string()));
    for (const fs::path& f : {data / "settings.json", data / "symbols.json", dir / "Mappe.skproj"}) {
        const std::string text = read_text(f);
        EXPECT_FALSE(text.starts_with(kBom)) << f;
        EXPECT_TRUE(text.starts_with("{")) << f << ": " << text;
    }
    EXPECT_NE(read_text(data / "settings.json").find("Mappe.skproj"), std::string::npos);
}

}  // namespace
}  // namespace sk::cmd
