/*
 * Builds a small folder tree on disk and checks what StaticFiles::lookup serves from it and what
 * it refuses. The fixture makes a fresh temporary folder for each test, with a served folder named
 * dist and a secret file beside it, then opens dist. One test walks paths that must succeed, the
 * other walks paths that must end in a status code. The content type lookup and the opening of a
 * missing folder are checked without the fixture.
 */
#include "bridge/files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sk::bridge {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, because an ofstream does not make them and would fail without
// a word.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class StaticFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/bridge-files-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        write(base_ / "dist/index.html", "<html></html>");
        write(base_ / "dist/assets/app.js", "1");
        write(base_ / "dist/assets/a b.css", "2");
        write(base_ / "dist/sub/index.html", "sub");
        write(base_ / "secret.txt", "secret");
        // Three links test where a path really ends: escape leads back to the parent folder and
        // leak.txt to the secret, both outside dist, while inner.js points to a file within dist
        // and must still be served.
        fs::create_directory_symlink(base_, base_ / "dist/escape");
        fs::create_symlink(base_ / "secret.txt", base_ / "dist/leak.txt");
        fs::create_symlink(base_ / "dist/assets/app.js", base_ / "dist/inner.js");
        auto r = StaticFiles::open((base_ / "dist").string());
        ASSERT_TRUE(r.ok());
        files_.emplace(std::move(r).value());
    }
    // remove_all deletes links without following them, so the loop through dist/escape does not
    // trouble it.
    void TearDown() override { fs::remove_all(base_); }

    fs::path base_;
    std::optional<StaticFiles> files_;
};

TEST_F(StaticFilesTest, ServesExactFilesInsideTheFolder) {
    // The index flag belongs to the root page alone: /sub/ is answered with its own index.html,
    // yet the flag stays false.
    struct Case {
        const char* path;
        const char* bytes;
        const char* type;
        bool index;
    } cases[] = {
        {"/", "<html></html>", "text/html; charset=utf-8", true},
        {"/index.html", "<html></html>", "text/html; charset=utf-8", true},
        {"/assets/app.js", "1", "text/javascript; charset=utf-8", false},
        {"/assets/a%20b.css", "2", "text/css; charset=utf-8", false},
        {"/sub/", "sub", "text/html; charset=utf-8", false},
        {"/inner.js", "1", "text/javascript; charset=utf-8", false},
    };
    for (const auto& c : cases) {
        auto r = files_->lookup(c.path);
        ASSERT_TRUE(r.ok()) << c.path;
        EXPECT_EQ(r->bytes, c.bytes) << c.path;
        EXPECT_EQ(r->content_type, c.type) << c.path;
        EXPECT_EQ(r->is_index, c.index) << c.path;
    }
}

TEST_F(StaticFilesTest, NeverReachesOutsideTheFolder) {
    // A path that decodes but names no servable file gives 404; one that cannot be decoded gives
    // 400. For example, %2e%2e%2f..%2f becomes ../../ and counts as an ordinary miss.
    struct Case {
        const char* path;
        int status;
    } cases[] = {
        {"/../secret.txt", 404},
        {"/assets/../../secret.txt", 404},
        {"/%2e%2e/secret.txt", 404},
        {"/assets/%2e%2e%2f..%2fsecret.txt", 404},
        {"/escape/secret.txt", 404},
        {"/leak.txt", 404},
        {"/assets", 404},  // a folder is not a file
        {"/missing.js", 404},
        {"//index.html", 404},
        {"/.\\..\\secret.txt", 404},
        {"/bad%zz", 400},
        {"/nul%00", 400},
    };
    for (const auto& c : cases) {
        auto r = files_->lookup(c.path);
        ASSERT_FALSE(r.ok()) << c.path;
        EXPECT_EQ(r.error(), c.status) << c.path;
    }
}

TEST(ContentType, ByExtensionCaseInsensitive) {
    EXPECT_EQ(content_type_for("a/b.SVG"), "image/svg+xml");
    EXPECT_EQ(content_type_for("x.woff2"), "font/woff2");
    EXPECT_EQ(content_type_for("x.json"), "application/json");
    // The dot sits in the folder name, so it must not be taken for the start of an extension.
    EXPECT_EQ(content_type_for("a.b/noext"), "application/octet-stream");
    EXPECT_EQ(content_type_for("x.unknown"), "application/octet-stream");
}

TEST(StaticFilesOpen, RefusesAMissingFolder) {
    EXPECT_FALSE(StaticFiles::open("/nonexistent/bridge/dist").ok());
}

}  // namespace
}  // namespace sk::bridge
