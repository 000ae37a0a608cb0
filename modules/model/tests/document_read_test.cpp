// Every message form of the reading rules, and the order in which faults are reported.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "document_test_util.hpp"

namespace sk::doc {
namespace {

using testkit::read_message;
using testkit::View;

using ReadFn = std::string (*)(std::string_view, View);

// Holds one row of a table-driven test that pins the exact text a reader gives for a faulty input.
// The rows sit in kCases, the instantiation at the end of the file turns each into its own test,
// and ExactText calls the row's reader on its input and compares the returned text with the
// expected one. Rows are brace-initialised by position, so the order of these members is part of
// the table's format: a member added before view would shift the values in the rows that set it.
struct Case {
    // Used to name the row in failure output, through PrintTo and the streamed text in ExactText.
    // A bare pointer is enough because the rows pass string literals, which live as long as the
    // program; a name built at run time would need an owning string instead.
    const char* what;
    // A plain function pointer hides the record type, so Document, Point and LogoRef rows can
    // share one table: read_message<Point> and read_message<Document> are different instantiations
    // with the same signature. Default arguments are not part of a pointer's type, so the view
    // default that read_message declares is lost here and a caller must pass both arguments.
    ReadFn read;
    // Must be well-formed JSON, since parse_or_die records a failure of its own when the text does
    // not parse; the fault belongs in the shape or the values, not in the syntax. It is an owning
    // string because some rows join it from the helpers below, and the reader gets a string_view
    // into it. Number spelling matters: 1.0 is described as a floating point where 1 would be an
    // integer, and 4294967296 is 2 to the power 32, one more than a u32 can hold.
    std::string input;
    // The whole message, compared character by character, backticks included. It must not be empty
    // in a row meant to fail, because read_message returns an empty string for a record that
    // reads. Wording separates kinds of fault: for a u32, 1.0 gives "invalid type" while -1 gives
    // "invalid value", as the latter is an integer outside the range.
    std::string message;
    // Rows that leave out the fifth value get Sorted. Rows that expect "duplicate field" must ask
    // for Text, because only that view keeps both copies of a repeated key; with Sorted,
    // {"title":"a","title":"b"} would reach the reader with a single title and the duplicate could
    // not be noticed.
    View view = View::Sorted;
};

// A complete, valid DocumentMeta for rows whose fault lies elsewhere in the document. In the row
// with "pages":null the message has to come from pages; if appVersion were dropped here, the text
// would be "missing field `appVersion`" instead. The two array-form rows also place it as the
// second element, where it has to read before the wrong length, 2 or 9, can be reported.
const std::string kMeta = R"({"title":"T","created":"c","modified":"m","appVersion":"v"})";
// A valid page setup that mixes the two accepted forms: the setup is an object, while margins,
// scale and units are arrays of four, one and two elements. The lengths must stay exact, since a
// scale of [100,1] is itself a fault with the text "invalid length 2, expected fewer elements in
// array". The page rows written as arrays need this to read so that their own length of 6 or 11 is
// what gets reported.
const std::string kSetup =
    R"({"format":"A4","orientation":"portrait","margins":[0,0,0,0],"scale":[100],"units":["mm","deg"]})";
// A valid title block in object form with seven members. The record has nine elements in array
// form, as the row for an array of seven shows, so this object relies on two members being
// optional when keys are used. The title inside is an array of five whose fourth element is a
// rect. The two raw literals are joined into one text, so the comma between "fields" and
// "logoRect" has to stay at the end of the first or the start of the second.
const std::string kTitleBlock =
    R"({"templateId":"t","rect":[0,0,1,1],"title":["title","L","V",[0,0,1,1],3],"fields":[],)"
    R"("logoRect":[0,0,1,1],"logo":{"kind":"placeholder"},"legendLanguages":["de"]})";

// Builds the text of a complete page and lets the caller append members. The extra text is pasted
// in unchanged right before the closing brace, so it must be empty or begin with a comma: passing
// ,"guides":null gives ..."view":[0,0,1,1],"guides":null}. Without that comma the result is not
// JSON and the test fails in parse_or_die rather than in the reader.
std::string page(const std::string& extra) {
    // Writes seven members out of the ten that the array form of a page counts, leaving the others
    // for the extra text. Repeating one of these seven through extra would make a duplicate key,
    // not an override. The layers list is empty so that no entity can add a fault of its own, and
    // the view is a rect in its four-number array form.
    return R"({"id":"p","name":"n","planType":"custom","setup":)" + kSetup + R"(,"titleBlock":)" +
           kTitleBlock + R"(,"layers":[],"view":[0,0,1,1])" + extra + "}";
}
// A group whose one child is given.
std::string in_group(const std::string& child) {
    // The child is inserted as raw JSON, neither quoted nor escaped, so it has to be one complete
    // value. The extra level matters for the message: a tag of 0 on an entity read directly gives
    // "expected variant identifier", while a tag of 14 on a child gives "expected variant index 0
    // <= i < 14". Rows on numeric tags among children therefore go through this wrapper. The
    // group's own type and id are valid, which leaves the child as the only source of a fault.
    return R"({"type":"group","id":"g","children":[)" + child + "]}";
}
// Places object information inside a symbol entity, to show that the same fault is worded
// differently there. The extra entry ["a","b","c"] read straight through ObjectInfo ends in
// "expected fewer elements in array"; wrapped by this function it ends in "expected 2 elements in
// sequence". The argument must be a complete JSON value, as it is pasted in without quotes.
std::string symbol_with_info(const std::string& info) {
    // The other members have to stay valid, rotation included, which a symbol requires. The
    // position is the one to watch: a point of three numbers in an entity gives "invalid length 3,
    // expected 2 elements in sequence", the very text expected for the bad info field. With such a
    // position the row could pass without the info being tested at all.
    return R"({"type":"symbol","id":"s","position":[0,0],"symbolId":"E001","size":1,"rotation":0,"info":)" +
           info + "}";
}

// The tail shared by the rows that expect an unknown entity tag, each of which puts "unknown
// variant `...`, expected " in front. Order and punctuation count, since the full text is
// compared. There are fourteen names, which matches the 14 in the row for an index tag that is too
// large, so a new entity kind means changing both. The space that ends the first literal separates
// `stair`, from `scaleBar` once the two are joined.
const std::string kEntityTags =
    "one of `wall`, `escapeRoute`, `area`, `text`, `symbol`, `line`, `ellipse`, `group`, `opening`, `stair`, "
    "`scaleBar`, `fireGrid`, `dimension`, `underlay`";

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the same namespace as Case. Case has no stream operator; without this function the parameter
// would be shown as a dump of its raw bytes instead of the row's name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Carries no state or set-up of its own; it only ties the Case parameter type to a suite name.
// TEST_P and the instantiation below must both use that name to be joined.
class ReadMessages : public ::testing::TestWithParam<Case> {};

// Runs once for each row, so a wrong message in one row does not keep the others from being
// checked. For "point array of one" the text [1] is parsed, read as a Point, and has to come back
// as "invalid length 1, expected struct Point with 2 elements".
TEST_P(ReadMessages, ExactText) {
    // A reference avoids copying the row's strings. The parameter is held by GoogleTest for as
    // long as the test body runs.
    const Case& c = GetParam();
    // The view is passed explicitly because the call goes through a function pointer. An empty
    // left side in the failure output means that the record was read although a fault was
    // expected. The row's name and the input are added to the output, so a failure can be
    // understood without counting rows.
    EXPECT_EQ(c.read(c.input, c.view), c.message) << c.what << "\n" << c.input;
}

// Where an input has several faults, its row fixes which is reported. A present bad member comes
// before a missing one: {"meta":{"title":1}} names the integer, not the absent schemaVersion. Text
// order does not decide between bad members: {"y":"b","x":"a"} reports "a". In arrays a bad
// element precedes a surplus one, so [1,"a",3] reports the string. An unknown entity tag precedes
// bad members, but a legend item's own label precedes its kind. The rows use the strings and
// helpers above while being initialised, so the table must stay below them.
const Case kCases[] = {
    // ---- the document root ----
    {"document as a string", read_message<Document>, R"("x")",
     R"(invalid type: string "x", expected struct Document)"},
    {"no required member", read_message<Document>, "{}", "missing field `schemaVersion`"},
    {"only the version", read_message<Document>, R"({"schemaVersion":1})", "missing field `meta`"},
    {"version as a float", read_message<Document>, R"({"schemaVersion":1.0})",
     "invalid type: floating point `1.0`, expected u32"},
    {"version too large", read_message<Document>, R"({"schemaVersion":4294967296})",
     "invalid value: integer `4294967296`, expected u32"},
    {"version negative", read_message<Document>, R"({"schemaVersion":-1})",
     "invalid value: integer `-1`, expected u32"},
    {"version as text", read_message<Document>, R"({"schemaVersion":"1"})",
     R"(invalid type: string "1", expected u32)"},
    {"a bad meta before a bad pages", read_message<Document>, R"({"schemaVersion":1,"pages":5,"meta":5})",
     "invalid type: integer `5`, expected struct DocumentMeta"},
    {"a present bad member before a missing one", read_message<Document>, R"({"meta":{"title":1}})",
     "invalid type: integer `1`, expected a string"},
    {"pages null", read_message<Document>, R"({"schemaVersion":1,"meta":)" + kMeta + R"(,"pages":null})",
     "invalid type: null, expected a sequence"},
    {"assets null", read_message<Document>, R"({"assets":null})", "invalid type: null, expected a map"},
    {"findings null", read_message<Document>, R"({"findings":null})",
     "invalid type: null, expected a sequence"},
    {"array form too short", read_message<Document>, "[1," + kMeta + "]",
     "invalid length 2, expected struct Document with 8 elements"},
    {"array form too long", read_message<Document>, "[1," + kMeta + ",[],{},[],null,[],null,0]",
     "invalid length 9, expected fewer elements in array"},
    {"meta without appVersion", read_message<DocumentMeta>, R"({"title":"","created":"","modified":""})",
     "missing field `appVersion`"},
    {"asset without mime", read_message<Asset>, R"({"data":""})", "missing field `mime`"},
    {"asset array form empty", read_message<Asset>, "[]",
     "invalid length 0, expected struct Asset with 2 elements"},
    {"symbol without children", read_message<CustomSymbol>, R"({"id":"s","name":"n"})",
     "missing field `children`"},
    {"symbol info a number", read_message<CustomSymbol>, R"({"id":"s","name":"n","children":[],"info":3})",
     "invalid type: integer `3`, expected struct ObjectInfo"},
    {"repeated key in a text view", read_message<DocumentMeta>, R"({"title":"a","title":"b"})",
     "duplicate field `title`", View::Text},

    // ---- value descriptions ----
    {"string with escapes", read_message<Point>,
     "{\"x\":\"a\\tb\\\"c\\\\d\\n\\r\\u0000\\u0001/\u00e4\",\"y\":0}",
     "invalid type: string \"a\\tb\\\"c\\\\d\\n\\r\\0\\u{1}/\u00e4\", expected f64"},
    {"boolean", read_message<Point>, R"({"x":true,"y":0})", "invalid type: boolean `true`, expected f64"},
    {"sequence", read_message<Point>, R"({"x":[],"y":0})", "invalid type: sequence, expected f64"},
    {"map", read_message<Point>, R"({"x":{},"y":0})", "invalid type: map, expected f64"},
    {"null", read_message<Point>, R"({"x":null,"y":0})", "invalid type: null, expected f64"},

    // ---- point and rect ----
    {"point without y", read_message<Point>, R"({"x":1})", "missing field `y`"},
    {"rect with only x and y", read_message<Rect>, R"({"x":1,"y":2})", "missing field `w`"},
    {"of two bad coordinates x first", read_message<Point>, R"({"y":"b","x":"a"})",
     R"(invalid type: string "a", expected f64)"},
    {"point array of one", read_message<Point>, "[1]",
     "invalid length 1, expected struct Point with 2 elements"},
    {"point array empty", read_message<Point>, "[]",
     "invalid length 0, expected struct Point with 2 elements"},
    {"point array of three", read_message<Guide>, R"({"id":"g","point":[1,2,3],"angle":0})",
     "invalid length 3, expected fewer elements in array"},
    {"a bad element before the surplus", read_message<Point>, R"([1,"a",3])",
     R"(invalid type: string "a", expected f64)"},
    {"point a string", read_message<Point>, R"("p")", R"(invalid type: string "p", expected struct Point)"},
    {"rect a number", read_message<Rect>, "5", "invalid type: integer `5`, expected struct Rect"},

    // ---- page and page setup ----
    {"page without layers", read_message<Page>,
     R"({"id":"p","name":"n","planType":"custom","setup":)" + kSetup + R"(,"titleBlock":)" + kTitleBlock +
         R"(,"view":[0,0,1,1]})",
     "missing field `layers`"},
    {"page without name and view", read_message<Page>, R"({"id":"p"})", "missing field `name`"},
    {"guides null", read_message<Page>, page(R"(,"guides":null)"), "invalid type: null, expected a sequence"},
    {"page array of six", read_message<Page>, R"(["p","n","custom",)" + kSetup + "," + kTitleBlock + ",[]]",
     "invalid length 6, expected struct Page with 10 elements"},
    {"page array of eleven", read_message<Page>,
     R"(["p","n","custom",)" + kSetup + "," + kTitleBlock + ",[],[0,0,1,1],null,[],null,1]",
     "invalid length 11, expected fewer elements in array"},
    {"paper format outside the five", read_message<PageSetup>,
     R"({"format":"A5","orientation":"portrait","margins":[0,0,0,0],"scale":[1],"units":["mm","deg"]})",
     "unknown variant `A5`, expected one of `A0`, `A1`, `A2`, `A3`, `A4`"},
    {"orientation with a capital", read_message<SheetDraft>,
     R"({"format":"A4","orientation":"Portrait","margins":[0,0,0,0]})",
     "unknown variant `Portrait`, expected `portrait` or `landscape`"},
    {"enumeration member holding an empty object", read_message<SheetDraft>,
     R"({"format":"A4","orientation":{"portrait":{}},"margins":[0,0,0,0]})",
     "invalid type: map, expected unit"},
    {"enumeration object without member", read_message<SheetDraft>,
     R"({"format":"A4","orientation":{},"margins":[0,0,0,0]})",
     "invalid value: map, expected map with a single key"},
    {"enumeration object with two members", read_message<SheetDraft>,
     R"({"format":"A4","orientation":{"portrait":null,"landscape":null},"margins":[0,0,0,0]})",
     "invalid value: map, expected map with a single key"},
    {"enumeration key tested before its value", read_message<SheetDraft>,
     R"({"format":"A4","orientation":{"upright":1},"margins":[0,0,0,0]})",
     "unknown variant `upright`, expected `portrait` or `landscape`"},
    {"enumeration a number", read_message<SheetDraft>,
     R"({"format":"A4","orientation":5,"margins":[0,0,0,0]})",
     "invalid type: integer `5`, expected string or map"},
    {"scale array empty", read_message<Scale>, "[]",
     "invalid length 0, expected struct Scale with 1 element"},
    {"scale array of two", read_message<Scale>, "[100,1]",
     "invalid length 2, expected fewer elements in array"},
    {"scale a number", read_message<Scale>, "100", "invalid type: integer `100`, expected struct Scale"},
    {"units length unknown", read_message<Units>, R"({"length":"km","angle":"deg"})",
     "unknown variant `km`, expected one of `mm`, `cm`, `m`"},

    // ---- layers, guides, trace and sheet tab ----
    {"layer without visible", read_message<Layer>, R"({"id":"l","name":"n","locked":false,"entities":[]})",
     "missing field `visible`"},
    {"visible null", read_message<Layer>,
     R"({"id":"l","name":"n","visible":null,"locked":false,"entities":[]})",
     "invalid type: null, expected a boolean"},
    {"layer array of four", read_message<Layer>, R"(["l","n",true,false])",
     "invalid length 4, expected struct Layer with 5 elements"},
    {"trace snap null", read_message<TraceSettings>, R"({"pageId":"p","opacity":1,"snap":null})",
     "invalid type: null, expected a boolean"},
    {"trace array of one", read_message<TraceSettings>, R"(["p"])",
     "invalid length 1, expected struct TraceSettings with 3 elements"},
    {"sheet edge with a capital", read_message<SheetTab>, R"({"text":"","edge":"Top","offset":0,"color":""})",
     "unknown variant `Top`, expected one of `top`, `right`, `bottom`, `left`"},
    {"sheet tab without color", read_message<SheetTab>, R"({"text":"","edge":"top","offset":0})",
     "missing field `color`"},
    {"guide without angle", read_message<Guide>, R"({"id":"g","point":[0,0]})", "missing field `angle`"},

    // ---- the entity union ----
    {"entity without type", read_message<Entity>, R"({"id":"a"})", "missing field `type`"},
    {"entity empty array", read_message<Entity>, "[]", "missing field `type`"},
    {"entity type twice", read_message<Entity>, R"({"type":"wall","type":"wall"})", "duplicate field `type`",
     View::Text},
    {"unknown entity tag", read_message<Entity>, R"({"type":"door"})",
     "unknown variant `door`, expected " + kEntityTags},
    {"tag with a capital", read_message<Entity>, R"({"type":"Wall"})",
     "unknown variant `Wall`, expected " + kEntityTags},
    {"a bad tag before bad members", read_message<Entity>, R"({"id":5,"points":5,"type":"door"})",
     "unknown variant `door`, expected " + kEntityTags},
    {"index tag in a layer", read_message<Entity>, R"({"type":0,"id":"w","points":[],"thickness":1})",
     "invalid type: integer `0`, expected variant identifier"},
    {"index tag too large among children", read_message<Entity>, in_group(R"({"type":14,"id":"x"})"),
     "invalid value: integer `14`, expected variant index 0 <= i < 14"},
    {"negative index tag among children", read_message<Entity>, in_group(R"({"type":-1})"),
     "invalid type: integer `-1`, expected variant identifier"},
    {"float tag among children", read_message<Entity>, in_group(R"({"type":1.0})"),
     "invalid type: floating point `1.0`, expected variant identifier"},
    {"null in place of an entity", read_message<Entity>, "null",
     "invalid type: null, expected internally tagged enum Entity"},
    {"number in place of an entity", read_message<Layer>,
     R"({"id":"l","name":"n","visible":true,"locked":false,"entities":[5]})",
     "invalid type: integer `5`, expected internally tagged enum Entity"},
    {"a list fails at its third element", read_message<Layer>,
     R"({"id":"l","name":"n","visible":true,"locked":false,"entities":[["wall","a",[],1],["wall","b",[],1],{"type":"x"}]})",
     "unknown variant `x`, expected " + kEntityTags},
    {"entities null", read_message<Layer>,
     R"({"id":"l","name":"n","visible":true,"locked":false,"entities":null})",
     "invalid type: null, expected a sequence"},

    // ---- line entities ----
    {"wall array too short", read_message<Entity>, R"(["wall","w",[]])",
     "invalid length 2, expected struct variant Entity::Wall with 4 elements"},
    {"wall array too long", read_message<Entity>, R"(["wall","w",[],240,null,1,2])",
     "invalid length 6, expected 4 elements in sequence"},
    {"wall thickness a string", read_message<Entity>,
     R"({"type":"wall","id":"w","points":[],"thickness":"240"})",
     R"(invalid type: string "240", expected f64)"},
    {"wall key in other case", read_message<Entity>,
     R"({"type":"wall","id":"w","points":[],"Thickness":240})", "missing field `thickness`"},
    {"area holes null", read_message<Entity>,
     R"({"type":"area","id":"a","points":[],"fill":"#fff","holes":null})",
     "invalid type: null, expected a sequence"},
    {"line without closed and stroke", read_message<Entity>, R"({"type":"line","id":"l","points":[]})",
     "missing field `closed`"},
    {"line closed a string", read_message<Entity>,
     R"({"type":"line","id":"l","points":[],"closed":"true","stroke":"","width":0})",
     R"(invalid type: string "true", expected a boolean)"},
    {"dash member not unit", read_message<Entity>,
     R"({"type":"line","id":"l","points":[],"closed":true,"stroke":"","width":0,"dash":{"dashed":1}})",
     "invalid type: integer `1`, expected unit"},
    {"dash empty object", read_message<Entity>,
     R"({"type":"line","id":"l","points":[],"closed":true,"stroke":"","width":0,"dash":{}})",
     "invalid value: map, expected map with a single key"},
    {"dash null", read_message<Entity>,
     R"({"type":"line","id":"l","points":[],"closed":true,"stroke":"","width":0,"dash":null})",
     "invalid type: null, expected string or map"},
    {"dash with a capital", read_message<Entity>,
     R"({"type":"line","id":"l","points":[],"closed":true,"stroke":"","width":0,"dash":"Dashed"})",
     "unknown variant `Dashed`, expected one of `solid`, `dashed`, `dotted`, `dashDot`"},
    {"dimension kind with a capital", read_message<Entity>,
     R"({"type":"dimension","id":"d","kind":"Angle","points":[],"offset":0,"textSize":1})",
     "unknown variant `Angle`, expected one of `aligned`, `horizontal`, `vertical`, `angle`"},
    {"decimals a fraction", read_message<Entity>,
     R"({"type":"dimension","id":"d","kind":"angle","points":[],"offset":0,"textSize":1,"decimals":2.5})",
     "invalid type: floating point `2.5`, expected u32"},
    {"decimals negative", read_message<Entity>,
     R"({"type":"dimension","id":"d","kind":"angle","points":[],"offset":0,"textSize":1,"decimals":-1})",
     "invalid value: integer `-1`, expected u32"},
    {"entity point array too long", read_message<Entity>,
     R"({"type":"text","id":"t","position":[1,2,3],"text":"","size":1})",
     "invalid length 3, expected 2 elements in sequence"},

    // ---- placed-object entities ----
    {"text rotation null", read_message<Entity>,
     R"({"type":"text","id":"t","position":[0,0],"text":"","size":1,"rotation":null})",
     "invalid type: null, expected f64"},
    {"text rotation twice", read_message<Entity>,
     R"({"type":"text","id":"t","position":[0,0],"text":"","size":1,"rotation":1,"rotation":1})",
     "duplicate field `rotation`", View::Text},
    {"symbol without rotation", read_message<Entity>,
     R"({"type":"symbol","id":"s","position":[0,0],"symbolId":"E001","size":1})", "missing field `rotation`"},
    {"text array too short", read_message<Entity>, R"(["text","t",{"x":0,"y":0},"hi"])",
     "invalid length 3, expected struct variant Entity::Text with 5 elements"},
    {"text array too long", read_message<Entity>, R"(["text","t",[0,0],"hi",350,0,1])",
     "invalid length 6, expected 5 elements in sequence"},
    {"group without children", read_message<Entity>, R"({"type":"group","id":"g"})",
     "missing field `children`"},
    {"group children null", read_message<Entity>, R"({"type":"group","id":"g","children":null})",
     "invalid type: null, expected a sequence"},
    {"group whose second child has a bad tag", read_message<Entity>,
     R"({"type":"group","id":"g","children":[["wall","w",[],1],{"type":"bogus"}]})",
     "unknown variant `bogus`, expected " + kEntityTags},
    {"child without id", read_message<Entity>, in_group(R"({"type":"wall","points":[],"thickness":1})"),
     "missing field `id`"},
    {"opening kind with a capital", read_message<Entity>,
     R"({"type":"opening","id":"o","kind":"Window","position":[0,0],"width":1,"depth":1,"rotation":0})",
     "unknown variant `Window`, expected one of `door`, `doubleDoor`, `window`, `passage`"},
    {"opening kind a number", read_message<Entity>,
     R"({"type":"opening","id":"o","kind":2,"position":[0,0],"width":1,"depth":1,"rotation":0})",
     "invalid type: integer `2`, expected string or map"},
    {"flipHinge null", read_message<Entity>,
     R"({"type":"opening","id":"o","kind":"door","position":[0,0],"width":1,"depth":1,"rotation":0,"flipHinge":null})",
     "invalid type: null, expected a boolean"},
    {"stair kind unknown", read_message<Entity>,
     R"({"type":"stair","id":"s","kind":"lift","start":[0,0],"end":[0,0],"width":1,"steps":1})",
     "unknown variant `lift`, expected `stair` or `ramp`"},
    {"stair without start and steps", read_message<Entity>,
     R"({"type":"stair","id":"s","kind":"ramp","end":[0,0],"width":1})", "missing field `start`"},
    {"steps as a float", read_message<Entity>,
     R"({"type":"stair","id":"s","kind":"stair","start":[0,0],"end":[0,0],"width":1,"steps":12.0})",
     "invalid type: floating point `12.0`, expected u32"},
    {"steps too large", read_message<Entity>,
     R"({"type":"stair","id":"s","kind":"stair","start":[0,0],"end":[0,0],"width":1,"steps":4294967296})",
     "invalid value: integer `4294967296`, expected u32"},
    {"stair array one short", read_message<Entity>, R"(["stair","s","stair",[0,0],[0,0],1])",
     "invalid length 5, expected struct variant Entity::Stair with 6 elements"},
    {"underlay without opacity", read_message<Entity>,
     R"({"type":"underlay","id":"u","assetId":"a","rect":[0,0,1,1]})", "missing field `opacity`"},

    // ---- object information ----
    {"noMirror null", read_message<ObjectInfo>, R"({"noMirror":null})",
     "invalid type: null, expected a boolean"},
    {"legendTexts null", read_message<ObjectInfo>, R"({"legendTexts":null})",
     "invalid type: null, expected a map"},
    {"legend text null", read_message<ObjectInfo>, R"({"legendTexts":{"de":null}})",
     "invalid type: null, expected a string"},
    {"extra null", read_message<ObjectInfo>, R"({"extra":null})", "invalid type: null, expected a sequence"},
    {"a bad extra before a bad noMirror", read_message<ObjectInfo>, R"({"noMirror":5,"extra":5})",
     "invalid type: integer `5`, expected a sequence"},
    {"info field without value", read_message<InfoField>, R"({"label":"a"})", "missing field `value`"},
    {"info field array of one", read_message<InfoField>, R"(["a"])",
     "invalid length 1, expected struct InfoField with 2 elements"},
    {"info field array of three", read_message<ObjectInfo>, R"({"extra":[["a","b","c"]]})",
     "invalid length 3, expected fewer elements in array"},
    {"info field array of three inside an entity", read_message<Entity>,
     symbol_with_info(R"({"extra":[["a","b","c"]]})"), "invalid length 3, expected 2 elements in sequence"},
    {"object information of fifteen", read_message<ObjectInfo>,
     "[null,{},null,null,null,null,null,null,null,false,false,false,false,[],1]",
     "invalid length 15, expected fewer elements in array"},
    {"object information a string", read_message<ObjectInfo>, R"("i")",
     R"(invalid type: string "i", expected struct ObjectInfo)"},

    // ---- title block and legend ----
    {"templateId null", read_message<TitleBlock>, R"({"templateId":null})",
     "invalid type: null, expected a string"},
    {"title block without fields", read_message<TitleBlock>,
     R"({"templateId":"t","rect":[0,0,1,1],"title":["title","L","V",[0,0,1,1],3],"logoRect":[0,0,1,1],"logo":["placeholder"],"legendLanguages":[]})",
     "missing field `fields`"},
    {"title block without title and rect", read_message<TitleBlock>, R"({"templateId":"t"})",
     "missing field `rect`"},
    {"title block array of seven", read_message<TitleBlock>,
     R"(["t",[0,0,1,1],["title","L","V",[0,0,1,1],3],[],[0,0,1,1],["placeholder"],null])",
     "invalid length 7, expected struct TitleBlock with 9 elements"},
    {"title field font size null", read_message<TitleField>,
     R"({"key":"k","label":"","value":"","rect":[0,0,1,1],"fontSize":null})",
     "invalid type: null, expected f64"},
    {"language not a text", read_message<TitleBlock>, R"({"legendLanguages":[1]})",
     "invalid type: integer `1`, expected a string"},
    {"logo null", read_message<TitleBlock>, R"({"logo":null})",
     "invalid type: null, expected internally tagged enum LogoRef"},
    {"logo kind a number", read_message<LogoRef>, R"({"kind":1})",
     "invalid type: integer `1`, expected variant identifier"},
    {"logo kind unknown", read_message<LogoRef>, R"({"kind":"svg"})",
     "unknown variant `svg`, expected `placeholder` or `dataUri`"},
    {"logo without kind", read_message<LogoRef>, R"({"dataUri":"x"})", "missing field `kind`"},
    {"data-URI logo without its text", read_message<LogoRef>, R"({"kind":"dataUri"})",
     "missing field `dataUri`"},
    {"data-URI logo array without its text", read_message<LogoRef>, R"(["dataUri"])",
     "invalid length 0, expected struct variant LogoRef::DataUri with 1 element"},
    {"data-URI logo array too long", read_message<LogoRef>, R"(["dataUri","a","b"])",
     "invalid length 2, expected 1 element in sequence"},
    {"placeholder array too long", read_message<LogoRef>, R"(["placeholder","a"])",
     "invalid length 1, expected 0 elements in sequence"},
    {"legend auto null", read_message<LegendContent>, R"({"auto":null})",
     "invalid type: null, expected a boolean"},
    {"legend columns negative", read_message<LegendContent>, R"({"columns":-1})",
     "invalid value: integer `-1`, expected u32"},
    {"legend array of six", read_message<LegendContent>, "[true,[],null,null,null,1]",
     "invalid length 6, expected fewer elements in array"},
    {"legend item as an array", read_message<LegendItem>, R"(["line","#000","solid","x"])",
     "invalid type: sequence, expected struct LegendItem"},
    {"legend item without label and kind", read_message<LegendItem>, R"({"color":"#000"})",
     "missing field `label`"},
    {"legend item without kind", read_message<LegendItem>, R"({"label":"x"})", "missing field `kind`"},
    {"legend item kind twice", read_message<LegendItem>, R"({"label":"x","kind":"area","kind":"area"})",
     "duplicate field `kind`", View::Text},
    {"legend item label twice", read_message<LegendItem>, R"({"label":"x","kind":"area","label":"y"})",
     "duplicate field `label`", View::Text},
    {"legend sign index too large", read_message<LegendItem>, R"({"label":"x","kind":4})",
     "invalid value: integer `4`, expected variant index 0 <= i < 4"},
    {"legend sign unknown", read_message<LegendItem>, R"({"label":"x","kind":"Line"})",
     "unknown variant `Line`, expected one of `symbol`, `escapeRoute`, `area`, `line`"},
    {"a bad own member before a bad sign", read_message<LegendItem>, R"({"label":5,"kind":"bogus"})",
     "invalid type: integer `5`, expected a string"},
    {"a bad hidden before a bad sign", read_message<LegendItem>,
     R"({"hidden":null,"kind":"bogus","label":"x"})", "invalid type: null, expected a boolean"},
    {"symbol sign without its id", read_message<LegendItem>, R"({"label":"x","kind":"symbol"})",
     "missing field `symbolId`"},
    {"line sign without color", read_message<LegendItem>, R"({"label":"x","kind":"line","dash":"solid"})",
     "missing field `color`"},
    {"legend items null", read_message<LegendContent>, R"({"items":null})",
     "invalid type: null, expected a sequence"},

    // ---- findings and walk link ----
    {"finding without number", read_message<Finding>, R"({"id":"f","pageId":"p","x":0,"y":0})",
     "missing field `number`"},
    {"finding number as a float", read_message<Finding>,
     R"({"id":"f","pageId":"p","x":0,"y":0,"number":3.0})",
     "invalid type: floating point `3.0`, expected u32"},
    {"status with a capital", read_message<Finding>, R"({"status":"Open"})",
     "unknown variant `Open`, expected one of `open`, `done`, `note`"},
    {"status null", read_message<Finding>, R"({"status":null})",
     "invalid type: null, expected string or map"},
    {"title null", read_message<Finding>, R"({"title":null})", "invalid type: null, expected a string"},
    {"photo a number", read_message<Finding>, R"({"photos":[1]})",
     "invalid type: integer `1`, expected a string"},
    {"a bad author before a bad x", read_message<Finding>, R"({"x":"a","author":5})",
     "invalid type: integer `5`, expected a string"},
    {"finding array of four", read_message<Finding>, R"(["f","p",0,0])",
     "invalid length 4, expected struct Finding with 11 elements"},
    {"finding array of twelve", read_message<Finding>, R"(["f","p",0,0,1,"","","open",[],"","",0])",
     "invalid length 12, expected fewer elements in array"},
    {"walk without token", read_message<WalkRef>, R"({"server":"s","id":1})", "missing field `token`"},
    {"walk id too large", read_message<WalkRef>, R"({"server":"s","id":9223372036854775808,"token":"t"})",
     "invalid value: integer `9223372036854775808`, expected i64"},
    {"walk id as a float", read_message<WalkRef>, R"({"server":"s","id":12.0,"token":"t"})",
     "invalid type: floating point `12.0`, expected i64"},
    {"walk array of two", read_message<WalkRef>, R"(["s",1])",
     "invalid length 2, expected struct WalkRef with 4 elements"},
    {"walk array of five", read_message<WalkRef>, R"(["s",1,"t",0,0])",
     "invalid length 5, expected fewer elements in array"},

    // ---- new-plan draft ----
    {"draft without sheet and units", read_message<NewPlanDraft>, R"({"planType":"custom"})",
     "missing field `sheet`"},
    {"of a bad units and planType, planType", read_message<NewPlanDraft>, R"({"units":1,"planType":1})",
     "invalid type: integer `1`, expected string or map"},
    {"templateId a number", read_message<TitleBlockDraft>, R"({"templateId":5})",
     "invalid type: integer `5`, expected a string"},
    {"field text a number", read_message<TitleBlockDraft>, R"({"fields":{"a":1}})",
     "invalid type: integer `1`, expected a string"},
    {"fields an array", read_message<TitleBlockDraft>, R"({"fields":[]})",
     "invalid type: sequence, expected a map"},
    {"draft logo without kind", read_message<TitleBlockDraft>,
     R"({"logo":{},"fields":{},"legendLanguages":[]})", "missing field `kind`"},
    {"title-block draft array without its template", read_message<TitleBlockDraft>, "[]",
     "invalid length 0, expected struct TitleBlockDraft with 4 elements"},
    {"margins without left", read_message<Margins>, R"({"top":1,"right":1,"bottom":1})",
     "missing field `left`"},
};

// Without this line the suite would have no parameters to run with. ValuesIn copies the rows, and
// each test is named by its position, counted from zero: "version as a float" is the fourth row,
// so it runs as Document/ReadMessages.ExactText/3. Inserting a row renumbers those after it, so a
// saved test filter may then select a different case; the printed name from PrintTo is the
// steadier way to identify one.
INSTANTIATE_TEST_SUITE_P(Document, ReadMessages, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace sk::doc
