// Plan files at the level of the document: round trips with images, which assets are kept, what
// the writer refuses before touching the disk, and the schema-version rules of the reader.

#include "model/files/plan_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "base/base64.hpp"
#include "files_test_util.hpp"
#include "model/document/document_json.hpp"
#include "model/json/parse.hpp"
#include "zip_craft.hpp"

namespace sk::files {
namespace {

using testkit::craft_zip;
using testkit::CraftEntry;
using testkit::Run;
using testkit::run;
using testkit::slurp;
using testkit::spit;
using testkit::TempDir;

// Each asset gets its own seed, so bytes that end up under the wrong ID show as a difference.
std::string some_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// The rectangle and the opacity only have to survive the round trip; 0.5 is exact in binary, so
// comparing for equality is sound. Returning the Underlay converts it to the general Entity.
doc::Entity underlay(std::string id, std::string asset) {
    doc::entity::Underlay u;
    u.id = std::move(id);
    u.asset_id = std::move(asset);
    u.rect = {0, 0, 100, 50};
    u.opacity = 0.5;
    return u;
}

// A plan whose assets are referenced from every place that counts: a layer, a group inside a
// group, a custom symbol and a finding's photos; and two assets that nothing references.
doc::Document plan_with_images() {
    doc::Document d;
    d.meta.title = "Erdgeschoss";
    doc::Page page;
    page.id = "p1";
    page.name = "EG";
    doc::Layer layer;
    layer.id = "l1";
    layer.name = "Grundriss";
    layer.entities.push_back(underlay("u1", "img"));
    // Built from the inside out: a group is moved into its parent only once its children are
    // complete. The asset "deep" is two groups down, so a search that looks at a layer's direct
    // entities, or just one group further, would miss it.
    doc::entity::Group inner;
    inner.id = "g2";
    inner.children.push_back(underlay("u2", "deep"));
    doc::entity::Group outer;
    outer.id = "g1";
    outer.children.push_back(doc::Entity(std::move(inner)));
    layer.entities.push_back(doc::Entity(std::move(outer)));
    page.layers.push_back(std::move(layer));
    d.pages.push_back(std::move(page));
    doc::CustomSymbol symbol;
    symbol.id = "s1";
    symbol.name = "Logo";
    // The capital letter matters for the order of the entries that RoundTripWithImages expects.
    symbol.children.push_back(underlay("u3", "Sym"));
    d.custom_symbols.push_back(std::move(symbol));
    doc::Finding finding;
    finding.id = "f1";
    finding.page_id = "p1";
    // Named twice on purpose: the file must still hold a single entry for it, as a name that
    // occurs twice would be refused on reading.
    finding.photos = {"photo-1", "photo-1"};
    d.findings.push_back(std::move(finding));
    unsigned seed = 1;
    for (const char* id : {"img", "deep", "Sym", "photo-1"}) {
        // The sizes are 51,000, 52,000, 53,000 and 54,000 bytes. Divided by three they leave 0, 1,
        // 2 and 0, so base64 without padding, with two signs and with one are all covered.
        d.assets[id] = doc::Asset{"image/png", base64_encode(some_bytes(50000 + seed * 1000, seed))};
        ++seed;
    }
    d.assets["unused"] = doc::Asset{"image/jpeg", base64_encode("x")};
    // Both the ID and the data are invalid, yet the save must succeed, because an asset without a
    // reference is dropped before it is checked.
    d.assets["bad.id"] = doc::Asset{"image/jpeg", "not base64"};
    return d;
}

// Gives the names in the order of the archive's directory, separated by blanks and closed by the
// line break of Python's print. The path must not contain a single quote.
std::string zip_names(const std::filesystem::path& p) {
    return run("python3 -c 'import sys, zipfile; print(\" \".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "
               "'" +
               p.string() + "'")
        .out;
}

TEST(PlanFile, RoundTripWithImages) {
    TempDir dir;
    const auto path = dir / "EG.skplan";
    const doc::Document original = plan_with_images();
    // A second copy, to show that writing leaves the caller's document as it was, although the
    // file itself holds emptied asset data.
    const doc::Document before = original;
    auto w = write_plan_file(original, path);
    ASSERT_TRUE(w.ok()) << w.error().display_text();
    EXPECT_EQ(original, before);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"EG.skplan"});
    // Assets follow in byte order of their IDs, where capitals come before small letters: "Sym"
    // stands before "deep".
    EXPECT_EQ(zip_names(path), "mimetype document.json assets/Sym assets/deep assets/img assets/photo-1\n");
    EXPECT_EQ(run("unzip -tq '" + path.string() + "'").status, 0);

