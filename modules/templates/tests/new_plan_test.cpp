/*
 * Runs create_plan_from_draft against the built-in templates. The first test checks the whole
 * document made from the default draft; the others change single parts of that draft or the
 * template list and look at what follows from it. Time and app version are fixed strings, so the
 * metadata can be compared exactly. Identifiers are generated, so they are only checked for being
 * distinct.
 */
#include "templates/new_plan.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "model/document/draft_rules.hpp"
#include "templates/builtin.hpp"

namespace sk::tpl {
namespace {

// Loaded once at first use and kept until the program ends, so spans over it stay valid in every
// test.
const std::vector<Template>& builtins() {
    static const std::vector<Template> list = builtin_templates().value();
    return list;
}

// The context holds only a span, so a list passed in must outlive it; the tests keep theirs in
// named vectors.
CreatePlanContext context(std::span<const Template> list = builtins()) {
    return CreatePlanContext{list, "2026-12-31T10:00:00Z", "0.11.0"};
}

TEST(NewPlan, TheDefaultDraft) {
    auto made = create_plan_from_draft(doc::default_new_plan_draft(), context());
    ASSERT_TRUE(made) << made.error().text();
    const doc::Document& d = *made;
    EXPECT_EQ(d.schema_version, 1u);
    EXPECT_EQ(d.meta.title, "Flucht- und Rettungsplan");
    EXPECT_EQ(d.meta.created, "2026-12-31T10:00:00Z");
    EXPECT_EQ(d.meta.modified, "2026-12-31T10:00:00Z");
    EXPECT_EQ(d.meta.app_version, "0.11.0");
    EXPECT_TRUE(d.assets.empty() && d.custom_symbols.empty() && d.findings.empty());
    EXPECT_FALSE(d.shared_title_fields || d.walk);
    ASSERT_EQ(d.pages.size(), 1u);

    const doc::Page& p = d.pages[0];
    EXPECT_EQ(p.name, "Seite 1");
    EXPECT_EQ(p.plan_type, doc::PlanType::EscapeRescue);
    EXPECT_EQ(p.setup.format, doc::PaperFormat::A3);
    EXPECT_EQ(p.setup.orientation, doc::Orientation::Landscape);
    EXPECT_EQ(p.setup.scale.ratio, 100.0);
    // The view covers the full sheet, margins included, not the smaller drawing area.
    EXPECT_EQ(p.view, (doc::Rect{0, 0, 420, 297}));
    EXPECT_FALSE(p.sheet_tab || p.trace);
    EXPECT_TRUE(p.guides.empty());
    std::vector<std::string> names;
    // The set drops duplicates, so the size of 6 expected below proves that the page and its five
    // layers all have different identifiers.
    std::set<std::string> all_ids = {p.id};
    for (const doc::Layer& l : p.layers) {
        names.push_back(l.name);
        all_ids.insert(l.id);
        EXPECT_TRUE(l.visible && !l.locked && l.entities.empty());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Hintergrund", "Grundriss", "Flächen", "Fluchtwege",
                                               "Symbole & Text"}));
    EXPECT_EQ(all_ids.size(), 6u);

