/*
 * Turns a DXF drawing into lines and texts grouped by layer, in millimetres, with the y axis
 * reversed and the smallest corner at zero. import_dxf_file reads the bytes, import_dxf_bytes
 * parses them, and convert_dxf_units sends the entities outside paper space through
 * map_dxf_entities, which comes back to itself through insert for blocks. One DxfImportState
 * travels along this path and collects objects, warnings and running totals. Going over a limit
 * ends the import, while a single broken object is left out with a warning. Shifting and measuring
 * come last, because they need all objects.
 */
#include "io-import/dxf_import.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "base/atomic_file.hpp"
#include "model/document/identifiers.hpp"
#include "model/document/record_json.hpp"
#include "model/json/number_text.hpp"

namespace sk::imp {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// A full turn is 72 of these steps, the number that the CIRCLE case uses directly.
constexpr double kStep = 5.0 * kPi / 180.0;  // curves are broken into 5° steps
constexpr const char* kStroke = "#1f2937";

double radians(double deg) { return deg * kPi / 180.0; }

// A sweep of a whole number of steps stays that number even when the radians it was computed in
// land a rounding error above it (350° to 10° is four steps, not five).
std::uint32_t steps(double sweep, std::uint32_t minimum) {
    // A sweep of 90° gives 18 steps. The small deduction is far below one step, so it absorbs
    // rounding noise without hiding a real fraction.
    double n = std::ceil(std::abs(sweep) / kStep - 1e-9);
    // Sweeps are at most a few turns; a value that is not a number gives the minimum.
    if (!(n > minimum)) return minimum;
    // The cap comes before the cast, because converting a double that does not fit the integer
    // type is undefined.
    return n > 1e6 ? 1'000'000u : static_cast<std::uint32_t>(n);
}

ImportError too_much_work() { return message_error("Die Zeichnung ist zu umfangreich für den Import"); }

// Counts what a writer hands over, keeping nothing.
class CountingSink final : public json::ByteSink {
  public:
    // It accepts everything, so the size of a document can be measured without holding its text in
    // memory.
    Result<void, json::SinkError> write(std::string_view bytes) override {
        count += bytes.size();
        return {};
    }
    std::uint64_t count = 0;
};

// 137668 as "137.668".
std::string german_count(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in wherever the digits still to come are a multiple of three: in 137668 that
        // is at index 3, with three digits left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

// Bytes as whole megabytes (of 2^20 bytes, as the file limits are given), rounded up.
std::uint64_t megabytes_up(std::uint64_t bytes) { return (bytes + (1u << 20) - 1) >> 20; }

doc::Entity make_line(std::vector<doc::Point> points, bool closed) {
    doc::entity::Line line;
    // Each line gets a new id, so a block that is inserted twice yields distinct objects.
    line.id = doc::new_id();
    line.points = std::move(points);
    line.closed = closed;
    line.stroke = kStroke;
    line.width = 0.0;
    line.dash = doc::Dash::Solid;
    return doc::Entity(std::move(line));
}

// Points that a bulge polyline gives, counted before any is made.
std::uint64_t bulge_point_count(const std::vector<DxfVertex>& v, bool closed) {
    // Must use the same threshold and the same steps call as bulge_polyline_points. Two vertices
    // of a closed line with bulge 1 count 36 points each, 72 in all. Arcs between coinciding
    // vertices are counted though none are made, so the result can be too high but not too low.
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        ++count;
        if (!closed && i + 1 == v.size()) break;
        if (std::abs(v[i].bulge) > 1e-9) count += steps(4 * std::atan(v[i].bulge), 2) - 1;
    }
    return count;
}

bool usable(double v) { return std::abs(v) <= kDxfCoordinateLimit; }  // false for NaN too

// An object with a broken number is left out whole; its warning counts how many were.
Result<void, ImportError> drop_bad_object(DxfImportState& state) {
    add_import_warning(state, kDxfBadNumberWarning);
    return {};
}

// The points are checked after the transformation, so a block scaled to an enormous size is caught
// as well. Dropping the object counts as success, and the caller goes on with the next one.
Result<void, ImportError> produce_line(DxfImportState& state, const std::string& layer,
                                       std::vector<doc::Point> points, bool closed) {
    for (const doc::Point& p : points)
        if (!usable(p.x) || !usable(p.y)) return drop_bad_object(state);
    return check_import_object_limit(state, layer, make_line(std::move(points), closed));
}

// The sweep of a curve from start to end, in the unit whose full turn is `full`: as the file gives
// it when it lies within one turn (an end at or before the start goes once more round), else
// reduced by whole turns, since a curve never covers more than its full figure (0° to 450° is a
// quarter). None when an angle is not a number.
std::optional<double> sweep_of(double start, double end, double full) {
    if (!std::isfinite(start) || !std::isfinite(end)) return std::nullopt;
    // From 350° to 10° the difference is -340°, and one turn more makes 20°. Equal angles give a
    // full turn, not an empty curve.
    double sweep = end - start;
    if (start >= end) sweep += full;
    if (sweep > 0 && sweep <= full && std::isfinite(sweep)) return sweep;
    if (!std::isfinite(sweep)) return std::nullopt;  // two huge angles of opposite sign
    // From 800° to 10° the sum so far is -430°; the remainder is -70°, and one more turn gives
    // 290°, the way from 80° to 10°. A remainder of exactly zero becomes a full turn.
    sweep = std::fmod(sweep, full);
    if (sweep <= 0) sweep += full;
    return sweep;
}

// A start angle far outside one turn keeps its direction but loses none of the precision its
// sine and cosine need.
double reduce_angle(double a, double full) { return std::abs(a) > full ? std::fmod(a, full) : a; }

// A DXF flag word as an integer; a value that is no number or out of range has no flags set.
std::int64_t flags_of(double v) { return v >= 0 && v < 1e9 ? static_cast<std::int64_t>(v) : 0; }

// Callers reserve before they build their points, so a huge curve is refused before memory is
// taken for it. The total runs over the whole drawing and is not given back for objects that are
// dropped later.
Result<void, ImportError> reserve_points(DxfImportState& state, std::uint64_t n) {
    state.points += n;
    if (state.points > state.limits.points) return Err{too_much_work()};
    return {};
}

// The keys are type names as they stand in the file, the values are the names shown in the
// warning. A type that is missing here is ignored silently, so a new entry makes it visible to the
// user.
const std::map<std::string_view, std::string_view>& unsupported_names() {
    static const std::map<std::string_view, std::string_view> names = {
        {"3DFACE", "Face3D"},
        {"3DSOLID", "Solid3D"},
        {"ACAD_PROXY_ENTITY", "ProxyEntity"},
        {"ARCALIGNEDTEXT", "ArcAlignedText"},
        {"BODY", "Body"},
        {"HELIX", "Helix"},
        {"LEADER", "Leader"},
        {"LIGHT", "Light"},
        {"MLINE", "MLine"},
        {"OLEFRAME", "OleFrame"},
        {"OLE2FRAME", "Ole2Frame"},
        {"POINT", "ModelPoint"},
        {"RAY", "Ray"},
        {"REGION", "Region"},
        {"RTEXT", "RText"},
        {"SECTION", "Section"},
        {"SHAPE", "Shape"},
        {"TOLERANCE", "Tolerance"},
        {"TRACE", "Trace"},
        {"DGNUNDERLAY", "DgnUnderlay"},
        {"DWFUNDERLAY", "DwfUnderlay"},
        {"PDFUNDERLAY", "PdfUnderlay"},
        {"WIPEOUT", "Wipeout"},
        {"XLINE", "XLine"},
    };
    return names;
}

// The LWPOLYLINE's vertices from its groups: each 10 starts one, 20 and 42 belong to the last.
std::vector<DxfVertex> lw_vertices(const DxfEntity& e) {
    // A 20 or 42 ahead of the first 10 has no vertex to belong to and is ignored. A vertex without
    // them keeps y 0 and bulge 0, which means a straight segment.
    std::vector<DxfVertex> out;
    for (const DxfTag& t : e.tags) {
        if (t.code == 10) {
            out.push_back({t.num, 0.0, 0.0});
        } else if (!out.empty() && t.code == 20) {
            out.back().y = t.num;
        } else if (!out.empty() && t.code == 42) {
            out.back().bulge = t.num;
        }
    }
    return out;
}

// The points of one coordinate pair (x code, y code) in file order.
std::vector<std::pair<double, double>> point_list(const DxfEntity& e, int xcode, int ycode) {
    std::vector<std::pair<double, double>> out;
    for (const DxfTag& t : e.tags) {
        if (t.code == xcode)
            out.push_back({t.num, 0.0});
        else if (!out.empty() && t.code == ycode)
            out.back().second = t.num;
    }
    return out;
}

Result<void, ImportError> polyline(DxfImportState& state, const std::string& layer,
                                   const std::vector<DxfVertex>& v, bool closed, const Affine& t) {
    SK_TRY(reserve_points(state, bulge_point_count(v, closed)));
    auto pts = bulge_polyline_points(v, closed, t);
    // One point or none makes no line; such an entity vanishes without a warning.
    if (pts.size() < 2) return {};
    return produce_line(state, layer, std::move(pts), closed);
}

Result<void, ImportError> insert(const DxfEntity& e, const Affine& t, const std::string& layer,
                                 std::uint32_t depth, DxfImportState& state) {
    // The depth limit is also what stops a block that inserts itself, directly or through others.
    if (depth >= kDxfBlockDepthLimit) {
        add_import_warning(state, "Zu tief verschachtelte Blöcke übersprungen");
        return {};
    }
    std::string_view name = e.text(2);
    auto found = state.blocks.find(name);
    if (found == state.blocks.end()) {
        add_import_warning(state, "Block '" + std::string(name) + "' nicht gefunden");
        return {};
    }
    const DxfBlock& block = *found->second;
    // A count of 2.9 becomes 2, and a value above kDxfArrayLimit is cut to that limit before the
    // cast to int.
    auto count = [](double v) {
        if (!(v >= 2)) return 1;  // below 2, and not a number, place once
        return v > kDxfArrayLimit ? static_cast<int>(kDxfArrayLimit) : static_cast<int>(v);
    };
    int cols = count(e.number(70, 1));
    int rows = count(e.number(71, 1));
    double col_sp = e.number(44, 0), row_sp = e.number(45, 0);
    double th = radians(e.number(50, 0));
    double sx = e.number(41, 1), sy = e.number(42, 1);
    double ix = e.number(10, 0), iy = e.number(20, 0);
    double bx = block.base_x, by = block.base_y;
    double ct = std::cos(th), st = std::sin(th);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            // Each cell is work even when its block yields nothing: arrays nested into each other
            // multiply their cells.
            if (++state.visits > state.limits.visits) return Err{too_much_work()};
            // The matrix moves the block's base point to the origin, scales, rotates and then
            // places the cell. The spacing is rotated but not scaled: with insertion point (10,
            // 0), base point (0, 0), 90° and column spacing 5, the second column lands at (10, 5).
            Affine local{sx * ct,
                         sx * st,
                         -sy * st,
                         sy * ct,
                         ix + j * col_sp * ct - i * row_sp * st - (sx * ct * bx - sy * st * by),
                         iy + j * col_sp * st + i * row_sp * ct - (sx * st * bx + sy * ct * by)};
            Affine m = compose(t, local);
            // Children receive this insert's resolved layer, which they take over when their own
            // is "0". The string behind the pointer outlives the recursion.
            for (const DxfEntity& child : block.entities)
                SK_TRY(map_dxf_entities(child, m, &layer, depth + 1, state));
        }
    }
    return {};
}

