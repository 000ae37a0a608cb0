#include "model/document/page.hpp"

namespace sk::doc {

SheetSize sheet_size_mm(PaperFormat format, Orientation orientation) noexcept {
    struct Sides {
        double long_side, short_side;
    };
    // ISO 216 A series.
    static constexpr Sides kSides[] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};
    const Sides s = kSides[static_cast<int>(format)];
    if (orientation == Orientation::Landscape) return {s.long_side, s.short_side};
    return {s.short_side, s.long_side};
}

Rect sheet_rect(const PageSetup& setup) noexcept {
    const SheetSize size = setup.size_mm();
    return {0.0, 0.0, size.width, size.height};
}

Rect drawable_rect(const PageSetup& setup) noexcept {
    const SheetSize size = setup.size_mm();
    const Margins& m = setup.margins;
    double w = (size.width - m.left) - m.right;
    double h = (size.height - m.top) - m.bottom;
    // Margins wider than the sheet give an empty area; NaN and -0.0 come out as +0.0 too.
    if (!(w > 0.0)) w = 0.0;
    if (!(h > 0.0)) h = 0.0;
    return {m.left, m.top, w, h};
}

}  // namespace sk::doc
