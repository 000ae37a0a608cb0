// The records of the command channel: one table each, read the same from "document.json", from a
// command argument and from a JSON text of its own (where repeated keys and positions show), and
// the compact replies written from the same tables.

#include "model/document/command_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "document_test_util.hpp"
#include "model/document/document_json.hpp"
#include "model/document/record_json.hpp"

namespace sk::doc {
namespace {

using testkit::fixture;
using testkit::parse_or_die;

// Success collapses to the word "reads", so one string comparison covers both outcomes: a row
// expecting a message fails visibly when the input is accepted, and the reverse. The text is
// parsed before the record reader sees it, so these messages carry no line or column.
template <class T>
std::string argument_message(std::string_view text) {
    auto r = read_argument<T>(parse_or_die(text));
    return r ? std::string("reads") : r.error().message;
}

// The counterpart of argument_message for a text that the reader scans itself. Its messages end in
// " at line N column M", and faults that a parsed value no longer shows, such as a repeated key,
// can still be reported.
template <class T>
std::string text_message(std::string_view text) {
    auto r = read_json_text<T>(text);
    return r ? std::string("reads") : r.error().message;
}

// The check is EXPECT and not ASSERT because ASSERT can only be used in functions returning void.
// A failed write therefore records its own failure here and then yields an empty string, which
// keeps the result from being dereferenced without a value.
template <class T>
std::string reply(const T& value) {
    auto r = reply_json(value);
    EXPECT_TRUE(r.ok());
    return r ? *r : std::string();
}

// Reads the argument and writes it back as a reply; a failure comes back as its message.
template <class T>
std::string round(std::string_view text) {
    auto r = read_argument<T>(parse_or_die(text));
    // The "error: " prefix keeps a refusal apart from a reply in the expected strings. A value
    // that reads but cannot be written gives an empty string, with the failure already recorded by
    // reply().
    return r ? reply(*r) : "error: " + r.error().message;
}

// ---- one document, three sources ----

TEST(SourceModes, OneDocumentReadsEqualFromEverySource) {
    const std::string text = fixture("document_canonical.json");
    auto from_file = read_document_json(text);
    // Each result has to be asserted before the comparisons at the end, since those dereference
    // all three. The streamed message shows why a source refused the document.
    ASSERT_TRUE(from_file.ok()) << from_file.error().message;
    auto from_argument = read_argument<Document>(parse_or_die(text));
    ASSERT_TRUE(from_argument.ok()) << from_argument.error().message;
    auto from_text = read_json_text<Document>(text);
    ASSERT_TRUE(from_text.ok()) << from_text.error().message;
    // The file reading serves as the reference for both comparisons. If argument and text each
    // equal it, they also agree with one another, so no third comparison is needed.
    EXPECT_TRUE(*from_file == *from_argument);
    EXPECT_TRUE(*from_file == *from_text);
}

// Two round trips per fixture: value to pretty text and back, then value to compact reply and
// back. An ASSERT that fails leaves the whole test, so a fault in the first fixture also hides the
// result of the second.
TEST(SourceModes, PrettyDocumentRereadAsAnArgumentIsEqual) {
    for (const char* name : {"document_canonical.json", "document_lenient.json"}) {
        auto original = read_document_json(fixture(name));
        ASSERT_TRUE(original.ok()) << name;
        auto pretty = document_json_text(*original);
        ASSERT_TRUE(pretty.ok());
        auto again = read_argument<Document>(parse_or_die(*pretty));
        ASSERT_TRUE(again.ok()) << again.error().message;
        // The documents are compared as values, not as texts. A fixture may therefore be spelled
        // differently from what the writer produces, as long as nothing is lost or changed on the
        // way through.
        EXPECT_TRUE(*again == *original) << name;
        // The reply of the same document is the pretty text without its blanks.
        auto compact = reply_json(*original);
        ASSERT_TRUE(compact.ok());
        auto from_reply = read_argument<Document>(parse_or_die(*compact));
        ASSERT_TRUE(from_reply.ok());
        EXPECT_TRUE(*from_reply == *original) << name;
    }
}

TEST(SourceModes, WhereTextAndValueDiffer) {
    // The last of repeated keys wins in a parsed value; a text of its own refuses the second.
    const std::string repeated = R"({"user":"a","user":"b"})";
    EXPECT_EQ(argument_message<LockOwner>(repeated), "reads");
    // The column is that of the second key's opening quote: the brace is 1, "user" takes 2 to 7,
    // the colon 8, "a" 9 to 11, the comma 12, so the repeated key starts at 13.
    EXPECT_EQ(text_message<LockOwner>(repeated), "duplicate field `user` at line 1 column 13");
    // A value's keys are met in byte order, a text's in the order written.
    const std::string two_faults = R"({"title":1,"created":2})";
    // Both members are wrong, and only the first one met is reported. In byte order "created"
    // comes before "title", so the parsed value complains about 2, while the text complains about
    // 1, which stands at column 10.
    EXPECT_EQ(argument_message<DocumentMeta>(two_faults), "invalid type: integer `2`, expected a string");
    EXPECT_EQ(text_message<DocumentMeta>(two_faults),
              "invalid type: integer `1`, expected a string at line 1 column 10");
    // Legend texts given twice: the later text replaces the earlier in both.
    auto info = read_json_text<ObjectInfo>(R"({"legendTexts":{"en":"Exit","de":"Ausgang","en":"Way out"}})");
    ASSERT_TRUE(info.ok()) << info.error().message;
    // Unlike the members of a record, the keys of this map may repeat in a text. The reply also
    // shows that the languages are written in key order: "de" comes first although the input began
    // with "en".
    EXPECT_EQ(reply(*info), R"({"legendTexts":{"de":"Ausgang","en":"Way out"}})");
}

// ---- JSON-text mode: messages with where reading stopped ----

struct TextCase {
    // Label of the row, printed when it fails; the check itself doesn't use it.
    const char* what;
    std::string text;
    // The complete expected message with its position, or "reads" when the text has to be
    // accepted.
    std::string message;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the same
// namespace as the type. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class TextMessages : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextMessages, ExactTextWithPosition) {
    const TextCase& c = GetParam();
    // Every row is read as a SymbolLibrary, so the faults in entities and assets are reached
    // through the whole nesting of that record. The full message is compared, which makes the
    // wording and the position part of the contract.
    EXPECT_EQ(text_message<SymbolLibrary>(c.text), c.message) << c.text;
}

// A balanced run of empty arrays, one inside the other: a depth of 2 gives "[[]]". Being valid
// JSON at any depth, it can only be refused for its type or for exceeding the depth limit.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

const std::string kSymbolStart = "{\"symbols\": [\n  {\"id\": \"s1\", \"name\": \"Tür\", \"children\": [\n";

// Lines and columns count from 1. A repeated key is reported at its opening quote, a missing field
// at the brace closing its object, and a text that ends too early one past its last character. In
// the depth rows three objects surround the arrays: 3 + 124 = 127 levels are still scanned and
// fail only on the type, while with 125 arrays the 128th opening is refused. That bracket follows
// 23 characters of prefix, so it stands at 23 + 125 = 148.
const TextCase kTextCases[] = {
    {"empty library", "{}", "reads"},
    {"blanks around", " \n{\"symbols\":[]}\n\t", "reads"},
    {"repeated symbol key", "{\"symbols\": [\n  {\"id\": \"a\",\n   \"id\": \"b\"}]}",
     "duplicate field `id` at line 3 column 4"},
    {"repeated entity tag", kSymbolStart + "    {\"type\": \"wall\", \"type\": \"wall\"}]}]}",
     "duplicate field `type` at line 3 column 22"},
    {"repeated entity key", kSymbolStart + "    {\"type\": \"text\", \"id\": \"t\", \"id\": \"u\"}]}]}",
     "duplicate field `id` at line 3 column 33"},
    {"missing children", "{\"symbols\": [{\"id\": \"a\", \"name\": \"b\"}]}",
     "missing field `children` at line 1 column 37"},
    {"symbols not a list", "{\"symbols\": 5}",
     "invalid type: integer `5`, expected a sequence at line 1 column 13"},
    {"nothing at all", "", "EOF while parsing a value at line 1 column 1"},
    {"blanks only", "  \n ", "EOF while parsing a value at line 2 column 2"},
    {"list not closed", "{\"symbols\": [", "EOF while parsing a list at line 1 column 14"},
    {"two elements without comma", "{\"symbols\": [{} {}]}", "expected `,` or `]` at line 1 column 17"},
    {"comma before the bracket", "{\"symbols\": [{},]}", "trailing comma at line 1 column 17"},
    {"something after the value", "{} x", "trailing characters at line 1 column 4"},
    {"127 levels read", "{\"assets\":{\"a\":{\"mime\":" + nested_arrays(124) + "}}}",
     "invalid type: sequence, expected a string at line 1 column 24"},
    {"one level past the limit", "{\"assets\":{\"a\":{\"mime\":" + nested_arrays(125) + "}}}",
     "recursion limit exceeded at line 1 column 148"},
};

// GoogleTest numbers the instances by their place in the table, so inserting a row shifts the
// numbers of all later ones. The printed label is the steadier way to find a row.
INSTANTIATE_TEST_SUITE_P(SymbolLibraryFile, TextMessages, ::testing::ValuesIn(kTextCases));

TEST(TextMode, UploadAndDraftAreReadFromTheirOwnText) {
    // One finding is given as an object and one as an array. The array is read by position (id,
    // pageId, x, y, number), so the 7 becomes the number, and the members it leaves off get the
    // same defaults as those missing from the object.
    auto upload = read_json_text<TavoUpload>(
        R"({"planId":"p","findings":[{"id":"f","pageId":"pg","x":1,"y":2},["g","pg",3,4,7]]})");
    ASSERT_TRUE(upload.ok()) << upload.error().message;
    // Members that were absent from the input are written out with their defaults, and integers
    // given for x and y come back as floats, 1 as 1.0.
    EXPECT_EQ(
        reply(*upload),
        R"({"planId":"p","findings":[)"
        R"({"id":"f","pageId":"pg","x":1.0,"y":2.0,"number":0,"title":"","note":"","status":"","created":"","author":"","photos":[]},)"
        R"({"id":"g","pageId":"pg","x":3.0,"y":4.0,"number":7,"title":"","note":"","status":"","created":"","author":"","photos":[]}]})");
    EXPECT_EQ(text_message<TavoUpload>(
                  "{\"planId\":\"p\",\"findings\":[{\"id\":\"f\",\n\"pageId\":\"pg\",\"y\":2}]}"),
              "missing field `x` at line 2 column 20");
    // The fault lies three lists and objects deep, and the position is that of the offending
    // element itself: the 1 inside "photos" is character 73.
    EXPECT_EQ(text_message<TavoUpload>(
                  R"({"planId":"p","findings":[{"id":"f","pageId":"pg","x":1,"y":2,"photos":[1]}]})"),
              "invalid type: integer `1`, expected a string at line 1 column 73");

    // Complete except for the logo, which names the kind "dataUri" without giving the member that
    // this kind requires. The margins are in array form, which is accepted here too.
    const std::string draft =
        R"({"planType":"escape-rescue","sheet":{"format":"A3","orientation":"landscape","margins":[10,10,10,10]},)"
        R"("scale":{"ratio":100},"units":{"length":"mm","angle":"deg"},)"
        R"("titleBlock":{"templateId":null,"logo":{"kind":"dataUri"},"fields":{},"legendLanguages":[]}})";
    // The missing member is reported at the brace closing the logo object, character 219, and not
    // at the end of the title block or of the draft.
    EXPECT_EQ(text_message<NewPlanDraft>(draft), "missing field `dataUri` at line 1 column 219");
}

// ---- records read from command arguments ----

struct ArgCase {
    const char* what;
    // A pointer to one instantiation of round(), so rows for records of different types can share
    // one table and one test body. The record type of a row is fixed by which instantiation it
    // names.
    std::string (*read)(std::string_view);
    std::string input;
    std::string result;  // the reply written back, or "error: " and the message
};

void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.what; }

// Holds no state; the rows are independent of each other and may run in any order.
class ArgumentRecords : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ArgumentRecords, ReadAndWrittenBack) {
    const ArgCase& c = GetParam();
    // Replies are compared as exact text, so member order, defaults that are written or left out,
    // and the ".0" of whole floats all count. An integer 420 for a float member is expected back
    // as 420.0, but numbers inside passed-on findings keep their own form: 1 stays 1.
    EXPECT_EQ(c.read(c.input), c.result) << c.input;
}