struct Unit {
    const char* name;
    double mm;
};

// A missing unit and a code without its own case are treated alike: the caller's factor applies.
// convert_dxf_units recognises this case by the returned name, so the text must stay the same in
// both places.
Unit unit_of(const std::optional<std::int64_t>& insunits, double unitless_mm) {
    switch (insunits.value_or(0)) {
        case 1:
            return {"Zoll", 25.4};
        case 2:
            return {"Fuß", 304.8};
        case 4:
            return {"Millimeter", 1};
        case 5:
            return {"Zentimeter", 10};
        case 6:
            return {"Meter", 1000};
        case 14:
            return {"Dezimeter", 100};
        default:
            return {"ohne Einheit", unitless_mm};
    }
}

}  // namespace

// The result applies l first and t second; swapping them would scale and turn the wrong way round.
// If t doubles and l moves by 3 along x, the combined shift is 6.
Affine compose(const Affine& t, const Affine& l) {
    return {t.a * l.a + t.c * l.b, t.b * l.a + t.d * l.b,       t.a * l.c + t.c * l.d,
            t.b * l.c + t.d * l.d, t.a * l.e + t.c * l.f + t.e, t.b * l.e + t.d * l.f + t.f};
}

// The text is the key, so identical warnings are counted instead of repeated. Texts that contain a
// name, such as a missing block, are counted per name.
void add_import_warning(DxfImportState& state, const std::string& text) {
    auto it = state.warnings.find(text);
    if (it == state.warnings.end())
        state.warnings.emplace(text, 1);
    else
        ++it->second;
}

