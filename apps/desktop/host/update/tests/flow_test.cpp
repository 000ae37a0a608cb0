#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "base/base64.hpp"
#include "update/update_flow.hpp"
#include "update_fixtures.hpp"

namespace sk::update {
namespace {

namespace fs = std::filesystem;
using test::fixture;
using test::StandInServer;

// The environment variable set by the constructor belongs to the whole process, so with two of
// these alive at once the installer would see the log path of the later one. Let a test hold one
// at a time.
struct Folder {
    Folder() {
        // Process id and counter keep parallel runs and successive tests apart; a directory left
        // by an earlier process with the same id is removed first.
        dir = fs::temp_directory_path() /
              ("sk-update-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::remove_all(dir);
        fs::create_directories(dir);
        log = dir / "ran.txt";
        ::setenv("SKARVELL_TEST_INSTALL_LOG", log.c_str(), 1);
    }
    ~Folder() { fs::remove_all(dir); }
    // Replaces a file of the same name. The stream is a temporary and closes at the end of the
    // statement, so the next step reads the complete content.
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // What the stand-in installer recorded, or "not run".
    std::string ran() const {
        if (!fs::exists(log)) return "not run";
        std::ifstream in(log);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // refused_record stays unset here; a test that wants refusals remembered sets it itself.
    UpdateContext context(std::optional<std::string> setting) const {
        UpdateContext c;
        c.setting = std::move(setting);
        c.updater.pubkey = base64_encode(fixture("good.pub"));
        c.updater.current_version = "1.4.2";
        c.style = PathStyle::Posix;
        return c;
    }
    static inline int count = 0;
    fs::path dir, log;
};

// Everything is pasted in as it stands, so arguments must already be valid inside JSON. extra
// follows the version directly and has to begin with a comma, as in ,"notes":"Neu".
std::string manifest(const std::string& version, const std::string& url, const std::string& signature,
                     const std::string& extra = "") {
    return R"({"version":")" + version + R"(")" + extra + R"(,"platforms":{"linux-x86_64":{"url":")" + url +
           R"(","signature":")" + signature + R"("}}})";
}

// Both are signature texts in the base64 form the manifest carries. They are built before main,
// when the fixtures are read.
const std::string kGoodSig = base64_encode(fixture("installer.run.minisig"));
const std::string kOtherSig = base64_encode(fixture("installer.run.other.minisig"));

// Goes from a missing manifest through unusable ones to an equal and at last a newer version, each
// read afresh from the folder.
TEST(UpdateFolder, CheckReadsTheManifestFromTheFolder) {
    Folder f;
    auto ctx = f.context(f.dir.string());
    std::string folder_text = f.dir.string();
    EXPECT_EQ(
        check_for_update(ctx).error(),
        "Der Update-Ordner ist nicht erreichbar. Ist der Server eingeschaltet und der PC im Heimnetz? (" +
            folder_text + ") (Technisch: Update-Beschreibung nicht erreichbar: " + folder_text +
            "/latest.json (Datei oder Ordner nicht gefunden))");
    f.put("latest.json", "kein json");
    // A prefix test: the words after the colon come from the JSON parser and are left open.
    EXPECT_EQ(check_for_update(ctx).error().rfind("latest.json ist ung\u00fcltig: ", 0), 0u);
    f.put("latest.json", R"({"version":"2.0.0","platforms":{}})");
    EXPECT_EQ(check_for_update(ctx).error(),
              "latest.json passt nicht: kein Eintrag f\u00fcr linux-x86_64 in `platforms`");
    f.put("latest.json", manifest("1.4.2", "https://x.example/s.run", kGoodSig));
    // 1.4.2 equals the installed version, so the check succeeds but carries no update.
    EXPECT_FALSE(check_for_update(ctx).value().update);
    f.put("latest.json", manifest("2.0.0", "https://x.example/s.run", kGoodSig,
                                  R"(,"notes":"Neu\nmehr","pub_date":"2026-03-05T10:00:00Z")"));
    auto found = check_for_update(ctx);
    // ASSERT ends the test here on failure; the lines below would otherwise reach into a missing
    // result.
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_TRUE(found->update);
    EXPECT_EQ(found->update->version, "2.0.0");
    // The raw literal above holds a backslash and an n; reading the JSON turns them into the real
    // line break expected here.
    EXPECT_EQ(found->update->notes, "Neu\nmehr");
    EXPECT_EQ(found->update->date, "2026-03-05T10:00:00Z");
}