    auto back = read_plan_file(path);
    ASSERT_TRUE(back.ok()) << back.error().display_text();
    doc::Document expected = original;
    expected.assets.erase("unused");
    expected.assets.erase("bad.id");
    EXPECT_EQ(*back, expected);
    for (const auto& [id, asset] : expected.assets) {
        // Compares the decoded bytes, so the check is about the image and not about how its base64
        // is spelled.
        EXPECT_EQ(base64_decode(back->assets.at(id).data).value(), base64_decode(asset.data).value()) << id;
    }

    // Inside the file the asset data are empty and the bytes stand in their entries.
    auto container = PlanContainerReader::open(path);
    ASSERT_TRUE(container.ok());
    auto json = json::parse(*container->read_document_json());
    ASSERT_TRUE(json.ok());
    // The data member is still there but empty, which keeps the images from being stored twice.
    EXPECT_EQ(json->find("assets")->find("img")->find("data")->as_string(), "");
    EXPECT_EQ(*container->read_asset("img"), base64_decode(original.assets.at("img").data).value());
}

// The file holds the document without blanks; a file of an earlier version, one member per line,
// reads to the same document, and so does the new file for Python's JSON reader.
TEST(PlanFile, DocumentIsHeldWithoutBlanksAndEarlierFilesRead) {
    TempDir dir;
    doc::Document d = plan_with_images();
    d.assets.erase("unused");
    d.assets.erase("bad.id");
    const auto path = dir / "EG.skplan";
    ASSERT_TRUE(write_plan_file(d, path).ok());
    doc::Document stripped = d;
    // The file's JSON has empty asset data, so the expected text must come from a copy emptied in
    // the same way.
    for (auto& [id, asset] : stripped.assets) asset.data.clear();
    auto container = PlanContainerReader::open(path);
    ASSERT_TRUE(container.ok());
    const std::string held = container->read_document_json().value();
    EXPECT_EQ(held, doc::document_file_text(stripped).value());
    EXPECT_EQ(held.find('\n'), std::string::npos);
    // A quote, a colon and a blank in a row would show spacing after a member's name. The search
    // works because no text in this plan contains that sequence itself.
    EXPECT_EQ(held.find("\": "), std::string::npos);
    EXPECT_EQ(run("python3 -c 'import sys, zipfile, json; "
                  "print(json.loads(zipfile.ZipFile(sys.argv[1]).read(\"document.json\"))[\"meta\"]["
                  "\"title\"])' '" +
                  path.string() + "'")
                  .out,
              "Erdgeschoss\n");

    const auto earlier = dir / "alt.skplan";
    // The earlier form is built by hand: document_json_text writes one member per line with
    // blanks, and the assets stand as raw bytes in their own entries, as they do in the new form.
    std::vector<CraftEntry> entries = {{"mimetype", std::string(kPlanMimetype)},
                                       {"document.json", doc::document_json_text(stripped).value(), true}};
    for (const auto& [id, asset] : d.assets)
        entries.push_back({"assets/" + id, base64_decode(asset.data).value()});
    spit(earlier, craft_zip(entries));
    auto from_earlier = read_plan_file(earlier);
    ASSERT_TRUE(from_earlier.ok()) << from_earlier.error().display_text();
    auto from_new = read_plan_file(path);
    ASSERT_TRUE(from_new.ok());
    EXPECT_EQ(*from_earlier, *from_new);
    // Comparing with the source as well rules out that both files lose the same thing.
    EXPECT_EQ(*from_new, d);
}

