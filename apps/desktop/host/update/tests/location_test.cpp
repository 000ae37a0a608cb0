/*
 * Pins down how an entered update address becomes a file path, a web address or a German refusal,
 * and how a failed check is worded. The tests call the parsing functions directly and compare
 * whole texts, so a change of wording or of normalisation shows up here. The built-in address
 * plays two parts: it is the default when no setting exists, and it is quoted as the example when
 * plain http is refused. The last test works on real files in a temporary folder to pin down the
 * size limits.
 */
#include "update/location.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace sk::update {
namespace {

namespace fs = std::filesystem;

// kRefusal below repeats this address as its example, so the two have to change together.
constexpr std::string_view kBuiltIn = "http://192.168.10.5/updates/latest.json";
// Expected when the text gives no usable location at all: empty input, a relative path, a blank in
// the host, port 99999, or a path such as /mnt/nas/updates under the Windows style.
const std::string kNoAddress =
    "Keine g\u00fcltige Adresse \u2013 z. B. \\\\SERVER\\Freigabe\\Skarvell oder https://\u2026/latest.json";
const std::string kRefusal =
    "Webadressen nur \u00fcber https:// (http nur im eigenen Netz, z. B. "
    "http://192.168.10.5/updates/latest.json); "
    "oder einen Ordnerpfad wie \\\\SERVER\\Freigabe angeben";

// "file:PATH", "web:ADDRESS" or "err:MESSAGE".
std::string outcome(std::string_view text, PathStyle style) {
    // The prefix makes the kind of result part of the comparison, so a path mistaken for a web
    // address fails even if the text is the same.
    auto loc = parse_update_location(text, kBuiltIn, style);
    if (!loc) return "err:" + loc.error();
    if (auto* f = std::get_if<FileLocation>(&*loc)) return "file:" + f->manifest_path;
    return "web:" + std::get<WebLocation>(*loc).address.text();
}

// A path whose last part ends in .json, in upper or lower case, is taken as the manifest itself;
// otherwise latest.json is appended. So C:/Updates/latest.JSON stays as it is, while C:/Updates
// becomes C:\Updates\latest.json. A last part that is nothing but .json counts as a folder.
TEST(UpdateLocation, EnteredTextsInBothPathStyles) {
    struct Case {
        const char* text;
        std::string windows;
        std::string posix;  // empty: as in the Windows style
    };
    const Case cases[] = {
        {"  \"\\\\NAS\\Updates\"  ", "file:\\\\NAS\\Updates\\latest.json", ""},
        {"C:/Updates/latest.JSON", "file:C:\\Updates\\latest.JSON", ""},
        {"C:/Updates", "file:C:\\Updates\\latest.json", ""},
        {"C:\\Updates\\", "file:C:\\Updates\\latest.json", ""},
        {"//nas/share", "file:\\\\nas\\share\\latest.json", ""},
        {"\\\\nas\\share\\.json", "file:\\\\nas\\share\\.json\\latest.json", ""},
        {"file:///C:/Updates/", "file:C:\\Updates\\latest.json", ""},
        {"file://nas/share/upd", "file:\\\\nas\\share\\upd\\latest.json", ""},
        {"file://localhost/D:/a%20b/u.json", "file:D:\\a b\\u.json", ""},
        {"file:///tmp/x", "err:Ung\u00fcltiger Dateipfad", "file:/tmp/x/latest.json"},
        {"/mnt/nas/updates", "err:" + kNoAddress, "file:/mnt/nas/updates/latest.json"},
        {"/srv/upd/Latest.Json", "err:" + kNoAddress, "file:/srv/upd/Latest.Json"},
        {"http://10.0.0.5/latest.json", "web:http://10.0.0.5/latest.json", ""},
        {"http://192.168.2.20:8080/upd/latest.json", "web:http://192.168.2.20:8080/upd/latest.json", ""},
        {"http://LOCALHOST/latest.json", "web:http://localhost/latest.json", ""},
        {"http://172.16.0.1:80/latest.json", "web:http://172.16.0.1/latest.json", ""},
        {"http://172.31.255.255/x", "web:http://172.31.255.255/x", ""},
        {"http://172.32.0.1/latest.json", "err:" + kRefusal, ""},
        {"http://updates.example.org/latest.json", "err:" + kRefusal, ""},
        {"http://[::1]/latest.json", "err:" + kRefusal, ""},
        {"HTTPS://Updates.Example.org", "web:https://updates.example.org/", ""},
        {"https://updates.example.org:443/latest.json", "web:https://updates.example.org/latest.json", ""},
        {"ftp://10.0.0.5/latest.json", "err:" + kRefusal, ""},
        {"Updates\\latest.json", "err:" + kNoAddress, ""},
        {"https://exa mple.org/", "err:" + kNoAddress, ""},
        {"https://example.org:99999/", "err:" + kNoAddress, ""},
        {"", "err:" + kNoAddress, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(c.text, PathStyle::Windows), c.windows) << c.text;
        // An empty posix field reuses the Windows expectation, so a row needs a second text only
        // where the styles differ, as for /tmp/x.
        EXPECT_EQ(outcome(c.text, PathStyle::Posix), c.posix.empty() ? c.windows : c.posix) << c.text;
    }
}

// A network path is a valid location but not a web one, so it gets a message of its own; plain
// http to a public host gets the parser's refusal.
TEST(UpdateLocation, DownloadAddressesMustBeWebAddresses) {
    EXPECT_EQ(require_web_address("\\\\NAS\\x.run", kBuiltIn).error(),
              "Hier ist nur eine Webadresse erlaubt");
    EXPECT_EQ(require_web_address("http://example.org/a.run", kBuiltIn).error(), kRefusal);
    EXPECT_TRUE(require_web_address("https://example.org/a.run", kBuiltIn).ok());
}

// A setting that is present decides alone. If it cannot be parsed, the result is its error and not
// a fallback to the built-in address.
TEST(UpdateLocation, SettingWinsOverTheBuiltInDefault) {
    // A default of blanks counts as none, and the message then names the menu where an address can
    // be entered.
    EXPECT_EQ(resolve_update_location(std::nullopt, "  ").error(),
              "Keine Update-Adresse hinterlegt (Hilfe \u2192 Nach Updates suchen \u2192 \u00c4ndern).");
    auto builtin = resolve_update_location(std::nullopt, kBuiltIn);
    ASSERT_TRUE(builtin.ok());
    EXPECT_EQ(std::get<WebLocation>(*builtin).address.text(), kBuiltIn);
    auto custom = resolve_update_location(std::string("/srv/u"), kBuiltIn, PathStyle::Posix);
    ASSERT_TRUE(custom.ok());
    EXPECT_EQ(std::get<FileLocation>(*custom).manifest_path, "/srv/u/latest.json");
    // A stored text that no longer parses fails the check with the parsing message.
    EXPECT_EQ(resolve_update_location(std::string("http://example.org/"), kBuiltIn).error(), kRefusal);
}

// The example is built from the built-in address, so with a blank one the "z. B." part disappears
// and the rest of the sentence stays.
TEST(UpdateLocation, HttpRefusalOfABuildWithoutAddressNamesNoExample) {
    EXPECT_EQ(parse_update_location("http://updates.example.org/latest.json", " ").error(),
              "Webadressen nur \u00fcber https:// (http nur im eigenen Netz); oder einen Ordnerpfad wie "
              "\\\\SERVER\\Freigabe angeben");
}

TEST(UpdateLocation, FailedCheckWording) {
    auto web = [](const char* a) { return UpdateLocation{WebLocation{parse_web_address(a).value()}}; };
    // The message names the folder, which is the manifest path without its last part. Backslashes
    // separate parts here although the style given is Posix.
    EXPECT_EQ(
        update_error_message(UpdateLocation{FileLocation{"\\\\NAS\\Updates\\latest.json", PathStyle::Posix}},
                             "Update-Beschreibung nicht erreichbar: \\\\NAS\\Updates\\latest.json (x)"),
        "Der Update-Ordner ist nicht erreichbar. Ist der Server eingeschaltet und der PC im Heimnetz? "
        "(\\\\NAS\\Updates) (Technisch: Update-Beschreibung nicht erreichbar: \\\\NAS\\Updates\\latest.json "
        "(x))");
    EXPECT_EQ(update_error_message(UpdateLocation{FileLocation{"/srv/u/latest.json", PathStyle::Posix}}, "t"),
              "Der Update-Ordner ist nicht erreichbar. Ist der Server eingeschaltet und der PC im Heimnetz? "
              "(/srv/u) (Technisch: t)");
    const std::string test_address =
        " ist eine Testadresse auf diesem Computer und dort l\u00e4uft gerade kein Update-Server. Auf "
        "anderen "
        "Computern funktioniert sie nie. Bitte \u00fcber \u201e\u00c4ndern\u201c die richtige Update-Adresse "
        "eintragen. (Technisch: t)";
    // Without the third argument the server counts as not having answered, and that is what
    // selects the test address wording.
    EXPECT_EQ(update_error_message(web("http://localhost:8080/latest.json"), "t"),
              "Die Update-Adresse http://localhost:8080/latest.json" + test_address);
    EXPECT_EQ(update_error_message(web("http://127.0.0.1"), "t"),
              "Die Update-Adresse http://127.0.0.1/" + test_address);
    // A server there that answered badly is not absent.
    EXPECT_EQ(update_error_message(web("http://localhost:8080/latest.json"), "t", true),
              "Der Update-Server ist nicht erreichbar oder liefert keine g\u00fcltige latest.json. "
              "Internetverbindung und Update-Adresse (http://localhost:8080/latest.json) pr\u00fcfen. "
              "(Technisch: t)");
    EXPECT_EQ(update_error_message(web("http://127.0.0.2/latest.json"), "t"),
              "Der Update-Server ist nicht erreichbar oder liefert keine g\u00fcltige latest.json. "
              "Internetverbindung "
              "und Update-Adresse (http://127.0.0.2/latest.json) pr\u00fcfen. (Technisch: t)");
}

TEST(UpdateLocation, CappedReadsJudgeTheSizeFirst) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("sk-capped-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string exact = (dir / "exact.json").string(), over = (dir / "over.bin").string();
    // A file of exactly the cap must still be read; the same file fails below once the cap is one
    // byte smaller.
    std::ofstream(exact, std::ios::binary) << std::string(kManifestCap, 'x');
    std::ofstream(over, std::ios::binary) << "";
    fs::resize_file(over, kInstallerCap + 1);  // sparse: nothing of it is read
    auto read = read_capped_file(exact, kManifestCap, kManifestLabel);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->size(), kManifestCap);
    EXPECT_EQ(read_capped_file(exact, kManifestCap - 1, kManifestLabel).error(),
              "Update-Beschreibung ist zu gro\u00df: " + exact);
    EXPECT_EQ(read_capped_file(over, kInstallerCap, kInstallerLabel).error(),
              "Installer ist zu gro\u00df: " + over);
    std::string missing = (dir / "none.json").string();
    // rfind with position 0 tests for a prefix. The text after the bracket is left open.
    EXPECT_EQ(read_capped_file(missing, kManifestCap, kManifestLabel)
                  .error()
                  .rfind("Update-Beschreibung nicht erreichbar: " + missing + " (", 0),
              0u);
    // A folder exists but cannot be read as a file, so the message says "nicht lesbar" where a
    // missing file gives "nicht erreichbar".
    EXPECT_EQ(read_capped_file(dir.string(), kManifestCap, kManifestLabel)
                  .error()
                  .rfind("Update-Beschreibung nicht lesbar: " + dir.string() + " (", 0),
              0u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sk::update
