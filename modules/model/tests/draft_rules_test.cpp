/*
 * Checks the draft of a new plan: its default values, and the findings that validate() returns for
 * changed drafts. A table of cases drives the second part; each case alters a fresh default draft
 * and names the exact findings expected, as pairs of a field path and a German message. Order
 * matters, because whole lists are compared: scale first, then the margins, the drawing area, the
 * legend languages and the logo. An acceptable draft yields no list at all, which the table writes
 * as an empty one.
 */
#include "model/document/draft_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sk::doc {
namespace {

// Ordinary range tests are easily passed by mistake with NaN, as every ordered comparison with it
// is false; the rules must still report it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const char* const kScale = "scale.ratio";
const char* const kArea = "sheet.margins";
const char* const kLogo = "titleBlock.logo";
const char* const kMarginText = "Rand muss zwischen 0 und 50 mm liegen";
// This finding concerns the margins together with the paper size, so it has the path of the whole
// margins record and can appear beside those of single sides.
const char* const kAreaText = "Ränder sind zu groß – der Zeichenbereich wäre kleiner als 50 × 50 mm";
const char* const kImageText = "Logo muss ein Bild sein";
const char* const kSizeText = "Logo ist größer als 3 MB";

// The ratio is passed as text, so the cases also fix how the rule prints it: 1e20 without an
// exponent, and negative zero with its sign.
DraftIssue scale_issue(const char* shown) {
    return {kScale, std::string("Maßstab muss zwischen 1:1 und 1:10000 liegen (war 1:") + shown + ")"};
}
DraftIssue margin_issue(const char* side) { return {std::string("sheet.margins.") + side, kMarginText}; }

// Pads the head with A up to the total length, so the length includes the head. A length below
// that of the head would cut it off.
std::string data_uri(std::string head, std::size_t length) {
    head.resize(length, 'A');
    return head;
}

// Used with a letter that takes two bytes in UTF-8: 100 a plus 100 ä make 300 bytes but 200
// letters, which the field limit accepts because it counts letters.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(DraftRules, DefaultDraft) {
    NewPlanDraft d = default_new_plan_draft();
    EXPECT_EQ(d.plan_type, PlanType::EscapeRescue);
    EXPECT_EQ(d.sheet.format, PaperFormat::A3);
    EXPECT_EQ(d.sheet.orientation, Orientation::Landscape);
    EXPECT_EQ(d.sheet.margins.top, 10.0);
    EXPECT_EQ(d.sheet.margins.right, 10.0);
    EXPECT_EQ(d.sheet.margins.bottom, 10.0);
    EXPECT_EQ(d.sheet.margins.left, 10.0);
    EXPECT_EQ(d.scale.ratio, 100.0);
    EXPECT_EQ(d.units.length, LengthUnit::M);
    EXPECT_EQ(d.units.angle, AngleUnit::Deg);
    EXPECT_FALSE(d.title_block.template_id.has_value());
    EXPECT_EQ(d.title_block.logo.data_uri(), nullptr);
    EXPECT_TRUE(d.title_block.fields.empty());
    EXPECT_EQ(d.title_block.legend_languages, std::vector<std::string>{"de"});
    // The defaults must pass their own rules, since every case below starts from them and expects
    // only the findings of its own change.
    EXPECT_FALSE(d.validate().has_value());
}