    const doc::TitleBlock& b = p.title_block;
    EXPECT_EQ(b.template_id, "escape-rescue-standard");
    // A3 landscape is 420 × 297 mm and the drawing area ends 10 mm before each edge, at 410 and
    // 287. The block is 180 wide and 14 + 3 × 8 = 38 high, so it starts at 410 - 180 = 230 and 287
    // - 38 = 249.
    EXPECT_EQ(b.rect, (doc::Rect{230, 249, 180, 38}));
    // The legend's lower edge is the block's upper edge: 249 - 70 = 179. Its 70 mm stay under the
    // cap of 0.4 × (277 - 38) = 95.6 mm.
    EXPECT_EQ(b.legend_rect, (doc::Rect{230, 179, 180, 70}));
    EXPECT_EQ(b.logo_rect, (doc::Rect{230, 249, 40, 38}));
    EXPECT_EQ(b.title,
              (doc::TitleField{"title", "Titel", "Flucht- und Rettungsplan", {270, 249, 140, 14}, 5.5}));
    ASSERT_EQ(b.fields.size(), 6u);
    EXPECT_EQ(b.fields[0], (doc::TitleField{"object", "Objekt", "", {270, 263, 70, 8}, 2.5}));
    // The 140 mm beside the logo make two columns of 70. The sixth field is in the third row and
    // second column: x = 270 + 70 = 340, y = 249 + 14 + 2 × 8 = 279.
    EXPECT_EQ(b.fields[5], (doc::TitleField{"planNumber", "Plan-Nr.", "", {340, 279, 70, 8}, 2.5}));
    EXPECT_EQ(b.logo, doc::LogoRef{doc::logo::Placeholder{}});
    EXPECT_EQ(b.legend_languages, std::vector<std::string>{"de"});
    EXPECT_FALSE(b.legend);
}

TEST(NewPlan, TitleAndFieldValues) {
    doc::NewPlanDraft draft = doc::default_new_plan_draft();
    // The title ends in a no-break space and a plain one, and both must go. The key "fremd"
    // belongs to no field of the template and must not reach the page.
    draft.title_block.fields = {{"title", "  Haus\u00a0 "}, {"object", "  Schule "}, {"fremd", "weg"}};
    auto made = create_plan_from_draft(draft, context());
    ASSERT_TRUE(made);
    const doc::TitleBlock& b = made->pages[0].title_block;
    EXPECT_EQ(made->meta.title, "Haus");
    EXPECT_EQ(b.title.value, "Haus");
    EXPECT_EQ(b.fields[0].value, "Schule");
    for (const doc::TitleField& f : b.fields) EXPECT_NE(f.key, "fremd");

    // A title of white space counts as none, so the template's default "Plan" appears. The draft
    // names no template, so changing the plan type is enough to select another one.
    draft.title_block.fields = {{"title", " \t "}};
    draft.plan_type = doc::PlanType::Custom;
    made = create_plan_from_draft(draft, context());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->meta.title, "Plan");
    EXPECT_EQ(made->pages[0].title_block.template_id, "custom-blank");
    EXPECT_FALSE(made->pages[0].title_block.legend_rect);
}

