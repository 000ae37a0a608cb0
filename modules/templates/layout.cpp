/*
 * Computes where a template's title block, its field cells and the legend go on a drawing area.
 * place asks grid for the row count, derives the block's height from it, and then turns each cell
 * into a rectangle. The legend comes last because it sits on top of the finished block. The tables
 * at the end give these results their JSON form.
 */
#include "templates/layout.hpp"

#include <algorithm>

#include "model/document/document_schema.hpp"

namespace sk::tpl {

// Fills rows from left to right, one cell per field in the same order. A wide field takes a full
// row and first closes a half-filled one: with 2 columns, narrow, wide, narrow gives (0,0), (1,0)
// with span 2, (2,0) and 3 rows.
FieldGrid grid(std::span<const FieldSpec> fields, std::uint64_t columns) {
    const std::uint64_t n = std::max<std::uint64_t>(columns, 1);
    FieldGrid g;
    g.cells.reserve(fields.size());
    std::uint64_t row = 0, col = 0;
    for (const FieldSpec& f : fields) {
        if (f.wide) {
            if (col > 0) {
                ++row;
                col = 0;
            }
            g.cells.push_back({row, 0, n});
            ++row;
        } else {
            g.cells.push_back({row, col, 1});
            if (++col == n) {
                ++row;
                col = 0;
            }
        }
    }
    // A row left partly filled still counts; a full one was counted when it wrapped.
    g.rows = row + (col > 0 ? 1 : 0);
    return g;
}

Result<TitleBlockPlacement, TemplateError> place(const Template& t, const doc::Rect& area) {
    const TitleBlockLayout& b = t.title_block;
    // The same clamp as in grid, so cells and col_w agree and col_w never divides by zero.
    const std::uint64_t n = std::max<std::uint64_t>(b.columns, 1);
    FieldGrid g = grid(b.fields, n);

    const double width = std::min(b.width, area.w);
    const double height = b.title_height + static_cast<double>(g.rows) * b.row_height;
    // Width may shrink to the area but height never does, so many rows can make a block fail.
    if (width < b.logo_width + kMinFieldsWidth || height > area.h * kMaxBlockHeightShare) {
        TemplateError e{TemplateError::Kind::TitleBlockDoesNotFit};
        e.area_w = area.w;
        e.area_h = area.h;
        return Err{std::move(e)};
    }

    TitleBlockPlacement p;
    // Anchored to the area's bottom right corner, with y growing downwards.
    p.rect = {area.x + area.w - width, area.y + area.h - height, width, height};
    const double inner_x = p.rect.x + b.logo_width;
    const double inner_w = width - b.logo_width;
    const double col_w = inner_w / static_cast<double>(n);
    p.logo_rect = {p.rect.x, p.rect.y, b.logo_width, height};
    p.title_rect = {inner_x, p.rect.y, inner_w, b.title_height};
    p.field_rects.reserve(b.fields.size());
    for (std::size_t i = 0; i < b.fields.size(); ++i) {
        const GridCell& c = g.cells[i];
        p.field_rects.push_back({b.fields[i],
                                 {inner_x + static_cast<double>(c.col) * col_w,
                                  p.rect.y + b.title_height + static_cast<double>(c.row) * b.row_height,
                                  col_w * static_cast<double>(c.span), b.row_height}});
    }
    if (t.legend) {
        const double lw = std::min(t.legend->width, area.w);
        // Limited to a share of the space left above the block; if too little remains, legend_rect
        // stays empty and placement still succeeds.
        const double lh = std::min(t.legend->height, kMaxLegendHeightShare * (p.rect.y - area.y));
        if (lh >= kMinLegendHeight) p.legend_rect = doc::Rect{area.x + area.w - lw, p.rect.y - lh, lw, lh};
    }
    return p;
}

}  // namespace sk::tpl

namespace sk::doc::schema {

namespace {
// The quoted names are the JSON keys and may differ from the members, as with logoRect.
constexpr Field kGridCell[] = {field<&tpl::GridCell::row>("row"), field<&tpl::GridCell::col>("col"),
                               field<&tpl::GridCell::span>("span")};
constexpr Field kFieldGrid[] = {field<&tpl::FieldGrid::cells>("cells"), field<&tpl::FieldGrid::rows>("rows")};
constexpr Field kFieldRect[] = {field<&tpl::FieldRect::field>("field"), field<&tpl::FieldRect::rect>("rect")};
// The user interface names it Placement and writes a missing legend as null.
constexpr Field kPlacement[] = {
    field<&tpl::TitleBlockPlacement::rect>("rect"),
    field<&tpl::TitleBlockPlacement::logo_rect>("logoRect"),
    field<&tpl::TitleBlockPlacement::title_rect>("titleRect"),
    field<&tpl::TitleBlockPlacement::field_rects>("fieldRects"),
    field<&tpl::TitleBlockPlacement::legend_rect>("legendRect", Presence::Optional),
};
}  // namespace

template <>
const RecordTable Schema<tpl::GridCell>::table{"GridCell", false, kGridCell};
template <>
const RecordTable Schema<tpl::FieldGrid>::table{"FieldGrid", false, kFieldGrid};
template <>
const RecordTable Schema<tpl::FieldRect>::table{"FieldRect", false, kFieldRect};
template <>
const RecordTable Schema<tpl::TitleBlockPlacement>::table{"TitleBlockPlacement", false, kPlacement};

}  // namespace sk::doc::schema