TEST(UpdateFolder, InstallerNamesFromDownloadAddresses) {
    struct Case {
        const char* url;
        const char* name;  // null: refused
    };
    // Names are judged after percent-decoding, so an escaped slash, backslash or zero byte is
    // refused. A broken escape such as %zz stays as it is, and the invalid UTF-8 byte FF becomes
    // the replacement character EF BF BD. The last extension counts, in either case: setup.RUN
    // passes, setup.run.exe does not.
    const Case cases[] = {
        {"https://any.example/dl/Skarvell_2.0.0_x86_64.run", "Skarvell_2.0.0_x86_64.run"},
        {"http://h/setup%20neu.RUN", "setup neu.RUN"},
        {"https://h/a%zz.run", "a%zz.run"},
        {"https://h/%FF.run", "\xEF\xBF\xBD.run"},
        {"https://h/setup.msi", nullptr},
        {"https://h/dl/", nullptr},
        {"https://h/..%2Fsetup.run", nullptr},
        {"https://h/..%5Csetup.run", nullptr},
        {"https://h/a%00.run", nullptr},
        {"https://h/setup.run.exe", nullptr},
    };
    for (const Case& c : cases) {
        auto address = parse_web_address(c.url).value();
        auto name = installer_file_name(address);
        if (c.name) {
            // Compares the name or, failing that, the error text, so a mismatch prints what was
            // really returned.
            EXPECT_EQ(name.ok() ? *name : name.error(), c.name) << c.url;
        } else {
            EXPECT_EQ(name.ok() ? *name : name.error(),
                      "Kein Installer in latest.json angegeben (" + address.text() + ")")
                << c.url;
        }
    }
}

// The refusals come first and share one log, which must still say "not run" before the final step
// installs with the same context.
TEST(UpdateFolder, InstallRunsTheInstallerOnlyAfterItsSignatureHeld) {
    Folder f;
    auto ctx = f.context(f.dir.string());
    // 1.0.0 is older than the installed 1.4.2, so the signature and installer are not reached.
    f.put("latest.json", manifest("1.0.0", "https://x.example/dl/s.run", kGoodSig));
    EXPECT_EQ(install_update(ctx).error(), "Es ist kein neueres Update verf\u00fcgbar.");
    f.put("latest.json", manifest("2.0.0", "https://x.example/dl/setup.msi", kGoodSig));
    EXPECT_EQ(install_update(ctx).error(),
              "Kein Installer in latest.json angegeben (https://x.example/dl/setup.msi)");
    f.put("latest.json", manifest("2.0.0", "https://x.example/dl/Skarvell%202.run", kGoodSig));
    // The installer is looked for beside latest.json under the decoded last segment of its
    // address: Skarvell%202.run becomes "Skarvell 2.run". The host x.example plays no part.
    std::string path = (f.dir / "Skarvell 2.run").string();
    EXPECT_EQ(install_update(ctx).error().rfind("Installer nicht erreichbar: " + path + " (", 0), 0u);

    std::string installer = fixture("installer.run");
    // One appended line is enough to break the signature, although the original bytes are all
    // still there.
    f.put("Skarvell 2.run", installer + "# angeh\u00e4ngt\n");
    EXPECT_EQ(
        install_update(ctx).error(),
        "Installation abgelehnt oder fehlgeschlagen: Signatur ung\u00fcltig: Signatur passt nicht zur Datei");
    // The installer is intact again, so the failure below can come from the signature's foreign
    // key alone.
    f.put("Skarvell 2.run", installer);
    f.put("latest.json", manifest("2.0.0", "https://x.example/dl/Skarvell%202.run", kOtherSig));
    EXPECT_EQ(install_update(ctx).error(),
              "Installation abgelehnt oder fehlgeschlagen: Signatur ung\u00fcltig: "
              "Signatur stammt von einem anderen Schl\u00fcssel");
    // A copy, because ctx needs its key again for the successful install at the end.
    auto unkeyed = ctx;
    unkeyed.updater.pubkey.clear();
    f.put("latest.json", manifest("2.0.0", "https://x.example/dl/Skarvell%202.run", kGoodSig));
    EXPECT_EQ(check_for_update(unkeyed).error(), kNoUpdateKey);
    EXPECT_EQ(install_update(unkeyed).error(), kNoUpdateKey);
    EXPECT_EQ(f.ran(), "not run");

    // The manifest with the good signature and the intact installer are still in place from the
    // steps above.
    auto done = install_update(ctx);
    ASSERT_TRUE(done.ok()) << done.error();
    // The log holds the one argument the installer was started with.
    EXPECT_EQ(f.ran(), "--passive\n");
}

