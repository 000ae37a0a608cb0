/*
 * Holds one plan page as plain values: Page owns its setup, title block, layers and guides
 * outright, so copying a page copies everything below it. The stored types compare member by
 * member, which means that a page holding a NaN differs from its own copy. Sheet sizes are not
 * stored but derived from format and orientation, and the sheet and drawing rectangles follow from
 * them. Logo and legend sign are choices of one kind out of several, each wrapped around a
 * variant.
 */
#pragma once
// A page of a plan: its sheet setup, title block with legend, layers of entities and the
// optional sheet tab, guides and traced page.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/document/entity.hpp"
#include "model/document/geometry.hpp"

namespace sk::doc {

enum class PlanType : std::uint8_t { EscapeRescue, FireBrigade, FireProtection, ExplosionProtection, Custom };
// The numeric value picks the row in the table of sides in sheet_size_mm, so a new or moved format
// needs the same change there.
enum class PaperFormat : std::uint8_t { A0, A1, A2, A3, A4 };
enum class Orientation : std::uint8_t { Portrait, Landscape };
enum class LengthUnit : std::uint8_t { Mm, Cm, M };
enum class AngleUnit : std::uint8_t { Deg, Rad, Gon };
enum class SheetEdge : std::uint8_t { Top, Right, Bottom, Left };

// In millimetres, because drawable_rect subtracts them from the sheet size.
struct Margins {
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double left = 0.0;
    friend bool operator==(const Margins&, const Margins&) = default;
};

struct Scale {
    double ratio = 0.0;  // the n of 1:n
    friend bool operator==(const Scale&, const Scale&) = default;
};

struct Units {
    LengthUnit length = LengthUnit::Mm;
    AngleUnit angle = AngleUnit::Deg;
    friend bool operator==(const Units&, const Units&) = default;
};

struct SheetSize {
    double width = 0.0;
    double height = 0.0;
};

// Sheet width and height in millimetres of a format in an orientation.
SheetSize sheet_size_mm(PaperFormat format, Orientation orientation) noexcept;

struct PageSetup {
    PaperFormat format = PaperFormat::A4;
    Orientation orientation = Orientation::Portrait;
    Margins margins;
    Scale scale;
    Units units;

    // Worked out at each call, so a change of format or orientation takes effect at once: A4 gives
    // 210 by 297 in portrait and 297 by 210 in landscape.
    SheetSize size_mm() const noexcept { return sheet_size_mm(format, orientation); }
    friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

// The whole sheet, and the drawing area inside the margins (never negative in size).
Rect sheet_rect(const PageSetup& setup) noexcept;
// The corner is taken from the left and top margins as they are. A4 portrait with 10 on every side
// gives 190 by 277 at (10, 10); left 150 and right 100 give width 0, still at x 150.
Rect drawable_rect(const PageSetup& setup) noexcept;

struct Layer {
    std::string id;
    std::string name;
    bool visible = true;
    bool locked = false;
    std::vector<Entity> entities;
    friend bool operator==(const Layer&, const Layer&) = default;
};

struct Guide {
    std::string id;
    Point point;
    double angle = 0.0;
    friend bool operator==(const Guide&, const Guide&) = default;
};

struct TraceSettings {
    // A plain identifier and no pointer: this type does not keep the named page in existence.
    std::string page_id;
    double opacity = 0.0;
    bool snap = true;
    friend bool operator==(const TraceSettings&, const TraceSettings&) = default;
};

struct SheetTab {
    std::string text;
    SheetEdge edge = SheetEdge::Top;
    double offset = 0.0;
    std::string color;
    friend bool operator==(const SheetTab&, const SheetTab&) = default;
};

struct TitleField {
    std::string key;
    std::string label;
    std::string value;
    Rect rect;
    double font_size = 0.0;
    friend bool operator==(const TitleField&, const TitleField&) = default;
};

namespace logo {
// The first alternative, hence what a default LogoRef holds.
struct Placeholder {
    friend bool operator==(const Placeholder&, const Placeholder&) = default;
};
struct DataUri {
    std::string data_uri;
    friend bool operator==(const DataUri&, const DataUri&) = default;
};
}  // namespace logo

struct LogoRef {
    using Variant = std::variant<logo::Placeholder, logo::DataUri>;
    Variant v;

    LogoRef() = default;
    // The condition keeps the template away from LogoRef itself. Without it, copying a non-const
    // LogoRef would prefer this constructor over the copy constructor and try to build the variant
    // from a whole LogoRef.
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, LogoRef>>>
    LogoRef(T&& kind) : v(std::forward<T>(kind)) {}
    // Null while the logo is a placeholder. The pointer leads into this object and is good until v
    // is assigned or the object ends.
    const logo::DataUri* data_uri() const noexcept { return std::get_if<logo::DataUri>(&v); }
    friend bool operator==(const LogoRef&, const LogoRef&) = default;
};

namespace legend {
struct Symbol {
    std::string symbol_id;
    friend bool operator==(const Symbol&, const Symbol&) = default;
};
struct EscapeRoute {
    friend bool operator==(const EscapeRoute&, const EscapeRoute&) = default;
};
struct Area {
    std::string color;
    friend bool operator==(const Area&, const Area&) = default;
};
struct Line {
    std::string color;
    Dash dash = Dash::Solid;
    friend bool operator==(const Line&, const Line&) = default;
};
}  // namespace legend

// A default sign is a Symbol with an empty symbol_id, the first alternative.
struct LegendSign {
    using Variant = std::variant<legend::Symbol, legend::EscapeRoute, legend::Area, legend::Line>;
    Variant v;

    LegendSign() = default;
    // Barred for LegendSign itself for the same reason as in LogoRef: copies must reach the copy
    // constructor.
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, LegendSign>>>
    LegendSign(T&& kind) : v(std::forward<T>(kind)) {}
    friend bool operator==(const LegendSign&, const LegendSign&) = default;
};

// A legend entry: its sign's tag and fields stand beside the entry's own keys in one object.
struct LegendItem {
    LegendSign sign;
    std::string label;
    bool hidden = false;
    friend bool operator==(const LegendItem&, const LegendItem&) = default;
};

struct LegendContent {
    bool automatic = true;  // key "auto"
    std::vector<LegendItem> items;
    std::optional<std::string> title;
    // Not set is kept apart from 0, so code that uses it has to handle both.
    std::optional<std::uint32_t> columns;
    std::optional<double> text_size;
    friend bool operator==(const LegendContent&, const LegendContent&) = default;
};

struct TitleBlock {
    std::string template_id;
    Rect rect;
    TitleField title;
    std::vector<TitleField> fields;
    Rect logo_rect;
    LogoRef logo;
    // The area and the content of the legend are optional independently, so either may be present
    // without the other.
    std::optional<Rect> legend_rect;
    std::vector<std::string> legend_languages;
    std::optional<LegendContent> legend;
    friend bool operator==(const TitleBlock&, const TitleBlock&) = default;
};

struct Page {
    std::string id;
    std::string name;
    PlanType plan_type = PlanType::EscapeRescue;
    PageSetup setup;
    TitleBlock title_block;
    std::vector<Layer> layers;
    Rect view;
    std::optional<SheetTab> sheet_tab;
    std::vector<Guide> guides;
    std::optional<TraceSettings> trace;
    friend bool operator==(const Page&, const Page&) = default;
};

}  // namespace sk::doc
