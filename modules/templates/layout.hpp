#pragma once
// Where a template's title block, its logo, title and field cells and the legend land on a sheet:
// the block flush with the bottom-right corner of the drawing area, the legend directly above it
// at the right edge. The user interface places title blocks by the same rule; the cases in
// fixtures/title-block-placement.json hold both to it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "model/document/geometry.hpp"
#include "templates/template.hpp"

namespace sk::tpl {

// The smallest width left for the field columns beside the logo, and the share of the drawing
// area's height that the block may take at most (sheet millimetres, fraction).
inline constexpr double kMinFieldsWidth = 40.0;
inline constexpr double kMaxBlockHeightShare = 0.5;
// The legend takes at most this share of the room above the block and is left out below the
// smallest height.
inline constexpr double kMaxLegendHeightShare = 0.4;
inline constexpr double kMinLegendHeight = 20.0;

struct GridCell {
    std::uint64_t row = 0;  // from the first field row below the title row
    std::uint64_t col = 0;  // from the first column right of the logo
    std::uint64_t span = 1;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

struct FieldGrid {
    std::vector<GridCell> cells;  // one per field, in field order
    std::uint64_t rows = 0;
    friend bool operator==(const FieldGrid&, const FieldGrid&) = default;
};

// Lays the fields out in rows of `columns` cells (at least one); a wide field takes a row of its
// own, a partly filled last row counts.
FieldGrid grid(std::span<const FieldSpec> fields, std::uint64_t columns);

struct FieldRect {
    FieldSpec field;
    doc::Rect rect;
    friend bool operator==(const FieldRect&, const FieldRect&) = default;
};

struct TitleBlockPlacement {
    doc::Rect rect;
    doc::Rect logo_rect;
    doc::Rect title_rect;
    std::vector<FieldRect> field_rects;    // in the template's field order
    std::optional<doc::Rect> legend_rect;  // none when the template has no legend or no room for one
    friend bool operator==(const TitleBlockPlacement&, const TitleBlockPlacement&) = default;
};

// Places the template in the drawing area (sheet millimetres). A block wider than the area is
// narrowed to it; a block that leaves less than 40 mm for its fields or takes more than half the
// area's height does not fit (TitleBlockDoesNotFit with the area's size).
Result<TitleBlockPlacement, TemplateError> place(const Template& t, const doc::Rect& area);

}  // namespace sk::tpl

SK_SCHEMA_RECORD(sk::tpl::GridCell)
SK_SCHEMA_RECORD(sk::tpl::FieldGrid)
SK_SCHEMA_RECORD(sk::tpl::FieldRect)
SK_SCHEMA_RECORD(sk::tpl::TitleBlockPlacement)