Result<void, ImportError> check_import_object_limit(DxfImportState& state, const std::string& layer,
                                                    doc::Entity entity) {
    ++state.entity_count;
    // The count is raised first, so exactly limits.entities objects pass and the next one ends the
    // import.
    if (state.entity_count > state.limits.entities) {
        return Err{message_error("Die Zeichnung hat mehr als " + std::to_string(state.limits.entities) +
                                 " Objekte und ist zu groß für den Import")};
    }
    auto it = state.layers.find(layer);
    // A layer comes into being with its first object, so layers that stay empty do not appear in
    // the result.
    if (it == state.layers.end()) it = state.layers.emplace(layer, std::vector<doc::Entity>{}).first;
    it->second.push_back(std::move(entity));
    return {};
}

// Gives n + 1 points, both ends included, so n must be at least 1. Each angle is computed from i
// rather than added up, which keeps rounding errors from growing along the curve.
std::vector<doc::Point> dxf_arc_points(double cx, double cy, double r, double start, double end,
                                       std::uint32_t n, const Affine& t) {
    std::vector<doc::Point> out;
    out.reserve(n + 1);
    for (std::uint32_t i = 0; i <= n; ++i) {
        double phi = start + i * (end - start) / n;
        out.push_back(t.apply(cx + r * std::cos(phi), cy + r * std::sin(phi)));
    }
    return out;
}