TEST(NewPlan, Failures) {
    // The prefix comes on top of the full limit, so this text is 22 bytes too long.
    const std::string big_logo = "data:image/png;base64," + std::string(doc::kMaxLogoDataUriBytes, 'A');
    // Each case changes a fresh default draft. An empty text means that the plan must be created;
    // otherwise both the text and the list of issues must match.
    struct Case {
        const char* what;
        std::function<void(doc::NewPlanDraft&)> change;
        std::string text;
        std::vector<doc::DraftIssue> issues;
    } cases[] = {
        {"scale 0.5",
         [](doc::NewPlanDraft& d) { d.scale.ratio = 0.5; },
         "Eingaben ungültig",
         {{"scale.ratio", "Maßstab muss zwischen 1:1 und 1:10000 liegen (war 1:0.5)"}}},
        {"scale 0 and no legend language",
         [](doc::NewPlanDraft& d) {
             // Two faults at once show that validation collects every issue instead of stopping at
             // the first, and in which order.
             d.scale.ratio = 0;
             d.title_block.legend_languages.clear();
         },
         "Eingaben ungültig",
         {{"scale.ratio", "Maßstab muss zwischen 1:1 und 1:10000 liegen (war 1:0)"},
          {"titleBlock.legendLanguages", "Mindestens eine Sprache für die Legende wählen"}}},
        {"logo of plain text, too large",
         [&](doc::NewPlanDraft& d) { d.title_block.logo = doc::logo::DataUri{"text/plain" + big_logo}; },
         "Eingaben ungültig",
         {{"titleBlock.logo", "Logo muss ein Bild sein"}, {"titleBlock.logo", "Logo ist größer als 3 MB"}}},
        {"template of another plan type",
         [](doc::NewPlanDraft& d) { d.title_block.template_id = "fire-brigade-standard"; },
         "Vorlage 'fire-brigade-standard' passt zu einem anderen Plantyp",
         {}},
        {"unknown template",
         [](doc::NewPlanDraft& d) { d.title_block.template_id = "user-weg"; },
         "Unbekannte Vorlage 'user-weg'",
         {}},
        {"A4 portrait with 50 mm margins: the block narrowed to the 110 mm area still fits",
         [](doc::NewPlanDraft& d) {
             // A4 portrait is 210 × 297 mm, which leaves an area of 110 × 197. Narrowed to 110,
             // the block still has 70 mm beside its 40 mm logo, above the minimum of 40, and its
             // height of 38 is below half of 197.
             d.sheet.format = doc::PaperFormat::A4;
             d.sheet.orientation = doc::Orientation::Portrait;
             d.sheet.margins = {50, 50, 50, 50};
         },
         "",
         {}},
    };
    for (const Case& c : cases) {
        doc::NewPlanDraft draft = doc::default_new_plan_draft();
        c.change(draft);
        auto made = create_plan_from_draft(draft, context());
        if (c.text.empty()) {
            EXPECT_TRUE(made) << c.what;
            continue;
        }
        ASSERT_FALSE(made) << c.what;
        EXPECT_EQ(made.error().text(), c.text) << c.what;
        // For a template error the expected list is empty, which confirms that issues belong to
        // invalid drafts only.
        EXPECT_EQ(made.error().issues, c.issues) << c.what;
    }

    // A logo of exactly the limit passes.
    doc::NewPlanDraft draft = doc::default_new_plan_draft();
    // The limit counts the whole data URI, prefix included, so the cut is made on the complete
    // string.
    draft.title_block.logo = doc::logo::DataUri{big_logo.substr(0, doc::kMaxLogoDataUriBytes)};
    EXPECT_TRUE(create_plan_from_draft(draft, context()));
}

TEST(NewPlan, TemplateChoiceAndFit) {
    // Without a template of the plan type.
    std::vector<Template> only_custom = {builtins()[5]};
    // The only template in the list has another plan type, so the draft itself is valid and the
    // search by plan type fails.
    auto none = create_plan_from_draft(doc::default_new_plan_draft(), context(only_custom));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text(), "Für den Plantyp gibt es keine Vorlage");
    EXPECT_TRUE(none.error().issues.empty());

    // A user template of the same plan type later in the list is not taken without its id.
    std::vector<Template> list = builtins();
    // A copy of the first built-in template keeps its plan type, so only its place in the list
    // decides whether it is chosen.
    Template mine = list[0];
    mine.id = "user-gross";
    // The width of 1000 mm alone would not cause a refusal, since the block is narrowed to the 400
    // mm area. The height decides: 314 mm against a limit of 138.5.
    mine.title_block.width = 1000;
    mine.title_block.row_height = 100;
    list.push_back(mine);
    auto first = create_plan_from_draft(doc::default_new_plan_draft(), context(list));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pages[0].title_block.template_id, "escape-rescue-standard");

    // Named, it is taken: 14 + 3 × 100 mm is more than half of the 277 mm area.
    doc::NewPlanDraft draft = doc::default_new_plan_draft();
    // Naming the id skips the search by plan type, so the oversized template is now the one
    // placed.
    draft.title_block.template_id = "user-gross";
    auto big = create_plan_from_draft(draft, context(list));
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().text(), "Das Schriftfeld passt nicht auf das Blatt (Zeichenbereich 400 × 277 mm)");
}

}  // namespace
}  // namespace sk::tpl