TEST(UpdateWeb, CheckAgainstAStandInServer) {
    StandInServer server;
    Folder f;
    auto ctx = f.context(server.url("/upd/latest.json"));
    // Status 204 means there is nothing newer: a success without an update, not a failure.
    server.set("/upd/latest.json", {204, "", ""});
    auto none = check_for_update(ctx);
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_FALSE(none->update);

    server.set("/upd/latest.json", {200, manifest("2.1.0", "https://x.example/s.run", kGoodSig), ""});
    auto found = check_for_update(ctx);
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_TRUE(found->update);
    EXPECT_EQ(found->update->version, "2.1.0");
    // The manifest left out both fields, so they stay unset rather than becoming empty texts.
    EXPECT_FALSE(found->update->notes);
    EXPECT_FALSE(found->update->date);

    // A server that is there but answers badly is not called absent, on this computer neither.
    const std::string bad_answer =
        "Der Update-Server ist nicht erreichbar oder liefert keine g\u00fcltige "
        "latest.json. Internetverbindung und Update-Adresse (" +
        server.url("/upd/latest.json") + ") pr\u00fcfen. (Technisch: ";
    server.set("/upd/latest.json", {404, "", ""});
    EXPECT_EQ(check_for_update(ctx).error(), bad_answer + "Server antwortete mit Status 404)");
    server.set("/upd/latest.json", {200, R"({"version":"2.1.0","platforms":{}})", ""});
    EXPECT_EQ(check_for_update(ctx).error(),
              bad_answer + "kein Eintrag f\u00fcr linux-x86_64 in `platforms`)");
    server.set("/upd/latest.json", {200, "<html>", ""});
    EXPECT_EQ(check_for_update(ctx).error().rfind(bad_answer + "Antwort ist kein JSON: ", 0), 0u);
    // Redirects are not followed: the answer counts as a failure, the other path is never asked.
    server.set("/upd/latest.json", {302, "", "Location: /elsewhere.json\r\n"});
    EXPECT_NE(check_for_update(ctx).error().find("Status 302"), std::string::npos);
    // Braces and padding make 1048576 + 2 = 1048578 bytes, two over the cap. The text is valid
    // JSON, so the size is what fails it.
    server.set("/upd/latest.json", {200, "{" + std::string(kManifestCap, ' ') + "}", ""});
    EXPECT_NE(check_for_update(ctx).error().find("gr\u00f6\u00dfer als 1048576 Bytes"), std::string::npos);
    // Covers all the steps above and so proves that /elsewhere.json was never fetched.
    for (const auto& path : server.requests()) EXPECT_EQ(path, "/upd/latest.json");
}

TEST(UpdateWeb, NoServerOnThisComputerIsCalledATestAddress) {
    int port;
    {
        StandInServer gone;  // takes a free port and gives it back
        port = gone.port();
    }
    Folder f;
    std::string address = "http://127.0.0.1:" + std::to_string(port) + "/latest.json";
    // Nothing listens on the port any more, so no status arrives and the message for an unanswered
    // local address is chosen.
    std::string failed = check_for_update(f.context(address)).error();
    EXPECT_EQ(failed.rfind("Die Update-Adresse " + address +
                               " ist eine Testadresse auf diesem Computer und dort l\u00e4uft gerade kein "
                               "Update-Server.",
                           0),
              0u)
        << failed;
}

