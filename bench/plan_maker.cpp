#include "plan_maker.hpp"

#include <cstdio>

// After <cstdio>: jpeglib.h expects size_t and FILE to be declared.
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "model/document/draft_rules.hpp"
#include "templates/builtin.hpp"
#include "templates/new_plan.hpp"

namespace sk::bench {

using namespace sk::doc;

namespace {

struct Rng {
    std::mt19937_64 g;
    explicit Rng(std::uint64_t seed) : g(seed) {}
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); }
    int below(int n) { return static_cast<int>(g() % static_cast<std::uint64_t>(n)); }
    bool chance(double p) { return uniform(0, 1) < p; }
    // Ids as the editor makes them: version-4 UUID texts.
    std::string uuid() {
        static const char* hex = "0123456789abcdef";
        std::uint64_t a = g(), b = g();
        std::string s(36, '-');
        int k = 0;
        for (int i = 0; i < 36; ++i) {
            if (i == 8 || i == 13 || i == 18 || i == 23) continue;
            std::uint64_t& src = k < 16 ? a : b;
            s[i] = hex[src & 15];
            src >>= 4;
            ++k;
        }
        s[14] = '4';
        s[19] = hex[8 + (b & 3)];
        return s;
    }
};

// Rounds to the tenth of a millimetre, as drawn coordinates mostly are after snapping.
double mm(double v) { return std::round(v * 10.0) / 10.0; }
Point pt(double x, double y) { return {mm(x), mm(y)}; }

// The layers of a new page, by their role.
enum LayerRole { kBackground = 0, kPlan = 1, kAreas = 2, kRoutes = 3, kSignsText = 4 };

class FloorWriter {
  public:
    FloorWriter(Page& page, Rng& rng, long budget, double ratio)
        : page_(page), rng_(rng), budget_(budget), ratio_(ratio) {}

    long left() const { return budget_; }

    // One entity on a layer; false when the page's share is used up.
    bool put(LayerRole role, Entity e) {
        const long n = count(e);
        if (n > budget_) return false;
        budget_ -= n;
        page_.layers[role].entities.push_back(std::move(e));
        return true;
    }

    static long count(const Entity& e) {
        long n = 1;
        if (auto* g = e.get_if<entity::Group>())
            for (const auto& c : g->children) n += count(c);
        return n;
    }

