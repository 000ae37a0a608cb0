// What lenient inputs read as: each row is read and written back compactly, so the row shows the
// members that were read, their defaults, and what the writer leaves out.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "document_test_util.hpp"

namespace sk::doc {
namespace {

using testkit::reread;

using RereadFn = std::string (*)(std::string_view);

// Runs a table of JSON texts through a read and a write, and compares the output with an expected
// text. A row picks the document type by pointing at one instantiation of the reread helper, so a
// single parameterised test body serves points, pages, entities, findings and whole documents
// alike. The table is built during static initialisation, GoogleTest turns its rows into separate
// tests, and the body calls the row's function on its input. Rows share no mutable state, so they
// can run alone or in any order.
struct Case {
    // Shown both as the printed parameter and in the failure message. It is a plain pointer to a
    // string literal, which lives for the whole program, so copies of the row can share it.
    const char* what;
    // The document type is fixed by the template argument and then disappears behind one common
    // signature, which lets rows for Point and Document sit in the same array. The same input can
    // give another result under another type: [0,0,1,1] is a rectangle only because the row or the
    // enclosing member asks for one.
    RereadFn reread;
    std::string input;
    // Must match byte for byte, so it follows the writer's member order and number style, not the
    // input's: "type" moves to the front, a floating 1 becomes 1.0, 1e300 becomes 1e+300, while
    // integer members such as cols stay 3. Unset optionals differ by member: material, tab and
    // info are left out, but fill, legendRect and templateId are written as null. Empty lists
    // differ too: holes and findings vanish, whereas sharedTitleFields stays as []. Check which
    // group a member belongs to before adding a row.
    std::string written;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Case. Without it the library would fall back to dumping the raw bytes of the struct beside
// each parameter.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Adds no members or set-up of its own; deriving from TestWithParam is what supplies GetParam and
// lets the suite be instantiated from a list of values.
class Lenient : public ::testing::TestWithParam<Case> {};

// Comparing text instead of objects makes a default that was filled in, a null that was written
// and a member that was left out all visible in one check. For example, {"x":1,"y":0,"x":5} must
// come back with x as 5.0, which shows in one line that the later key replaced the earlier one.
TEST_P(Lenient, ReadsAndWritesBack) {
    const Case& c = GetParam();
    // The input is streamed after the row's name because the mismatch alone shows only the two
    // output texts, and the cause usually lies in how the input was spelled.
    EXPECT_EQ(c.reread(c.input), c.written) << c.what << "\n" << c.input;
}

const std::string kPoint00 = R"({"x":0.0,"y":0.0})";
// The written form of the input [0,0,1,1], spliced into the long page and title block rows. It
// must stay above the table: objects in one source file are initialised in order of definition,
// and the rows copy its contents while they are being built. Being a std::string, it also makes
// the + between raw literals legal, since two bare literals cannot be added.
const std::string kRect0011 = R"({"x":0.0,"y":0.0,"w":1.0,"h":1.0})";

// Limits are chosen so that a narrower or floating type would show: 4294967295 fills an unsigned
// 32-bit number, and 9223372036854775807 would be rounded if it passed through a double. Maps come
// back sorted by byte, so assets b, A, a are written as A, a, b, but lists keep order and repeats,
// as in ["fr","de","fr"]. The ö is spelled as the bytes c3 b6 in an ordinary literal between two
// raw ones, because raw literals do not process escapes.
const Case kCases[] = {
    // ---- point and rect ----
    {"integers become floats", reread<Point>, R"({"x":1,"y":2})", R"({"x":1.0,"y":2.0})"},
    {"keys in any order, unknown keys dropped", reread<Point>, R"({"y":2,"z":{"a":[1]},"x":1})",
     R"({"x":1.0,"y":2.0})"},
    {"the last of repeated keys wins", reread<Point>, R"({"x":1,"y":0,"x":5})", R"({"x":5.0,"y":0.0})"},
    {"array form", reread<Point>, "[1,2]", R"({"x":1.0,"y":2.0})"},
    {"negative width kept", reread<Rect>, "[0,0,-5,1e300]", R"({"x":0.0,"y":0.0,"w":-5.0,"h":1e+300})"},
    {"minus zero is a float -0.0", reread<Point>, "[-0,-0.0]", R"({"x":-0.0,"y":-0.0})"},

    // ---- page ----
    {"seven-element page", reread<Page>,
     R"(["p","n",{"custom":null},["A4",{"landscape":null},[0,0,0,0],[100],["m","gon"]],)"
     R"(["t",[0,0,1,1],["title","L","V",[0,0,1,1],3],[],[0,0,1,1],["placeholder"],null,[]],[],[0,0,1,1]])",
     R"({"id":"p","name":"n","planType":"custom","setup":{"format":"A4","orientation":"landscape",)"
     R"("margins":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"scale":{"ratio":100.0},)"
     R"("units":{"length":"m","angle":"gon"}},"titleBlock":{"templateId":"t","rect":)" +
         kRect0011 + R"(,"title":{"key":"title","label":"L","value":"V","rect":)" + kRect0011 +
         R"(,"fontSize":3.0},"fields":[],"logoRect":)" + kRect0011 +
         R"(,"logo":{"kind":"placeholder"},"legendRect":null,"legendLanguages":[]},"layers":[],"view":)" +
         kRect0011 + "}"},
    {"null sheet tab and trace, empty guides", reread<Page>,
     R"(["p","n","custom",["A4","portrait",[0,0,0,0],[1],["mm","deg"]],)"
     R"(["t",[0,0,1,1],["title","L","V",[0,0,1,1],3],[],[0,0,1,1],["placeholder"],null,[]],[],[0,0,1,1],null,[],null])",
     R"({"id":"p","name":"n","planType":"custom","setup":{"format":"A4","orientation":"portrait",)"
     R"("margins":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"scale":{"ratio":1.0},)"
     R"("units":{"length":"mm","angle":"deg"}},"titleBlock":{"templateId":"t","rect":)" +
         kRect0011 + R"(,"title":{"key":"title","label":"L","value":"V","rect":)" + kRect0011 +
         R"(,"fontSize":3.0},"fields":[],"logoRect":)" + kRect0011 +
         R"(,"logo":{"kind":"placeholder"},"legendRect":null,"legendLanguages":[]},"layers":[],"view":)" +
         kRect0011 + "}"},
    {"trace without snap", reread<TraceSettings>, R"({"pageId":"p","opacity":0})",
     R"({"pageId":"p","opacity":0.0,"snap":true})"},
    {"trace of two elements", reread<TraceSettings>, R"(["p",1])",
     R"({"pageId":"p","opacity":1.0,"snap":true})"},
    {"edge as a single-member object", reread<SheetTab>,
     R"({"text":"","edge":{"right":null},"offset":5,"color":"#dc2626"})",
     R"({"text":"","edge":"right","offset":5.0,"color":"#dc2626"})"},
    {"guide angle an integer", reread<Guide>, R"({"id":"g","point":{"x":12.5,"y":-3},"angle":90})",
     R"({"id":"g","point":{"x":12.5,"y":-3.0},"angle":90.0})"},

    // ---- entities ----
    {"type last", reread<Entity>, R"({"id":"w","points":[],"thickness":240,"type":"wall"})",
     R"({"type":"wall","id":"w","points":[],"thickness":240.0})"},
    {"material null is not set, empty text is kept", reread<Entity>,
     R"({"type":"escapeRoute","id":"e","points":[[1,2]],"material":""})",
     R"({"type":"escapeRoute","id":"e","points":[{"x":1.0,"y":2.0}],"material":""})"},
    {"wall array without material", reread<Entity>, R"(["wall","w",[],240,null])",
     R"({"type":"wall","id":"w","points":[],"thickness":240.0})"},
    {"empty holes left out", reread<Entity>,
     R"({"type":"area","id":"a","points":[],"fill":"#22c55e","holes":[]})",
     R"({"type":"area","id":"a","points":[],"fill":"#22c55e"})"},
    {"holes kept", reread<Entity>, R"({"type":"area","id":"a","points":[],"fill":"f","holes":[[],[[0,0]]]})",
     R"({"type":"area","id":"a","points":[],"fill":"f","holes":[[],[{"x":0.0,"y":0.0}]]})"},
    {"line defaults", reread<Entity>,
     R"({"type":"line","id":"l","points":[],"closed":false,"stroke":"#1f2937","width":0.35})",
     R"({"type":"line","id":"l","points":[],"closed":false,"stroke":"#1f2937","width":0.35,"dash":"solid","fill":null})"},
    {"dash as a single member holding an empty object", reread<Entity>,
     R"({"type":"ellipse","id":"e","center":[0,0],"rx":1,"ry":2,"rotation":0,"startAngle":0,"endAngle":360,)"
     R"("stroke":"s","width":0,"dash":{"dashed":{}},"fill":"f","material":"m"})",
     R"({"type":"ellipse","id":"e","center":{"x":0.0,"y":0.0},"rx":1.0,"ry":2.0,"rotation":0.0,"startAngle":0.0,)"
     R"("endAngle":360.0,"stroke":"s","width":0.0,"dash":"dashed","fill":"f","material":"m"})"},
    {"dimension without decimals", reread<Entity>, R"(["dimension","d","angle",[],0,1])",
     R"({"type":"dimension","id":"d","kind":"angle","points":[],"offset":0.0,"textSize":1.0,"decimals":2})"},
    {"text array without rotation", reread<Entity>, R"(["text","t",{"x":1,"y":2},"a\nb",350])",
     R"({"type":"text","id":"t","position":{"x":1.0,"y":2.0},"text":"a\nb","size":350.0,"rotation":0.0})"},
    {"index tags among children", reread<Entity>,
     R"({"type":"group","id":"g","children":[{"type":3,"id":"t","position":[0,0],"text":"","size":1},)"
     R"({"type":13,"id":"u","assetId":"a","rect":[0,0,1,1],"opacity":1.5}]})",
     R"({"type":"group","id":"g","children":[{"type":"text","id":"t","position":{"x":0.0,"y":0.0},"text":"",)"
     R"("size":1.0,"rotation":0.0},{"type":"underlay","id":"u","assetId":"a","rect":)" +
         kRect0011.substr(0, kRect0011.size()) + R"(,"opacity":1.5}]})"},
    {"group name kept empty, info null dropped", reread<Entity>,
     R"({"type":"group","id":"g","children":[],"name":"","category":null,"info":null})",
     R"({"type":"group","id":"g","children":[],"name":""})"},
    {"opening kind forms and flip defaults", reread<Entity>,
     R"({"type":"opening","id":"o","kind":{"window":{}},"position":[0,0],"width":1,"depth":2,"rotation":3})",
     R"({"type":"opening","id":"o","kind":"window","position":{"x":0.0,"y":0.0},"width":1.0,"depth":2.0,)"
     R"("rotation":3.0,"flipHinge":false,"flipSwing":false})"},
    {"fire grid cell an integer", reread<Entity>, R"(["fireGrid","f",[0,0],500,3,4294967295,"#dc2626"])",
     R"({"type":"fireGrid","id":"f","origin":{"x":0.0,"y":0.0},"cell":500.0,"cols":3,"rows":4294967295,"stroke":"#dc2626"})"},
    {"unknown member of an entity dropped", reread<Entity>,
     R"({"type":"scaleBar","id":"s","position":[0,0],"length":10,"divisions":5,"height":2,"color":"red"})",
     R"({"type":"scaleBar","id":"s","position":{"x":0.0,"y":0.0},"length":10.0,"divisions":5,"height":2.0})"},
    {"symbol with empty info", reread<Entity>,
     R"({"type":"symbol","id":"s","position":[0,0],"symbolId":"E001","size":1,"rotation":0,"info":{}})",
     R"({"type":"symbol","id":"s","position":{"x":0.0,"y":0.0},"symbolId":"E001","size":1.0,"rotation":0.0,"info":{}})"},

    // ---- title block and legend ----
    {"empty legend", reread<LegendContent>, "{}", R"({"auto":true,"items":[]})"},
    {"legend array of one", reread<LegendContent>, "[false]", R"({"auto":false,"items":[]})"},
    {"legend optionals null", reread<LegendContent>, R"({"columns":null,"title":null,"textSize":null})",
     R"({"auto":true,"items":[]})"},
    {"legend optionals set", reread<LegendContent>, R"({"columns":2,"title":"","textSize":2})",
     R"({"auto":true,"items":[],"title":"","columns":2,"textSize":2.0})"},
    {"legend items of every sign", reread<LegendContent>,
     R"({"items":[{"label":"a","kind":"symbol","symbolId":"E001","color":"x"},{"hidden":true,"kind":"escapeRoute","label":"b","x":1},)"
     R"({"kind":2,"color":"#22c55e","label":"c","hidden":false},{"label":"d","color":"#000","kind":"line"}]})",
     R"({"auto":true,"items":[{"kind":"symbol","symbolId":"E001","label":"a"},{"kind":"escapeRoute","label":"b","hidden":true},)"
     R"({"kind":"area","color":"#22c55e","label":"c"},{"kind":"line","color":"#000","dash":"solid","label":"d"}]})"},
    {"placeholder ignores other members", reread<LogoRef>, R"({"kind":"placeholder","dataUri":"x"})",
     R"({"kind":"placeholder"})"},
    {"data-URI logo array", reread<LogoRef>, R"(["dataUri","data:image/png;base64,AA=="])",
     R"({"kind":"dataUri","dataUri":"data:image/png;base64,AA=="})"},
    {"title block of eight elements", reread<TitleBlock>,
     R"(["",[0,0,1,1],["title","","",[0,0,1,1],3],[],[0,0,1,1],{"kind":"placeholder"},[0,0,1,1],["fr","de","fr"]])",
     R"({"templateId":"","rect":)" + kRect0011 + R"(,"title":{"key":"title","label":"","value":"","rect":)" +
         kRect0011 + R"(,"fontSize":3.0},"fields":[],"logoRect":)" + kRect0011 +
         R"(,"logo":{"kind":"placeholder"},"legendRect":)" + kRect0011 +
         R"(,"legendLanguages":["fr","de","fr"]})"},

    // ---- object information ----
    {"object information empty array", reread<ObjectInfo>, "[]", "{}"},
    {"object information with a description", reread<ObjectInfo>, R"([""])", R"({"description":""})"},
    {"object information states", reread<ObjectInfo>,
     R"({"legendTexts":{"fr":"Extincteur","de":"Feuerl\u00f6scher"},"useForEvaluation":false,"useForLegend":null,)"
     R"("noMirror":false,"noRotate":true,"extra":[["",""]],"extra2":1})",
     R"({"legendTexts":{"de":"Feuerl)"
     "\xc3\xb6"
     R"(scher","fr":"Extincteur"},"useForEvaluation":false,"noRotate":true,"extra":[{"label":"","value":""}]})"},

    // ---- findings, walk, root ----
    {"finding with only the required members", reread<Finding>,
     R"({"id":"f","pageId":"p","x":120,"y":0,"number":1})",
     R"({"id":"f","pageId":"p","x":120.0,"y":0.0,"number":1,"title":"","note":"","status":"open","created":"","author":""})"},
    {"finding array of five", reread<Finding>, R"(["f","p",0,0,4294967295])",
     R"({"id":"f","pageId":"p","x":0.0,"y":0.0,"number":4294967295,"title":"","note":"","status":"open","created":"","author":""})"},
    {"finding status object and photos", reread<Finding>,
     R"({"id":"f","pageId":"p","x":0,"y":0,"number":1,"status":{"done":null},"photos":["a","b"]})",
     R"({"id":"f","pageId":"p","x":0.0,"y":0.0,"number":1,"title":"","note":"","status":"done","photos":["a","b"],"created":"","author":""})"},
    {"walk without since, negative id", reread<WalkRef>, R"(["https://h:8443",-5,"t"])",
     R"({"server":"https://h:8443","id":-5,"token":"t","since":0})"},
    {"walk extremes", reread<WalkRef>,
     R"({"server":"","id":-9223372036854775808,"token":"","since":9223372036854775807})",
     R"({"server":"","id":-9223372036854775808,"token":"","since":9223372036854775807})"},
    {"document of three elements", reread<Document>, R"([5,["T","c","m","v"],[]])",
     R"({"schemaVersion":5,"meta":{"title":"T","created":"c","modified":"m","appVersion":"v"},"pages":[]})"},
    {"document optionals null, empty shared fields kept", reread<Document>,
     R"({"schemaVersion":1,"meta":["","","",""],"pages":[],"walk":null,"sharedTitleFields":[],"assets":{},"findings":[]})",
     R"({"schemaVersion":1,"meta":{"title":"","created":"","modified":"","appVersion":""},"pages":[],"sharedTitleFields":[]})"},
    {"assets in byte order, data defaulted", reread<Document>,
     R"({"schemaVersion":1,"meta":["","","",""],"pages":[],"assets":{"b":{"mime":"image/png"},"A":["image/jpeg","AA=="],"a":{"mime":"x","data":""}}})",
     R"({"schemaVersion":1,"meta":{"title":"","created":"","modified":"","appVersion":""},"pages":[],"assets":)"
     R"({"A":{"mime":"image/jpeg","data":"AA=="},"a":{"mime":"x","data":""},"b":{"mime":"image/png","data":""}}})"},
    {"custom symbol without info", reread<CustomSymbol>, R"(["s","n",[]])",
     R"({"id":"s","name":"n","children":[]})"},

    // ---- new-plan draft ----
    {"draft without template", reread<NewPlanDraft>,
     R"({"planType":"fire-brigade","sheet":["A3","landscape",[10,10,10,10]],"scale":{"ratio":100},)"
     R"("units":{"length":"m","angle":"deg"},"titleBlock":{"logo":{"kind":"placeholder"},"fields":{"b":"2","a":"1"},"legendLanguages":["de"]}})",
     R"({"planType":"fire-brigade","sheet":{"format":"A3","orientation":"landscape","margins":{"top":10.0,"right":10.0,)"
     R"("bottom":10.0,"left":10.0}},"scale":{"ratio":100.0},"units":{"length":"m","angle":"deg"},"titleBlock":)"
     R"({"templateId":null,"logo":{"kind":"placeholder"},"fields":{"a":"1","b":"2"},"legendLanguages":["de"]}})"},
};

// Each row becomes a test named Document/Lenient.ReadsAndWritesBack/ followed by its index from 0.
// A row inserted in the middle therefore shifts the numbers of those after it, which matters to
// anyone filtering by name; appending keeps them stable.
INSTANTIATE_TEST_SUITE_P(Document, Lenient, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace sk::doc