TEST(PlanFile, UnreferencedAssetsAreLeftOut) {
    TempDir dir;
    const auto path = dir / "p.skplan";
    doc::Document d;
    d.assets["a"] = doc::Asset{"image/png", base64_encode("abc")};
    d.assets["ä"] = doc::Asset{"image/png", "%%%"};  // bad id and bad data, but dropped first
    // An underlay whose asset is missing is no error.
    doc::Page page;
    doc::Layer layer;
    // A reference without its asset must neither stop the save nor create an entry.
    layer.entities.push_back(underlay("u", "missing"));
    page.layers.push_back(std::move(layer));
    d.pages.push_back(std::move(page));
    ASSERT_TRUE(write_plan_file(d, path).ok());
    // Dropping happens only in what is written; the caller's document keeps both assets.
    EXPECT_EQ(d.assets.size(), 2u);
    EXPECT_EQ(zip_names(path), "mimetype document.json\n");
    auto container = PlanContainerReader::open(path);
    ASSERT_TRUE(container.ok());
    auto json = json::parse(*container->read_document_json());
    ASSERT_TRUE(json.ok());
    // With no asset left, the member is omitted altogether rather than written as an empty object,
    // and the reader has to accept its absence.
    EXPECT_EQ(json->find("assets"), nullptr);
    auto back = read_plan_file(path);
    ASSERT_TRUE(back.ok()) << back.error().display_text();
    EXPECT_TRUE(back->assets.empty());
}

TEST(PlanFile, ReferencedBadAssetsStopTheWriteBeforeTheDisk) {
    TempDir dir;
    const auto path = dir / "p.skplan";
    struct Case {
        std::string id, data, message;
    } cases[] = {
        {"a.b", base64_encode("x"), "ungültige Asset-ID a.b"},
        {std::string(65, 'a'), base64_encode("x"), "ungültige Asset-ID " + std::string(65, 'a')},
        {"x", "eA", "Asset x ist kein gültiges Base64: "},
        {"x", "eA=\n", "Asset x ist kein gültiges Base64: "},
        {"x", "-_8=", "Asset x ist kein gültiges Base64: "},
    };
    // The second ID has 65 characters, one above the limit. "eA" is the letter x without its
    // padding, which would be "eA=="; "eA=\n" has a length divisible by four but ends in a line
    // break; "-_8=" uses the URL alphabet.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.data);
        doc::Document d;
        doc::Page page;
        doc::Layer layer;
        // The reference is what makes the asset count. Without it the bad asset would be dropped
        // and the save would succeed.
        layer.entities.push_back(underlay("u", c.id));
        page.layers.push_back(std::move(layer));
        d.pages.push_back(std::move(page));
        d.assets[c.id] = doc::Asset{"image/png", c.data};
        auto r = write_plan_file(d, path);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, PlanFileError::Kind::Invalid);
        EXPECT_EQ(r.error().message.substr(0, c.message.size()), c.message);
        // An empty folder proves that the check comes before the first file is created: there is
        // no target and no temporary file.
        EXPECT_TRUE(dir.names().empty());
    }
}

// document.json of an empty document with its schemaVersion replaced.
std::string document_text_with_version(const std::string& version) {
    std::string text = doc::document_json_text(doc::Document{}).value();
    const std::string key = "\"schemaVersion\": 1";
    const auto at = text.find(key);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns a string.
    EXPECT_NE(at, std::string::npos);
    if (version.empty()) {
        // Without the member at all.
        const auto end = text.find('\n', at);
        // Cuts from the line break before the member up to the one after it, so its comma goes too
        // and the rest still parses. "{\n  \"schemaVersion\": 1,\n  \"x\"" becomes "{\n  \"x\"".
        // The case then tests a missing member and not broken JSON.
        return text.substr(0, text.rfind('\n', at)) + text.substr(end);
    }
    // The version goes in as raw JSON, which lets the callers also put a string, null or a
    // fraction there. What follows the number stays in place.
    return text.replace(at, key.size(), "\"schemaVersion\": " + version);
}