    void room(double x, double y, double w, double h, bool corridor_below, bool outer, int floor,
              int number) {
        const double inner = 115, outer_t = 365;
        const double s = ratio_;  // world millimetres per sheet millimetre
        // Walls: the room's own left wall and the wall towards the corridor.
        put(kPlan, wall({pt(x, y), pt(x, y + h)}, inner));
        const double cy = corridor_below ? y + h : y;
        put(kPlan, wall({pt(x, cy), pt(x + w, cy)}, 175));
        if (outer)
            put(kPlan,
                wall({pt(x, corridor_below ? y : y + h), pt(x + w, corridor_below ? y : y + h)}, outer_t));
        // The door to the corridor, and windows in the outer wall.
        entity::Opening door;
        door.id = rng_.uuid();
        door.kind = rng_.chance(0.12) ? OpeningKind::DoubleDoor : OpeningKind::Door;
        door.position = pt(x + w * rng_.uniform(0.2, 0.8), cy);
        door.width = door.kind == OpeningKind::DoubleDoor ? 1510 : 885;
        door.depth = 175;
        door.rotation = 0;
        door.flip_hinge = rng_.chance(0.5);
        door.flip_swing = !corridor_below;
        put(kPlan, door);
        if (outer) {
            for (int k = 0; k < (w > 4500 ? 2 : 1); ++k) {
                entity::Opening win;
                win.id = rng_.uuid();
                win.kind = OpeningKind::Window;
                win.position = pt(x + w * (k + 0.5) / (w > 4500 ? 2 : 1), corridor_below ? y : y + h);
                win.width = 1260;
                win.depth = outer_t;
                win.rotation = 0;
                put(kPlan, win);
            }
        }
        // The room's area, now and then with a shaft left out.
        entity::Area area;
        area.id = rng_.uuid();
        area.points = {pt(x, y), pt(x + w, y), pt(x + w, y + h), pt(x, y + h)};
        static const char* fills[] = {"#f3f4f6", "#e0f2fe", "#fef9c3", "#dcfce7", "#fde2e2"};
        area.fill = fills[rng_.below(5)];
        if (rng_.chance(0.1)) {
            const double hx = x + w - 900, hy = y + 200;
            area.holes.push_back({pt(hx, hy), pt(hx + 600, hy), pt(hx + 600, hy + 600), pt(hx, hy + 600)});
        }
        if (rng_.chance(0.3)) area.material = "Estrich";
        put(kAreas, area);
        // Name and size of the room.
        static const char* names[] = {"Büro", "Besprechung", "Lager", "Teeküche", "WC", "Archiv", "Technik"};
        entity::Text name;
        name.id = rng_.uuid();
        name.position = pt(x + w / 2 - 900, y + h / 2);
        name.text = std::string(names[rng_.below(7)]) + " " + std::to_string(floor) + "." +
                    (number < 10 ? "0" : "") + std::to_string(number);
        name.size = 2.5 * s;
        put(kSignsText, name);
        entity::Text size;
        size.id = rng_.uuid();
        size.position = pt(x + w / 2 - 900, y + h / 2 + 3.5 * s);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f m²", w * h / 1e6);
        size.text = buf;
        for (char& c : size.text)
            if (c == '.') c = ',';
        size.size = 1.8 * s;
        put(kSignsText, size);
        // Signs: a detector in every room, an extinguisher or first aid now and then, exits along the
        // corridor.
        static const char* room_signs[] = {"detector-smoke", "detector-smoke", "extinguisher",   "first-aid",
                                           "fire-alarm",     "call-point",     "sprinkler-head", "p-smoking"};
        put(kSignsText, sign(room_signs[rng_.below(8)], x + w * 0.8, y + h * 0.25, 6 * s, false));
        put(kSignsText, sign(rng_.chance(0.5) ? "exit-left" : "exit-right", x + w / 2,
                             cy + (corridor_below ? 1000 : -1000), 7 * s, rng_.chance(0.1)));
        // Furniture: desks, cupboards, a dashed ceiling edge.
        for (int k = 0; k < 4; ++k) {
            const double fx = x + 300 + rng_.uniform(0, std::max(1.0, w - 2000)),
                         fy = y + 300 + rng_.uniform(0, std::max(1.0, h - 1400));
            put(kPlan, rect_line(fx, fy, 1600, 800, k == 3 ? Dash::Dashed : Dash::Solid));
        }
        entity::Line shelf;
        shelf.id = rng_.uuid();
        shelf.points = {pt(x + 200, y + 200), pt(x + 200, y + h - 200)};
        shelf.stroke = "#6b7280";
        shelf.width = 0.25;
        put(kPlan, shelf);
        entity::Line hatch;
        hatch.id = rng_.uuid();
        hatch.points = {pt(x + w - 300, y + 150), pt(x + w - 150, y + 300), pt(x + w - 300, y + 450)};
        hatch.stroke = "#9ca3af";
        hatch.width = 0.18;
        hatch.dash = Dash::Dotted;
        put(kPlan, hatch);
        // Every other room: a workplace group and a round table.
        if (number % 2 == 0) {
            entity::Group g;
            g.id = rng_.uuid();
            g.name = "Arbeitsplatz";
            g.category = "Möbel";
            const double gx = x + w * 0.4, gy = y + h * 0.55;
            g.children.push_back(rect_line(gx, gy, 1600, 800, Dash::Solid));
            g.children.push_back(rect_line(gx + 500, gy + 900, 500, 500, Dash::Solid));
            g.children.push_back(ellipse(gx + 1350, gy + 250, 180, 180, 0));
            put(kPlan, std::move(g));
            put(kPlan,
                ellipse(x + w * 0.3, y + h * 0.35, 600, rng_.chance(0.5) ? 600 : 400, rng_.uniform(0, 90)));
        }
        // Dimensions of the room, and an angle now and then.
        put(kSignsText, dimension(DimensionKind::Horizontal, {pt(x, y), pt(x + w, y)}, -6 * s));
        put(kSignsText, dimension(DimensionKind::Vertical, {pt(x, y), pt(x, y + h)}, -6 * s));
        if (number % 7 == 0)
            put(kSignsText, dimension(DimensionKind::Angle, {pt(x, y), pt(x + w, y), pt(x, y + h)}, 900));
    }

