// The placement cases shared with the user interface's placeTitleBlock: one fixture file, so that
// the two halves cannot drift apart.

#include "templates/layout.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"

namespace sk::tpl {

// One case of the fixture: template_ and area are the input, grid and placement the expected
// results. The underscore avoids the C++ keyword; the JSON key is plain "template".
struct PlacementCase {
    std::string name;
    Template template_;
    doc::Rect area;
    FieldGrid grid;
    std::optional<TitleBlockPlacement> placement;  // null: does not fit
};
struct PlacementFixture {
    std::vector<PlacementCase> cases;
};

}  // namespace sk::tpl

SK_SCHEMA_RECORD(sk::tpl::PlacementCase)
SK_SCHEMA_RECORD(sk::tpl::PlacementFixture)

namespace sk::doc::schema {
namespace {
// Only placement is marked optional, because a case without one is a case that must be refused.
constexpr Field kCase[] = {
    field<&tpl::PlacementCase::name>("name"),
    field<&tpl::PlacementCase::template_>("template"),
    field<&tpl::PlacementCase::area>("area"),
    field<&tpl::PlacementCase::grid>("grid"),
    field<&tpl::PlacementCase::placement>("placement", Presence::Optional),
};
constexpr Field kFixture[] = {field<&tpl::PlacementFixture::cases>("cases")};
}  // namespace
template <>
const RecordTable Schema<tpl::PlacementCase>::table{"PlacementCase", false, kCase};
template <>
const RecordTable Schema<tpl::PlacementFixture>::table{"PlacementFixture", false, kFixture};
}  // namespace sk::doc::schema

namespace sk::tpl {
namespace {

// The environment variable takes precedence over the source folder compiled in. A file that cannot
// be opened gives empty text and so a read error. The failure is recorded and an empty fixture
// returned, which the caller's minimum number of cases then stops.
PlacementFixture load_fixture() {
    const char* root = std::getenv("SKARVELL_SOURCE_DIR");
    std::filesystem::path path =
        std::filesystem::path(root ? root : SK_SOURCE_DIR) / "fixtures" / "title-block-placement.json";
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto fixture = doc::read_json_text<PlacementFixture>(ss.str());
    EXPECT_TRUE(fixture) << path << ": " << (fixture ? "" : fixture.error().message);
    return fixture ? std::move(fixture).value() : PlacementFixture{};
}

// The user interface computes in the same doubles; a tolerance keeps the fixture readable where
// a sum is not exact.
void expect_rect(const doc::Rect& got, const doc::Rect& want, const std::string& what) {
    // An absolute tolerance in millimetres, applied to each of the four values so that a failure
    // names the one that differs.
    constexpr double eps = 1e-9;
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.w, want.w, eps) << what;
    EXPECT_NEAR(got.h, want.h, eps) << what;
}

TEST(Placement, FixtureCases) {
    PlacementFixture fixture = load_fixture();
    // Without a minimum, an empty or cut-down fixture would pass with little or nothing tested.
    ASSERT_GE(fixture.cases.size(), 10u);
    for (const PlacementCase& c : fixture.cases) {
        SCOPED_TRACE(c.name);
        const TitleBlockLayout& b = c.template_.title_block;
        // Grid positions are integers, so they are compared exactly, and also for cases whose
        // block does not fit.
        EXPECT_EQ(grid(b.fields, b.columns), c.grid);

        auto got = place(c.template_, c.area);
        if (!c.placement) {
            // Stops the test here, because the error read next exists only on failure.
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error().kind, TemplateError::Kind::TitleBlockDoesNotFit);
            // Exact comparison is right here: the error must carry the area's own size, not a
            // computed one.
            EXPECT_EQ(got.error().area_w, c.area.w);
            EXPECT_EQ(got.error().area_h, c.area.h);
            continue;
        }
        ASSERT_TRUE(got) << got.error().text();
        const TitleBlockPlacement& want = *c.placement;
        expect_rect(got->rect, want.rect, "rect");
        expect_rect(got->logo_rect, want.logo_rect, "logoRect");
        expect_rect(got->title_rect, want.title_rect, "titleRect");
        // The sizes must agree before the loop uses one index for both lists. Comparing the field
        // at each index also checks the order.
        ASSERT_EQ(got->field_rects.size(), want.field_rects.size());
        for (std::size_t i = 0; i < want.field_rects.size(); ++i) {
            EXPECT_EQ(got->field_rects[i].field, want.field_rects[i].field);
            expect_rect(got->field_rects[i].rect, want.field_rects[i].rect,
                        "field " + want.field_rects[i].field.key);
        }
        // Checked first so that the legend is dereferenced only when both sides have one.
        ASSERT_EQ(got->legend_rect.has_value(), want.legend_rect.has_value());
        if (want.legend_rect) expect_rect(*got->legend_rect, *want.legend_rect, "legendRect");
    }
}

// The error is built by hand, so this tests the wording alone: 79.6 must be rounded to 80, not cut
// to 79.
TEST(Placement, DoesNotFitNamesTheAreaWithoutDecimals) {
    TemplateError e{TemplateError::Kind::TitleBlockDoesNotFit};
    e.area_w = 79.6;
    e.area_h = 277.0;
    EXPECT_EQ(e.text(), "Das Schriftfeld passt nicht auf das Blatt (Zeichenbereich 80 × 277 mm)");
}

}  // namespace
}  // namespace sk::tpl