// (mx, my) is the vector from the centre to the end of the main axis, and q scales the axis
// perpendicular to it. With (2, 0) and q 0.5, a quarter turn gives the point one unit above the
// centre.
std::vector<doc::Point> dxf_ellipse_points(double cx, double cy, double mx, double my, double q, double start,
                                           double end, std::uint32_t n, const Affine& t) {
    std::vector<doc::Point> out;
    out.reserve(n + 1);
    for (std::uint32_t i = 0; i <= n; ++i) {
        double ti = start + i * (end - start) / n;
        double c = std::cos(ti), s = std::sin(ti);
        out.push_back(t.apply(cx + mx * c - q * my * s, cy + my * c + q * mx * s));
    }
    return out;
}

std::vector<doc::Point> bulge_polyline_points(const std::vector<DxfVertex>& v, bool closed, const Affine& t) {
    std::vector<doc::Point> out;
    const std::size_t m = v.size();
    for (std::size_t i = 0; i < m; ++i) {
        out.push_back(t.apply(v[i].x, v[i].y));
        // The last vertex of an open line starts no segment, so its bulge is ignored.
        if (!closed && i + 1 == m) break;
        double bulge = v[i].bulge;
        // The comparison is written in the negative so that NaN also takes the straight way.
        if (!(std::abs(bulge) > 1e-9)) continue;
        const DxfVertex& next = v[(i + 1) % m];
        double dx = next.x - v[i].x, dy = next.y - v[i].y;
        double g = std::hypot(dx, dy);
        // Coinciding vertices have no direction, and the divisions by g below would fail.
        if (!(g >= 1e-12)) continue;
        // A bulge is the tangent of a quarter of the arc's angle, positive for counterclockwise.
        // From (0, 0) to (2, 0) with bulge 1, theta is π, rho is 1 and the centre is (1, 0); the
        // arc runs from π to 2π through (1, -1).
        double theta = 4 * std::atan(bulge);
        // rho keeps the sign of the bulge, and k turns negative against it for arcs above half a
        // turn. Together they put the centre on the correct side of the chord; the radius itself
        // is taken without the sign later.
        double rho = g / (2 * std::sin(theta / 2));
        double k = rho * std::cos(theta / 2);
        double cx = (v[i].x + next.x) / 2 + (-dy / g) * k;
        double cy = (v[i].y + next.y) / 2 + (dx / g) * k;
        double alpha = std::atan2(v[i].y - cy, v[i].x - cx);
        std::uint32_t n = steps(theta, 2);
        double r = std::abs(rho);
        // Only inner points are made here. The two vertices come from the outer loop with their
        // exact coordinates, so neighbouring segments meet without a gap.
        for (std::uint32_t j = 1; j < n; ++j) {
            double beta = alpha + j * theta / n;
            out.push_back(t.apply(cx + r * std::cos(beta), cy + r * std::sin(beta)));
        }
    }
    return out;
}