TEST(DraftRules, FindingsInTheirOrder) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(NewPlanDraft&);
        std::vector<DraftIssue> issues;  // empty: acceptable
    };
    const Case cases[] = {
        {"ratio 1", [](NewPlanDraft& d) { d.scale.ratio = 1; }, {}},
        {"ratio 10000", [](NewPlanDraft& d) { d.scale.ratio = 10000; }, {}},
        {"ratio 0.999", [](NewPlanDraft& d) { d.scale.ratio = 0.999; }, {scale_issue("0.999")}},
        {"ratio 10000.5", [](NewPlanDraft& d) { d.scale.ratio = 10000.5; }, {scale_issue("10000.5")}},
        {"ratio 20000", [](NewPlanDraft& d) { d.scale.ratio = 20000; }, {scale_issue("20000")}},
        {"ratio 0", [](NewPlanDraft& d) { d.scale.ratio = 0; }, {scale_issue("0")}},
        {"ratio -0", [](NewPlanDraft& d) { d.scale.ratio = -0.0; }, {scale_issue("-0")}},
        {"ratio 0.5", [](NewPlanDraft& d) { d.scale.ratio = 0.5; }, {scale_issue("0.5")}},
        {"ratio 1e20", [](NewPlanDraft& d) { d.scale.ratio = 1e20; }, {scale_issue("100000000000000000000")}},
        {"ratio NaN", [](NewPlanDraft& d) { d.scale.ratio = kNaN; }, {scale_issue("NaN")}},
        {"ratio inf", [](NewPlanDraft& d) { d.scale.ratio = kInf; }, {scale_issue("inf")}},
        {"ratio -inf", [](NewPlanDraft& d) { d.scale.ratio = -kInf; }, {scale_issue("-inf")}},
        {"margins 0 and 50",
         [](NewPlanDraft& d) {
             // The order is top, right, bottom, left. Both ends of the range from 0 to 50 are
             // allowed.
             d.sheet.margins = {0, 50, 0, 50};
         },
         {}},
        {"top -0.1", [](NewPlanDraft& d) { d.sheet.margins.top = -0.1; }, {margin_issue("top")}},
        {"bottom 50.01", [](NewPlanDraft& d) { d.sheet.margins.bottom = 50.01; }, {margin_issue("bottom")}},
        {"A4 portrait, left and right 100",
         [](NewPlanDraft& d) {
             d.sheet.format = PaperFormat::A4;
             d.sheet.orientation = Orientation::Portrait;
             d.sheet.margins.left = 100;
             // A4 upright is 210 mm wide, so 210 - 100 - 100 leaves 10 mm, less than the 50
             // required. The findings name right before left whatever order the sides were set in.
             d.sheet.margins.right = 100;
         },
         {margin_issue("right"), margin_issue("left"), {kArea, kAreaText}}},
        {"A4 landscape, top 200",
         [](NewPlanDraft& d) {
             d.sheet.format = PaperFormat::A4;
             d.sheet.orientation = Orientation::Landscape;
             // A4 on its side is 210 mm high; the top margin of 200 and the default bottom margin
             // of 10 leave nothing.
             d.sheet.margins.top = 200;
         },
         {margin_issue("top"), {kArea, kAreaText}}},
        {"left NaN",
         [](NewPlanDraft& d) { d.sheet.margins.left = kNaN; },
         {margin_issue("left"), {kArea, kAreaText}}},
        {"bottom +inf",
         [](NewPlanDraft& d) { d.sheet.margins.bottom = kInf; },
         {margin_issue("bottom"), {kArea, kAreaText}}},
        {"one empty language", [](NewPlanDraft& d) { d.title_block.legend_languages = {""}; }, {}},
        {"no language",
         [](NewPlanDraft& d) { d.title_block.legend_languages.clear(); },
         {{"titleBlock.legendLanguages", "Mindestens eine Sprache für die Legende wählen"}}},
        {"logo of 11 bytes", [](NewPlanDraft& d) { d.title_block.logo = logo::DataUri{"data:image/"}; }, {}},
        {"logo of 10 bytes",
         [](NewPlanDraft& d) { d.title_block.logo = logo::DataUri{"data:image"}; },
         {{kLogo, kImageText}}},
        {"logo upper case",
         [](NewPlanDraft& d) { d.title_block.logo = logo::DataUri{"Data:image/png;base64,"}; },
         {{kLogo, kImageText}}},
        {"logo at the size limit",
         [](NewPlanDraft& d) {
             // The limit applies to the length of the whole URI, head included. At four characters
             // for three bytes, 4194304 characters stand for 3145728 bytes.
             d.title_block.logo = logo::DataUri{data_uri("data:image/png;base64,", 4194304)};
         },
         {}},
        {"logo one byte over",
         [](NewPlanDraft& d) {
             d.title_block.logo = logo::DataUri{data_uri("data:image/png;base64,", 4194305)};
         },
         {{kLogo, kSizeText}}},
        {"large text logo",
         [](NewPlanDraft& d) {
             // The type check does not end the logo checks, so a logo that is both no image and
             // too long gets two findings for the same path.
             d.title_block.logo = logo::DataUri{data_uri("data:text/plain;base64,", 5000000)};
         },
         {{kLogo, kImageText}, {kLogo, kSizeText}}},
        {"field of 200 letters, some of two bytes",
         [](NewPlanDraft& d) { d.title_block.fields["address"] = std::string(100, 'a') + repeat("ä", 100); },
         {}},
        {"field of 201 letters",
         [](NewPlanDraft& d) { d.title_block.fields["address"] = std::string(201, 'a'); },
         {{"titleBlock.fields.address", "Höchstens 200 Zeichen"}}},
        {"everything at once",
         [](NewPlanDraft& d) {
             d.scale.ratio = 0;
             // The width is still sufficient, 420 - 60 - 51 = 309 mm on A3. The area finding comes
             // from the NaN at the bottom, which leaves no usable height.
             d.sheet.margins = {-1, 60, kNaN, 51};
             d.title_block.legend_languages.clear();
             d.title_block.logo = logo::DataUri{data_uri("x", 5000000)};
         },
         {scale_issue("0"),
          margin_issue("top"),
          margin_issue("right"),
          margin_issue("bottom"),
          margin_issue("left"),
          {kArea, kAreaText},
          {"titleBlock.legendLanguages", "Mindestens eine Sprache für die Legende wählen"},
          {kLogo, kImageText},
          {kLogo, kSizeText}}},
    };
    for (const Case& c : cases) {
        // A new draft for each case keeps one change from leaking into the next.
        NewPlanDraft d = default_new_plan_draft();
        c.change(d);
        auto issues = d.validate();
        if (c.issues.empty()) {
            EXPECT_FALSE(issues.has_value()) << c.name;
        } else {
            // The list is dereferenced below, so a missing one ends the test; the other checks let
            // the remaining cases run.
            ASSERT_TRUE(issues.has_value()) << c.name;
            EXPECT_EQ(*issues, c.issues) << c.name;
        }
    }
}

}  // namespace
}  // namespace sk::doc