    void corridor(double x0, double y, double x1, double width, int n) {
        entity::EscapeRoute route;
        route.id = rng_.uuid();
        for (int k = 0; k <= n; ++k) route.points.push_back(pt(x0 + (x1 - x0) * k / n, y + width / 2));
        put(kRoutes, route);
        entity::Area floor;
        floor.id = rng_.uuid();
        floor.points = {pt(x0, y), pt(x1, y), pt(x1, y + width), pt(x0, y + width)};
        floor.fill = "#bbf7d0";
        put(kAreas, floor);
    }

    void stair(double x, double y, bool ramp) {
        entity::Stair st;
        st.id = rng_.uuid();
        st.kind = ramp ? StairKind::Ramp : StairKind::Stair;
        st.start = pt(x, y + 4000);
        st.end = pt(x, y);
        st.width = 1200;
        st.steps = ramp ? 0 : 16;
        put(kPlan, st);
    }

    Entity sign(const char* id, double x, double y, double size, bool with_info) {
        entity::Symbol sy;
        sy.id = rng_.uuid();
        sy.position = pt(x, y);
        sy.symbol_id = id;
        sy.size = mm(size);
        sy.rotation = 0;
        if (with_info) {
            ObjectInfo info;
            info.number = "F-" + std::to_string(rng_.below(900) + 100);
            info.status = "geprüft";
            sy.info = info;
        }
        return sy;
    }

    Entity wall(std::vector<Point> points, double thickness) {
        entity::Wall w;
        w.id = rng_.uuid();
        w.points = std::move(points);
        w.thickness = thickness;
        return w;
    }

    Entity rect_line(double x, double y, double w, double h, Dash dash) {
        entity::Line l;
        l.id = rng_.uuid();
        l.points = {pt(x, y), pt(x + w, y), pt(x + w, y + h), pt(x, y + h)};
        l.closed = true;
        l.stroke = "#374151";
        l.width = 0.25;
        l.dash = dash;
        if (dash == Dash::Solid && rng_.chance(0.3)) l.fill = "#e5e7eb";
        return l;
    }

    Entity ellipse(double cx, double cy, double rx, double ry, double rot) {
        entity::Ellipse e;
        e.id = rng_.uuid();
        e.center = pt(cx, cy);
        e.rx = rx;
        e.ry = ry;
        e.rotation = mm(rot);
        e.start_angle = 0;
        e.end_angle = 360;
        e.stroke = "#374151";
        e.width = 0.25;
        if (rng_.chance(0.4)) e.fill = "#f9fafb";
        return e;
    }

    Entity dimension(DimensionKind kind, std::vector<Point> points, double offset) {
        entity::Dimension d;
        d.id = rng_.uuid();
        d.kind = kind;
        d.points = std::move(points);
        d.offset = mm(offset);
        d.text_size = 1.8 * ratio_;
        d.decimals = kind == DimensionKind::Angle ? 1 : 2;
        return d;
    }

  private:
    Page& page_;
    Rng& rng_;
    long budget_;
    double ratio_;
};