TEST(PlanFile, SchemaVersions) {
    TempDir dir;
    const std::string mime(kPlanMimetype);
    struct Case {
        std::string json;
        PlanFileError::Kind kind;
        std::string message;  // empty: reads (Invalid), or the text after the prefix
        std::uint64_t found = 0;
    } cases[] = {
        {document_text_with_version("1"), PlanFileError::Kind::Invalid, ""},
        {document_text_with_version("0"), PlanFileError::Kind::Invalid,
         "Schema-Version 0 wird nicht unterstützt"},
        {document_text_with_version("2"), PlanFileError::Kind::TooNew, "", 2},
        {document_text_with_version("4294967297"), PlanFileError::Kind::TooNew, "", 4294967297ull},
        {document_text_with_version("1.0"), PlanFileError::Kind::Invalid, "schemaVersion fehlt"},
        {document_text_with_version("-1"), PlanFileError::Kind::Invalid, "schemaVersion fehlt"},
        {document_text_with_version("\"1\""), PlanFileError::Kind::Invalid, "schemaVersion fehlt"},
        {document_text_with_version("null"), PlanFileError::Kind::Invalid, "schemaVersion fehlt"},
        {document_text_with_version(""), PlanFileError::Kind::Invalid, "schemaVersion fehlt"},
        {"[1]", PlanFileError::Kind::Invalid, "schemaVersion fehlt"},
        {"{\"schemaVersion\": 1,", PlanFileError::Kind::Json, " at line 1 column "},
    };
    // 4294967297 is 2^32 + 1: cut to 32 bits it would be 1 and pass as supported, so the number
    // must be kept in full. Values that are no whole number from zero up, such as 1.0, -1 or "1",
    // count as a missing version, while 0 is a number but not a supported one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto path = dir / "v.skplan";
        spit(path, craft_zip({{"mimetype", mime}, {"document.json", c.json, true}}));
        auto r = read_plan_file(path);
        // Success has no kind of its own in the table: Invalid with an empty message stands for
        // it. TooNew also has an empty message, so both have to be checked.
        if (c.message.empty() && c.kind == PlanFileError::Kind::Invalid) {
            EXPECT_TRUE(r.ok()) << r.error().display_text();
            continue;
        }
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind) << r.error().display_text();
        if (c.kind == PlanFileError::Kind::TooNew) {
            EXPECT_EQ(r.error().found, c.found);
            EXPECT_EQ(r.error().display_text(),
                      "Die Datei wurde mit einer neueren Skarvell-Version erstellt (Schema " +
                          std::to_string(c.found) + ", unterstützt bis 1)");
        } else if (c.kind == PlanFileError::Kind::Json) {
            // The parser's own description, with where it stopped.
            EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
        } else {
            EXPECT_EQ(r.error().message, c.message);
        }
    }
    // A document that parses but is no document is damaged.
    const auto path = dir / "d.skplan";
    // The version is right here, so the failure comes from the step after the version check.
    spit(path, craft_zip({{"mimetype", mime}, {"document.json", "{\"schemaVersion\": 1}", true}}));
    auto damaged = read_plan_file(path);
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().kind, PlanFileError::Kind::Json);
    // rfind with position 0 tests only the start of the text. The search ends at the opening
    // backtick, so the test does not depend on which missing field is reported first.
    EXPECT_EQ(damaged.error().display_text().rfind("Dokument beschädigt: missing field `", 0), 0u)
        << damaged.error().display_text();
}

