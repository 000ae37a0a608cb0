// The pretty text of documents: the canonical sample round trip, the canonical form of a lenient
// input, the layout rules, sink failures and the values the writer refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "document_test_util.hpp"
#include "model/document/document_json.hpp"

namespace sk::doc {
namespace {

using testkit::fixture;
using testkit::pretty;

// ASSERT macros need a function returning void, so a failed read is recorded with EXPECT and an
// empty Document is returned. The calling test carries on with that.
Document read_fixture(const std::string& name) {
    auto d = read_document_json(fixture(name));
    EXPECT_TRUE(d.ok()) << (d ? "" : d.error().message);
    return d ? std::move(d).value() : Document{};
}

TEST(DocumentText, CanonicalSampleWritesBackByteForByte) {
    const std::string text = fixture("document_canonical.json");
    const Document d = read_fixture("document_canonical.json");
    auto written = document_json_text(d);
    // The result is dereferenced next, so a failed write has to end the test here.
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, text);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '}') << "no line feed after the root object";

    // The sample holds what it claims to hold.
    std::size_t kinds_seen = 0;
    // Each entity sets the bit of its variant index, so repeated kinds change nothing. An entity
    // of index 7 sets 128, and indexes 0 to 13 together give 16383, the value compared below.
    for (const Entity& e : d.pages[0].layers[0].entities) kinds_seen |= std::size_t{1} << e.index();
    EXPECT_EQ(kinds_seen, (std::size_t{1} << 14) - 1) << "all fourteen entity kinds";
    // The position in the sample counts here: the eighth entity must be the group whose first
    // child is a group that again starts with a group. Each pointer is asserted before the next
    // step goes through it.
    const auto* g1 = d.pages[0].layers[0].entities[7].get_if<entity::Group>();
    ASSERT_NE(g1, nullptr);
    const auto* g2 = g1->children[0].get_if<entity::Group>();
    ASSERT_NE(g2, nullptr);
    EXPECT_NE(g2->children[0].get_if<entity::Group>(), nullptr) << "groups three deep";
    ASSERT_TRUE(d.pages[0].title_block.legend.has_value());
    EXPECT_EQ(d.pages[0].title_block.legend->items.size(), 4u);
    EXPECT_TRUE(d.walk.has_value());
    EXPECT_EQ(d.findings.size(), 2u);
}

// The writer fills its buffer in place wherever a line, key or number fits; whatever the buffer
// size, and so wherever a piece meets the buffer's end, the bytes are the same.
TEST(DocumentText, SameBytesWhereverTheBufferEnds) {
    const std::string text = fixture("document_canonical.json");
    const Document d = read_fixture("document_canonical.json");
    std::string compact;
    {
        // The compact reference is made once with the default buffer. write_json leaves the end of
        // the output to finish(), so the string is complete only after that call.
        json::StringSink sink(compact);
        json::CompactJsonWriter w(sink);
        ASSERT_TRUE(write_json(w, d).ok());
        ASSERT_TRUE(w.finish().ok());
    }
    // Moving the size by one byte at a time shifts every buffer boundary across the text, so keys,
    // numbers and line starts are cut at different places in each round.
    for (std::size_t size = 64; size <= 400; ++size) {
        std::string out;
        json::StringSink sink(out);
        json::PrettyJsonWriter pretty_writer(sink, json::WriterOptions{.buffer_size = size});
        // No finish() follows here, unlike the compact run below: serialize_document must have
        // delivered the last buffered bytes itself, since the text is compared at once.
        ASSERT_TRUE(serialize_document(d, pretty_writer).ok());
        ASSERT_EQ(out, text) << "buffer of " << size;
        // Both writers of a round share the sink, which writes into this string. Without the clear
        // the compact text would be appended to the pretty one.
        out.clear();
        json::CompactJsonWriter compact_writer(sink, json::WriterOptions{.buffer_size = size});
        ASSERT_TRUE(write_json(compact_writer, d).ok());
        ASSERT_TRUE(compact_writer.finish().ok());
        ASSERT_EQ(out, compact) << "buffer of " << size;
    }
}

TEST(DocumentText, LenientInputIsWrittenInCanonicalForm) {
    const Document d = read_fixture("document_lenient.json");
    auto written = document_json_text(d);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, fixture("document_lenient_written.json"));
    // Reading the canonical text again gives the same document.
    auto again = read_document_json(*written);
    // Comparing the documents as well as the text shows that the canonical form loses nothing the
    // model holds, even where the input was spelled differently.
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(*again == d);
}

TEST(DocumentText, MinimalDocumentHasThreeMembers) {
    Document d;
    // The four values fill title, created, modified and appVersion in that order. An empty page
    // list is still written as [], while the absent walk and the empty findings leave no key at
    // all.
    d.meta = {"T", "c", "m", "v"};
    auto written = document_json_text(d);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written,
              "{\n"
              "  \"schemaVersion\": 1,\n"
              "  \"meta\": {\n"
              "    \"title\": \"T\",\n"
              "    \"created\": \"c\",\n"
              "    \"modified\": \"m\",\n"
              "    \"appVersion\": \"v\"\n"
              "  },\n"
              "  \"pages\": []\n"
              "}");
}

