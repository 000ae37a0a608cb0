// The plan file's zip container: its layout as real zip tools see it, the reader's fixed texts for
// crafted files, its limits, and what a failed or interrupted save leaves behind.

#include "model/files/plan_container.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "base/base64.hpp"
#include "files_test_util.hpp"
#include "zip_craft.hpp"

namespace sk::files {
namespace {

using testkit::craft_zip;
using testkit::CraftEntry;
using testkit::run;
using testkit::Run;
using testkit::slurp;
using testkit::spit;
using testkit::TempDir;

// The standard fixes the generator's output, so a seed gives the same bytes on each run and a
// failure can be repeated. Such bytes may hold zeros and invalid UTF-8, and they barely shrink
// under deflate.
std::string some_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// The closure owns its text, because it runs after this function has returned. It passes on what
// out.write returns, so a refused write reaches write_plan_container as an error.
auto text_writer(std::string text) {
    return [text = std::move(text)](DocumentJsonOut& out) { return out.write(text); };
}

// The container hands the text through without judging its members: other tests here store and
// read back a bare "{}". These 24 bytes only need to come back unchanged.
const std::string kDoc = "{\n  \"schemaVersion\": 1\n}";

TEST(PlanContainer, LayoutAsZipToolsSeeIt) {
    TempDir dir;
    const auto target = dir / "Haus.skplan";
    // A large, a tiny and an empty asset, with IDs that between them use both letter cases,
    // digits, the underscore and the hyphen.
    std::vector<QueuedAsset> assets = {{"A_1", some_bytes(70000, 1)}, {"b-2", some_bytes(10, 2)}, {"z", ""}};
    ASSERT_TRUE(write_plan_container(target, text_writer(kDoc), assets).ok());
    // The listing shows the target alone, so a successful save has left no temporary file beside
    // it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"Haus.skplan"});

    // The path stands in single quotes for the shell, so it must not contain one itself. unzip -t
    // recomputes the checksums and exits with 0 only when it finds nothing to complain about.
    const auto test = run("unzip -tq '" + target.string() + "'");
    EXPECT_EQ(test.status, 0) << test.out;

    // Names, order, methods, dates, extra fields (none: no zip64), comments, as Python reads them.
    const auto py =
        run("python3 -c '"
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "assert z.testzip() is None\n"
            "print(repr(z.comment))\n"
            "for i in z.infolist():\n"
            "  print(i.filename, i.compress_type, i.date_time, i.extra.hex() or \"-\","
            " i.flag_bits, repr(i.comment), i.file_size)\n"
            "' '" +
            target.string() + "'");
    ASSERT_EQ(py.status, 0) << py.out;
    // Method 0 is stored and 8 is deflated, so only the document is compressed. Flag bits of 0
    // mean no encryption and no size descriptor behind the data. The fixed date, the earliest a
    // zip can hold, lets equal input give equal bytes, which KilledSavesLeaveTheOldPlanWhole
    // relies on.
    EXPECT_EQ(py.out,
              "b''\n"
              "mimetype 0 (1980, 1, 1, 0, 0, 0) - 0 b'' 33\n"
              "document.json 8 (1980, 1, 1, 0, 0, 0) - 0 b'' " +
                  std::to_string(kDoc.size()) +
                  "\n"
                  "assets/A_1 0 (1980, 1, 1, 0, 0, 0) - 0 b'' 70000\n"
                  "assets/b-2 0 (1980, 1, 1, 0, 0, 0) - 0 b'' 10\n"
                  "assets/z 0 (1980, 1, 1, 0, 0, 0) - 0 b'' 0\n");

    // No zip64 end records either, and the marker is the archive's first bytes after its header,
    // as tools that sniff the type expect.
    const std::string bytes = slurp(target);
    // The two signatures mark the zip64 end record and its locator. The search also runs over the
    // stored asset bytes, where a match by chance is possible in principle; the fixed seeds keep
    // the result the same on each run.
    EXPECT_EQ(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);
    EXPECT_EQ(bytes.find(std::string("PK\x06\x07", 4)), std::string::npos);
    // A local header has 30 fixed bytes, followed by the name and, with no extra field, directly
    // by the data. So the 8 bytes of the name start at offset 30 and the 33 bytes of the marker at
    // offset 38.
    EXPECT_EQ(bytes.substr(30, 8 + 33), "mimetype" + std::string(kPlanMimetype));

    const auto info = run("zipinfo '" + target.string() + "'");
    EXPECT_NE(info.out.find("stor 80-Jan-01 00:00 mimetype"), std::string::npos) << info.out;
    // The method is left out of this search because zipinfo's label for deflate varies with the
    // compression level.
    EXPECT_NE(info.out.find("80-Jan-01 00:00 document.json"), std::string::npos) << info.out;
}

TEST(PlanContainer, RoundTripOfTextAndAssets) {
    TempDir dir;
    const auto target = dir / "p.skplan";
    std::vector<QueuedAsset> assets = {{"img", some_bytes(300000, 3)}, {"photo", some_bytes(5, 4)}};
    // A long text, written in many small pieces as the JSON writer does.
    std::string doc = "{\"x\":\"" + std::string(1 << 20, 'a') + "\"}";
    // The text has 1,048,584 bytes: 6 before the run of letters, 1,048,576 letters and 2 after it.
    // That makes 1049 writes, the last one of 584 bytes, since substr stops at the end of the
    // text. SK_TRY leaves the lambda at the first write that fails.
    auto writer = [&](DocumentJsonOut& out) -> Result<void, PlanFileError> {
        for (std::size_t i = 0; i < doc.size(); i += 1000)
            SK_TRY(out.write(std::string_view(doc).substr(i, 1000)));
        return {};
    };
    ASSERT_TRUE(write_plan_container(target, writer, assets).ok());
    auto reader = PlanContainerReader::open(target);
    ASSERT_TRUE(reader.ok()) << reader.error().display_text();
    auto json = reader->read_document_json();
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(*json, doc);
    for (const auto& a : assets) {
        // The reader takes the bare ID; the "assets/" in front of it belongs to the entry's name
        // in the archive.
        auto bytes = reader->read_asset(a.id);
        ASSERT_TRUE(bytes.ok()) << a.id;
        EXPECT_EQ(*bytes, a.bytes);
    }
    // A file that Python's zipfile writes with everything deflated reads just as well.
    const auto foreign = dir / "foreign.skplan";
    // reversed() puts the marker last, so the reader has to find entries by name and not by
    // position.
    const auto py =
        run("python3 -c '"
            "import sys, zipfile\n"
            "src = zipfile.ZipFile(sys.argv[1])\n"
            "with zipfile.ZipFile(sys.argv[2], \"w\", zipfile.ZIP_DEFLATED) as z:\n"
            "  for n in reversed(src.namelist()): z.writestr(n, src.read(n))\n"
            "' '" +
            target.string() + "' '" + foreign.string() + "'");
    ASSERT_EQ(py.status, 0) << py.out;
    auto again = PlanContainerReader::open(foreign);
    ASSERT_TRUE(again.ok()) << again.error().display_text();
    EXPECT_EQ(*again->read_document_json(), doc);
    EXPECT_EQ(*again->read_asset("img"), assets[0].bytes);
}

// One crafted file and the failure it must give. The entries' optional values after name and data
// are, in order, whether to deflate, a false size to declare, whether to use zip64 fields and
// whether to mark the entry as encrypted.
struct CraftCase {
    const char* what;
    std::vector<CraftEntry> entries;  // empty: the bytes below are no zip at all
    PlanFileError::Kind kind;
    std::string message;             // the text after the variant's prefix
    // How far the test reads before it expects the failure. With "open" nothing is read after
    // opening, so a file that opens by mistake leaves no error and fails the case.
    const char* stage = "document";  // open, document or asset "a"
};

const std::string kMime(kPlanMimetype);

// The size cases declare a false size for a two-byte entry. Limit plus one must be refused from
// the declared size, while exactly the limit gets past that check and fails as too short. The
// zip64 case declares 2^33 bytes, which does not fit the ordinary 32-bit size field. A doubled
// entry must already fail on opening, even if it is an asset that nobody has asked for.
std::vector<CraftCase> craft_cases() {
    const std::string big_mime = kMime + std::string(300, ' ');
    // 255 ASCII bytes, then "ä" split by the 256-byte cut.
    const std::string split = kMime + std::string(255 - kMime.size(), ' ') + "\xC3\xA4";
    return {
        {"not a zip", {}, PlanFileError::Kind::Invalid, "kein Zip-Archiv", "open"},
        {"no mimetype",
         {{"document.json", "{}"}},
         PlanFileError::Kind::Invalid,
         "Kennung 'mimetype' fehlt",
         "open"},
        {"encrypted mimetype",
         {{"mimetype", kMime, false, {}, false, true}},
         PlanFileError::Kind::Invalid,
         "Kennung 'mimetype' fehlt",
         "open"},
        {"wrong type",
         {{"mimetype", "application/zip"}},
         PlanFileError::Kind::Invalid,
         "unbekannter Typ 'application/zip'",
         "open"},
        {"type in other case",
         {{"mimetype", "Application/vnd.skarvell.plan+zip"}},
         PlanFileError::Kind::Invalid,
         "unbekannter Typ 'Application/vnd.skarvell.plan+zip'",
         "open"},
        {"type trimmed for the message",
         {{"mimetype", "  text/plain\n"}},
         PlanFileError::Kind::Invalid,
         "unbekannter Typ 'text/plain'",
         "open"},
        {"cut splits a character",
         {{"mimetype", split}},
         PlanFileError::Kind::Io,
         "stream did not contain valid UTF-8",
         "open"},
        {"no document", {{"mimetype", kMime}}, PlanFileError::Kind::Invalid, "'document.json' fehlt"},
        {"document one byte above the limit",
         {{"mimetype", kMime}, {"document.json", "{}", true, kDocumentJsonLimit + 1}},
         PlanFileError::Kind::Invalid,
         "Dokument ist zu groß"},
        {"document above the limit in zip64 sizes",
         {{"mimetype", kMime}, {"document.json", "{}", true, std::uint64_t(1) << 33, true}},
         PlanFileError::Kind::Invalid,
         "Dokument ist zu groß"},
        // At the limit the size check passes and the short entry fails when read.
        {"document at the limit",
         {{"mimetype", kMime}, {"document.json", "{}", true, kDocumentJsonLimit}},
         PlanFileError::Kind::Io,
         "Eintrag ist kürzer als angegeben"},
        {"asset missing",
         {{"mimetype", kMime}, {"document.json", "{}"}},
         PlanFileError::Kind::Invalid,
         "Asset a fehlt in der Datei",
         "asset"},
        {"asset one byte above the limit",
         {{"mimetype", kMime}, {"document.json", "{}"}, {"assets/a", "xy", true, kAssetLimit + 1}},
         PlanFileError::Kind::Invalid,
         "Asset a ist zu groß",
         "asset"},
        {"asset at the limit",
         {{"mimetype", kMime}, {"document.json", "{}"}, {"assets/a", "xy", true, kAssetLimit}},
         PlanFileError::Kind::Io,
         "Eintrag ist kürzer als angegeben",
         "asset"},
        {"document twice",
         {{"mimetype", kMime}, {"document.json", "{}"}, {"document.json", "{\"schemaVersion\": 1}"}},
         PlanFileError::Kind::Invalid,
         "der Eintrag \u201edocument.json\u201c kommt mehrfach vor",
         "open"},
        {"an asset twice",
         {{"mimetype", kMime}, {"document.json", "{}"}, {"assets/a", "xy"}, {"assets/a", "zz"}},
         PlanFileError::Kind::Invalid,
         "der Eintrag \u201eassets/a\u201c kommt mehrfach vor",
         "open"},
        {"asset named in another letter case",
         {{"mimetype", kMime}, {"document.json", "{}"}, {"assets/A", "xy"}},
         PlanFileError::Kind::Invalid,
         "Asset a fehlt in der Datei",
         "asset"},
    };
}

TEST(PlanContainer, CraftedFilesGiveTheirTexts) {
    TempDir dir;
    for (const CraftCase& c : craft_cases()) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "crafted.skplan";
        // Each case overwrites the same file. The text for the first case begins with "PK" as a
        // zip does, so those two letters alone must not pass for an archive.
        spit(path, c.entries.empty() ? std::string("PK nothing of the sort") : craft_zip(c.entries));
        auto reader = PlanContainerReader::open(path);
        // Holds the first failure on the way through opening, document and asset; later steps run
        // only if the earlier ones succeeded. An asset case whose document fails therefore shows
        // the wrong message instead of passing.
        std::optional<PlanFileError> err;
        if (!reader) {
            err = reader.error();
        } else if (std::string(c.stage) != "open") {
            auto doc = reader->read_document_json();
            if (!doc) {
                err = doc.error();
            } else if (std::string(c.stage) == "asset") {
                auto a = reader->read_asset("a");
                if (!a) err = a.error();
            }
        }
        ASSERT_TRUE(err.has_value());
        EXPECT_EQ(err->kind, c.kind) << err->display_text();
        // The bare message is compared in full, without the prefix that display_text puts in front
        // for the user.
        EXPECT_EQ(err->message, c.message);
    }
}

TEST(PlanContainer, AcceptedMarkersAndIgnoredEntries) {
    TempDir dir;
    // Blanks around the marker are trimmed, including the Unicode blanks U+2003 and U+3000 in the
    // last text. The third text has 433 bytes and runs past the 256-byte cut, which does no harm
    // because only blanks are lost.
    const std::vector<std::string> markers = {kMime + "\n", "  " + kMime + " \r\n",
                                              kMime + std::string(400, ' '),
                                              "\xE2\x80\x83" + kMime + "\xE3\x80\x80"};
    for (const std::string& m : markers) {
        const auto path = dir / "ok.skplan";
        // Entry order does not matter, and unknown entries are ignored.
        spit(path, craft_zip({{"assets/other", "x"}, {"document.json", "{}", true}, {"mimetype", m, true}}));
        auto reader = PlanContainerReader::open(path);
        ASSERT_TRUE(reader.ok()) << reader.error().display_text();
        EXPECT_EQ(*reader->read_document_json(), "{}");
    }
}

TEST(PlanContainer, MissingFileIsIoAndFolderIsIo) {
    TempDir dir;
    // Io and not Invalid: the path could not be read, which says nothing about whether its content
    // is a plan.
    auto missing = PlanContainerReader::open(dir / "none.skplan");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, PlanFileError::Kind::Io);
    auto folder = PlanContainerReader::open(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().kind, PlanFileError::Kind::Io);
}

