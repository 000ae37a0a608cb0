/*
 * Runs load_symbol_library and save_symbol_library through the real command table, with
 * symbols.json lying beside the settings path in a temporary folder. The tests plant a file or
 * send a library, then compare the reply with the exact JSON text and with what is left on disk.
 * Loading only reads and reports; it is the next save that puts a damaged file aside. The same
 * record rules apply to the file and to the command argument, though only file errors carry a line
 * and column.
 */
#include "commands/symbol_library.hpp"

#include <gtest/gtest.h>

#include "model/json/parse.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::read_text;
using test::TempDir;
using test::write_text;

// Symbols run s2, s1 and asset keys zz, aa, both against sorted order, so the saved text shows
// which of the two gets sorted.
const std::string kLibrary =
    R"({"symbols":[{"id":"s2","name":"Zwei","children":[]},{"id":"s1","name":"Eins","children":[]}],)"
    R"("assets":{"zz":{"mime":"image/png","data":"AAAA"},"aa":{"mime":"image/jpeg","data":"AQID"}}})";

TEST(SymbolLibrary, NoFileIsTheEmptyLibraryAndCreatesNothing) {
    TempDir dir;
    Program p(dir / "data" / "settings.json");
    EXPECT_EQ(p.ok("load_symbol_library"), R"({"symbols":[],"assets":{}})");
    // The parent folder of the settings path is missing too, and neither starting nor loading may
    // create it.
    EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST(SymbolLibrary, PartialFilesLoadWithEmptyMembers) {
    TempDir dir;
    Program p(dir / "settings.json");
    write_text(dir / "symbols.json", " {} ");
    EXPECT_EQ(p.ok("load_symbol_library"), R"({"symbols":[],"assets":{}})");
    // A record may also come as the array of its members.
    write_text(dir / "symbols.json", "[]");
    EXPECT_EQ(p.ok("load_symbol_library"), R"({"symbols":[],"assets":{}})");
    // The unknown key is dropped from the reply, and the absent assets come back as an empty
    // object.
    write_text(dir / "symbols.json", R"({"symbols":[{"id":"s","name":"n","children":[]}],"extra":1})");
    EXPECT_EQ(p.ok("load_symbol_library"),
              R"({"symbols":[{"id":"s","name":"n","children":[]}],"assets":{}})");
}

TEST(SymbolLibrary, SaveWritesCompactSortedAssetsAndLoadsBack) {
    TempDir dir;
    Program p(dir / "settings.json");
    EXPECT_EQ(p.ok("save_symbol_library", R"({"library":{}})"), "null");
    EXPECT_EQ(read_text(dir / "symbols.json"), R"({"symbols":[],"assets":{}})");
    EXPECT_EQ(p.ok("save_symbol_library", "{\"library\":" + kLibrary + "}"), "null");
    std::string file = read_text(dir / "symbols.json");
    // Comparing positions proves order: aa now comes before zz, while the symbols keep the order
    // they were sent in.
    EXPECT_LT(file.find("\"aa\""), file.find("\"zz\""));
    EXPECT_LT(file.find("\"s2\""), file.find("\"s1\""));
    EXPECT_EQ(p.ok("load_symbol_library"), file);
    // Compared as parsed values, because the asset order makes the two texts differ.
    EXPECT_EQ(json::parse(file).value(), json::parse(kLibrary).value());
}

TEST(SymbolLibrary, DamagedFilesNameThemselvesAndAreKeptAside) {
    TempDir dir;
    Program p(dir / "settings.json");
    fs::path path = dir / "symbols.json";
    // Lines and columns count from 1. The first text has 13 characters and its end is reported as
    // column 14; a duplicate points at the opening quote of the second key, a missing field at the
    // closing brace of its object.
    struct Case {
        std::string text;
        std::string detail;
    } cases[] = {
        {"{\"symbols\": [", "EOF while parsing a list at line 1 column 14"},
        {"{\"symbols\": []\n, \"symbols\": []}", "duplicate field `symbols` at line 2 column 3"},
        {"{\"assets\": {\"a\": {\"mime\": \"x\", \"mime\": \"y\"}}}",
         "duplicate field `mime` at line 1 column 32"},
        {"{\"symbols\": [{\"id\": \"s\"}]}", "missing field `name` at line 1 column 24"},
        {"\n 5", "invalid type: integer `5`, expected struct SymbolLibrary at line 2 column 2"},
    };
    for (const Case& c : cases) {
        write_text(path, c.text);
        std::string err = p.rejected("load_symbol_library");
        EXPECT_EQ(err, "{\"code\":\"library\",\"message\":" +
                           json_string("Symbolbibliothek " + path.string() + " ist beschädigt: " + c.detail) +
                           "}")
            << c.text;
        // A failed load must leave the user's damaged file untouched.
        EXPECT_EQ(read_text(path), c.text);
    }
    testing::internal::CaptureStderr();
    // The file still holds the last damaged text here, so this save has to keep it under another
    // name before writing the new library.
    EXPECT_EQ(p.ok("save_symbol_library", R"({"library":{}})"), "null");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[skarvell] beschädigte symbols.json aufbewahrt als "), std::string::npos) << log;
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().filename().string().rfind("symbols.json.damaged-", 0) == 0) {
            ++kept;
            // Each round of the loop overwrote the file, so only the text of the fifth case can
            // have been kept.
            EXPECT_EQ(read_text(e.path()), cases[4].text);
        }
    }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(p.ok("load_symbol_library"), R"({"symbols":[],"assets":{}})");
}

TEST(SymbolLibrary, ALibraryLinkedFromElsewhereIsRead) {
    TempDir dir;
    fs::create_directories(dir / "shared");
    write_text(dir / "shared" / "lib.json", R"({"symbols":[{"id":"s","name":"n","children":[]}]})");
    fs::create_directories(dir / "data");
    // Only the link lies beside the settings; the load has to follow it into the other folder.
    fs::create_symlink(dir / "shared" / "lib.json", dir / "data" / "symbols.json");
    Program p(dir / "data" / "settings.json");
    EXPECT_EQ(p.ok("load_symbol_library"),
              R"({"symbols":[{"id":"s","name":"n","children":[]}],"assets":{}})");
}

TEST(SymbolLibrary, TheArgumentIsReadByTheRecordRules) {
    // An empty object is a valid library, but null is not taken for one.
    TempDir dir;
    Program p(dir / "settings.json");
    EXPECT_EQ(
        p.rejected("save_symbol_library", R"({"library":null})"),
        json_string("invalid args `library` for command `save_symbol_library`: invalid type: null, expected "
                    "struct SymbolLibrary"));
    EXPECT_EQ(
        p.rejected("save_symbol_library", R"({"library":{"symbols":[{"id":"s","name":"n"}]}})"),
        json_string("invalid args `library` for command `save_symbol_library`: missing field `children`"));
    // Both calls fail while the argument is read, so no file is written.
    EXPECT_FALSE(fs::exists(dir / "symbols.json"));
}

}  // namespace
}  // namespace sk::cmd
