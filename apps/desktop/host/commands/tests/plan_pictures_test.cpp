/*
 * Checks opening a plan with its pictures kept apart from the drawing. open_plan then answers a
 * document whose assets have empty data, together with a key; plan_picture and
 * plan_picture_reduced hand out the bytes for that key and an asset id. The host keeps the
 * pictures in plan_pictures until each has been taken in both forms or another open replaces them,
 * so the order of calls matters. PicturePlan writes a plan with one real PNG and one run of bytes
 * that is no image, and wraps these commands.
 */
#include "commands/plan_pictures.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/base64.hpp"
#include "commands/plan_io.hpp"
#include "commands/plan_prefetch.hpp"
#include "io-import/image_import.hpp"
#include "model/document/record_json.hpp"
#include "model/json/parse.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::TempDir;

// Bytes of every value, so that a wrong cut or a text step shows.
std::string all_bytes(std::size_t n) {
    std::string s(n, '\0');
    // 7 is odd, so any 256 bytes in a row hold every value once: 3, 10, 17 and so on up to 255,
    // then 6. The 513 bytes used below are two full rounds and one more byte.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return s;
}

// A large PNG: 2048 × 2, every pixel the same grey.
std::string large_png() {
    imp::Pixels p{2048, 2, 4, std::string()};
    for (int i = 0; i < 2048 * 2; ++i) p.data += std::string("\x40\x50\x60\xff", 4);
    return imp::encode_png(p).value();
}

// Puts four bytes together, lowest first: 00 08 00 00 gives 2048. Each goes through uint8_t,
// because a signed char such as 0xff would otherwise spread its sign over the higher bits.
std::uint32_t le32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

// A plan with two pictures that an underlay of its own symbol refers to each (unreferenced ones are
// not written).
struct PicturePlan {
    PicturePlan() : p(dir / "settings.json") {
        path = dir / "bilder.skplan";
        std::string doc =
            R"({"schemaVersion":1,"meta":{"title":"Bilder","created":"2026-01-02T03:04:05Z",)"
            R"("modified":"2026-01-02T03:04:05Z","appVersion":"0.1.0"},"pages":[],)"
            R"("customSymbols":[{"id":"s","name":"Bilder","children":[)"
            R"({"type":"underlay","id":"u1","assetId":"img-a","rect":{"x":0,"y":0,"w":10,"h":10},"opacity":1},)"
            R"({"type":"underlay","id":"u2","assetId":"img-b","rect":{"x":0,"y":0,"w":10,"h":10},"opacity":1}]}],)"
            R"("assets":{"img-a":{"mime":"image/png","data":")" +
            base64_encode(a) + R"("},"img-b":{"mime":"image/jpeg","data":")" + base64_encode(b) + R"("}}})";
        auto read = doc::read_json_text<doc::Document>(doc);
        EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message);
        // The ASSERT macros cannot be used in a constructor, so the result is asked again before
        // value() is touched.
        if (read.ok()) EXPECT_TRUE(write_plan(read.value(), path).ok());
    }
    // By default the pictures are asked for apart; an empty extra gives the plain open with the
    // data inline.
    std::string args(const std::string& extra = ",\"picturesApart\":true") const {
        return "{\"path\":" + json_string(path.string()) + extra + "}";
    }
    std::optional<host::Answer> take(const std::string& key, const std::string& id) {
        return p.call("plan_picture",
                      "{\"pictures\":" + json_string(key) + ",\"id\":" + json_string(id) + "}");
    }
    std::optional<host::Answer> reduced(const std::string& key, const std::string& id) {
        return p.call("plan_picture_reduced",
                      "{\"pictures\":" + json_string(key) + ",\"id\":" + json_string(id) + "}");
    }
    // Any other answer becomes a readable text, so a comparison with the expected bytes fails and
    // shows what came instead.
    std::string bytes_of(const std::optional<host::Answer>& a) {
        if (!a || a->kind != host::Answer::Kind::Bytes) return "<not bytes: " + (a ? a->json : "none") + ">";
        return std::string(a->bytes.begin(), a->bytes.end());
    }

    // Members are built in this order: the constructor's body needs a and b, and p needs dir for
    // its settings path.
    std::string a = large_png(), b = all_bytes(513);
    TempDir dir;
    Program p;
    fs::path path;
};

json::Value parsed(const std::string& text) { return json::parse(text).value(); }