TEST(PlanContainer, BoundedInflation) {
    // Four entries of 100 MiB zeros each, every one below the asset limit, make a file of well
    // under 1 MiB; reading them all would inflate 400 MiB.
    std::vector<CraftEntry> entries = {{"mimetype", kMime}, {"document.json", "{}"}};
    const std::string zeros(100u << 20, '\0');
    for (int i = 0; i < 4; ++i) entries.push_back({"assets/a" + std::to_string(i), zeros, true});
    const std::string bytes = craft_zip(entries);
    // Makes sure the crafted file really is small. If the zeros were stored instead of deflated,
    // the archive would have 400 MiB and the bound below would allow far more.
    ASSERT_LT(bytes.size(), 2u << 20);
    auto reader = PlanContainerReader::open_bytes(bytes);
    ASSERT_TRUE(reader.ok());
    std::uint64_t inflated = 0;
    std::optional<PlanFileError> err;
    // Stops at the first refusal. Only assets that came back whole are counted, so a partly
    // inflated one does not show in the sum.
    for (int i = 0; i < 4 && !err; ++i) {
        auto a = reader->read_asset("a" + std::to_string(i));
        if (a)
            inflated += a->size();
        else
            err = a.error();
    }
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->kind, PlanFileError::Kind::Io);
    // The allowance has a fixed part and one that grows with the archive, eight bytes for each
    // byte of the file. With the archive under 2 MiB, the second part stays under 16 MiB.
    EXPECT_LE(inflated, kDocumentJsonLimit + 8 * bytes.size());
}