TEST(DocumentText, LayoutOfListsAndEmptyRecords) {
    entity::Wall wall;
    wall.id = "w";
    // Whole numbers in float members keep a fraction, so -3 is written as -3.0, and the thickness
    // that was not set appears as 0.0.
    wall.points = {{12.5, -3}};
    EXPECT_EQ(pretty(Entity(wall)),
              "{\n"
              "  \"type\": \"wall\",\n"
              "  \"id\": \"w\",\n"
              "  \"points\": [\n"
              "    {\n"
              "      \"x\": 12.5,\n"
              "      \"y\": -3.0\n"
              "    }\n"
              "  ],\n"
              "  \"thickness\": 0.0\n"
              "}");
    // A record with nothing to write stays on one line as {}, and an empty list as [], with no
    // line feed between the brackets.
    EXPECT_EQ(pretty(ObjectInfo{}), "{}");
    EXPECT_EQ(pretty(Layer{"l", "n", true, false, {}}),
              "{\n  \"id\": \"l\",\n  \"name\": \"n\",\n  \"visible\": true,\n  \"locked\": false,\n"
              "  \"entities\": []\n}");
}

// Fails once `budget` bytes have been accepted and counts what it is offered afterwards.
class FailingSink final : public json::ByteSink {
  public:
    explicit FailingSink(std::size_t budget) : budget_(budget) {}
    // A piece is taken whole or not at all. With a budget of 100, a piece of 64 bytes leaves 36,
    // and a second one of 64 is refused, so accepted stays at 64 bytes.
    Result<void, json::SinkError> write(std::string_view bytes) override {
        if (failed_) {
            // The later error carries a different code from the first, so a writer that kept going
            // and reported the last error would be noticed.
            ++calls_after_failure;
            return Err{json::SinkError{5, "again"}};
        }
        if (bytes.size() > budget_) {
            failed_ = true;
            return Err{json::SinkError{28, "Kein Platz auf dem Gerät"}};
        }
        budget_ -= bytes.size();
        accepted += bytes;
        return {};
    }
    std::string accepted;
    int calls_after_failure = 0;

  private:
    std::size_t budget_;
    bool failed_ = false;
};

TEST(DocumentText, SinkFailureEndsTheWrite) {
    const Document d = read_fixture("document_canonical.json");
    FailingSink sink(100);
    // The small buffer forces several writes to the sink, so the failure comes in the middle of
    // the document and not only at the final flush.
    json::PrettyJsonWriter writer(sink, json::WriterOptions{.buffer_size = 64});
    auto r = serialize_document(d, writer);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().fault, WriteFault::Sink);
    EXPECT_EQ(r.error().sink.code, 28);
    // The first error must stop the writer: it is the one reported, and nothing more may be
    // offered to the sink after it.
    EXPECT_EQ(sink.calls_after_failure, 0);
    EXPECT_LE(sink.accepted.size(), 100u);
    EXPECT_EQ(write_error_text(r.error()),
              "Das Dokument konnte nicht geschrieben werden: Kein Platz auf dem Gerät");
}

// Wraps the entity in one layer on one page and leaves the rest at its defaults. The entity is
// moved at each step, so a deep group chain is not copied on its way in.
Document with_entity(Entity e) {
    Document d;
    Page p;
    Layer l;
    l.entities.push_back(std::move(e));
    p.layers.push_back(std::move(l));
    d.pages.push_back(std::move(p));
    return d;
}

TEST(DocumentText, NonFiniteFloatIsRefusedNotWrittenAsNull) {
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        entity::Text t;
        // The coordinate is a required float. The reader refuses null for a plain float, so
        // writing null here would produce a file that cannot be opened again.
        t.position.x = bad;
        auto r = document_json_text(with_entity(t));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().fault, WriteFault::NonFinite);
        EXPECT_NE(write_error_text(r.error()).find("ungültige Zahl"), std::string::npos);
    }
    // An optional float that is not finite becomes null, which reads back as absent.
    Document d;
    Page p;
    p.title_block.legend = LegendContent{};
    // The legend itself must exist, because its optional text size is the member under test.
    p.title_block.legend->text_size = std::nan("");
    d.pages.push_back(p);
    auto text = document_json_text(d);
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text->find("\"textSize\": null"), std::string::npos);
    auto back = read_document_json(*text);
    ASSERT_TRUE(back.ok());
    EXPECT_FALSE(back->pages[0].title_block.legend->text_size.has_value());
}