// Strips the formatting codes in one pass and tidies the blanks in a second. "{\H2.5;Tür}\PEG"
// becomes "Tür EG": the braces go, \H is skipped up to its semicolon and \P turns into a space.
std::string clean_mtext(std::string_view s) {
    std::string raw;
    raw.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '{' || c == '}') continue;
        if (c != '\\') {
            raw += c;
            continue;
        }
        if (i + 1 >= s.size()) break;  // a lone backslash at the end
        char n = s[++i];
        // These letters switch a style on or off and take no argument, so nothing after them is
        // skipped.
        switch (n) {
            case 'K':
            case 'L':
            case 'O':
            case 'k':
            case 'l':
            case 'o':
                break;
            case 'P':
            case 'X':
            case '~':
                raw += ' ';
                break;
            // Escaped characters are real text. They are added here, so the test for braces at the
            // top of the loop does not see them.
            case '\\':
            case '{':
            case '}':
                raw += n;
                break;
            default: {
                // Other codes carry an argument that ends with a semicolon. If there is none, the
                // rest of the text is taken as the argument and dropped.
                std::size_t semi = s.find(';', i);
                i = semi == std::string_view::npos ? s.size() : semi;
                break;
            }
        }
    }
    // Words joined by single spaces.
    std::string out;
    std::size_t i = 0;
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (i < raw.size()) {
        while (i < raw.size() && space(raw[i])) ++i;
        std::size_t b = i;
        while (i < raw.size() && !space(raw[i])) ++i;
        if (i > b) {
            if (!out.empty()) out += ' ';
            out.append(raw, b, i - b);
        }
    }
    return out;
}

Result<void, ImportError> make_dxf_text(DxfImportState& state, const std::string& layer, const Affine& t,
                                        double x, double y, std::string_view text, double height,
                                        double rotation_deg) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    std::size_t b = 0, e = text.size();
    while (b < e && space(text[b])) ++b;
    while (e > b && space(text[e - 1])) --e;
    // Text of blanks alone gives no object and no warning.
    if (b == e) return {};
    doc::entity::Text out;
    out.id = doc::new_id();
    out.position = t.apply(x, y);
    out.text = std::string(text.substr(b, e - b));
    double r = radians(reduce_angle(rotation_deg, 360.0));
    // The angle is measured between the position and a point one unit along the writing direction,
    // both transformed. This takes in rotation, mirroring and uneven scale at once: under the
    // reversed y axis a text at 90° gets -90°.
    doc::Point tip = t.apply(x + std::cos(r), y + std::sin(r));
    double rot = std::atan2(tip.y - out.position.y, tip.x - out.position.x) * 180.0 / kPi;
    // Rounding noise from sine and cosine would otherwise give a horizontal text a tiny angle.
    out.rotation = std::abs(rot) < 1e-6 ? 0.0 : rot;
    // The root of the determinant is the mean scale of both axes: in a drawing in metres, a height
    // of 0.25 becomes 250. Sizes below 1, and a height that is not a number, become 1.
    double size = height * std::sqrt(std::abs(t.a * t.d - t.b * t.c));
    out.size = size >= 1 ? size : 1.0;
    // The upper edge, position.y - size, is checked too, because the bounds are later computed
    // from it.
    if (!usable(out.position.x) || !usable(out.position.y) || !std::isfinite(out.rotation) ||
        !usable(out.size) || !usable(out.position.y - out.size))
        return drop_bad_object(state);
    return check_import_object_limit(state, layer, doc::Entity(std::move(out)));
}

