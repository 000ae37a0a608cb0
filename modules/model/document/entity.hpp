/*
 * Defines the drawing's shapes as plain value structs and wraps one of them at a time in an
 * Entity. A Group holds further entities, so the two types refer to each other, and the order of
 * the declarations here resolves that. Code reaches the concrete shape through get_if or a visit,
 * while the id can be read without knowing the kind.
 */
#pragma once
// The drawing entity: a tagged union of fourteen kinds. The order of the alternatives is the
// variant index that nested entities may use as their tag, so it must never change.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/document/geometry.hpp"
#include "model/document/object_info.hpp"

namespace sk::doc {

enum class Dash : std::uint8_t { Solid, Dashed, Dotted, DashDot };
enum class DimensionKind : std::uint8_t { Aligned, Horizontal, Vertical, Angle };
enum class OpeningKind : std::uint8_t { Door, DoubleDoor, Window, Passage };
enum class StairKind : std::uint8_t { Stair, Ramp };

// Declared early because Group has a vector of it. The vector accepts an incomplete element type
// as long as its members are not used before Entity is complete.
struct Entity;

namespace entity {

struct Wall {
    std::string id;
    std::vector<Point> points;
    double thickness = 0.0;
    std::optional<std::string> material;

    // The defaulted comparison is exact, with no tolerance for doubles. A wall whose thickness is
    // not a number is unequal even to itself.
    friend bool operator==(const Wall&, const Wall&) = default;
};

struct EscapeRoute {
    std::string id;
    std::vector<Point> points;
    std::optional<std::string> material;

    friend bool operator==(const EscapeRoute&, const EscapeRoute&) = default;
};

struct Area {
    std::string id;
    std::vector<Point> points;
    std::string fill;
    // One point list per hole, kept apart from the outline in points.
    std::vector<std::vector<Point>> holes;
    std::optional<std::string> material;

    friend bool operator==(const Area&, const Area&) = default;
};

struct Text {
    std::string id;
    Point position;
    std::string text;
    double size = 0.0;
    double rotation = 0.0;

    friend bool operator==(const Text&, const Text&) = default;
};

struct Symbol {
    std::string id;
    Point position;
    std::string symbol_id;
    double size = 0.0;
    double rotation = 0.0;
    std::optional<ObjectInfo> info;

    friend bool operator==(const Symbol&, const Symbol&) = default;
};

struct Line {
    std::string id;
    std::vector<Point> points;
    bool closed = false;
    std::string stroke;
    double width = 0.0;
    Dash dash = Dash::Solid;
    // Absent and empty are different values here, and equality tells them apart.
    std::optional<std::string> fill;
    std::optional<std::string> material;

    friend bool operator==(const Line&, const Line&) = default;
};

struct Ellipse {
    std::string id;
    Point center;
    double rx = 0.0;
    double ry = 0.0;
    double rotation = 0.0;
    double start_angle = 0.0;
    double end_angle = 0.0;
    std::string stroke;
    double width = 0.0;
    Dash dash = Dash::Solid;
    std::optional<std::string> fill;
    std::optional<std::string> material;

    friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

// Groups nest without limit in memory. Copying and destroying work through the tree on the heap,
// so that a very deep group cannot exhaust the stack. (Equality recurses; it serves tests.)
struct Group {
    std::string id;
    // The children are owned by value, so a pointer to a child is lost when this vector
    // reallocates.
    std::vector<Entity> children;
    std::optional<std::string> name;
    std::optional<std::string> category;
    std::optional<ObjectInfo> info;

    // The special members are only declared here, since Entity is still incomplete; their
    // definitions need its full type.
    Group();
    Group(const Group&);
    // Must stay noexcept: a growing vector of entities moves its elements only if that cannot
    // throw, and would otherwise copy whole trees.
    Group(Group&&) noexcept;
    Group& operator=(const Group&);
    Group& operator=(Group&&) noexcept;
    ~Group();