// An installer that fails its signature check is named with its version; later checks say why that
// version is not offered, until a newly signed release of it comes.
TEST(UpdateFolder, RefusedVersionIsNotOfferedAgain) {
    Folder f;
    auto ctx = f.context(f.dir.string());
    // Setting the record is what adds the closing sentence about the version to the first failure
    // and makes later calls refuse it.
    ctx.refused_record = f.dir / "refused-update.txt";
    std::string installer = fixture("installer.run");
    f.put("setup.run", installer + "# angeh\u00e4ngt\n");
    f.put("latest.json", manifest("2.0.0", "https://x.example/setup.run", kGoodSig));
    EXPECT_EQ(install_update(ctx).error(),
              "Installation abgelehnt oder fehlgeschlagen: Signatur ung\u00fcltig: Signatur passt nicht zur "
              "Datei. Version 2.0.0 wird nicht mehr angeboten.");
    const std::string not_offered =
        "Version 2.0.0 wird nicht mehr angeboten: Der Installer hat die Signaturpr\u00fcfung nicht "
        "bestanden (Signatur ung\u00fcltig: Signatur passt nicht zur Datei). Erst eine neu signierte "
        "Ausgabe wird wieder angeboten.";
    EXPECT_EQ(check_for_update(ctx).error(), not_offered);
    // Installing gives the same text as checking, so the record is consulted before the installer
    // is tried again.
    EXPECT_EQ(install_update(ctx).error(), not_offered);
    // Another program run reads the same record; a newer version is offered as usual.
    f.put("latest.json", manifest("2.0.1", "https://x.example/setup.run", kGoodSig));
    ASSERT_TRUE(check_for_update(ctx).ok());
    EXPECT_EQ(check_for_update(ctx)->update->version, "2.0.1");

    // Repairing the installer alone does not lift the refusal: the record goes by version and
    // signature, and both are unchanged.
    f.put("setup.run", installer);
    f.put("latest.json", manifest("2.0.0", "https://x.example/setup.run", kGoodSig));
    EXPECT_EQ(check_for_update(ctx).error(), not_offered);
    // Another valid signature of the same installer has another digest, so the record no longer
    // matches and 2.0.0 installs.
    const std::string resigned = base64_encode(fixture("installer.run.legacy.minisig"));
    f.put("latest.json", manifest("2.0.0", "https://x.example/setup.run", resigned));
    auto done = install_update(ctx);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(f.ran(), "--passive\n");
}

// On the web route the installer comes from the address in the manifest, not from beside it. Each
// failing step changes the download or its address, and the log is checked before the good one
// runs.
TEST(UpdateWeb, InstallDownloadsVerifiesAndRuns) {
    StandInServer server;
    Folder f;
    auto ctx = f.context(server.url("/latest.json"));
    std::string installer = fixture("installer.run");
    // One extra byte at the end makes the download differ from what was signed.
    server.set("/dl/installer.run", {200, installer + "x", ""});
    server.set("/latest.json", {200, manifest("3.0.0", server.url("/dl/installer.run"), kGoodSig), ""});
    EXPECT_EQ(install_update(ctx).error(),
              "Installation fehlgeschlagen: Signatur ung\u00fcltig: Signatur passt nicht zur Datei");
    server.set("/dl/installer.run", {404, "", ""});
    EXPECT_EQ(install_update(ctx).error(), "Installation fehlgeschlagen: Download antwortete mit Status 404");
    server.set("/latest.json",
               {200, manifest("3.0.0", "http://downloads.example/installer.run", kGoodSig), ""});
    EXPECT_EQ(install_update(ctx).error().rfind(
                  "Download-Adresse abgelehnt: Webadressen nur \u00fcber https://", 0),
              0u);
    EXPECT_EQ(f.ran(), "not run");

    // Both answers are set anew, since the steps above left a 404 and a refused address behind.
    server.set("/dl/installer.run", {200, installer, ""});
    server.set("/latest.json", {200, manifest("3.0.0", server.url("/dl/installer.run"), kGoodSig), ""});
    auto done = install_update(ctx);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(f.ran(), "--passive\n");
}

}  // namespace
}  // namespace sk::update