TEST(PlanContainer, WriterRefusesWhatTheReaderWouldRefuse) {
    const std::string ok64 = base64_encode("hello");
    // The three IDs are empty, contain a dot, or contain a letter outside ASCII. The three bad
    // data texts lack the padding, contain a line break, or use the URL alphabet; the strict
    // decoder takes none of them.
    struct Case {
        const char* id;
        std::string data;
        std::string message;
    } cases[] = {
        {"", ok64, "ungültige Asset-ID "},
        {"a.b", ok64, "ungültige Asset-ID a.b"},
        {"\xC3\xA4", ok64, "ungültige Asset-ID \xC3\xA4"},
        {"x", "aGVsbG8", "Asset x ist kein gültiges Base64: "},
        {"x", "aGVs\nbG8=", "Asset x ist kein gültiges Base64: "},
        {"x", "-_-_", "Asset x ist kein gültiges Base64: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto q = queue_assets({{c.id, c.data}});
        ASSERT_FALSE(q.ok());
        EXPECT_EQ(q.error().kind, PlanFileError::Kind::Invalid);
        // Only the start is compared, because the base64 messages go on after the colon with a
        // detail that is not fixed here.
        EXPECT_EQ(q.error().message.substr(0, c.message.size()), c.message);
    }
    // The longest ID allowed has 64 characters; one more is refused.
    const std::string id64(64, 'a');
    EXPECT_TRUE(queue_assets({{id64, ok64}}).ok());
    EXPECT_FALSE(queue_assets({{id64 + "a", ok64}}).ok());
    // Empty data is valid and gives an empty asset, and the queue keeps the order of its input.
    auto q = queue_assets({{"a", ok64}, {"b", ""}});
    ASSERT_TRUE(q.ok());
    EXPECT_EQ((*q)[0].bytes, "hello");
    EXPECT_EQ((*q)[1].bytes, "");

    // An asset above the reader's limit, judged from its base64 length before decoding.
    const std::string huge((kAssetLimit / 3 + 1) * 4, 'A');
    auto big = queue_assets({{"big", huge}});
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.error().message, "Asset big ist zu groß");
}