    // Cannot be defaulted at this point, as comparing the children needs the complete Entity; the
    // body follows at the end.
    friend bool operator==(const Group&, const Group&);
};

struct Opening {
    std::string id;
    OpeningKind kind = OpeningKind::Door;
    Point position;
    double width = 0.0;
    double depth = 0.0;
    double rotation = 0.0;
    bool flip_hinge = false;
    bool flip_swing = false;

    friend bool operator==(const Opening&, const Opening&) = default;
};

struct Stair {
    std::string id;
    StairKind kind = StairKind::Stair;
    Point start;
    Point end;
    double width = 0.0;
    std::uint32_t steps = 0;

    friend bool operator==(const Stair&, const Stair&) = default;
};

struct ScaleBar {
    std::string id;
    Point position;
    double length = 0.0;
    std::uint32_t divisions = 0;
    double height = 0.0;

    friend bool operator==(const ScaleBar&, const ScaleBar&) = default;
};

struct FireGrid {
    std::string id;
    Point origin;
    double cell = 0.0;
    std::uint32_t cols = 0;
    std::uint32_t rows = 0;
    std::string stroke;

    friend bool operator==(const FireGrid&, const FireGrid&) = default;
};

struct Dimension {
    std::string id;
    DimensionKind kind = DimensionKind::Aligned;
    std::vector<Point> points;
    double offset = 0.0;
    double text_size = 0.0;
    // Unlike the other counts here, which start at zero, this one starts at 2.
    std::uint32_t decimals = 2;

    friend bool operator==(const Dimension&, const Dimension&) = default;
};

struct Underlay {
    std::string id;
    // collect_referenced_asset_ids gathers this id, also for underlays nested in groups.
    std::string asset_id;
    Rect rect;
    double opacity = 0.0;

    friend bool operator==(const Underlay&, const Underlay&) = default;
};

}  // namespace entity

// Wall has index 0, Group 7 and Underlay 13. Inserting a kind in the middle would shift the index
// of those behind it, so a new kind belongs at the end.
struct Entity {
    using Variant =
        std::variant<entity::Wall, entity::EscapeRoute, entity::Area, entity::Text, entity::Symbol,
                     entity::Line, entity::Ellipse, entity::Group, entity::Opening, entity::Stair,
                     entity::ScaleBar, entity::FireGrid, entity::Dimension, entity::Underlay>;
    Variant v;

    // Holds a Wall with empty members, because a variant starts with its first alternative.
    Entity() = default;
    // Converts a shape implicitly, so one can be passed where an Entity is expected. The condition
    // excludes Entity itself; otherwise copying a non-const Entity would choose this template over
    // the copy constructor.
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Entity>>>
    Entity(T&& kind) : v(std::forward<T>(kind)) {}

    std::size_t index() const noexcept { return v.index(); }
    // Gives null when another kind is held, so callers test the result. The pointer refers into
    // this entity and ends with it or with a change of kind.
    template <class T>
    T* get_if() noexcept {
        return std::get_if<T>(&v);
    }
    template <class T>
    const T* get_if() const noexcept {
        return std::get_if<T>(&v);
    }
    // Compiles only while each alternative has a string member named id, so a new kind needs one
    // too. The reference points into the entity.
    const std::string& id() const noexcept {
        return std::visit([](const auto& e) -> const std::string& { return e.id; }, v);
    }
    // Entities of different kinds are unequal; the values are compared only when the index
    // matches.
    friend bool operator==(const Entity&, const Entity&) = default;
};

namespace entity {
// The id is compared first, so groups with different ids are told apart without descending.
// Otherwise the children's comparison leads back here for nested groups.
inline bool operator==(const Group& a, const Group& b) {
    return a.id == b.id && a.children == b.children && a.name == b.name && a.category == b.category &&
           a.info == b.info;
}
}  // namespace entity

}  // namespace sk::doc