// A floor of double-loaded corridors that holds about `entities` entities, drawn onto the page at a
// scale that lets it fit beside the title block.
void draw_floor(Page& page, Rng& rng, long entities, int floor) {
    const double per_room = 21.5;  // what room() puts down on average
    const long rooms = std::max<long>(1, std::lround(entities / per_room));
    const long blocks = std::max<long>(1, std::lround(std::sqrt(rooms / 5.2)));
    const long cols = std::max<long>(1, (rooms + 2 * blocks - 1) / (2 * blocks));
    const double room_w = 4800, room_h = 5200, corridor_w = 2200, block_h = 2 * room_h + corridor_w + 600;
    const double width = cols * room_w, height = blocks * block_h;
    const Rect area = drawable_rect(page.setup);
    double ratio = 50;
    for (double r :
         {50.0, 100.0, 150.0, 200.0, 250.0, 300.0, 400.0, 500.0, 750.0, 1000.0, 1500.0, 2000.0, 5000.0}) {
        ratio = r;
        if (width / r <= area.w * 0.72 && height / r <= area.h * 0.9) break;
    }
    page.setup.scale.ratio = ratio;
    FloorWriter out(page, rng, entities, ratio);
    const double x0 = 3000, y0 = 3000;
    int number = 1;
    for (long b = 0; b < blocks && out.left() > 0; ++b) {
        const double by = y0 + b * block_h;
        out.corridor(x0, by + room_h, x0 + width, corridor_w, std::max<long>(1, cols / 4));
        out.stair(x0 - 2000, by + room_h - 1000, b % 3 == 2);
        for (long c = 0; c < cols && out.left() > 0; ++c) {
            const double rx = x0 + c * room_w;
            out.room(rx, by, room_w, room_h, true, b == 0, floor, number++);
            if (out.left() > 0)
                out.room(rx, by + room_h + corridor_w, room_w, room_h, false, b == blocks - 1, floor,
                         number++);
        }
    }
    // What is left of the share (the last room stops where the budget ends): more furniture lines.
    while (out.left() > 0)
        out.put(kPlan, out.rect_line(x0 + rng.uniform(0, width), y0 + rng.uniform(0, height), 900, 600,
                                     Dash::Solid));
}