TEST(PlanContainer, DocumentAboveTheLimitIsNotWritten) {
    TempDir dir;
    const auto target = dir / "p.skplan";
    spit(target, "old");
    const std::string chunk(1 << 20, ' ');
    auto writer = [&](DocumentJsonOut& out) -> Result<void, PlanFileError> {
        // The loop has no end of its own: it relies on out.write failing once the limit is passed,
        // and SK_TRY then returns that error. Without the limit the test would not finish.
        for (;;) SK_TRY(out.write(chunk));
    };
    auto r = write_plan_container(target, writer, {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, PlanFileError::Kind::TooLarge);
    EXPECT_EQ(r.error().display_text(),
              "Der Plan ist zu groß für eine Plandatei: seine Daten ohne Bilder überschreiten 256 MB. Bitte "
              "importierte Zeichnungen verkleinern, entfernen oder auf mehrere Pläne verteilen.");
    // The limit strikes in the middle of writing, so the old content survives only if the new file
    // is built elsewhere first.
    EXPECT_EQ(slurp(target), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"p.skplan"});
}

TEST(PlanContainer, FailedWritesLeaveTheTargetAndNoTemporaryFile) {
    TempDir dir;
    const auto target = dir / "p.skplan";
    spit(target, "old");
    // The document's writer fails half-way.
    auto failing = [](DocumentJsonOut& out) -> Result<void, PlanFileError> {
        SK_TRY(out.write("{\"a\":"));
        return Err{PlanFileError::json("kaputt")};
    };
    // The writer's own error must come back unchanged, not be replaced by a general one about the
    // failed save.
    auto r = write_plan_container(target, failing, {{"a", "bytes"}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display_text(), "Dokument beschädigt: kaputt");
    EXPECT_EQ(slurp(target), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"p.skplan"});

    // A folder that does not exist, and a target that is a folder.
    auto none = write_plan_container(dir / "nope" / "p.skplan", text_writer(kDoc), {});
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().kind, PlanFileError::Kind::Io);
    std::filesystem::create_directory(dir / "sub.skplan");
    auto onto_folder = write_plan_container(dir / "sub.skplan", text_writer(kDoc), {});
    ASSERT_FALSE(onto_folder.ok());
    EXPECT_EQ(onto_folder.error().kind, PlanFileError::Kind::Io);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"p.skplan", "sub.skplan"}));
    // Nothing may be left inside the folder that stood in the target's place either.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "sub.skplan"));
}

