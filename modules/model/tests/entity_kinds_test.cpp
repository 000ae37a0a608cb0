// The fourteen entity kinds as the page sends them: the smallest object, the same entity in array
// form, the first missing key, the defaults as written back, and the kind's rejection texts, read
// as a command argument and from a JSON text of its own.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "document_test_util.hpp"
#include "model/document/record_json.hpp"

namespace sk::doc {
namespace {

using testkit::compact;
using testkit::parse_or_die;
using testkit::View;

// One row of the table that drives the parameterized tests. The strings and the two counts depend
// on each other: the tests derive further inputs and expected messages from them, so a new member
// of a kind usually touches several fields of its row.
struct Kind {
    const char* name;           // as in "struct variant Entity::{name}"
    // Counts optional members too. Wall has 4, of which the first 3 are required, so its last
    // member may be left out.
    std::size_t keys;           // members after the tag
    std::size_t required;       // the leading run of them that must be given
    // The order matters although this is an object: array_form turns the members into positions
    // just as they stand here.
    std::string minimal;        // object form with the required keys only, in table order
    // Whole numbers come back as floats where the member is one, so 240 becomes 240.0. Some
    // optional members are written with their default, such as a solid dash or a null fill, while
    // others, like the last one of Wall, are left out.
    std::string written;        // the minimal entity written back: the defaults filled in
    std::string full;           // array form with every member
    std::string missing;        // an object that lacks keys ...
    // Decided by the order of the table, not by the input. The Area row gives only the fill and
    // lacks both id and points; id is named.
    std::string first_missing;  // ... and the one named
    // These rows cover the strictness of the reader: no number from a string, no integer from
    // 12.0, nothing negative or above 4294967295 for a u32, and null only where a member is
    // optional.
    std::string bad;            // a wrong value of the kind ...
    std::string bad_message;    // ... and its text
};

// GoogleTest finds this function through the namespace of Kind and uses it to print the parameter.
// Without it the raw bytes of the struct would appear in the test output.
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// The rows follow the order of the variants, as the list in RulesOfTheTag does. In the Group row
// the fault sits two groups down, where a tag may be an index: 14 is one past the last.
const Kind kKinds[] = {
    {"Wall", 4, 3, R"({"type":"wall","id":"w","points":[],"thickness":240})",
     R"({"type":"wall","id":"w","points":[],"thickness":240.0})", R"(["wall","w",[],240,"beton"])",
     R"({"type":"wall","id":"w","points":[]})", "thickness",
     R"({"type":"wall","id":"w","points":[],"thickness":"240"})",
     R"(invalid type: string "240", expected f64)"},
    {"EscapeRoute", 3, 2, R"({"type":"escapeRoute","id":"e","points":[[1,2]]})",
     R"({"type":"escapeRoute","id":"e","points":[{"x":1.0,"y":2.0}]})", R"(["escapeRoute","e",[],null])",
     R"({"type":"escapeRoute","id":"e"})", "points", R"({"type":"escapeRoute","id":"e","points":[[1,2,3]]})",
     "invalid length 3, expected 2 elements in sequence"},
    {"Area", 5, 3, R"({"type":"area","id":"a","points":[],"fill":"#fff"})",
     R"({"type":"area","id":"a","points":[],"fill":"#fff"})", R"(["area","a",[],"#fff",[[[0,0]]],"m"])",
     R"({"type":"area","fill":"#fff"})", "id",
     R"({"type":"area","id":"a","points":[],"fill":"#fff","holes":null})",
     "invalid type: null, expected a sequence"},
    {"Text", 5, 4, R"({"type":"text","id":"t","position":[0,0],"text":"A","size":3})",
     R"({"type":"text","id":"t","position":{"x":0.0,"y":0.0},"text":"A","size":3.0,"rotation":0.0})",
     R"(["text","t",[0,0],"A",3,90])", R"({"type":"text","id":"t","position":[0,0],"size":3})", "text",
     R"({"type":"text","id":"t","position":[0,0],"text":"A","size":3,"rotation":null})",
     "invalid type: null, expected f64"},
    {"Symbol", 6, 5, R"({"type":"symbol","id":"s","position":[0,0],"symbolId":"E001","size":1,"rotation":0})",
     R"({"type":"symbol","id":"s","position":{"x":0.0,"y":0.0},"symbolId":"E001","size":1.0,"rotation":0.0})",
     R"(["symbol","s",[0,0],"E001",1,0,{}])",
     R"({"type":"symbol","id":"s","position":[0,0],"symbolId":"E001","size":1})", "rotation",
     R"({"type":"symbol","id":"s","position":[0,0],"symbolId":"E001","size":1,"rotation":0,"info":3})",
     "invalid type: integer `3`, expected struct ObjectInfo"},
    {"Line", 8, 5, R"({"type":"line","id":"l","points":[],"closed":false,"stroke":"#000","width":1})",
     R"({"type":"line","id":"l","points":[],"closed":false,"stroke":"#000","width":1.0,"dash":"solid","fill":null})",
     R"(["line","l",[],false,"#000",1,"dashed","#f00","m"])", R"({"type":"line","id":"l","points":[]})",
     "closed", R"({"type":"line","id":"l","points":[],"closed":false,"stroke":"#000","width":1,"dash":{}})",
     "invalid value: map, expected map with a single key"},
    {"Ellipse", 12, 9,
     R"({"type":"ellipse","id":"o","center":[0,0],"rx":1,"ry":2,"rotation":0,"startAngle":0,"endAngle":360,"stroke":"#000","width":1})",
     R"({"type":"ellipse","id":"o","center":{"x":0.0,"y":0.0},"rx":1.0,"ry":2.0,"rotation":0.0,"startAngle":0.0,"endAngle":360.0,"stroke":"#000","width":1.0,"dash":"solid","fill":null})",
     R"(["ellipse","o",[0,0],1,2,0,0,360,"#000",1,"dotted",null,null])",
     R"({"type":"ellipse","id":"o","center":[0,0],"rx":1,"ry":2,"rotation":0,"startAngle":0,"stroke":"#000"})",
     "endAngle",
     R"({"type":"ellipse","id":"o","center":[0,0],"rx":1,"ry":2,"rotation":0,"startAngle":0,"endAngle":360,"stroke":"#000","width":1,"dash":2})",
     "invalid type: integer `2`, expected string or map"},
    {"Group", 5, 2, R"({"type":"group","id":"g","children":[]})",
     R"({"type":"group","id":"g","children":[]})", R"(["group","g",[],"n","c",{}])",
     R"({"type":"group","id":"g"})", "children",
     R"({"type":"group","id":"g","children":[{"type":"group","id":"h","children":[{"type":14}]}]})",
     "invalid value: integer `14`, expected variant index 0 <= i < 14"},
    {"Opening", 8, 6,
     R"({"type":"opening","id":"d","kind":"door","position":[0,0],"width":900,"depth":240,"rotation":0})",
     R"({"type":"opening","id":"d","kind":"door","position":{"x":0.0,"y":0.0},"width":900.0,"depth":240.0,"rotation":0.0,"flipHinge":false,"flipSwing":false})",
     R"(["opening","d","window",[0,0],900,240,0,true,false])",
     R"({"type":"opening","id":"d","position":[0,0],"width":900,"depth":240,"rotation":0})", "kind",
     R"({"type":"opening","id":"d","kind":"Door","position":[0,0],"width":900,"depth":240,"rotation":0})",
     "unknown variant `Door`, expected one of `door`, `doubleDoor`, `window`, `passage`"},
    {"Stair", 6, 6,
     R"({"type":"stair","id":"st","kind":"ramp","start":[0,0],"end":[1,0],"width":1000,"steps":12})",
     R"({"type":"stair","id":"st","kind":"ramp","start":{"x":0.0,"y":0.0},"end":{"x":1.0,"y":0.0},"width":1000.0,"steps":12})",
     R"(["stair","st","stair",[0,0],[1,0],1000,12])",
     R"({"type":"stair","id":"st","kind":"ramp","start":[0,0],"end":[1,0],"width":1000})", "steps",
     R"({"type":"stair","id":"st","kind":"ramp","start":[0,0],"end":[1,0],"width":1000,"steps":12.0})",
     "invalid type: floating point `12.0`, expected u32"},
    {"ScaleBar", 5, 5,
     R"({"type":"scaleBar","id":"sb","position":[0,0],"length":5000,"divisions":5,"height":200})",
     R"({"type":"scaleBar","id":"sb","position":{"x":0.0,"y":0.0},"length":5000.0,"divisions":5,"height":200.0})",
     R"(["scaleBar","sb",[0,0],5000,5,200])",
     R"({"type":"scaleBar","id":"sb","position":[0,0],"length":5000,"height":200})", "divisions",
     R"({"type":"scaleBar","id":"sb","position":[0,0],"length":5000,"divisions":-1,"height":200})",
     "invalid value: integer `-1`, expected u32"},
    {"FireGrid", 6, 6,
     R"({"type":"fireGrid","id":"fg","origin":[0,0],"cell":10000,"cols":3,"rows":2,"stroke":"#000"})",
     R"({"type":"fireGrid","id":"fg","origin":{"x":0.0,"y":0.0},"cell":10000.0,"cols":3,"rows":2,"stroke":"#000"})",
     R"(["fireGrid","fg",[0,0],10000,3,2,"#000"])",
     R"({"type":"fireGrid","id":"fg","origin":[0,0],"cell":10000,"stroke":"#000"})", "cols",
     R"({"type":"fireGrid","id":"fg","origin":[0,0],"cell":10000,"cols":4294967296,"rows":2,"stroke":"#000"})",
     "invalid value: integer `4294967296`, expected u32"},
    {"Dimension", 6, 5,
     R"({"type":"dimension","id":"dm","kind":"aligned","points":[],"offset":5,"textSize":2.5})",
     R"({"type":"dimension","id":"dm","kind":"aligned","points":[],"offset":5.0,"textSize":2.5,"decimals":2})",
     R"(["dimension","dm","angle",[],5,2.5,1])",
     R"({"type":"dimension","id":"dm","kind":"aligned","points":[],"textSize":2.5})", "offset",
     R"({"type":"dimension","id":"dm","kind":"aligned","points":[],"offset":5,"textSize":2.5,"decimals":2.0})",
     "invalid type: floating point `2.0`, expected u32"},
    {"Underlay", 4, 4, R"({"type":"underlay","id":"u","assetId":"img1","rect":[0,0,10,10],"opacity":0.5})",
     R"({"type":"underlay","id":"u","assetId":"img1","rect":{"x":0.0,"y":0.0,"w":10.0,"h":10.0},"opacity":0.5})",
     R"(["underlay","u","img1",[0,0,10,10],0.5])",
     R"({"type":"underlay","id":"u","assetId":"img1","opacity":0.5})", "rect",
     R"({"type":"underlay","id":"u","assetId":"img1","rect":[0,0,10],"opacity":0.5})",
     "invalid length 3, expected struct Rect with 4 elements"},
};

// The object's members after the tag, in the order written, as the array form's elements.
std::string array_form(const std::string& object) {
    // The tag must come first in the result, which holds because each minimal object starts with
    // it. The Wall row becomes ["wall","w",[],240].
    json::Value v = parse_or_die(object, View::Text);
    json::Array items;
    // Only the outer object is flattened; nested values are moved over as they are, and the keys
    // are dropped.
    for (json::Member& m : v.as_object()) items.push_back(std::move(m.value));
    json::Value a = json::Value::array(std::move(items));
    return compact(a);
}

std::string argument_message(const std::string& text) {
    auto r = read_argument<Entity>(parse_or_die(text));
    // Success is reported as a word, so a table can expect an accepted input and a rejection text
    // in the same column.
    return r ? std::string("reads") : r.error().message;
}

// A JSON text's message without its position, which the text tests check on their own.
std::string text_message(const std::string& text) {
    auto r = read_json_text<Entity>(text);
    if (r) return "reads";
    const std::string& m = r.error().message;
    // Searching from the end cuts only the position suffix, even if the same words were to occur
    // earlier in the message. A message without a position is returned whole, so both ways of
    // reading can be held against one expected text.
    const auto at = m.rfind(" at line ");
    return at == std::string::npos ? m : m.substr(0, at);
}

// The fixture has no state of its own; it only hands each test one row through GetParam().
class EntityKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(EntityKinds, MinimalObjectReadsAndWritesItsDefaults) {
    const Kind& k = GetParam();
    auto arg = read_argument<Entity>(parse_or_die(k.minimal));
    // The value is dereferenced below, so a failed read ends the test for this kind, with the
    // reader's message as the explanation.
    ASSERT_TRUE(arg.ok()) << arg.error().message;
    EXPECT_EQ(compact(*arg), k.written);
    auto text = read_json_text<Entity>(k.minimal);
    ASSERT_TRUE(text.ok()) << text.error().message;
    // The text route is compared with the argument route as an entity, so the written form needs
    // checking only once.
    EXPECT_TRUE(*text == *arg);
}

TEST_P(EntityKinds, ArrayFormReadsLikeTheObject) {
    const Kind& k = GetParam();
    auto object = read_argument<Entity>(parse_or_die(k.minimal));
    // The array stops after the required values. Equality with the object shows that the missing
    // tail gets the same defaults as absent keys.
    auto array = read_argument<Entity>(parse_or_die(array_form(k.minimal)));
    ASSERT_TRUE(object.ok() && array.ok()) << array_form(k.minimal);
    EXPECT_TRUE(*object == *array);
    // Here only acceptance is tested: each member in its place, including those that the minimal
    // form leaves out.
    auto full = read_argument<Entity>(parse_or_die(k.full));
    EXPECT_TRUE(full.ok()) << k.full << ": " << (full ? "" : full.error().message);
}

TEST_P(EntityKinds, FirstMissingKeyInTableOrder) {
    const Kind& k = GetParam();
    const std::string expected = "missing field `" + k.first_missing + "`";
    // The same words are expected from both routes; text_message has removed the position that a
    // JSON text adds.
    EXPECT_EQ(argument_message(k.missing), expected);
    EXPECT_EQ(text_message(k.missing), expected);
}

TEST_P(EntityKinds, RejectionTexts) {
    const Kind& k = GetParam();
    // The reader's messages name the variant in this form, so the name in the table must match its
    // spelling exactly.
    const std::string variant = std::string("struct variant Entity::") + k.name;
    const std::string count = std::to_string(k.keys) + (k.keys == 1 ? " element" : " elements");

    // Short of the required run: the count of values after the tag.
    json::Value shortened = parse_or_die(array_form(k.minimal));
    // The minimal form holds just the required values, so dropping the last leaves one too few.
    // For Wall the message is "invalid length 2, expected struct variant Entity::Wall with 4
    // elements": the length found leaves out the tag, and the number expected includes the
    // optional member.
    shortened.as_array().pop_back();
    EXPECT_EQ(argument_message(compact(shortened)), "invalid length " + std::to_string(k.required - 1) +
                                                        ", expected " + variant + " with " + count);

    // One value past the last member.
    json::Value surplus = parse_or_die(k.full);
    // The full form has every member, so this value has no place. For Wall the message becomes
    // "invalid length 5, expected 4 elements in sequence", without the name of the variant.
    surplus.as_array().push_back(json::Value::uint(0));
    EXPECT_EQ(argument_message(compact(surplus)),
              "invalid length " + std::to_string(k.keys + 1) + ", expected " + count + " in sequence");

    EXPECT_EQ(argument_message(k.bad), k.bad_message);
    EXPECT_EQ(text_message(k.bad), k.bad_message);
}

// Each row runs through the four parameterized tests. The last argument puts the kind's name in
// the test name instead of a number; GoogleTest accepts only letters, digits and underscores there
// and needs the names to be unique.
INSTANTIATE_TEST_SUITE_P(All, EntityKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntityTag, RulesOfTheTag) {
    // The order is that of the variant indexes, which a tag inside a group's children may use:
    // index 3 is text, as one of the rows below relies on.
    const std::string all =
        "one of `wall`, `escapeRoute`, `area`, `text`, `symbol`, `line`, `ellipse`, `group`, `opening`, "
        "`stair`, `scaleBar`, `fireGrid`, `dimension`, `underlay`";
    // Beside the tag itself the rows fix some rules around it. A numeric tag is refused at the top
    // level but read among children, unknown members such as comment are ignored, and a dash may
    // be given as a map with one key whose value must be null. Two allowed names are joined by
    // "or", while longer lists start with "one of".
    struct Row {
        std::string input;
        std::string message;
    } rows[] = {
        {R"({"id":"w"})", "missing field `type`"},
        {"[]", "missing field `type`"},
        {R"({"type":"Wall"})", "unknown variant `Wall`, expected " + all},
        {R"({"type":3,"id":"t"})", "invalid type: integer `3`, expected variant identifier"},
        {R"("wall")", R"(invalid type: string "wall", expected internally tagged enum Entity)"},
        // Among a group's children a tag may be the variant's index.
        {R"({"type":"group","id":"g","children":[{"type":3,"id":"t","position":[0,0],"text":"A","size":1}]})",
         "reads"},
        {R"({"type":"group","id":"g","children":[{"type":-1}]})",
         "invalid type: integer `-1`, expected variant identifier"},
        // The tag is judged where it stands, before any member of the variant.
        {R"({"id":5,"type":"nope"})", "unknown variant `nope`, expected " + all},
        {R"({"points":[],"thickness":240,"id":"w","type":"wall","comment":"x"})", "reads"},
        {R"({"type":"line","id":"l","points":[],"closed":false,"stroke":"#000","width":1,"dash":{"dashed":null}})",
         "reads"},
        {R"({"type":"line","id":"l","points":[],"closed":false,"stroke":"#000","width":1,"dash":{"dashed":1}})",
         "invalid type: integer `1`, expected unit"},
        {R"({"type":"stair","id":"s","kind":"Treppe","start":[0,0],"end":[0,0],"width":1,"steps":1})",
         "unknown variant `Treppe`, expected `stair` or `ramp`"},
    };
    for (const Row& r : rows) {
        // Each row goes through both routes, and the input is printed on failure because the rows
        // have no names.
        EXPECT_EQ(argument_message(r.input), r.message) << r.input;
        EXPECT_EQ(text_message(r.input), r.message) << r.input;
    }
}

}  // namespace
}  // namespace sk::doc