// Some rules the rows fix: unknown members are dropped; of several missing fields the first in the
// record's own order is named, so a layer lacking both name and visible reports name; a wrong
// value is reported ahead of missing fields. Array forms are checked for length, and whether the
// tail may be left off depends on the record: a session of three elements reads with null
// findings, while a template of five is refused although an object may omit the legend. 1e39 is
// refused for f32 because the largest float is about 3.4e38.
const ArgCase kArgCases[] = {
    // DXF export layers and their primitives
    {"layer with an extra key", round<PrimitiveLayer>, R"({"name":"A","visible":true,"items":[],"color":5})",
     R"({"name":"A","visible":true,"items":[]})"},
    {"layer without visible", round<PrimitiveLayer>, R"({"name":"A","items":[]})",
     "error: missing field `visible`"},
    {"layer without name and visible", round<PrimitiveLayer>, R"({"items":[]})",
     "error: missing field `name`"},
    {"layers as an object", round<std::vector<PrimitiveLayer>>, "{}",
     "error: invalid type: map, expected a sequence"},
    {"polyline without width", round<Primitive>, R"({"kind":"polyline","points":[],"closed":false})",
     R"({"kind":"polyline","points":[],"closed":false,"width":0.0})"},
    {"text primitive without rotation, with a stray width", round<Primitive>,
     R"({"kind":"text","position":{"x":0,"y":0},"text":"A","size":250,"width":3})",
     R"({"kind":"text","position":{"x":0.0,"y":0.0},"text":"A","size":250.0,"rotation":0.0})"},
    {"polyline without closed", round<Primitive>, R"({"kind":"polyline","points":[]})",
     "error: missing field `closed`"},
    {"polyline without points and closed", round<Primitive>, R"({"kind":"polyline"})",
     "error: missing field `points`"},
    {"unknown primitive", round<Primitive>, R"({"kind":"circle"})",
     "error: unknown variant `circle`, expected `polyline` or `text`"},
    {"primitive without kind", round<Primitive>, R"({"points":[]})", "error: missing field `kind`"},
    {"width null", round<Primitive>, R"({"kind":"polyline","points":[],"closed":true,"width":null})",
     "error: invalid type: null, expected f64"},
    {"primitive array form", round<Primitive>, R"(["polyline",[[1,2]],true])",
     R"({"kind":"polyline","points":[{"x":1.0,"y":2.0}],"closed":true,"width":0.0})"},
    {"primitive as a number", round<Primitive>, "5",
     "error: invalid type: integer `5`, expected internally tagged enum Primitive"},
    // tables
    {"table with mixed cells", round<Table>, R"({"title":"T","headers":["a"],"rows":[[3,2.5,-7,"3"],[]]})",
     R"({"title":"T","headers":["a"],"rows":[[3.0,2.5,-7.0,"3"],[]]})"},
    {"row not an array", round<Table>, R"({"title":"T","headers":[],"rows":[[],5]})",
     "error: invalid type: integer `5`, expected a sequence"},
    {"table as an array", round<Table>, R"(["T",[],[]])", R"({"title":"T","headers":[],"rows":[]})"},
    // templates
    {"template without legend", round<Template>,
     R"({"id":"t","planType":"custom","name":"N","defaultTitle":"D","titleBlock":)"
     R"({"width":180,"titleHeight":12,"rowHeight":8,"logoWidth":40,"columns":2,"fontSize":2.5,"titleFontSize":5,)"
     R"("fields":[{"key":"k","label":"L"},["w","W",true]]}})",
     R"({"id":"t","planType":"custom","name":"N","defaultTitle":"D","titleBlock":)"
     R"({"width":180.0,"titleHeight":12.0,"rowHeight":8.0,"logoWidth":40.0,"columns":2,"fontSize":2.5,)"
     R"("titleFontSize":5.0,"fields":[{"key":"k","label":"L"},{"key":"w","label":"W","wide":true}]},"legend":null})"},
    {"template name and title block wrong", round<Template>, R"({"name":5,"titleBlock":"x"})",
     "error: invalid type: integer `5`, expected a string"},
    {"template without title block and default title", round<Template>,
     R"({"id":"t","planType":"custom","name":"N"})", "error: missing field `defaultTitle`"},
    {"template of five elements", round<Template>, R"(["t","custom","N","D",[0,0,0,0,0,0,0,[]]])",
     "error: invalid length 5, expected struct Template with 6 elements"},
    {"template of seven elements", round<Template>, R"(["t","custom","N","D",[0,0,0,0,0,0,0,[]],null,1])",
     "error: invalid length 7, expected fewer elements in array"},
    {"legend with width alone", round<LegendLayout>, R"({"width":10})", "error: missing field `height`"},
    {"columns as a float", round<TitleBlockLayout>, R"({"columns":2.0})",
     "error: invalid type: floating point `2.0`, expected usize"},
    {"columns negative", round<TitleBlockLayout>, R"({"columns":-1})",
     "error: invalid value: integer `-1`, expected usize"},
    {"wide null", round<FieldSpec>, R"({"key":"k","label":"l","wide":null})",
     "error: invalid type: null, expected a boolean"},
    {"field spec without key and label", round<FieldSpec>, "{}", "error: missing field `key`"},
    {"field spec of one element", round<FieldSpec>, R"(["k"])",
     "error: invalid length 1, expected struct FieldSpec with 3 elements"},
    // rendered pages
    {"page sizes as integers", round<PageSvg>, R"({"svg":"<svg/>","widthMm":420,"heightMm":297})",
     R"({"svg":"<svg/>","widthMm":420.0,"heightMm":297.0})"},
    {"page width as text", round<PageSvg>, R"({"svg":"","widthMm":"297","heightMm":210})",
     R"(error: invalid type: string "297", expected f32)"},
    {"page width beyond the float range", round<PageSvg>, R"({"svg":"","widthMm":1e39,"heightMm":210})",
     "error: invalid value: floating point `1e+39`, expected f32"},
    // the companion
    {"session without findings", round<TavoSession>, R"({"planId":"p","title":"T","pages":[]})",
     R"({"planId":"p","title":"T","pages":[],"findings":null})"},
    {"session findings passed on", round<TavoSession>,
     R"({"planId":"p","title":"T","pages":[["i","n","<svg/>",297,210]],"findings":[{"z":1,"a":[true,-2,0.5]}]})",
     R"({"planId":"p","title":"T","pages":[{"id":"i","name":"n","svg":"<svg/>","widthMm":297.0,"heightMm":210.0}],)"
     R"("findings":[{"a":[true,-2,0.5],"z":1}]})"},
    {"session of three elements", round<TavoSession>, R"(["p","T",[]])",
     R"({"planId":"p","title":"T","pages":[],"findings":null})"},
    {"session of two elements", round<TavoSession>, R"(["p","T"])",
     "error: invalid length 2, expected struct TavoSession with 4 elements"},
    {"session without pages", round<TavoSession>, R"({"planId":"p","title":"T"})",
     "error: missing field `pages`"},
    {"published", round<Published>, R"({"id":42,"token":"abc","extra":1})", R"({"id":42,"token":"abc"})"},
    {"published without token", round<Published>, R"({"id":42})", "error: missing field `token`"},
    {"published id with a fraction", round<Published>, R"({"id":4.5,"token":"t"})",
     "error: invalid type: floating point `4.5`, expected i64"},
    // drafts
    {"draft wrong plan type and units", round<NewPlanDraft>, R"({"units":5,"planType":5})",
     "error: invalid type: integer `5`, expected string or map"},
    {"draft lacking sheet and units", round<NewPlanDraft>, R"({"planType":"custom","scale":[1]})",
     "error: missing field `sheet`"},
    {"title-block draft with template null", round<TitleBlockDraft>,
     R"({"templateId":null,"logo":{"kind":"placeholder","dataUri":"x"},"fields":{"b":"2","a":"1"},"legendLanguages":["de"]})",
     R"({"templateId":null,"logo":{"kind":"placeholder"},"fields":{"a":"1","b":"2"},"legendLanguages":["de"]})"},
    {"title-block draft fields as an array", round<TitleBlockDraft>,
     R"({"logo":{"kind":"placeholder"},"fields":[],"legendLanguages":[]})",
     "error: invalid type: sequence, expected a map"},
    {"logo in array form", round<LogoRef>, R"(["dataUri","data:image/png;base64,AA=="])",
     R"({"kind":"dataUri","dataUri":"data:image/png;base64,AA=="})"},
    {"logo array too long", round<LogoRef>, R"(["placeholder",1])",
     "error: invalid length 1, expected 0 elements in sequence"},
    {"logo array short", round<LogoRef>, R"(["dataUri"])",
     "error: invalid length 0, expected struct variant LogoRef::DataUri with 1 element"},
    {"units one-key object", round<Units>, R"({"length":{"m":null},"angle":"gon"})",
     R"({"length":"m","angle":"gon"})"},
    {"unit spelled in capitals", round<Units>, R"({"length":"M","angle":"deg"})",
     "error: unknown variant `M`, expected one of `mm`, `cm`, `m`"},
    {"scale of two elements", round<Scale>, "[1,2]",
     "error: invalid length 2, expected fewer elements in array"},
    // the user's library
    {"empty library", round<SymbolLibrary>, "{}", R"({"symbols":[],"assets":{}})"},
    {"library assets as an array", round<SymbolLibrary>, R"({"assets":[]})",
     "error: invalid type: sequence, expected a map"},
    {"custom symbol info a number", round<SymbolLibrary>,
     R"({"symbols":[{"id":"a","name":"b","children":[],"info":3}]})",
     "error: invalid type: integer `3`, expected struct ObjectInfo"},
};