TEST(PlanFile, AssetsComeFromTheirEntries) {
    TempDir dir;
    const std::string mime(kPlanMimetype);
    doc::Document d;
    // The JSON carries data that differ from the entry's, to show which of the two is taken. No
    // page refers to this asset, yet the reader keeps it: leaving out unreferenced assets is the
    // writer's work.
    d.assets["a"] = doc::Asset{"image/png", base64_encode("what the JSON says")};
    const std::string json = doc::document_json_text(d).value();
    const auto path = dir / "a.skplan";

    spit(path, craft_zip({{"mimetype", mime},
                          {"document.json", json, true},
                          {"assets/a", "bytes"},
                          {"assets/b", "extra"}}));
    auto r = read_plan_file(path);
    ASSERT_TRUE(r.ok()) << r.error().display_text();
    EXPECT_EQ(r->assets.at("a").data, base64_encode("bytes"));
    // "assets/b" has no counterpart in the document and is ignored instead of being added.
    EXPECT_EQ(r->assets.size(), 1u);

    spit(path, craft_zip({{"mimetype", mime}, {"document.json", json, true}}));
    auto missing = read_plan_file(path);
    ASSERT_FALSE(missing.ok());
    // The data in the JSON do not stand in for a missing entry.
    EXPECT_EQ(missing.error().display_text(), "Keine gültige Skarvell-Datei: Asset a fehlt in der Datei");

    doc::Document bad;
    bad.assets["a.b"] = doc::Asset{"image/png", ""};
    // The entry for the bad ID is present, so the refusal must come from the rule for IDs and not
    // from a missing entry.
    spit(path, craft_zip({{"mimetype", mime},
                          {"document.json", doc::document_json_text(bad).value(), true},
                          {"assets/a.b", "x"}}));
    auto bad_id = read_plan_file(path);
    ASSERT_FALSE(bad_id.ok());
    EXPECT_EQ(bad_id.error().display_text(), "Keine gültige Skarvell-Datei: ungültige Asset-ID a.b");
}

TEST(PlanFile, FilesFromElsewhere) {
    TempDir dir;
    const std::string mime(kPlanMimetype);
    const std::string json = doc::document_json_text(doc::Document{}).value();
    const auto path = dir / "fremd.skplan";

    // A document that a Windows editor saved with a byte-order mark reads as if it had none.
    spit(path, craft_zip({{"mimetype", mime}, {"document.json", "\xEF\xBB\xBF" + json, true}}));
    auto marked = read_plan_file(path);
    ASSERT_TRUE(marked.ok()) << marked.error().display_text();
    // Writing the document again must give the text without the mark, so the mark has not slipped
    // into the content.
    EXPECT_EQ(doc::document_json_text(*marked).value(), json);

    // A name given twice is refused, whichever entry a reader would have taken.
    spit(path, craft_zip({{"mimetype", mime}, {"document.json", json, true}, {"document.json", "{}", true}}));
    auto twice = read_plan_file(path);
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().display_text(),
              "Keine gültige Skarvell-Datei: der Eintrag \u201edocument.json\u201c kommt mehrfach vor");
}

// What is not a plan file at all is named so in German, without waiting on a pipe for its writer.
TEST(PlanFile, WhatIsNoOrdinaryFile) {
    TempDir dir;
    const auto fifo = dir / "pipe.skplan";
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a reader that opened it the ordinary way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        std::string text;
    } cases[] = {
        {fifo, "Datei konnte nicht gelesen/geschrieben werden: ist keine gewöhnliche Datei (" +
                   fifo.string() + ")"},
        {dir.path(),
         "Datei konnte nicht gelesen/geschrieben werden: ist ein Ordner (" + dir.path().string() + ")"},
    };
    for (const Case& c : cases) {
        auto r = read_plan_file(c.path);
        ASSERT_FALSE(r.ok()) << c.path;
        // The whole text is compared, path included, so that the user learns which file was meant.
        // A folder gets its own wording and does not fall under the general one for pipes.
        EXPECT_EQ(r.error().display_text(), c.text);
    }
}

}  // namespace
}  // namespace sk::files