TEST(OpenPlanPicturesApart, AnswersTheDrawingAndHandsEachPictureOutOnceByItsKey) {
    PicturePlan t;
    // The plain open comes first and serves as the yardstick for the answer without pictures.
    const json::Value whole = parsed(t.p.ok("open_plan", t.args("")));
    json::Value apart = parsed(t.p.ok("open_plan", t.args()));
    const std::string key = apart.find("pictures")->as_string();
    EXPECT_EQ(key.size(), 36u);
    // The drawing is the whole answer's, every asset's data left empty.
    const json::Value& document = *apart.find("document");
    for (const char* id : {"img-a", "img-b"}) {
        EXPECT_EQ(document.find("assets")->find(id)->find("data")->as_string(), "");
        EXPECT_EQ(document.find("assets")->find(id)->find("mime")->as_string(),
                  whole.find("assets")->find(id)->find("mime")->as_string());
    }
    EXPECT_EQ(*document.find("customSymbols"), *whole.find("customSymbols"));

    // Wrong key, unknown id: nothing, and what is kept stays.
    struct Case {
        std::string key, id;
    };
    // The first key has the right length and is wrong in its first character only. The last id
    // looks like a path to the plan and must be treated as an unknown id, not as a file.
    for (const Case& c : {Case{"x" + key.substr(1), "img-a"}, Case{"", "img-a"}, Case{key, "img-c"},
                          Case{key, "../bilder.skplan"}}) {
        auto got = t.take(c.key, c.id);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->kind, host::Answer::Kind::Reject) << c.key << " " << c.id;
        EXPECT_EQ(parsed(got->json).find("code")->as_string(), "io");
    }
    // Taken in the opposite order to the document: each picture is found by its id, not by its
    // turn. Both still come whole after the refused calls.
    EXPECT_EQ(t.bytes_of(t.take(key, "img-b")), t.b);
    EXPECT_EQ(t.bytes_of(t.take(key, "img-a")), t.a);
    // Once only.
    EXPECT_EQ(t.take(key, "img-a")->kind, host::Answer::Kind::Reject);
    // Each reduced once too, after its bytes as well as before: then the pictures are let go. Bytes
    // that are no picture have no reduction.
    EXPECT_EQ(t.bytes_of(t.reduced(key, "img-b")), "");
    const std::string reduced = t.bytes_of(t.reduced(key, "img-a"));
    // Four 32-bit numbers come first: original width and height, then reduced width and height.
    // 2048 × 2 shrinks by 8 to 256 wide; the height would be a quarter of a pixel and stays at 1.
    // With 4 bytes a pixel that makes 16 + 1024 = 1040 bytes.
    ASSERT_EQ(reduced.size(), 16u + 256 * 1 * 4);
    EXPECT_EQ(le32(reduced, 0), 2048u);
    EXPECT_EQ(le32(reduced, 4), 2u);
    EXPECT_EQ(le32(reduced, 8), 256u);
    EXPECT_EQ(le32(reduced, 12), 1u);
    // Every source pixel is the same, so averaging cannot change the colour; another value would
    // mean swapped channels or a wrong offset.
    EXPECT_EQ(reduced.substr(16, 4), std::string("\x40\x50\x60\xff", 4));
    EXPECT_EQ(t.reduced(key, "img-a")->kind, host::Answer::Kind::Reject);
    EXPECT_TRUE(t.p.svc->plan_pictures.empty());
}

TEST(OpenPlanPicturesApart, ANewOpenLetsTheUntakenPicturesOfTheLastOneGo) {
    PicturePlan t;
    const std::string first = parsed(t.p.ok("open_plan", t.args())).find("pictures")->as_string();
    const std::string second = parsed(t.p.ok("open_plan", t.args())).find("pictures")->as_string();
    EXPECT_NE(first, second);
    // The id exists in both opens, so only the outdated key can be the reason for the refusal.
    EXPECT_EQ(t.take(first, "img-a")->kind, host::Answer::Kind::Reject);
    EXPECT_EQ(t.bytes_of(t.take(second, "img-a")), t.a);
}

TEST(OpenPlanPicturesApart, AReadAheadAnswersTheSame) {
    PicturePlan t;
    const std::string fresh = t.p.ok("open_plan", t.args());
    keep_plan_prefetch(*t.p.svc, PlanPrefetch::start(t.path.string()));
    // Waits for the bytes, so that the open really finds a finished read.
    ASSERT_TRUE(t.p.svc->plan_prefetch->wait_for_bytes());
    json::Value ahead = parsed(t.p.ok("open_plan", t.args()));
    // Only the documents are compared: the key is new with each open, so the whole answers differ.
    EXPECT_EQ(*ahead.find("document"), *parsed(fresh).find("document"));
    const std::string key = ahead.find("pictures")->as_string();
    EXPECT_EQ(t.bytes_of(t.take(key, "img-a")), t.a);
    EXPECT_EQ(t.bytes_of(t.take(key, "img-b")), t.b);
    // And the plain open still carries the pictures inline.
    EXPECT_EQ(
        parsed(t.p.ok("open_plan", t.args(""))).find("assets")->find("img-b")->find("data")->as_string(),
        base64_encode(t.b));
}

}  // namespace
}  // namespace sk::cmd