// Maps one entity to objects in the state and returns success also when it yields nothing. An
// error means that a limit was passed, and it travels up through all nested inserts.
Result<void, ImportError> map_dxf_entities(const DxfEntity& e, const Affine& t, const std::string* inherited,
                                           std::uint32_t depth, DxfImportState& state) {
    if (++state.visits > state.limits.visits) return Err{too_much_work()};
    // Within a block, layer "0" stands for the layer of the insert. At the top level there is
    // nothing to inherit, and "0" stays as it is.
    const std::string& layer = e.layer == "0" && inherited ? *inherited : e.layer;
    const std::string& type = e.type;
    auto num = [&](int code, double fallback = 0.0) { return e.number(code, fallback); };
    if (type == "LINE") {
        SK_TRY(reserve_points(state, 2));
        return produce_line(state, layer, {t.apply(num(10), num(20)), t.apply(num(11), num(21))}, false);
    }
    if (type == "ARC") {
        // Degrees until the sweep is known, so that whole turns are taken off exactly.
        auto sweep = sweep_of(num(50), num(51), 360.0);
        if (!sweep) return drop_bad_object(state);
        double start = radians(reduce_angle(num(50), 360.0));
        double end = start + radians(*sweep);
        // Even a very short arc gets four segments. The 20° from 350° to 10° need exactly four,
        // which makes five points.
        std::uint32_t n = steps(end - start, 4);
        SK_TRY(reserve_points(state, n + 1));
        return produce_line(state, layer, dxf_arc_points(num(10), num(20), num(40), start, end, n, t), false);
    }
    if (type == "CIRCLE") {
        // 72 steps give 73 points, since the end repeats the start.
        SK_TRY(reserve_points(state, 73));
        return produce_line(state, layer, dxf_arc_points(num(10), num(20), num(40), 0, kTwoPi, 72, t), true);
    }
    if (type == "ELLIPSE") {
        // Unlike the arc, the ellipse gives its parameters in radians. When both are missing, the
        // defaults make a full figure.
        auto sweep = sweep_of(num(41, 0), num(42, kTwoPi), kTwoPi);
        if (!sweep) return drop_bad_object(state);
        double start = reduce_angle(num(41, 0), kTwoPi);
        double end = start + *sweep;
        std::uint32_t n = steps(end - start, 8);
        // The sum may miss a full turn by a rounding error, hence a tolerance instead of an
        // equality test.
        bool closed = std::abs(end - start - kTwoPi) < 1e-9;
        SK_TRY(reserve_points(state, n + 1));
        return produce_line(
            state, layer,
            dxf_ellipse_points(num(10), num(20), num(11), num(21), num(40, 1), start, end, n, t), closed);
    }
    if (type == "LWPOLYLINE") {
        bool closed = (flags_of(num(70)) & 1) != 0;
        return polyline(state, layer, lw_vertices(e), closed, t);
    }
    if (type == "POLYLINE") {
        bool closed = (flags_of(num(70)) & 1) != 0;
        return polyline(state, layer, e.vertices, closed, t);
    }
    if (type == "SOLID") {
        SK_TRY(reserve_points(state, 4));
        // The file stores the third and fourth corner crosswise, so they are swapped here. A
        // square given as (0,0), (1,0), (0,1), (1,1) would otherwise be drawn as a bow tie.
        return produce_line(state, layer,
                            {t.apply(num(10), num(20)), t.apply(num(11), num(21)), t.apply(num(13), num(23)),
                             t.apply(num(12), num(22))},
                            true);
    }
    if (type == "SPLINE") {
        // Fit points lie on the curve and are preferred. Without at least two of them the control
        // points are joined, which follows the curve less closely.
        auto pts = point_list(e, 11, 21);
        if (pts.size() < 2) pts = point_list(e, 10, 20);
        if (pts.size() < 2) return {};
        add_import_warning(state, "Splines wurden als Polylinie angenähert");
        SK_TRY(reserve_points(state, pts.size()));
        std::vector<doc::Point> out;
        out.reserve(pts.size());
        for (auto [x, y] : pts) out.push_back(t.apply(x, y));
        return produce_line(state, layer, std::move(out), false);
    }
    if (type == "TEXT") return make_dxf_text(state, layer, t, num(10), num(20), e.text(1), num(40), num(50));
    if (type == "MTEXT") {
        std::string text;
        // Long text is split into groups 3 with the rest in group 1. The pieces are joined before
        // cleaning, because a formatting code may run across a border.
        for (const DxfTag& tag : e.tags)
            if (tag.code == 3) text += tag.text;
        text += e.text(1);
        return make_dxf_text(state, layer, t, num(10), num(20), clean_mtext(text), num(40), num(50));
    }
    if (type == "INSERT") return insert(e, t, layer, depth, state);
    if (type == "DIMENSION") {
        add_import_warning(state, "Bemaßungen werden noch nicht importiert");
        return {};
    }
    if (type == "IMAGE") {
        add_import_warning(state, "Eingebettete Rasterbilder werden nicht importiert");
        return {};
    }
    // Parts that belong to other entities are passed over without a warning, since the user would
    // not recognise them as missing objects.
    if (type == "ATTDEF" || type == "ATTRIB" || type == "SEQEND" || type == "VERTEX") return {};
    auto name = unsupported_names().find(type);
    if (name != unsupported_names().end())
        add_import_warning(state, "Objekttyp " + std::string(name->second) + " nicht unterstützt");
    // Types outside both tables (HATCH among them) are passed over without a word.
    return {};
}