// A chain of groups, the innermost empty; built and taken apart without recursion.
Entity group_chain(std::size_t depth) {
    Entity inner = entity::Group{};
    // Starting at 1 counts the innermost group, so a depth of 3 wraps twice and gives three
    // groups. Depths 0 and 1 both give a single empty group.
    for (std::size_t i = 1; i < depth; ++i) {
        entity::Group g;
        g.children.push_back(std::move(inner));
        // The old chain has just been moved into g, so inner is free to take the new outer group.
        // Moving keeps each step cheap however long the chain is.
        inner = std::move(g);
    }
    return inner;
}

TEST(DocumentText, NeverWritesWhatItsReaderRefuses) {
    // A document of nested groups sits at JSON depth 7 + 2 * (groups - 1), plus one for the
    // innermost children array; around the parser's bound the writer and reader agree.
    for (std::size_t groups : {59u, 60u, 61u, 62u}) {
        const Document d = with_entity(group_chain(groups));
        auto written = document_json_text(d);
        std::string unbounded;
        json::StringSink sink(unbounded);
        json::PrettyJsonWriter w(sink);
        // The raised limit lets the writer produce the text that it refuses by default, 130 levels
        // for 62 groups, so the reader can be asked about it independently.
        ASSERT_TRUE(write_json(w, d, WriteOptions{.depth_limit = 1000}).ok());
        ASSERT_TRUE(w.finish().ok());
        auto read = read_document_json(unbounded);
        // The first check only demands agreement between writer and reader; the second pins the
        // bound, so both cannot drift together unnoticed.
        EXPECT_EQ(written.ok(), read.ok()) << groups << " groups";
        EXPECT_EQ(written.ok(), groups <= 60) << groups << " groups";
        if (written.ok()) {
            EXPECT_EQ(*written, unbounded);
        } else {
            EXPECT_EQ(written.error().fault, WriteFault::TooDeep);
        }
    }
}

TEST(DocumentText, VeryDeepGroupsAreRefusedWithoutCrashing) {
    // As text: the parse stops at its nesting bound.
    std::string text = R"({"schemaVersion":1,"meta":["","","",""],"pages":[["p","n","custom",)"
                       R"(["A4","portrait",[0,0,0,0],[1],["mm","deg"]],)"
                       R"(["t",[0,0,1,1],["title","","",[0,0,1,1],1],[],[0,0,1,1],["placeholder"],null,[]],)"
                       R"([["l","n",true,false,[)";
    const std::size_t depth = 100000;
    for (std::size_t i = 0; i < depth; ++i) text += R"({"type":"group","id":"g","children":[)";
    for (std::size_t i = 0; i < depth; ++i) text += "]}";
    text += R"(]]],[0,0,1,1]]]})";
    auto r = read_document_json(text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().stage, DocumentJsonError::Stage::Parse);
    // rfind with position 0 is a prefix test; the parser may add the position in the text after
    // these words.
    EXPECT_EQ(r.error().message.rfind("recursion limit exceeded", 0), 0u) << r.error().message;

    // In memory: copied, written (refused) and destroyed, none of it recursing.
    const Document d = with_entity(group_chain(depth));
    Document copy = d;
    EXPECT_EQ(copy.pages[0].layers[0].entities.size(), 1u);
    auto written = document_json_text(copy);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().fault, WriteFault::TooDeep);
    EXPECT_NE(write_error_text(written.error()).find("zu tief verschachtelt"), std::string::npos);
}

TEST(DocumentText, DeepValueBuiltInMemoryIsRefusedByTheReader) {
    // Values that no parse yields: groups nested far beyond the parser's bound.
    auto group = [](json::Value children) {
        json::Object g;
        g.push_back({"children", std::move(children)});
        g.push_back({"id", json::Value::string("g")});
        g.push_back({"type", json::Value::string("group")});
        return json::Value::object(std::move(g));
    };
    // The innermost group has an empty children array. Each round of the loop moves the value into
    // a new array and wraps that, giving 100001 groups without copying the nested part.
    json::Value v = group(json::Value::array());
    for (int i = 0; i < 100000; ++i) {
        json::Array a;
        a.push_back(std::move(v));
        v = group(json::Value::array(std::move(a)));
    }
    auto r = read_json_value<Entity>(std::move(v));
    ASSERT_FALSE(r.ok());
    // The whole message is compared here, since a value built in memory has no text position to
    // append.
    EXPECT_EQ(r.error().message, "recursion limit exceeded");
}

TEST(DocumentText, CompactFormOfTheSameTables) {
    const Document d = read_fixture("document_lenient.json");
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    ASSERT_TRUE(write_json(w, d).ok());
    ASSERT_TRUE(w.finish().ok());
    // The space after Blatt is the sixth character of that title, hence the offset of 5. If it is
    // the first blank or line feed found, nothing before it was put there by the layout.
    EXPECT_EQ(out.find_first_of(" \n"), out.find("Blatt 1") + 5) << "no blanks but inside texts";
    auto back = read_document_json(out);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(*back == d);
}

}  // namespace
}  // namespace sk::doc