// The prefix makes the suite "All/ArgumentRecords", so the plain tests below that use the name
// ArgumentRecords form a separate suite and do not clash with this fixture.
INSTANTIATE_TEST_SUITE_P(All, ArgumentRecords, ::testing::ValuesIn(kArgCases));

TEST(ArgumentRecords, PageSizesAreSinglePrecision) {
    auto page = read_argument<PageSvg>(parse_or_die(R"({"svg":"","widthMm":0.1,"heightMm":297})"));
    ASSERT_TRUE(page.ok());
    // 0.1 has no exact binary form, so the float and the double nearest to it differ. Comparing
    // with 0.1f passes only if the value was narrowed to single precision; 297 is exact in both
    // and would not show the difference.
    EXPECT_EQ(page->width_mm, 0.1f);
    EXPECT_EQ(page->height_mm, 297.0f);
    auto wide = read_argument<TitleBlockLayout>(parse_or_die(
        R"({"width":0,"titleHeight":0,"rowHeight":0,"logoWidth":0,"columns":18446744073709551615,"fontSize":0,"titleFontSize":0,"fields":[]})"));
    ASSERT_TRUE(wide.ok()) << wide.error().message;
    // The input is 2^64 - 1, the largest 64-bit count. Passing through a double would round it up
    // to 2^64, and a signed 64-bit integer could not hold it, so equality proves that the number
    // stays unsigned all the way.
    EXPECT_EQ(wide->columns, std::numeric_limits<std::uint64_t>::max());
}