// Pixels of a scan as the file holds them: noise that no compressor shrinks, so that reading and
// writing a plan with pictures is measured against zip and unzip doing the same work, not against
// a zip that finds nothing to store.
std::vector<std::uint8_t> scan_pixels(int w, int h, int channels, Rng& rng) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * channels);
    std::uint64_t state = rng.g() | 1;
    for (std::size_t i = 0; i < px.size(); i += 8) {
        // xorshift64*: eight bytes a step.
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const std::uint64_t v = state * 2685821657736338717ull;
        for (std::size_t k = 0; k < 8 && i + k < px.size(); ++k)
            px[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    return px;
}

std::string encode_jpeg(int w, int h, Rng& rng) {
    const auto px = scan_pixels(w, h, 3, rng);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&px[static_cast<std::size_t>(cinfo.next_scanline) * w * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// A scanned floor plan: noise with dark lines of walls.
std::string encode_png(int w, int h, Rng& rng) {
    auto px = scan_pixels(w, h, 1, rng);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x % 173 < 3 || y % 131 < 3) px[static_cast<std::size_t>(y) * w + x] = 40;
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, &px[static_cast<std::size_t>(y) * w]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Underlays of about `bytes` bytes of pictures on the page's background layer: one scanned plan as
// PNG, the rest scans as JPEG.
long add_images(Document& d, Page& page, Rng& rng, std::size_t bytes) {
    std::size_t total = 0;
    long count = 0;
    const Rect area = drawable_rect(page.setup);
    auto place = [&](std::string data, const char* mime) {
        const std::string id = "img-" + std::to_string(count);
        total += data.size();
        d.assets[id] = Asset{mime, sk::base64_encode(data)};
        entity::Underlay u;
        u.id = rng.uuid();
        u.asset_id = id;
        const double r = page.setup.scale.ratio;
        u.rect = {mm(count * 0.12 * area.w * r), mm(0.05 * area.h * r), mm(0.3 * area.w * r),
                  mm(0.2 * area.h * r)};
        u.opacity = count == 0 ? 0.5 : 1.0;
        page.layers[kBackground].entities.push_back(std::move(u));
        ++count;
    };
    place(encode_png(2400, 1700, rng), "image/png");
    while (total < bytes) {
        // About 7.2 bits per pixel of noise at this quality: size the last scan to what is still
        // missing.
        const double missing = static_cast<double>(bytes - total);
        const double pixels = std::min(12e6, std::max(0.3e6, missing * 8 / 7.2));
        const int w = static_cast<int>(std::sqrt(pixels * 4 / 3)), h = w * 3 / 4;
        place(encode_jpeg(w, h, rng), "image/jpeg");
    }
    return count;
}

}  // namespace

long count_entities(const std::vector<Entity>& list) {
    long n = 0;
    for (const auto& e : list) n += FloorWriter::count(e);
    return n;
}

Result<MadePlan, std::string> make_plan(const PlanRecipe& r) {
    // The page the editor opens holds the count asked for; further floors, when asked for, are
    // floors of the same size.
    const int pages = std::max(1, r.pages);

    auto templates = sk::tpl::builtin_templates();
    if (!templates) return Err{std::string("built-in templates: not readable")};
    NewPlanDraft draft = default_new_plan_draft();
    draft.sheet.format = PaperFormat::A0;
    draft.sheet.orientation = Orientation::Landscape;
    draft.title_block.fields = {{"title", "Verwaltungsgebäude Nord"},
                                {"object", "Musterstraße 12, 28195 Bremen"}};
    auto made = sk::tpl::create_plan_from_draft(draft, {*templates, "2026-03-02T09:30:00Z", "0.11.0"});
    if (!made) return Err{"new plan: " + made.error().text()};
    Document d = std::move(*made);
    Rng rng(r.seed);
    const Page first = d.pages.front();
    d.pages.clear();
    long placed = 0;
    static const char* floor_names[] = {"EG", "1. OG", "2. OG", "3. OG", "4. OG", "5. OG", "6. OG", "7. OG"};
    for (int p = 0; p < pages; ++p) {
        Page page = first;
        page.id = rng.uuid();
        page.name = floor_names[p % 8];
        for (auto& l : page.layers) l.id = rng.uuid();
        // The second floor is the fire brigade's sheet, with its grid.
        if (p == 1) page.plan_type = PlanType::FireBrigade;
        long body = r.entities - 1 - (p == 1 ? 1 : 0);
        draw_floor(page, rng, std::max<long>(0, body), p);
        entity::ScaleBar bar;
        bar.id = rng.uuid();
        bar.position = pt(3000, -2000 + 0.0);
        bar.length = 10 * page.setup.scale.ratio;
        bar.divisions = 5;
        bar.height = page.setup.scale.ratio;
        page.layers[kSignsText].entities.push_back(bar);
        if (p == 1) {
            entity::FireGrid grid;
            grid.id = rng.uuid();
            grid.origin = pt(0, 0);
            grid.cell = 10000;
            grid.cols = 12;
            grid.rows = 8;
            grid.stroke = "#dc2626";
            page.layers[kBackground].entities.push_back(grid);
        }
        for (const auto& l : page.layers) placed += count_entities(l.entities);
        d.pages.push_back(std::move(page));
    }
    long images = 0;
    if (r.images_mb > 0) {
        images = add_images(d, d.pages.front(), rng, static_cast<std::size_t>(r.images_mb * 1e6));
        placed += images;
        // The pictures take the place of furniture lines, so the page holds what was asked.
        auto& plan = d.pages.front().layers[kPlan].entities;
        long first = 0;
        for (const auto& l : d.pages.front().layers) first += count_entities(l.entities);
        while (first > r.entities && !plan.empty() && FloorWriter::count(plan.back()) == 1) {
            --first;
            plan.pop_back();
            --placed;
        }
    }

    long first_page = 0;
    for (const auto& l : d.pages.front().layers) first_page += count_entities(l.entities);
    return MadePlan{std::move(d), placed, first_page, images, pages};
}

}  // namespace sk::bench