TEST(PlanContainer, SaveIntoReadOnlyFolder) {
    TempDir dir;
    const auto target = dir / "p.skplan";
    ASSERT_TRUE(write_plan_container(target, text_writer(kDoc), {}).ok());
    const std::string before = slurp(target);
    ::chmod(dir.path().c_str(), 0555);
    // Root ignores folder permissions, so the save runs as an unprivileged user then.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, which skips destructors, so its copy of dir cannot clean up
    // the folder that the parent still uses. The exit codes are 0 for a save refused with Io, 1
    // for a save that succeeded, 2 for another kind of error and 3 if the user could not be
    // changed.
    if (pid == 0) {
        // The group has to change first: once the user ID is given up, the process may no longer
        // change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        auto r = write_plan_container(target, text_writer("{}"), {});
        ::_exit(r.ok() ? 1 : r.error().kind == PlanFileError::Kind::Io ? 0 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(slurp(target), before);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"p.skplan"});
}

TEST(PlanContainer, KilledSavesLeaveTheOldPlanWhole) {
    TempDir dir;
    const auto target = dir / "p.skplan";
    ASSERT_TRUE(write_plan_container(target, text_writer(kDoc), {{"a", "old"}}).ok());
    const std::string old_bytes = slurp(target);
    // 32 MiB of assets make a save long enough for the kill to land in the middle of it.
    const std::vector<QueuedAsset> big = {{"a", some_bytes(24u << 20, 5)}, {"b", some_bytes(8u << 20, 6)}};
    std::mt19937 rng(7);
    int replaced = 0;
    for (int round = 0; round < 12; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Saves over and over, so the kill can strike at any stage, also between two saves.
            // Results are ignored because the parent judges the file alone.
            for (;;) (void)write_plan_container(target, text_writer("{\"new\":1}"), big);
        }
        ::usleep(std::uniform_int_distribution<int>(0, 250000)(rng));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // Read only after waitpid has confirmed the child's end, so nothing can still be writing
        // to the file.
        const std::string now = slurp(target);
        if (now != old_bytes) {
            // Only a save that finished may have replaced it, and then it is whole.
            ++replaced;
            auto reader = PlanContainerReader::open(target);
            ASSERT_TRUE(reader.ok()) << round;
            EXPECT_EQ(*reader->read_document_json(), "{\"new\":1}");
            EXPECT_EQ(*reader->read_asset("b"), big[1].bytes);
            ASSERT_TRUE(write_plan_container(target, text_writer(kDoc), {{"a", "old"}}).ok());
            // Puts the old plan back for the next round. The equality holds only because the
            // writer gives the same bytes for the same input; with the current time in its
            // entries, later rounds would take the old plan for a new one.
            ASSERT_EQ(slurp(target), old_bytes);
        }
    }
    // Stray temporary files of killed saves do not stop the next save.
    ASSERT_TRUE(write_plan_container(target, text_writer("{}"), {}).ok());
    for (const std::string& n : dir.names()) {
        if (n != "p.skplan") {
            EXPECT_EQ(n.substr(n.size() - 4), ".tmp") << n;
        }
    }
    // Printed and not checked: how many saves finish before the kill depends on the machine, and
    // none at all would be a valid result.
    std::printf("[ info ] %d of 12 killed saves had already replaced the plan\n", replaced);
}

}  // namespace
}  // namespace sk::files