TEST(ArgumentRecords, ListLongerThanItsFirstReservationReadsWhole) {
    // 100,000 points are more than the 1 MiB of room made before the first element is read.
    std::string points = "[";
    // Builds "[[0,1],[1,1],[2,1]" and so on; only the first element goes without a leading comma.
    // Each point is in array form, and its x equals its index, so a lost or shifted element would
    // show in the last one.
    for (int i = 0; i < 100000; ++i) points += (i ? ",[" : "[") + std::to_string(i) + ",1]";
    points += "]";
    auto r = read_argument<std::vector<Point>>(parse_or_die(points));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), 100000u);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma inside Point{99999, 1} would otherwise split the macro's argument.
    EXPECT_EQ(r->back(), (Point{99999, 1}));
}

TEST(TextMode, MemberOfALargerFile) {
    // The last draft stands in the settings beside other members: read from its value, with
    // the file's positions.
    json::ParseOptions options;
    // The parsed value has to keep its members as written, repeated ones included. In a value
    // where the last repeated key has already won, as in WhereTextAndValueDiffer, the reader would
    // have no second planType to refuse.
    options.order = json::MemberOrder::Text;
    auto settings =
        json::parse("{\"recent\":[],\n \"lastDraft\": {\"planType\": \"custom\", \"planType\": 1}}", options);
    ASSERT_TRUE(settings.ok());
    json::Value* draft = settings->find("lastDraft");
    // Asserted, since the pointer is dereferenced in the next step and a failed lookup would
    // otherwise crash the test program.
    ASSERT_NE(draft, nullptr);
    auto r = read_json_text_value<NewPlanDraft>(*draft);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "duplicate field `planType` at line 2 column 38");
}

