// Sheet geometry of page setups and the value semantics of entity trees.

#include <gtest/gtest.h>

#include <cmath>

#include "document_test_util.hpp"
#include "model/json/parse.hpp"

namespace sk::doc {
namespace {

// Checks how a page setup turns into a sheet rectangle and a drawable rectangle, first from a
// table and then from a JSON fixture, and that copying an entity tree yields an independent tree.
// The geometry tests compare exactly, without tolerance. The tree test builds a group within a
// group, edits a copy at the deepest level and looks at the original again.
struct RectCase {
    PaperFormat format;
    Orientation orientation;
    Margins margins;
    Rect sheet;
    Rect drawable;
};

TEST(PageSetup, SheetAndDrawingArea) {
    // Margins are listed top, right, bottom, left. For {20, 5, 30, 15} on a 210 by 297 sheet, x is
    // 15, y is 20, the width 210-5-15=190 and the height 297-20-30=247. Side margins of 150 would
    // give -90, so the width is held at 0 while x stays 150; negative margins enlarge the area
    // past the sheet.
    const RectCase cases[] = {
        {PaperFormat::A4, Orientation::Portrait, {0, 0, 0, 0}, {0, 0, 210, 297}, {0, 0, 210, 297}},
        {PaperFormat::A4, Orientation::Landscape, {0, 0, 0, 0}, {0, 0, 297, 210}, {0, 0, 297, 210}},
        {PaperFormat::A0, Orientation::Landscape, {0, 0, 0, 0}, {0, 0, 1189, 841}, {0, 0, 1189, 841}},
        {PaperFormat::A3, Orientation::Landscape, {10, 10, 10, 10}, {0, 0, 420, 297}, {10, 10, 400, 277}},
        {PaperFormat::A4, Orientation::Portrait, {20, 5, 30, 15}, {0, 0, 210, 297}, {15, 20, 190, 247}},
        {PaperFormat::A4, Orientation::Portrait, {10, 150, 10, 150}, {0, 0, 210, 297}, {150, 10, 0, 277}},
        {PaperFormat::A2, Orientation::Portrait, {-5, 0, 0, -5}, {0, 0, 420, 594}, {-5, -5, 425, 599}},
    };
    for (const RectCase& c : cases) {
        PageSetup s;
        s.format = c.format;
        s.orientation = c.orientation;
        s.margins = c.margins;
        EXPECT_EQ(sheet_rect(s), c.sheet);
        EXPECT_EQ(drawable_rect(s), c.drawable);
    }
    PageSetup nan;
    // Not-a-number fails every ordered comparison, so the clamp to zero has to catch it as well as
    // negative sizes.
    nan.margins.left = std::nan("");
    nan.margins.top = 300;
    const Rect r = drawable_rect(nan);
    EXPECT_EQ(r.w, 0.0);
    EXPECT_FALSE(std::signbit(r.h)) << "an empty height is +0.0, not -0.0";
}

// The user interface computes the same areas from the same file.
TEST(PageSetup, SharedFixtureOfDrawingAreas) {
    json::Value root = testkit::parse_or_die(testkit::fixture("page_setups.json"));
    json::Value* cases = root.find("cases");
    ASSERT_NE(cases, nullptr);
    // An empty list would let the loop pass without checking anything.
    ASSERT_FALSE(cases->as_array().empty());
    for (json::Value& c : cases->as_array()) {
        auto setup = read_json_value<PageSetup>(std::move(*c.find("setup")));
        auto drawable = read_json_value<Rect>(std::move(*c.find("drawable")));
        ASSERT_TRUE(setup.ok() && drawable.ok());
        EXPECT_EQ(drawable_rect(*setup), *drawable);
    }
}

TEST(EntityTree, CopiesAreDeepAndIndependent) {
    entity::Group inner;
    inner.id = "inner";
    inner.children.push_back(entity::Text{"t", {1, 2}, "a", 3, 0});
    entity::Group outer;
    outer.id = "outer";
    outer.name = "n";
    outer.info = ObjectInfo{};
    outer.children.push_back(inner);
    outer.children.push_back(entity::Wall{"w", {{0, 0}}, 1, std::nullopt});
    const Entity original(outer);

    Entity copy = original;
    EXPECT_TRUE(copy == original);
    // Binds by reference so that the edit lands inside the copy, two groups down, where a shared
    // child would also change the original.
    auto& copied_inner = *copy.get_if<entity::Group>()->children[0].get_if<entity::Group>();
    copied_inner.children[0].get_if<entity::Text>()->text = "changed";
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(original.get_if<entity::Group>()
                  ->children[0]
                  .get_if<entity::Group>()
                  ->children[0]
                  .get_if<entity::Text>()
                  ->text,
              "a");

    // Starts as a wall so that the assignment has to replace one kind of entity with another.
    Entity assigned = entity::Wall{};
    assigned = original;
    EXPECT_TRUE(assigned == original);
    Entity moved = std::move(assigned);
    EXPECT_TRUE(moved == original);
}

}  // namespace
}  // namespace sk::doc