// The order is that of the map, by text, so the same drawing gives the same list. A count is added
// from two on, as in "… (3×)".
std::vector<std::string> summarize_import_warnings(
    const std::map<std::string, std::uint64_t, std::less<>>& counter) {
    std::vector<std::string> out;
    out.reserve(counter.size());
    for (const auto& [text, n] : counter)
        out.push_back(n >= 2 ? text + " (" + std::to_string(n) + "×)" : text);
    return out;
}

Result<doc::DxfImport, ImportError> convert_dxf_units(const DxfDrawing& drawing, double unitless_mm,
                                                      const DxfLimits& limits, const Progress& progress) {
    Unit unit = unit_of(drawing.insunits, unitless_mm);
    const double k = unit.mm;
    // Scales to millimetres and reverses y. Since every entity starts from this matrix, inserted
    // blocks inherit both through compose.
    const Affine base{k, 0, 0, -k, 0, 0};
    DxfImportState state;
    state.limits = limits;
    // The state holds pointers into the drawing, which must stay unchanged while entities are
    // mapped. If a name occurs twice, the later block replaces the earlier one.
    for (const DxfBlock& b : drawing.blocks) state.blocks[b.name] = &b;
    const std::uint64_t total = drawing.entities.size();
    for (std::uint64_t i = 0; i < total; ++i) {
        // Cancelling is noticed between top-level entities here; one insert with many nested parts
        // runs through to its end first.
        if (i % kDxfProgressEvery == 0) {
            if (progress.stopped()) return Err{message_error(kDxfCancelled)};
            progress.step("convert", i, total);
        }
        const DxfEntity& e = drawing.entities[i];
        if (e.paper_space) continue;
        SK_TRY(map_dxf_entities(e, base, nullptr, 0, state));
    }
    progress.step("convert", total, total);

    // The start values are reversed infinities, so the first point taken replaces all four.
    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
    double max_x = -min_x, max_y = -min_x;
    bool any = false;
    auto take = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        any = true;
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
        max_x = std::max(max_x, x);
        max_y = std::max(max_y, y);
    };
    for (auto& [name, entities] : state.layers) {
        for (const doc::Entity& en : entities) {
            if (const auto* l = en.get_if<doc::entity::Line>()) {
                for (const doc::Point& p : l->points) take(p.x, p.y);
            } else if (const auto* tx = en.get_if<doc::entity::Text>()) {
                take(tx->position.x, tx->position.y);
                // A text reaches upwards from its position by its size. Its width is not known
                // here and does not enter the bounds.
                take(tx->position.x, tx->position.y - tx->size);
            }
        }
    }
    doc::DxfImport out;
    // The smallest corner must be known over all layers before anything moves, hence two passes.
    // Points from 100 to 350 in x end up at 0 to 250. Without any objects nothing is shifted and
    // the bounds keep their default.
    if (any) {
        for (auto& [name, entities] : state.layers) {
            for (doc::Entity& en : entities) {
                if (auto* l = en.get_if<doc::entity::Line>()) {
                    for (doc::Point& p : l->points) p = {p.x - min_x, p.y - min_y};
                } else if (auto* tx = en.get_if<doc::entity::Text>()) {
                    tx->position = {tx->position.x - min_x, tx->position.y - min_y};
                }
            }
        }
        out.bounds = {0, 0, max_x - min_x, max_y - min_y};
    }
    // The objects are moved out, so state.layers must not be read for them after this line; the
    // count is kept separately in the state.
    for (auto& [name, entities] : state.layers) out.layers.push_back({name, std::move(entities)});
    // Measured after the shift, on the numbers that the plan will hold.
    const std::uint64_t bytes = imported_document_bytes(out.layers);
    if (bytes > limits.document_bytes)
        return Err{drawing_too_large(state.entity_count, bytes, limits.document_bytes)};
    out.unit = unit.name;
    out.entity_count = state.entity_count;
    out.warnings = summarize_import_warnings(state.warnings);
    if (out.unit == "ohne Einheit") {
        out.warnings.insert(out.warnings.begin(),
                            "Die Datei gibt keine Einheit an – angenommen: 1 Einheit = " +
                                json::f64_plain_text(unitless_mm) + " mm");
    }
    if (!drawing.complete) {
        // A file that breaks off is still useful if objects were found before the end, so it is
        // refused only when there are none. Otherwise its warning goes in front of the one about
        // units.
        if (out.entity_count == 0) return Err{dxf_error(kDxfIncompleteError)};
        out.warnings.insert(out.warnings.begin(), kDxfIncompleteWarning);
    }
    return out;
}

