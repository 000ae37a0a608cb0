/*
 * Checks how ids are made and which asset ids a document counts as used. Generated ids pass
 * through one shape check, while uuid_v4_text gets fixed bytes so that its result can be compared
 * literally. The reference tests build documents by hand with small entity helpers and compare the
 * collected ids as an ordered list.
 */
#include "model/document/identifiers.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace sk::doc {
namespace {

void expect_uuid_v4(const std::string& id) {
    // A wrong length leaves this helper before the fixed indexes below are read, but the calling
    // test goes on.
    ASSERT_EQ(id.size(), 36u) << id;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(id[i], '-') << id;
        } else {
            EXPECT_TRUE((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f')) << id;
        }
    }
    // Index 14 opens the third group and holds the version; index 19 opens the fourth, where the
    // top two bits must be 10, which leaves 8, 9, a or b.
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
}

TEST(Identifiers, NewIdsAreVersion4Uuids) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string id = new_id();
        expect_uuid_v4(id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Identifiers, TextFormOfFixedBytes) {
    std::array<std::uint8_t, 16> ones;
    ones.fill(0xFF);
    // All ones and all zeros show which bits are overwritten: byte 6 goes from ff to 4f or from 00
    // to 40, byte 8 from ff to bf or from 00 to 80.
    EXPECT_EQ(uuid_v4_text(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    EXPECT_EQ(uuid_v4_text({}), "00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(uuid_v4_text({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89,
                            0xAB, 0xCD, 0xEF}),
              "01234567-89ab-4def-8123-456789abcdef");
}

TEST(Identifiers, NewLayer) {
    Layer a = new_layer("");
    EXPECT_EQ(a.name, "");
    expect_uuid_v4(a.id);
    EXPECT_TRUE(a.visible);
    EXPECT_FALSE(a.locked);
    EXPECT_TRUE(a.entities.empty());
    Layer b = new_layer("Möbel");
    EXPECT_EQ(b.name, "Möbel");
    EXPECT_NE(a.id, b.id);
}

Entity underlay(std::string asset) {
    entity::Underlay u;
    u.id = new_id();
    u.asset_id = std::move(asset);
    return u;
}

Entity group(Entity child) {
    entity::Group g;
    g.id = new_id();
    g.children.push_back(std::move(child));
    return g;
}

std::vector<std::string> ids_of(const Document& d) {
    auto set = collect_referenced_asset_ids(d);
    return {set.begin(), set.end()};
}

TEST(Identifiers, ReferencedAssets) {
    Document empty;
    empty.assets["unused"] = Asset{"image/png", ""};
    EXPECT_TRUE(ids_of(empty).empty());

    Document d;
    d.assets["never-used"] = Asset{"image/png", ""};
    Page p1;
    Layer hidden = new_layer("verborgen");
    // Visibility and locking must not matter: what a hidden, locked layer refers to is still in
    // use.
    hidden.visible = false;
    hidden.locked = true;
    hidden.entities.push_back(underlay("shared"));
    hidden.entities.push_back(underlay("b"));
    entity::Symbol sym;
    sym.symbol_id = "not-an-asset";
    hidden.entities.push_back(sym);
    p1.layers.push_back(std::move(hidden));
    Page p2;
    Layer l = new_layer("Plan");
    l.entities.push_back(underlay("shared"));
    l.entities.push_back(group(underlay("B")));
    p2.layers.push_back(std::move(l));
    d.pages = {std::move(p1), std::move(p2)};

    CustomSymbol cs;
    cs.id = "cs";
    cs.children.push_back(group(group(underlay("deep"))));
    d.custom_symbols.push_back(std::move(cs));

    Finding f;
    f.photos = {"shared", "ab", "a"};
    d.findings.push_back(f);

    // Byte order puts B before a, and shared appears once although two pages and a finding name
    // it.
    EXPECT_EQ(ids_of(d), (std::vector<std::string>{"B", "a", "ab", "b", "deep", "shared"}));
}

// The chain is also destroyed when d goes out of scope, so recursion per level in the collection
// or in the destructors would show here.
TEST(Identifiers, VeryDeepGroupsDoNotExhaustTheStack) {
    Entity e = underlay("bottom");
    for (int i = 0; i < 100000; ++i) {
        entity::Group g;
        g.children.push_back(std::move(e));
        e = std::move(g);
    }
    Document d;
    CustomSymbol cs;
    cs.children.push_back(std::move(e));
    d.custom_symbols.push_back(std::move(cs));
    EXPECT_EQ(ids_of(d), std::vector<std::string>{"bottom"});
}

}  // namespace
}  // namespace sk::doc
