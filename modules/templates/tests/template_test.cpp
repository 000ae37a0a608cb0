/*
 * Pins down which templates are valid, which ids belong to users, what the built-in set contains
 * and how a template looks as JSON. Most checks run from tables: a case changes a fresh copy of
 * one valid template or supplies a JSON text, and a null reason or message means that it must be
 * accepted. The messages are compared word for word, so rewording one in the library means
 * changing it here too.
 */
#include "templates/template.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "templates/builtin.hpp"
#include "templates/store.hpp"

namespace sk::tpl {
namespace {

// The valid starting point, with a legend and two distinct keys so that legend and duplicate-key
// cases need only a small change. The id also appears in the error text that the validation test
// expects.
Template good() {
    Template t;
    t.id = "user-buero";
    t.plan_type = doc::PlanType::EscapeRescue;
    t.name = "Büro";
    t.default_title = "Plan";
    t.title_block = TitleBlockLayout{180.0, 14.0, 8.0, 40.0, 2, 2.5, 5.5, {{"a", "A"}, {"b", "B"}}};
    t.legend = LegendLayout{180.0, 70.0};
    return t;
}

// Every key is different, so a list of 41 breaks the count limit and nothing else.
std::vector<FieldSpec> many_fields(int n) {
    std::vector<FieldSpec> out;
    for (int i = 0; i < n; ++i) out.push_back({"f" + std::to_string(i), "Feld"});
    return out;
}

// Validation stops at the first broken rule, and the cases with two faults fix the order: a blank
// name is reported before too many fields, and an excessive width before an empty field list.
// Moving a check inside validate_template can therefore fail this test although each rule still
// holds by itself.
TEST(Validation, FirstFailingReasonOnly) {
    // Comparisons with NaN are false, so a check written as "value <= 0" would let it through; the
    // cases demand that it is refused.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinity is greater than zero, yet the cases expect the message about positive sizes. The
    // check must ask for finite values as well.
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The reserved key is compared exactly: "Title" and " title" with a leading blank are both
    // accepted. The same message covers a blank key or label.
    const char* reserved = "Feld ohne Schlüssel oder Beschriftung (\"title\" ist reserviert)";
    struct Case {
        const char* what;
        std::function<void(Template&)> change;
        const char* reason;  // nullptr: passes
    } cases[] = {
        {"unchanged", [](Template&) {}, nullptr},
        {"blank name and 41 fields",
         [](Template& t) {
             // A plain space, a no-break space and a tab: a name made only of these counts as
             // missing, so blankness goes beyond ASCII spaces.
             t.name = " \u00a0\t";
             t.title_block.fields = many_fields(41);
         },
         "Name fehlt"},
        {"columns 0", [](Template& t) { t.title_block.columns = 0; }, "1 bis 6 Spalten"},
        {"columns 7", [](Template& t) { t.title_block.columns = 7; }, "1 bis 6 Spalten"},
        {"columns 1", [](Template& t) { t.title_block.columns = 1; }, nullptr},
        {"columns 6", [](Template& t) { t.title_block.columns = 6; }, nullptr},
        {"41 fields", [](Template& t) { t.title_block.fields = many_fields(41); }, "höchstens 40 Felder"},
        {"40 fields", [](Template& t) { t.title_block.fields = many_fields(40); }, nullptr},
        {"key title", [](Template& t) { t.title_block.fields[1].key = "title"; }, reserved},
        {"blank key", [](Template& t) { t.title_block.fields[0].key = "\u2003"; }, reserved},
        {"blank label", [](Template& t) { t.title_block.fields[0].label = ""; }, reserved},
        {"key Title", [](Template& t) { t.title_block.fields[0].key = "Title"; }, nullptr},
        {"key with a leading blank", [](Template& t) { t.title_block.fields[0].key = " title"; }, nullptr},
        {"largest sizes",
         [](Template& t) {
             // All three upper limits are inclusive. The cases that follow go over each one by 0.5
             // and must fail.
             t.title_block.width = 1000;
             t.title_block.title_height = 200;
             t.title_block.row_height = 100;
         },
         nullptr},
        {"width 1000.5", [](Template& t) { t.title_block.width = 1000.5; }, "Maße zu groß"},
        {"titleHeight 200.5", [](Template& t) { t.title_block.title_height = 200.5; }, "Maße zu groß"},
        {"rowHeight 100.5", [](Template& t) { t.title_block.row_height = 100.5; }, "Maße zu groß"},
        {"legend height 0", [](Template& t) { t.legend->height = 0; }, "Legendenmaße müssen positiv sein"},
        {"legend width NaN", [](Template& t) { t.legend->width = nan; }, "Legendenmaße müssen positiv sein"},
        {"legend height infinite", [](Template& t) { t.legend->height = inf; },
         "Legendenmaße müssen positiv sein"},
        {"no legend, so never a legend fault", [](Template& t) { t.legend.reset(); }, nullptr},
        {"no field", [](Template& t) { t.title_block.fields.clear(); }, "mindestens ein Feld nötig"},
        {"no field and width 2000",
         [](Template& t) {
             // An empty list is only reported after the size limits have passed, so the width of
             // 2000 decides the message.
             t.title_block.fields.clear();
             t.title_block.width = 2000;
         },
         "Maße zu groß"},
        {"logoWidth 0", [](Template& t) { t.title_block.logo_width = 0; }, "Maße müssen positiv sein"},
        {"rowHeight 0", [](Template& t) { t.title_block.row_height = 0; }, "Maße müssen positiv sein"},
        {"width NaN", [](Template& t) { t.title_block.width = nan; }, "Maße müssen positiv sein"},
        {"fontSize infinite", [](Template& t) { t.title_block.font_size = inf; }, "Maße müssen positiv sein"},
        {"titleFontSize negative", [](Template& t) { t.title_block.title_font_size = -1; },
         "Maße müssen positiv sein"},
        {"logo as wide as the block", [](Template& t) { t.title_block.logo_width = 180; },
         "Logo ist breiter als das Schriftfeld"},
        {"keys a and A",
         [](Template& t) {
             // Keys that differ only in case are different keys.
             t.title_block.fields[1].key = "A";
             t.title_block.fields[0].key = "a";
         },
         nullptr},
        {"keys a twice, apart",
         [](Template& t) {
             // The equal keys are not neighbours, so comparing each field with the next one would
             // miss them. The case just before this pair sets a logo of 180 on a block of 180 and
             // fails, which means the logo must be strictly narrower.
             t.title_block.fields = {{"a", "A"}, {"b", "B"}, {"a", "C"}};
         },
         "Feldschlüssel doppelt"},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one change from leaking into the next.
        Template t = good();
        c.change(t);
        auto r = validate_template(t);
        if (!c.reason) {
            EXPECT_TRUE(r) << c.what << ": " << (r ? "" : r.error().text());
            continue;
        }
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().kind, TemplateError::Kind::Invalid) << c.what;
        // Comparing the whole text, not a part of it, also proves that no second reason is
        // appended.
        EXPECT_EQ(r.error().text(), std::string("Vorlage 'user-buero' ist ungültig: ") + c.reason) << c.what;
    }
}

TEST(Validation, UserTemplateIds) {
    // The limit counts the characters after the prefix: 64 pass, and the extra "b" makes 65, which
    // fails.
    std::string longest = "user-" + std::string(64, 'a');
    // After "user-" comes at least one character, and lower-case letters, digits and hyphens are
    // accepted, even a lone hyphen as in "user--". Nothing is trimmed or folded: a blank at either
    // end or a capital letter is enough to fail.
    struct Case {
        std::string id;
        bool user;
    } cases[] = {
        {"user-", false},     {"user-a", true},        {"user-Abc", false}, {"user-mein-buero-2", true},
        {longest, true},      {longest + "b", false},  {"User-abc", false}, {" user-abc", false},
        {"user-abc ", false}, {"user-ä", false},       {"user_abc", false}, {"escape-rescue-standard", false},
        {"user--", true},     {"custom-blank", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_user_template_id(c.id), c.user) << c.id;
        Template t = good();
        t.id = c.id;
        // Only the id differs between the cases, so the builtin flag follows from it alone. Even a
        // malformed id such as "User-abc" is therefore summarised as built-in.
        EXPECT_EQ(template_summary(t).builtin, !c.user) << c.id;
    }
}

TEST(Builtin, SixTemplatesInListOrderPassTheUsersValidation) {
    // The raw texts and the parsed list must run in the same order, because the loop below pairs
    // them by index.
    auto texts = builtin_template_texts();
    ASSERT_EQ(texts.size(), 6u);
    auto list = builtin_templates();
    ASSERT_TRUE(list) << list.error().text();
    const char* ids[] = {"escape-rescue-standard",   "escape-rescue-compact",         "fire-brigade-standard",
                         "fire-protection-standard", "explosion-protection-standard", "custom-blank"};
    for (std::size_t i = 0; i < 6; ++i) {
        const Template& t = (*list)[i];
        EXPECT_EQ(t.id, ids[i]);
        EXPECT_EQ(texts[i].id, ids[i]);
        // Saving and deleting refuse ids that fail this test, which is what protects the built-in
        // templates from being overwritten.
        EXPECT_FALSE(is_user_template_id(t.id));
        // The same check that a user's template passes, and the same reading from a text.
        EXPECT_TRUE(validate_template(t)) << t.id;
        auto again = doc::read_json_text<Template>(texts[i].json);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, t);
        EXPECT_EQ(t.title_block.width, 180.0);
        EXPECT_EQ(t.title_block.columns, 2u);
        // Names other than that of the blank template contain an en dash between spaces; an
        // ordinary hyphen would not match.
        if (t.id != "custom-blank") EXPECT_NE(t.name.find(" \u2013 "), std::string::npos) << t.name;
    }
    EXPECT_EQ((*list)[0].name, "Flucht- und Rettungsplan \u2013 mit Legende");
    EXPECT_EQ((*list)[0].legend, (LegendLayout{180.0, 70.0}));
    EXPECT_FALSE((*list)[1].legend);
    EXPECT_EQ((*list)[2].title_block.fields.back(), (FieldSpec{"contact", "Ansprechpartner"}));
    EXPECT_EQ((*list)[4].title_block.fields.back(), (FieldSpec{"zone", "Ex-Zonen-Einteilung"}));
    EXPECT_EQ((*list)[5].default_title, "Plan");
}