// Writes the objects of all layers into one JSON array and counts the bytes. The sum is an
// estimate of the plan's size, as the layers themselves enter with a flat amount.
std::uint64_t imported_document_bytes(const std::vector<doc::ImportedLayer>& layers) {
    CountingSink sink;
    json::CompactJsonWriter writer(sink);
    // A count that stopped at a refused number would fall short; null stands in for it instead.
    const doc::WriteOptions options{.refuse_non_finite = false};
    writer.begin_array();
    for (const doc::ImportedLayer& layer : layers) {
        // A layer of the plan carries a few members more than the imported one (id, name prefix,
        // visibility, lock).
        sink.count += 128;
        for (const doc::Entity& e : layer.entities) (void)doc::write_json(writer, e, options);
    }
    writer.end_array();
    (void)writer.finish();
    // Read after finish, when the writer has nothing more to hand over.
    return sink.count;
}

// The required size is rounded up and the allowed one down, so the message cannot show two equal
// numbers. With 1000 objects, 300 MB needed and 200 MB allowed, it says that about 666 would fit.
ImportError drawing_too_large(std::uint64_t entities, std::uint64_t bytes, std::uint64_t budget) {
    // Objects differ in size; the share that fits is judged by the average one.
    const auto fitting = static_cast<std::uint64_t>(static_cast<long double>(entities) * budget /
                                                    static_cast<long double>(bytes == 0 ? 1 : bytes));
    const std::string need = german_count(megabytes_up(bytes)) + " MB Plandaten";
    std::string text = "Die Zeichnung ist zu groß für einen Plan: ";
    text += entities == 1 ? "ihr einziges Objekt braucht " + need
                          : "ihre " + german_count(entities) + " Objekte brauchen " + need;
    text += ", eine Zeichnung darf höchstens " + german_count(budget >> 20) + " MB belegen";
    // When not even one average object fits, the hint would read "0" and is left out.
    if (fitting > 0) text += " – das reicht für etwa " + german_count(fitting) + " dieser Objekte";
    text +=
        ". Bitte nur die benötigten Ebenen oder einen Ausschnitt als DXF ausgeben und diesen importieren.";
    return message_error(text);
}

Result<doc::DxfImport, ImportError> import_dxf_bytes(std::string_view bytes, double unitless_mm,
                                                     const DxfLimits& limits, const Progress& progress) {
    // A DWG drawing begins with its version, "AC1015" and the like; chosen here by mistake it is
    // named as what it is rather than as a broken DXF file.
    if (bytes.size() >= 6 && bytes.substr(0, 4) == "AC10")
        return Err{message_error(kDxfIsDwgError)};
    auto drawing = read_dxf(bytes, progress);
    if (!drawing) {
        // A stopped reader also returns an error, so the stop is tested first to avoid calling the
        // file broken.
        if (progress.stopped()) return Err{message_error(kDxfCancelled)};
        return Err{dxf_error(std::move(drawing).error())};
    }
    progress.step("read", bytes.size(), bytes.size());
    return convert_dxf_units(*drawing, unitless_mm, limits, progress);
}

Result<doc::DxfImport, ImportError> import_dxf_file(const std::filesystem::path& path, double unitless_mm,
                                                    const Progress& progress) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Err{io_import_error(io_error(errno, path))};
    // The size is asked first so that a file far too large is refused without reading it; the
    // reader applies the same limit again in case the file has grown.
    if (static_cast<std::uint64_t>(st.st_size) > kDxfFileLimit)
        return Err{message_error("DXF-Datei ist größer als 200 MB")};
    auto bytes = read_file_limited(path, kDxfFileLimit);
    if (!bytes) {
        if (bytes.error().too_large) return Err{message_error("DXF-Datei ist größer als 200 MB")};
        return Err{io_import_error(bytes.error())};
    }
    return import_dxf_bytes(*bytes, unitless_mm, {}, progress);
}

}  // namespace sk::imp
