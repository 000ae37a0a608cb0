/*
 * Tests the parts that decide on an update: version order, release dates, the verdict on a
 * manifest, the updater's settings and the minisign check. The manifest tests need no server,
 * because evaluate takes JSON that is already parsed and its result is flattened into one line for
 * comparison. The signature cases start from fixture files and alter a single thing at a time, so
 * that each failure message belongs to one cause.
 */
#include "update/updater.hpp"

#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "model/json/parse.hpp"
#include "update/signature.hpp"
#include "update_fixtures.hpp"

namespace sk::update {
namespace {

using test::fixture;

TEST(UpdateVersions, SemanticVersionOrder) {
    struct Case {
        const char* a;
        const char* b;
        // Compared for equality, so compare_versions has to return exactly -1, 0 or 1.
        int order;
    };
    // Number parts compare as numbers, so 1.10.0 is above 1.9.9 and beta.2 below beta.11. A
    // pre-release ranks below its release, a numeric identifier below a word, and build data after
    // the plus sign does not count.
    const Case cases[] = {
        {"1.0.0", "1.0.0", 0},
        {"1.0.1", "1.0.0", 1},
        {"1.10.0", "1.9.9", 1},
        {"2.0.0", "10.0.0", -1},
        {"1.0.0-alpha", "1.0.0", -1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-rc.1", "1.0.0-beta", 1},
        {"1.0.0+build.5", "1.0.0+build.1", 0},
    };
    for (const Case& c : cases) {
        auto a = host::parse_semver(c.a).value(), b = host::parse_semver(c.b).value();
        EXPECT_EQ(compare_versions(a, b), c.order) << c.a << " vs " << c.b;
        // The swapped call must give the opposite sign, which catches a rule applied to one side
        // only.
        EXPECT_EQ(compare_versions(b, a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(UpdateVersions, ReleaseDates) {
    // Small letters, a blank in place of the T, fractions and the leap second 60 are accepted;
    // 2024 is a leap year, so its 29 February exists.
    for (const char* good : {"2026-03-05T10:00:00Z", "2026-03-05t10:00:00.123z", "2024-02-29T23:59:60+01:00",
                             "2026-03-05 10:00:00-05:30"}) {
        EXPECT_TRUE(is_rfc3339(good)) << good;
    }
    // 2025 has no 29 February, the hours end at 23, and the offset is required and needs its
    // colon.
    for (const char* bad :
         {"2026-03-05", "2025-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-03-05T24:00:00Z",
          "2026-03-05T10:00:00", "2026-03-05T10:00:00+0100", "5.3.2026"}) {
        EXPECT_FALSE(is_rfc3339(bad)) << bad;
    }
}

// The address only satisfies build_updater; the tests using this call evaluate and do not contact
// it. A version that cannot be parsed would make value() fail.
Updater updater_at(const char* version) {
    UpdaterConfig config;
    config.current_version = version;
    return build_updater(config, "https://localhost/latest.json").value();
}

// "none", "update VERSION NOTES DATE URL" or "fails: MESSAGE".
std::string judged(const Updater& u, const std::string& manifest) {
    // No case expects "no json", so a typing error in a manifest row shows up as a mismatch.
    auto value = json::parse(manifest);
    if (!value) return "no json";
    auto r = u.evaluate(*value);
    if (!r) return "fails: " + r.error();
    // The result has two layers: an error means the manifest is unusable, an empty optional means
    // it is fine but offers nothing newer.
    if (!*r) return "none";
    const Update& up = **r;
    return "update " + up.version + " " + up.notes.value_or("-") + " " + up.date.value_or("-") + " " +
           up.download.text() + " " + up.signature;
}

TEST(UpdateManifest, Verdicts) {
    Updater u = updater_at("1.4.2");
    const std::string entry = R"({"url":"https://h.example/dl/s.run","signature":"SIG"})";
    struct Case {
        std::string manifest;
        std::string verdict;
    };
    // The version is judged before the platform entry: 1.3.0 with only a Windows entry is simply
    // "none", while 2.0.0 with the same entry fails. The date is also checked before the
    // platforms. Without `platforms`, url and signature are read from the top level. The signature
    // text is passed on unverified, which is why "SIG" will do here.
    const Case cases[] = {
        {R"({"version":"1.5.0","notes":"Neu","pub_date":"2026-03-05T10:00:00Z","platforms":{"linux-x86_64":)" +
             entry + "}}",
         "update 1.5.0 Neu 2026-03-05T10:00:00Z https://h.example/dl/s.run SIG"},
        {R"({"version":"v1.5.0","platforms":{"linux-x86_64-run":)" + entry + "}}",
         "update v1.5.0 - - https://h.example/dl/s.run SIG"},
        {R"({"version":"1.5.0","url":"https://h.example/a.run","signature":"S2"})",
         "update 1.5.0 - - https://h.example/a.run S2"},
        {R"({"version":"1.4.2","platforms":{"linux-x86_64":)" + entry + "}}", "none"},
        {R"({"version":"1.4.2-rc.1","platforms":{}})", "none"},
        {R"({"version":"1.3.0","platforms":{"windows-x86_64":)" + entry + "}}", "none"},
        {R"({"version":"2.0.0","platforms":{"windows-x86_64":)" + entry + "}}",
         "fails: kein Eintrag f\u00fcr linux-x86_64 in `platforms`"},
        {R"({"platforms":{}})", "fails: missing field `version`"},
        {R"({"version":"zwei","platforms":{}})", "fails: `version`: invalid version zwei"},
        {R"({"version":"2.0.0","pub_date":"gestern","platforms":{}})",
         "fails: `pub_date` ist kein RFC-3339-Datum: gestern"},
        {R"({"version":"2.0.0","platforms":{"linux-x86_64":{"url":"https://h.example/x.run"}}})",
         "fails: `platforms.linux-x86_64`: missing field `signature`"},
        {R"({"version":"2.0.0","platforms":{"linux-x86_64":{"url":"kein url","signature":"S"}}})",
         "fails: `platforms.linux-x86_64`: `url`: blank or control character"},
        {R"({"version":"2.0.0"})", "fails: missing field `url`"},
        {R"([1])", "fails: invalid type: sequence, expected an object"},
    };
    for (const Case& c : cases) EXPECT_EQ(judged(u, c.manifest), c.verdict) << c.manifest;
}

TEST(UpdateManifest, EndpointsAndSettings) {
    UpdaterConfig config;
    config.current_version = "1.0.0";
    EXPECT_TRUE(build_updater(config, "http://10.0.0.1/latest.json").ok());
    // The same http address was accepted just above, so this flag alone causes the refusal.
    config.insecure_transport_allowed = false;
    EXPECT_FALSE(build_updater(config, "http://10.0.0.1/latest.json").ok());
    EXPECT_FALSE(build_updater(config, "ftp://10.0.0.1/latest.json").ok());
    config.pubkey = "kein Schl\u00fcssel";
    EXPECT_FALSE(build_updater(config, "https://h.example/latest.json").ok());
    // The unusable key is taken out again so that it cannot be the cause of the next failure. The
    // settings carry over from one expectation to the next.
    config.pubkey = "";
    config.current_version = "eins";
    EXPECT_FALSE(build_updater(config, "https://h.example/latest.json").ok());
}

TEST(UpdateSignature, MinisignFixtures) {
    const std::string installer = fixture("installer.run");
    // verify_minisign takes key and signature as base64 of the whole file content, so the fixtures
    // are encoded once more as they stand.
    const std::string good_key = base64_encode(fixture("good.pub"));
    const std::string other_key = base64_encode(fixture("other.pub"));
    const std::string sig = fixture("installer.run.minisig");
    const std::string legacy = fixture("installer.run.legacy.minisig");
    // A missing fixture would come back empty, and changed.back() below needs at least one byte.
    ASSERT_FALSE(installer.empty());
    std::string tampered_comment = sig;
    // Both words have eight letters, so only the comment text changes. The signature of the file
    // still fits; the second one, which covers the comment, does not.
    tampered_comment.replace(tampered_comment.find("skarvell test installer"), 8, "evil-man");
    std::string changed = installer;
    // Changes one byte and keeps the length. The fixture must not end in a blank, or nothing would
    // change.
    changed.back() = ' ';
    struct Case {
        const char* what;
        std::string key, signature, bytes, failure;  // empty failure: verifies
    };
    const Case cases[] = {
        {"pre-hashed", good_key, sig, installer, ""},
        {"legacy", good_key, legacy, installer, ""},
        {"changed bytes", good_key, sig, changed, "Signatur passt nicht zur Datei"},
        {"changed bytes, legacy", good_key, legacy, changed, "Signatur passt nicht zur Datei"},
        {"another key's signature", good_key, fixture("installer.run.other.minisig"), installer,
         "Signatur stammt von einem anderen Schl\u00fcssel"},
        {"wrong key", other_key, sig, installer, "Signatur stammt von einem anderen Schl\u00fcssel"},
        {"trusted comment tampered", good_key, tampered_comment, installer,
         "Signatur-Kommentar wurde ver\u00e4ndert"},
        {"no key", "", sig, installer, "Kein \u00f6ffentlicher Schl\u00fcssel f\u00fcr Updates eingebaut"},
        {"not minisign", good_key, "untrusted comment: x\nabc\n", installer,
         "Signatur ist nicht im minisign-Format"},
    };
    for (const Case& c : cases) {
        auto r = verify_minisign(c.key, base64_encode(c.signature), c.bytes);
        EXPECT_EQ(r.ok() ? std::string() : r.error(), c.failure) << c.what;
    }
    // A key id forged to match does not help a signature of another key.
    std::string other_sig = fixture("installer.run.other.minisig");
    // The second line of a minisign signature is base64 of two algorithm bytes, eight bytes of key
    // id and then the signature.
    auto raw = base64_decode(other_sig.substr(
                                 other_sig.find('\n') + 1,
                                 other_sig.find('\n', other_sig.find('\n') + 1) - other_sig.find('\n') - 1))
                   .value();
    auto good_raw =
        base64_decode(sig.substr(sig.find('\n') + 1, sig.find('\n', sig.find('\n') + 1) - sig.find('\n') - 1))
            .value();
    // Copies bytes 2 to 9, the key id, from the good signature and leaves the signature bytes
    // alone.
    raw.replace(2, 8, good_raw.substr(2, 8));
    std::string forged = other_sig;
    size_t line = forged.find('\n') + 1;
    forged.replace(line, forged.find('\n', line) - line, base64_encode(raw));
    // The id now matches, so the failure moves from "anderen Schlüssel" to the signature check
    // itself.
    EXPECT_EQ(verify_minisign(good_key, base64_encode(forged), installer).error(),
              "Signatur passt nicht zur Datei");
}

}  // namespace
}  // namespace sk::update
