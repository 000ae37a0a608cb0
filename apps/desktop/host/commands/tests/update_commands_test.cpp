/*
 * Drives the update commands through a test program's command table and compares their JSON
 * answers byte for byte. Each test gives its program a settings file in a temporary directory, so
 * stored addresses don't leak between tests. A counter takes the place of the real restart, so a
 * command that wrongly got that far would show up as a count instead of ending the test process.
 */
#include "commands/update_commands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/base64.hpp"
#include "shell/host_config.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

using test::TempDir;

// The public key of the update tests' signed stand-in installer.
std::string test_key() {
    // The environment variable wins over the source directory fixed at build time, so the tests
    // can run against a tree that has been moved.
    const char* root = std::getenv("SKARVELL_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : SK_SOURCE_DIR) +
                     "/apps/desktop/host/update/tests/fixtures/good.pub");
    std::ostringstream ss;
    ss << in.rdbuf();
    // The whole key file is encoded, comment line included, because the pubkey setting holds the
    // file and not just the bare key.
    return base64_encode(ss.str());
}

// A program with just the update commands added, whose built-in address and key the test chooses.
// The restart callback captures this, so the object has to stay where it was constructed while
// commands can run.
struct UpdateProgram : test::Program {
    UpdateProgram(const std::filesystem::path& settings, std::string builtin, std::string key = test_key())
        : test::Program(settings) {
        UpdateCommandSettings s;
        s.builtin_location = std::move(builtin);
        s.pubkey = std::move(key);
        s.restart = [this](host::AppHandle&) { ++restarts; };
        add_update_commands(table, std::move(s));
    }
    int restarts = 0;
};

TEST(UpdateCommands, LocationSettingAndConfig) {
    TempDir dir;
    const std::string version(host::kVersion);
    UpdateProgram p(dir.path() / "settings.json", "http://192.168.1.9/updates/latest.json");
    const std::string builtin = R"({"currentVersion":")" + version +
                                R"(","url":"http://192.168.1.9/updates/latest.json","source":"builtIn"})";
    EXPECT_EQ(p.ok("update_config"), builtin);
    // The argument decodes to a quoted network path with spaces around it. The answer shows it
    // without the outer spaces and quotes, which is also the form that goes into the settings
    // file.
    EXPECT_EQ(p.ok("set_update_url", R"({"url":"  \"\\\\NAS\\Updates\"  "})"),
              R"({"currentVersion":")" + version + R"(","url":"\\\\NAS\\Updates","source":"custom"})");
    EXPECT_NE(test::read_text(dir.path() / "settings.json").find(R"("updateUrl": "\\\\NAS\\Updates")"),
              std::string::npos);
    // A refused text leaves the stored one as it was.
    std::string refused = p.rejected("set_update_url", R"({"url":"http://172.32.0.1/latest.json"})");
    EXPECT_EQ(
        refused.rfind(
            R"({"code":"update","message":"Webadressen nur über https:// (http nur im eigenen Netz, z. B. http://192.168.1.9/updates/latest.json))",
            0),
        0u)
        << refused;
    EXPECT_NE(p.ok("update_config").find("custom"), std::string::npos);
    // Blank text removes the stored address and brings the built-in one back; null does the same
    // below, after another custom address has been set.
    EXPECT_EQ(p.ok("set_update_url", R"({"url":"   "})"), builtin);
    EXPECT_EQ(p.ok("set_update_url", R"({"url":"/srv/u"})").find("custom") != std::string::npos, true);
    EXPECT_EQ(p.ok("set_update_url", R"({"url":null})"), builtin);

    TempDir other;
    // A built-in location of only white space counts as none.
    UpdateProgram none(other.path() / "settings.json", " ");
    EXPECT_EQ(none.ok("update_config"),
              R"({"currentVersion":")" + version + R"(","url":null,"source":null})");
    EXPECT_EQ(
        none.rejected("check_update"),
        R"({"code":"update","message":"Keine Update-Adresse hinterlegt (Hilfe → Nach Updates suchen → Ändern)."})");
    EXPECT_EQ(
        none.rejected("install_update"),
        R"({"code":"update","message":"Keine Update-Adresse hinterlegt (Hilfe → Nach Updates suchen → Ändern)."})");
    EXPECT_EQ(none.restarts, 0);
}

// The default build has no key: it could verify no installer, so it shows no address (the start
// checks nothing) and refuses to check, install or take an address, saying why.
TEST(UpdateCommands, ABuildWithoutKeyOffersNoUpdates) {
    TempDir dir;
    // The address is in the file before the program starts, so the test shows that a missing key
    // hides a custom address as well as the built-in one.
    test::write_text(dir.path() / "settings.json", R"({"updateUrl":"/srv/u"})");
    UpdateProgram p(dir.path() / "settings.json", "http://192.168.1.9/updates/latest.json", "");
    EXPECT_EQ(p.ok("update_config"),
              R"({"currentVersion":")" + std::string(host::kVersion) + R"(","url":null,"source":null})");
    const std::string refused =
        R"({"code":"update","message":"Dieses Programm wurde ohne Update-Schlüssel gebaut und kann keine )"
        R"(Updates prüfen oder installieren."})";
    // This address would be acceptable with a key, so the refusal can come only from the missing
    // key.
    EXPECT_EQ(p.rejected("set_update_url", R"({"url":"/srv/v"})"), refused);
    EXPECT_EQ(p.rejected("check_update"), refused);
    EXPECT_EQ(p.rejected("install_update"), refused);
    EXPECT_EQ(p.restarts, 0);
}

TEST(UpdateCommands, CheckAnswersTheUpdateRecord) {
    TempDir dir;
    test::write_text(dir.path() / "latest.json",
                     R"({"version":"99.0.0","pub_date":"2026-03-05T10:00:00Z","platforms":{"linux-x86_64":)"
                     R"({"url":"https://x.example/s.run","signature":"S"}}})");
    UpdateProgram p(dir.path() / "settings.json", "");
    // The location is a plain directory, and the check finds latest.json inside it.
    p.ok("set_update_url", "{\"url\":" + json_string(dir.path().string()) + "}");
    // The record has no notes, which are answered as null, and pub_date comes back as date.
    EXPECT_EQ(p.ok("check_update"), R"({"version":"99.0.0","currentVersion":")" +
                                        std::string(host::kVersion) +
                                        R"(","notes":null,"date":"2026-03-05T10:00:00Z"})");
    // The same program checks again and sees the rewritten file. An older version is no update,
    // and its empty platform list causes no error.
    test::write_text(dir.path() / "latest.json", R"({"version":"0.0.1","platforms":{}})");
    EXPECT_EQ(p.ok("check_update"), "null");
}

}  // namespace
}  // namespace sk::cmd