TEST(TemplateJson, ReadingAndWritingRules) {
    Template t = good();
    // Only the first field is wide. The second keeps false, which lets one text show both that
    // true is written and that false is left out.
    t.title_block.fields[0].wide = true;
    auto text = template_file_text(t);
    ASSERT_TRUE(text);
    // Keys in record order, lengths as floats, "wide" only when true, a missing legend as null.
    EXPECT_NE(text->find("\"width\": 180.0,\n    \"titleHeight\": 14.0"), std::string::npos) << *text;
    EXPECT_NE(text->find("\"key\": \"a\",\n        \"label\": \"A\",\n        \"wide\": true"),
              std::string::npos);
    EXPECT_EQ(text->find("\"wide\": false"), std::string::npos);
    auto back = doc::read_json_text<Template>(*text);
    ASSERT_TRUE(back);
    // The round trip also shows that a field without "wide" reads back as false.
    EXPECT_EQ(*back, t);

    t.legend.reset();
    EXPECT_NE(template_file_text(t)->find("\"legend\": null"), std::string::npos);

    // The first case leaves out "legend" and still reads, so the key is optional on input although
    // the writer puts out null. It also gives lengths as whole numbers. The duplicate id is
    // reported even though other required keys are missing, and columns accepts neither a fraction
    // nor a negative number.
    struct Case {
        const char* json;
        const char* message;  // nullptr: reads
    } cases[] = {
        {R"({"id":"user-a","planType":"custom","name":"n","defaultTitle":"d","titleBlock":{"width":1,"titleHeight":1,"rowHeight":1,"logoWidth":0.5,"columns":1,"fontSize":1,"titleFontSize":1,"fields":[{"key":"k","label":"l","wide":false}]}})",
         nullptr},
        {R"({"id":"user-a","planType":"custom","name":"n","defaultTitle":"d"})",
         "missing field `titleBlock`"},
        {R"({"id":"user-a","id":"user-b"})", "duplicate field `id`"},
        {R"({"id":"user-a","planType":"other"})",
         "unknown variant `other`, expected one of `escape-rescue`, `fire-brigade`, `fire-protection`, "
         "`explosion-protection`, `custom`"},
        {R"({"id":"user-a","planType":"custom","name":"n","defaultTitle":"d","titleBlock":{"width":1,"titleHeight":1,"rowHeight":1,"logoWidth":1,"columns":1.5,"fontSize":1,"titleFontSize":1,"fields":[]}})",
         "invalid type: floating point `1.5`, expected usize"},
        {R"({"id":"user-a","planType":"custom","name":"n","defaultTitle":"d","titleBlock":{"width":1,"titleHeight":1,"rowHeight":1,"logoWidth":1,"columns":-1,"fontSize":1,"titleFontSize":1,"fields":[]}})",
         "invalid value: integer `-1`, expected usize"},
        {R"("x")", "invalid type: string \"x\", expected struct Template"},
        {R"({"id":"user-a","planType":"custom","name":"n","defaultTitle":"d","titleBlock":[]})",
         "invalid length 0, expected struct TitleBlockLayout with 8 elements"},
    };
    for (const Case& c : cases) {
        auto r = doc::read_json_text<Template>(c.json);
        if (!c.message) {
            EXPECT_TRUE(r) << c.json;
            continue;
        }
        ASSERT_FALSE(r) << c.json;
        // Where reading stopped is the JSON reader's business; the message must name it.
        const std::string& m = r.error().message;
        // The message is cut at the position marker, so the column may change without failing the
        // test. If the marker is missing, find returns npos, substr keeps the whole message, and
        // the next check reports the gap.
        EXPECT_EQ(m.substr(0, m.find(" at line 1 column ")), c.message);
        EXPECT_NE(m.find(" at line 1 column "), std::string::npos) << m;
    }
}

}  // namespace
}  // namespace sk::tpl