// Object information and legend signs, as a custom symbol's own record (an argument and the
// library file) and inside a symbol entity (buffered content): the same answers.
TEST(ObjectInfoAndSigns, EverySource) {
    // A null is not treated alike for all members: useForLegend may be null and is then left out
    // of the reply, while noMirror refuses it. In array form the first element is the description
    // and the second the legend texts, which is why a second text "Exit" is refused as not being a
    // map.
    struct Row {
        std::string info;
        std::string result;
    } rows[] = {
        {"{}", "{}"},
        {R"({"legendTexts":{"en":"Exit","de":"Ausgang"},"useForLegend":null,"noScale":true})",
         R"({"legendTexts":{"de":"Ausgang","en":"Exit"},"noScale":true})"},
        {R"({"useForEvaluation":false})", R"({"useForEvaluation":false})"},
        {R"(["Notausgang"])", R"({"description":"Notausgang"})"},
        {R"(["Notausgang","Exit"])", R"(error: invalid type: string "Exit", expected a map)"},
        {R"({"legendTexts":{"de":null}})", "error: invalid type: null, expected a string"},
        {R"({"noMirror":null})", "error: invalid type: null, expected a boolean"},
        {R"({"extra":[{"label":"Hersteller"}]})", "error: missing field `value`"},
        {R"({"extra":[["Hersteller","ACME"]]})", R"({"extra":[{"label":"Hersteller","value":"ACME"}]})"},
        {"[null,{},null,null,null,null,null,null,null,false,false,false,false,[],1]",
         "error: invalid length 15, expected fewer elements in array"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(round<ObjectInfo>(r.info), r.result) << r.info;
        auto text = read_json_text<ObjectInfo>(r.info);
        const std::string from_text = text ? reply(*text) : "error: " + text.error().message;
        // Cuts the position off so that the same expected string serves both sources. When the
        // text was read there is no " at line " in it, find() gives npos, and substr() keeps the
        // whole reply.
        EXPECT_EQ(from_text.substr(0, from_text.find(" at line ")), r.result) << r.info;
    }
    // Inside an entity the surplus text is the buffered one.
    auto symbol = read_argument<Entity>(parse_or_die(
        R"({"type":"symbol","id":"s","position":[0,0],"symbolId":"E","size":1,"rotation":0,"info":)"
        R"([null,{},null,null,null,null,null,null,null,false,false,false,false,[],1]})"));
    ASSERT_FALSE(symbol.ok());
    // The same fifteen elements as in the last row, fourteen members and one too many, but the
    // wording differs: here the record is read from content buffered while the entity's type was
    // being determined.
    EXPECT_EQ(symbol.error().message, "invalid length 15, expected 14 elements in sequence");

    // Left open after "kind":, so each check supplies the kind, any further members and the
    // closing brace. The label thus comes before the kind in these inputs, which shows that the
    // kind need not be the first member.
    const std::string item = R"({"label":"Flur","kind":)";
    // A line without a dash gets "solid", and the kind is written first whatever its place in the
    // input.
    EXPECT_EQ(round<LegendItem>(item + R"("line","color":"#dc2626"})"),
              R"({"kind":"line","color":"#dc2626","dash":"solid","label":"Flur"})");
    // The color belongs to other kinds and is dropped for an escape route, whereas hidden is
    // shared by the item itself and kept.
    EXPECT_EQ(round<LegendItem>(item + R"("escapeRoute","color":"#dc2626","hidden":true})"),
              R"({"kind":"escapeRoute","label":"Flur","hidden":true})");
    // A kind may also be given as its index, counted from 0: 2 stands for the area. Four kinds
    // exist, so the 4 in the next check is the first index out of range.
    EXPECT_EQ(round<LegendItem>(item + R"(2,"color":"#00f"})"),
              R"({"kind":"area","color":"#00f","label":"Flur"})");
    EXPECT_EQ(round<LegendItem>(item + R"(4})"),
              "error: invalid value: integer `4`, expected variant index 0 <= i < 4");
    EXPECT_EQ(round<LegendItem>(R"({"kind":"escapeRoute"})"), "error: missing field `label`");
    EXPECT_EQ(round<LegendItem>(R"({"label":"x"})"), "error: missing field `kind`");
    // Array form is refused for a legend item, unlike for many other records in these tests.
    EXPECT_EQ(round<LegendContent>(R"({"items":[["escapeRoute","x"]]})"),
              "error: invalid type: sequence, expected struct LegendItem");
}

// ---- cells: a number first, then a text, nothing else ----

TEST(Cell, UntaggedReading) {
    // The JSON type alone decides: 3 becomes the number 3.0, but the quoted "3" stays a text and
    // is not converted. For anything else the message names no type, as neither alternative
    // matched.
    struct Row {
        const char* input;
        const char* result;
    } rows[] = {
        {"3", "3.0"},
        {"2.5", "2.5"},
        {"-7", "-7.0"},
        {R"("3")", R"("3")"},
        {R"("Tür")", R"("Tür")"},
        {"null", "error: data did not match any variant of untagged enum Cell"},
        {"true", "error: data did not match any variant of untagged enum Cell"},
        {"[]", "error: data did not match any variant of untagged enum Cell"},
        {"{}", "error: data did not match any variant of untagged enum Cell"},
    };
    for (const Row& r : rows) EXPECT_EQ(round<Cell>(r.input), r.result) << r.input;
    EXPECT_EQ(text_message<Table>("{\"title\":\"T\",\"headers\":[],\n\"rows\":[[1,true]]}"),
              "data did not match any variant of untagged enum Cell at line 2 column 12");
}

// ---- the application's small files, read from their own text ----

TEST(AppFiles, LockOwnerAndAutosaveInfo) {
    // sameComputer is not taken from the file: a true in the text comes back as false, and a
    // fourth array element is refused as surplus. The other members are optional, so even "[]"
    // reads, with everything empty. Length faults are reported at the start of the array, column
    // 1.
    struct Row {
        std::string text;
        std::string result;
    } locks[] = {
        {R"({"user":"anna"})", R"({"user":"anna","computer":"","since":"","sameComputer":false})"},
        {R"(["anna","pc-7"])", R"({"user":"anna","computer":"pc-7","since":"","sameComputer":false})"},
        {R"({"user":"a","computer":"c","since":"s","sameComputer":true})",
         R"({"user":"a","computer":"c","since":"s","sameComputer":false})"},
        {"[]", R"({"user":"","computer":"","since":"","sameComputer":false})"},
        {R"(["a","c","s",true])",
         "error: invalid length 4, expected fewer elements in array at line 1 column 1"},
        {R"({"user":null})", "error: invalid type: null, expected a string at line 1 column 9"},
        {R"({"user":"a","user":"b"})", "error: duplicate field `user` at line 1 column 13"},
    };
    for (const Row& r : locks) {
        auto owner = read_json_text<LockOwner>(r.text);
        EXPECT_EQ(owner ? reply(*owner) : "error: " + owner.error().message, r.result) << r.text;
    }
    // originalPath may be missing or null in an object, and both are written as null. The array
    // form has no such gap: with three elements the second would be taken for the path, so the
    // length is refused.
    Row infos[] = {
        {R"({"key":"k","title":"T","savedAt":"2026-01-01T00:00:00Z","extra":1})",
         R"({"key":"k","originalPath":null,"title":"T","savedAt":"2026-01-01T00:00:00Z"})"},
        {R"({"key":"k","originalPath":null,"title":"T"})",
         "error: missing field `savedAt` at line 1 column 43"},
        {R"(["k","T","2026"])",
         "error: invalid length 3, expected struct AutosaveInfo with 4 elements at line 1 column 1"},
    };
    for (const Row& r : infos) {
        auto info = read_json_text<AutosaveInfo>(r.text);
        EXPECT_EQ(info ? reply(*info) : "error: " + info.error().message, r.result) << r.text;
    }
}

// ---- golden replies ----

TEST(Replies, Golden) {
    CommandError plain{"io", "Datei nicht gefunden", {}};
    // An empty issue list is left out of the reply altogether; with entries, as in the next check,
    // it appears as the last member.
    EXPECT_EQ(reply(plain), R"({"code":"io","message":"Datei nicht gefunden"})");
    CommandError invalid{
        "invalid",
        "Der Entwurf ist ungültig",
        {{"scale.ratio", "Maßstab muss größer als 0 sein"}, {"sheet.margins.left", "zu groß"}}};
    EXPECT_EQ(reply(invalid), R"({"code":"invalid","message":"Der Entwurf ist ungültig",)"
                              R"("issues":[{"field":"scale.ratio","message":"Maßstab muss )"
                              R"(größer als 0 sein"},{"field":"sheet.margins.left","message":"zu groß"}]})");

    // The reply does write sameComputer as held in memory, although reading a lock file ignores
    // it.
    EXPECT_EQ(reply(LockOwner{"anna", "pc-7", "2026-12-31T09:00:00Z", true}),
              R"({"user":"anna","computer":"pc-7","since":"2026-12-31T09:00:00Z","sameComputer":true})");
    // An absent path is written as null, so the member is present in both this reply and the next
    // one.
    EXPECT_EQ(reply(AutosaveInfo{"k1", std::nullopt, "Plan", "2026-12-31T09:00:00Z"}),
              R"({"key":"k1","originalPath":null,"title":"Plan","savedAt":"2026-12-31T09:00:00Z"})");
    EXPECT_EQ(reply(AutosaveInfo{"k2", "/home/a/p.skplan", "P", "t"}),
              R"({"key":"k2","originalPath":"/home/a/p.skplan","title":"P","savedAt":"t"})");

    DxfImport imported;
    imported.layers.push_back({"0", {}});
    // The infinite width is there on purpose: replies write a non-finite float as null and do not
    // fail, while its neighbours stay ordinary numbers.
    imported.bounds = Rect{0, -5, std::numeric_limits<double>::infinity(), 10};
    imported.unit = "mm";
    imported.entity_count = 12;
    // Empty lists such as warnings and entities are written as [], in contrast to the issues of a
    // command error. The count is an integer and gets no ".0".
    EXPECT_EQ(reply(imported),
              R"({"layers":[{"name":"0","entities":[]}],"bounds":{"x":0.0,"y":-5.0,"w":null,"h":10.0},)"
              R"("unit":"mm","entityCount":12,"warnings":[]})");
    EXPECT_EQ(reply(ImportedImage{"image/png", "iVBORw0KGgo=", 1920, 1080}),
              R"({"mime":"image/png","data":"iVBORw0KGgo=","widthPx":1920,"heightPx":1080})");
    EXPECT_EQ(reply(DxfExportResult{"/tmp/a.dxf", {3, {"Text ohne Schrift"}}}),
              R"({"path":"/tmp/a.dxf","report":{"entityCount":3,"warnings":["Text ohne Schrift"]}})");
    EXPECT_EQ(reply(DwgConverter{DwgConverterKind::Oda, "/opt/oda/ODAFileConverter", false}),
              R"({"kind":"oda","path":"/opt/oda/ODAFileConverter","bundled":false})");
    EXPECT_EQ(reply(StartupAction{startup::Open{"/home/a/p.skplan"}}),
              R"({"kind":"open","path":"/home/a/p.skplan"})");
    // An alternative without members is written as its tag alone; the open action above carries
    // its path beside the same "kind" member.
    EXPECT_EQ(reply(StartupAction{startup::None{}}), R"({"kind":"none"})");
    EXPECT_EQ(reply(TavoInfo{"http://192.168.1.20:8765/?t=abc", 8765, "<svg/>"}),
              R"({"url":"http://192.168.1.20:8765/?t=abc","port":8765,"qrSvg":"<svg/>"})");

    // Only some members are set; plan type, paper format, orientation, units and the placeholder
    // logo in the expected text come from the default values. Changing one of those defaults
    // breaks this golden reply.
    NewPlanDraft draft;
    draft.sheet.margins = Margins{10, 10, 10, 10};
    draft.scale.ratio = 100;
    // Inserted as b, a and expected as a, b: the fields are written in key order. The legend
    // languages are a list and keep the order given.
    draft.title_block.fields = {{"b", "2"}, {"a", "1"}};
    draft.title_block.legend_languages = {"de", "en"};
    EXPECT_EQ(reply(draft),
              R"({"planType":"escape-rescue","sheet":{"format":"A4","orientation":"portrait",)"
              R"("margins":{"top":10.0,"right":10.0,"bottom":10.0,"left":10.0}},"scale":{"ratio":100.0},)"
              R"("units":{"length":"mm","angle":"deg"},"titleBlock":{"templateId":null,)"
              R"("logo":{"kind":"placeholder"},"fields":{"a":"1","b":"2"},"legendLanguages":["de","en"]}})");
    // Switches both optional parts to their other form: the template id from null to a text, and
    // the logo from the placeholder to a kind with data of its own.
    draft.title_block.template_id = "din-a";
    draft.title_block.logo.v = logo::DataUri{"data:image/png;base64,AA=="};
    EXPECT_EQ(reply(draft.title_block), R"({"templateId":"din-a","logo":{"kind":"dataUri","dataUri":)"
                                        R"("data:image/png;base64,AA=="},"fields":{"a":"1","b":"2"},)"
                                        R"("legendLanguages":["de","en"]})");
    // Parts of a draft can be replies by themselves and are written just as they are inside the
    // whole.
    EXPECT_EQ(reply(draft.sheet), R"({"format":"A4","orientation":"portrait","margins":)"
                                  R"({"top":10.0,"right":10.0,"bottom":10.0,"left":10.0}})");

    Template t;
    t.id = "din";
    t.plan_type = PlanType::FireBrigade;
    t.name = "DIN";
    t.default_title = "Feuerwehrplan";
    t.title_block.columns = 2;
    // One field for each case of the flag: wide is written only when true, so the first field ends
    // after its label.
    t.title_block.fields = {{"k", "Objekt", false}, {"a", "Adresse", true}};
    EXPECT_EQ(reply(t),
              R"({"id":"din","planType":"fire-brigade","name":"DIN","defaultTitle":"Feuerwehrplan",)"
              R"("titleBlock":{"width":0.0,"titleHeight":0.0,"rowHeight":0.0,"logoWidth":0.0,"columns":2,)"
              R"("fontSize":0.0,"titleFontSize":0.0,"fields":[{"key":"k","label":"Objekt"},)"
              R"({"key":"a","label":"Adresse","wide":true}]},"legend":null})");
    t.legend = LegendLayout{60, 80.5};
    // The optional member is passed as it is: with a value it is written as the plain object, with
    // no wrapping, where the template above showed null for the empty one.
    EXPECT_EQ(reply(t.legend), R"({"width":60.0,"height":80.5})");
}

TEST(Replies, NonFiniteFloatsBecomeNull) {
    // A NaN is put into a required float, so the reply has the member with null in place of a
    // number.
    entity::Wall wall;
    wall.id = "w";
    wall.thickness = std::nan("");
    Entity e{wall};
    // Such a reply does not survive a round trip: the thickness is a plain f64, and its reader
    // takes null neither as missing nor as NaN.
    EXPECT_EQ(reply(e), R"({"type":"wall","id":"w","points":[],"thickness":null})");
    // Reading that back is refused, as a page would see it.
    EXPECT_EQ(argument_message<Entity>(reply(e)), "invalid type: null, expected f64");
}

}  // namespace
}  // namespace sk::doc
