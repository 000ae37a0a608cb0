// The DXF import against drawings written by ezdxf.

#include "io-import/dxf_import.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <tuple>

#include "model/document/record_json.hpp"
#include "test_support.hpp"

namespace sk::imp {
namespace {

using doc::DxfImport;
using doc::Point;
using doc::entity::Line;
using doc::entity::Text;

// On failure the test is marked as failed with the importer's message and goes on with an empty
// drawing. Tests that index into the result therefore check the sizes with ASSERT first.
DxfImport import_fixture(const std::string& name, double unitless = 1.0) {
    auto r = import_dxf_file(test::dxf_fixtures() / (name + ".dxf"), unitless);
    if (!r) {
        ADD_FAILURE() << name << ": " << r.error().display();
        return {};
    }
    return std::move(r).value();
}

// The pointer leads into the given import, so that object has to stay alive while the pointer is
// used. Null means that the drawing has no such layer.
const doc::ImportedLayer* layer(const DxfImport& d, std::string_view name) {
    for (const auto& l : d.layers)
        if (l.name == name) return &l;
    return nullptr;
}

// Picks the lines out of a layer in their stored order and skips other entities. A missing layer
// and a layer without lines both give an empty list; the pointers are valid as long as the import
// is.
std::vector<const Line*> lines(const DxfImport& d, std::string_view name) {
    std::vector<const Line*> out;
    if (const auto* l = layer(d, name))
        for (const auto& e : l->entities)
            if (const auto* line = e.get_if<Line>()) out.push_back(line);
    return out;
}

const Text* first_text(const DxfImport& d, std::string_view name) {
    if (const auto* l = layer(d, name))
        for (const auto& e : l->entities)
            if (const auto* t = e.get_if<Text>()) return t;
    return nullptr;
}

// For points that went through sine, cosine or a shift and carry rounding errors. Coordinates that
// come out exact are compared with == in the tests.
void expect_near(Point a, Point b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// The same drawing as text and as binary DXF has to give the same result in every field.
TEST(DxfImport, LineInMillimetresIsMirroredAndShifted) {
    for (const char* name : {"line_mm", "line_mm_binary"}) {
        SCOPED_TRACE(name);
        DxfImport d = import_fixture(name);
        ASSERT_EQ(d.layers.size(), 1u);
        EXPECT_EQ(d.layers[0].name, "0");
        auto ls = lines(d, "0");
        ASSERT_EQ(ls.size(), 1u);
        // A line that rises to the right in the drawing starts at the bottom, y = 500, and ends at
        // the top, y = 0, because Y points down in the plan and the bounds begin at 0.
        EXPECT_EQ(ls[0]->points, (std::vector<Point>{{0, 500}, {1000, 0}}));
        EXPECT_FALSE(ls[0]->closed);
        EXPECT_EQ(ls[0]->stroke, "#1f2937");
        EXPECT_EQ(ls[0]->width, 0.0);
        EXPECT_EQ(ls[0]->dash, doc::Dash::Solid);
        EXPECT_FALSE(ls[0]->fill);
        EXPECT_EQ(d.bounds, (doc::Rect{0, 0, 1000, 500}));
        EXPECT_EQ(d.unit, "Millimeter");
        EXPECT_EQ(d.entity_count, 1u);
        EXPECT_TRUE(d.warnings.empty());
    }
}

TEST(DxfImport, UnitsFromTheHeader) {
    struct Case {
        const char* file;
        const char* unit;
        // Millimetres per drawing unit, the factor every coordinate is multiplied by.
        double k;
    } cases[] = {{"unit_inch", "Zoll", 25.4},           {"unit_foot", "Fuß", 304.8},
                 {"unit_cm", "Zentimeter", 10},         {"unit_m", "Meter", 1000},
                 {"unit_dm", "Dezimeter", 100},         {"unit_odd", "ohne Einheit", 2.5},
                 {"line_unitless", "ohne Einheit", 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The factor 2.5 for drawings without a unit is passed for all files. Those with a known
        // unit in the header must ignore it, so an inch stays 25.4.
        DxfImport d = import_fixture(c.file, 2.5);
        EXPECT_EQ(d.unit, c.unit);
        // The lines are 1 unit long except in line_unitless, where 1000 units at 2.5 give 2500 mm.
        double extent = std::string_view(c.file) == "line_unitless" ? 1000 : 1;
        EXPECT_DOUBLE_EQ(d.bounds.w, extent * c.k);
        if (std::string_view(c.unit) == "ohne Einheit") {
            ASSERT_FALSE(d.warnings.empty());
            EXPECT_EQ(d.warnings[0], "Die Datei gibt keine Einheit an – angenommen: 1 Einheit = 2.5 mm");
        } else {
            EXPECT_TRUE(d.warnings.empty());
        }
    }
    // A whole factor is printed without decimals, "10" and not "10.0", and it scales the points
    // too: 1000 × 10 = 10000 and 500 × 10 = 5000.
    DxfImport d = import_fixture("line_unitless", 10);
    EXPECT_EQ(d.warnings,
              std::vector<std::string>{"Die Datei gibt keine Einheit an – angenommen: 1 Einheit = 10 mm"});
    EXPECT_EQ(lines(d, "0")[0]->points, (std::vector<Point>{{0, 5000}, {10000, 0}}));
}

TEST(DxfImport, OlderDrawingsInTheWindowsCodePage) {
    for (const char* name : {"r12_cp1252", "r12_binary"}) {
        SCOPED_TRACE(name);
        DxfImport d = import_fixture(name);
        ASSERT_EQ(d.layers.size(), 1u);
        // The expected name is UTF-8, so the umlaut stored as a single byte of the code page has
        // to be converted, in the text form and in the binary one.
        EXPECT_EQ(d.layers[0].name, "Möbel");
        EXPECT_EQ(d.bounds, (doc::Rect{0, 0, 1000, 500}));
    }
}

TEST(DxfImport, CurvesInFiveDegreeSteps) {
    DxfImport d = import_fixture("curves");
    auto circle = lines(d, "0");
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_TRUE(circle[0]->closed);
    // 360° in steps of 5° are 72 pieces and 73 points. The last point repeats the first, although
    // the closed flag is set as well.
    ASSERT_EQ(circle[0]->points.size(), 73u);
    expect_near(circle[0]->points.front(), circle[0]->points.back());

    struct Case {
        const char* layer;
        // 90° give 18 steps and 19 points. Short arcs do not drop below four steps, so they have 5
        // points even where 5° steps would need fewer.
        std::size_t points;
        double start_deg;
    } arcs[] = {{"arc10", 5, 0}, {"arc90", 19, 0}, {"arc350", 5, 350}};
    // The circle's centre in world mm: its rightmost point lies at (r, 0) from it.
    Point centre{circle[0]->points[0].x - 10, circle[0]->points[0].y};
    for (const Case& c : arcs) {
        SCOPED_TRACE(c.layer);
        auto arc = lines(d, c.layer);
        ASSERT_EQ(arc.size(), 1u);
        EXPECT_FALSE(arc[0]->closed);
        ASSERT_EQ(arc[0]->points.size(), c.points);
        double a = c.start_deg * M_PI / 180;
        // Counter-clockwise in the drawing is clockwise once Y points down.
        expect_near(arc[0]->points.front(), {centre.x + 10 * std::cos(a), centre.y - 10 * std::sin(a)});
    }
    // This arc runs from 350° across zero to 10°. Its end must lie at +10°, 20° further on, and
    // not 340° back the other way.
    auto arc350 = lines(d, "arc350")[0];
    expect_near(arc350->points.back(),
                {centre.x + 10 * std::cos(10 * M_PI / 180), centre.y - 10 * std::sin(10 * M_PI / 180)});

    auto ellipse = lines(d, "ellipse");
    ASSERT_EQ(ellipse.size(), 1u);
    EXPECT_TRUE(ellipse[0]->closed);
    EXPECT_EQ(ellipse[0]->points.size(), 73u);
}

TEST(DxfImport, PolylinesWithBulgesAndSolids) {
    DxfImport d = import_fixture("polylines");
    auto half = lines(d, "half");
    ASSERT_EQ(half.size(), 1u);
    // A half circle: 180° in steps of 5° are 36 pieces and 37 points. The checks below confirm the
    // shape by a diameter of 10 and a distance of 5 from its middle for every point.
    ASSERT_EQ(half[0]->points.size(), 37u);
    Point first = half[0]->points.front(), last = half[0]->points.back();
    EXPECT_NEAR(last.x - first.x, 10, 1e-9);
    Point mid{(first.x + last.x) / 2, (first.y + last.y) / 2};
    for (const Point& p : half[0]->points) EXPECT_NEAR(std::hypot(p.x - mid.x, p.y - mid.y), 5, 1e-9);

    auto closed = lines(d, "closed");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_TRUE(closed[0]->closed);
    // Four vertices and 21 intermediate points on each of the four bent sides, the closing one too.
    EXPECT_EQ(closed[0]->points.size(), 4u + 4u * 21u);
    // Unlike the circle, a closed polyline does not repeat its first point; the closed flag alone
    // stands for the way back.
    EXPECT_NE(closed[0]->points.front(), closed[0]->points.back());

    // A layer whose objects give nothing to draw does not appear in the result at all.
    EXPECT_EQ(layer(d, "single"), nullptr);

    auto poly = lines(d, "poly2d");
    ASSERT_EQ(poly.size(), 1u);
    EXPECT_TRUE(poly[0]->closed);
    EXPECT_EQ(poly[0]->points.size(), 3u);

    auto solid = lines(d, "solid");
    ASSERT_EQ(solid.size(), 1u);
    EXPECT_TRUE(solid[0]->closed);
    ASSERT_EQ(solid[0]->points.size(), 4u);
    // Measured from the first corner, so the check does not depend on how far the whole drawing
    // was shifted.
    Point o = solid[0]->points[0];
    std::vector<Point> rel;
    for (const Point& p : solid[0]->points) rel.push_back({p.x - o.x, p.y - o.y});
    // The corners must run round the square. DXF stores the third and fourth corner of a SOLID
    // crosswise, and taken in file order they would draw a bow tie. The -1 is upwards, as Y points
    // down.
    EXPECT_EQ(rel, (std::vector<Point>{{0, 0}, {1, 0}, {1, -1}, {0, -1}}));
}

TEST(DxfImport, Texts) {
    DxfImport d = import_fixture("texts");
    const Text* m = first_text(d, "mtext");
    ASSERT_NE(m, nullptr);
    // Formatting codes and the paragraph break are gone; the break has become a single blank.
    EXPECT_EQ(m->text, "Erdgeschoss Treppenhaus");
    EXPECT_DOUBLE_EQ(m->size, 2.5);
    EXPECT_EQ(layer(d, "blank"), nullptr);
    const Text* small = first_text(d, "small");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->size, 1.0);
    const Text* rotated = first_text(d, "rotated");
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(rotated->text, "Größe");
    // Counter-clockwise in the drawing turns negative in the plan, for the same reason that Y is
    // mirrored.
    EXPECT_NEAR(rotated->rotation, -90, 1e-9);
    EXPECT_DOUBLE_EQ(rotated->size, 5);
    // The three texts found above. The one on the layer "blank" leaves no entity, so it is not
    // counted and causes no warning.
    EXPECT_EQ(d.entity_count, 3u);
    EXPECT_TRUE(d.warnings.empty());
}

TEST(DxfImport, WarningsAreCountedAndSorted) {
    DxfImport d = import_fixture("dims_leader");
    // Equal messages are merged into one with their number behind it; a message that occurred once
    // has no number. The merged list is in alphabetical order.
    EXPECT_EQ(d.warnings, (std::vector<std::string>{"Bemaßungen werden noch nicht importiert (3×)",
                                                    "Objekttyp Leader nicht unterstützt"}));
    EXPECT_EQ(d.entity_count, 0u);

    DxfImport u = import_fixture("only_unsupported");
    // A drawing without a single usable object is still a successful import: no layers, an empty
    // rectangle as bounds, and warnings that say why.
    EXPECT_EQ(u.entity_count, 0u);
    EXPECT_TRUE(u.layers.empty());
    EXPECT_EQ(u.bounds, (doc::Rect{}));
    EXPECT_EQ(u.warnings, (std::vector<std::string>{"Objekttyp ModelPoint nicht unterstützt (2×)",
                                                    "Objekttyp XLine nicht unterstützt"}));

    DxfImport s = import_fixture("splines");
    // The warning is about a loss of accuracy; the splines themselves are imported, as the point
    // counts below show.
    EXPECT_EQ(s.warnings, std::vector<std::string>{"Splines wurden als Polylinie angenähert (2×)"});
    ASSERT_EQ(lines(s, "fit").size(), 1u);
    EXPECT_EQ(lines(s, "fit")[0]->points.size(), 3u);
    ASSERT_EQ(lines(s, "control").size(), 1u);
    EXPECT_EQ(lines(s, "control")[0]->points.size(), 4u);
}

TEST(DxfImport, BlocksTakeTheLayerOfTheirInsert) {
    DxfImport d = import_fixture("blocks_layers");
    std::vector<std::string> names;
    for (const auto& l : d.layers) names.push_back(l.name);
    // The layers come sorted by name and not in the order in which the drawing first uses them.
    EXPECT_EQ(names, (std::vector<std::string>{"0", "Küche", "Möbel", "Wände"}));
    EXPECT_EQ(lines(d, "0").size(), 1u);
    EXPECT_EQ(lines(d, "Küche").size(), 1u);
    EXPECT_EQ(lines(d, "Wände").size(), 2u);
    // The line comes from a block but lies on the layer of the insert. A block point equal to the
    // base point lands on the insert point, so its height is 21 − 10 = 11 once the drawing is
    // turned over.
    auto moebel = lines(d, "Möbel");
    ASSERT_EQ(moebel.size(), 1u);
    // Inserted at (10, 10) with base point (1, 1); the highest point of the drawing is y = 21.
    EXPECT_EQ(moebel[0]->points, (std::vector<Point>{{10, 11}, {11, 11}}));
    // An insert of an unknown block is dropped with a warning that names the block; the rest of
    // the drawing is imported.
    EXPECT_EQ(d.warnings, std::vector<std::string>{"Block 'fehlt' nicht gefunden"});
}

TEST(DxfImport, BlockArraysAreBounded) {
    DxfImport d = import_fixture("arrays");
    EXPECT_EQ(lines(d, "zero").size(), 1u);
    auto wide = lines(d, "wide");
    // Two rows of 100 copies. The order matters below: index 1 is the next column and index 100
    // the first copy of the second row.
    ASSERT_EQ(wide.size(), 200u);
    // Row 0 then row 1, columns 2 apart, rows 3 apart (upwards in the drawing).
    EXPECT_NEAR(wide[1]->points[0].x - wide[0]->points[0].x, 2, 1e-9);
    EXPECT_NEAR(wide[100]->points[0].y - wide[0]->points[0].y, -3, 1e-9);
    // Unsupported objects inside a block are counted for every copy: 200 from the large array and
    // 1 from the single insert make 201.
    EXPECT_EQ(d.warnings, std::vector<std::string>{"Objekttyp ModelPoint nicht unterstützt (201×)"});
}

TEST(DxfImport, SelfInsertingBlockStopsAtEightLevels) {
    DxfImport d = import_fixture("self_insert");
    // One line per level, so eight lines mean eight levels. The insert that would open the ninth
    // is skipped with a warning and does not fail the import.
    EXPECT_EQ(lines(d, "0").size(), 8u);
    EXPECT_EQ(d.warnings, std::vector<std::string>{"Zu tief verschachtelte Blöcke übersprungen"});
}

TEST(DxfImport, PaperSpaceOnlyAtTopLevelIsSkipped) {
    DxfImport d = import_fixture("paper_space");
    EXPECT_NE(layer(d, "model"), nullptr);
    // The paper space mark leads to skipping only for objects that stand directly in the drawing.
    // Inside a block it is ignored, or parts of inserted blocks would go missing.
    EXPECT_NE(layer(d, "inblock"), nullptr);
    EXPECT_EQ(layer(d, "paper"), nullptr);
}

TEST(DxfImport, EntityLimit) {
    DxfImport d = import_fixture("limit_exact");
    // The limit itself is still allowed. Beyond it the whole import fails and no shortened drawing
    // is returned.
    EXPECT_EQ(d.entity_count, 200000u);
    auto over = import_dxf_file(test::dxf_fixtures() / "limit_over.dxf", 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().display(),
              "Die Zeichnung hat mehr als 200000 Objekte und ist zu groß für den Import");
}

TEST(DxfImport, ADrawingTooLargeForAPlanSaysWhatWouldFit) {
    // The messages count a megabyte as 2^20 bytes.
    const std::uint64_t mb = 1u << 20;
    struct Case {
        std::uint64_t entities, bytes, budget;
        const char* text;
    } cases[] = {
        {137668, 310 * mb, kDxfDocumentBudget,
         "Die Zeichnung ist zu groß für einen Plan: ihre 137.668 Objekte brauchen 310 MB Plandaten, eine "
         "Zeichnung darf höchstens 224 MB belegen – das reicht für etwa 99.476 dieser Objekte. Bitte nur die "
         "benötigten Ebenen oder einen Ausschnitt als DXF ausgeben und diesen importieren."},
        {5, 300 * mb + 1, kDxfDocumentBudget,
         "Die Zeichnung ist zu groß für einen Plan: ihre 5 Objekte brauchen 301 MB Plandaten, eine Zeichnung "
         "darf höchstens 224 MB belegen – das reicht für etwa 3 dieser Objekte. Bitte nur die benötigten "
         "Ebenen oder einen Ausschnitt als DXF ausgeben und diesen importieren."},
        {1, 2000 * mb, 1000 * mb,
         "Die Zeichnung ist zu groß für einen Plan: ihr einziges Objekt braucht 2.000 MB Plandaten, eine "
         "Zeichnung darf höchstens 1.000 MB belegen. Bitte nur die benötigten Ebenen oder einen Ausschnitt "
         "als DXF ausgeben und diesen importieren."},
    };
    // The number that would fit is entities × budget / size, rounded down: 137668 × 224 / 310 =
    // 99476.2 becomes 99.476, and 5 × 224 / 300 = 3.7 becomes 3. The size is rounded up, so one
    // byte over 300 MB reads 301 MB. For a single object that sentence is left out, as no part of
    // it could fit.
    for (const Case& c : cases) EXPECT_EQ(drawing_too_large(c.entities, c.bytes, c.budget).display(), c.text);
}

// Here the work of expanding nested arrays runs out. The message differs from the one about the
// number of objects, so the two limits can be told apart.
TEST(DxfImport, ExpansionWorkIsBounded) {
    auto r = import_dxf_file(test::dxf_fixtures() / "nested_arrays.dxf", 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "Die Zeichnung ist zu umfangreich für den Import");
}

TEST(DxfImport, UnreadableFiles) {
    auto dir = test::scratch_dir() / "dxf-bad";
    std::filesystem::create_directories(dir);
    // The first 300 bytes keep the binary signature, so the file is still read as binary DXF and
    // breaks off inside the data.
    std::string binary_cut = test::read_file(test::dxf_fixtures() / "line_mm_binary.dxf").substr(0, 300);
    struct Case {
        const char* name;
        std::string bytes;
        // Null where the exact message is not fixed by the test and just the kind of error is
        // checked.
        const char* display;
    } cases[] = {
        {"text.dxf", "hallo\nwelt\n", "DXF-Datei ist ungültig: Ungültiger Gruppencode in Zeile 1"},
        {"empty.dxf", "", "DXF-Datei ist ungültig: Die Datei enthält keine DXF-Daten"},
        {"odd.dxf", "0\nSECTION\n2\n",
         "DXF-Datei ist ungültig: Die Datei ist unvollständig (ihr Ende fehlt) und enthält keine "
         "importierbaren Objekte"},
        {"number.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nzehn\n0\nENDSEC\n0\nEOF\n",
         "DXF-Datei ist ungültig: Ungültige Zahl in Zeile 8"},
        {"cut.dxf", binary_cut, nullptr},
        // A DWG drawing chosen as DXF by mistake is named as what it is.
        {"plan.dxf", std::string("AC1032\0\0\0\0\x01", 11),
         "Die Datei ist eine DWG-Zeichnung, keine DXF-Datei; bitte über „Import → DWG-Zeichnung…“ öffnen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_file(dir / c.name, c.bytes);
        auto r = import_dxf_file(dir / c.name, 1);
        ASSERT_FALSE(r);
        if (c.display)
            EXPECT_EQ(r.error().display(), c.display);
        else
            EXPECT_EQ(r.error().kind, ImportError::Kind::Dxf);
    }
    auto missing = import_dxf_file(dir / "nicht-da.dxf", 1);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ImportError::Kind::Io);
    // rfind with start 0 can match at the very beginning only, so this tests the prefix. The
    // system's own reason follows it and may differ between machines.
    EXPECT_EQ(missing.error().display().rfind("Datei konnte nicht gelesen werden: ", 0), 0u);

    // Judged by the size alone: the sparse file is never read.
    auto big = dir / "big.dxf";
    test::write_file(big, "");
    // One byte more than 200 × 1,048,576. An empty or unreadable file would give another message,
    // so the expected one shows that the size is checked first.
    ASSERT_EQ(::truncate(big.c_str(), 209'715'201), 0);
    auto r = import_dxf_file(big, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "DXF-Datei ist größer als 200 MB");
}

TEST(DxfImport, SectionsWithoutTheirEnd) {
    // A block left open and a header without ENDSEC do not swallow the sections after them.
    std::string text =
        "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
        "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nM\n2\nB\n10\n0\n20\n0\n0\nLINE\n8\nL\n10\n0\n20\n0\n11\n1\n21"
        "\n1\n"
        "0\nENDSEC\n0\nEOF\n";
    auto r = import_dxf_bytes(text, 1);
    ASSERT_TRUE(r) << r.error().display();
    // The unit was read although its section never ended: the next SECTION closes the open one.
    EXPECT_EQ(r->unit, "Millimeter");
    // One line from the block B through its insert and one drawn directly. The block's line names
    // no layer and so ends up on M, the layer of the insert.
    EXPECT_EQ(r->entity_count, 2u);
    EXPECT_NE(layer(*r, "M"), nullptr);
    EXPECT_NE(layer(*r, "L"), nullptr);
}

// A millimetre drawing as text DXF of the given group pairs in its ENTITIES section (code and value
// alternating), with or without the file's end marker.
std::string entities_dxf(const std::vector<std::string>& groups, bool ended = true) {
    // The header sets $INSUNITS to 4, millimetres, so no warning about a missing unit gets into
    // the lists that the tests compare.
    std::string s = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const std::string& g : groups) s += g + "\n";
    if (ended) s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

// Coordinates are passed as text so that a test can write values no double could hold, such as
// "nan" or a number that is too large.
std::vector<std::string> line_groups(const std::string& layer, const std::string& x1, const std::string& y1,
                                     const std::string& x2 = "1", const std::string& y2 = "1") {
    return {"0", "LINE", "8", layer, "10", x1, "20", y1, "11", x2, "21", y2};
}

// Joins group lists so that several objects can be written as one expression. It has to be
// declared in this namespace before its use, since lookup through the argument types would search
// only std.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DxfImport, ObjectsWithBrokenNumbersAreLeftOut) {
    // One good line and seven broken objects. "riesig" shows that a finite number can be too large
    // as well. In "minus" both ends are finite, but the distance between them, 2e308, is beyond
    // the range of a double, so the bounds would become infinite.
    std::string text = entities_dxf(
        line_groups("gut", "0", "0", "10", "5") + line_groups("nan", "nan", "0") +
        line_groups("riesig", "0", "1e308") + line_groups("minus", "-1e308", "0", "1e308", "0") +
        std::vector<std::string>{"0", "TEXT", "8", "text", "10", "0", "20", "0", "40", "2.5", "1", "Flur",
                                 "50", "nan"} +
        std::vector<std::string>{"0", "TEXT", "8", "text", "10", "0", "20", "0", "40", "1e308", "1", "Flur"} +
        std::vector<std::string>{"0", "ELLIPSE", "8", "ellipse", "10", "0", "20", "0", "11", "10", "21", "0",
                                 "40", "0.5", "41", "0", "42", "inf"} +
        std::vector<std::string>{"0", "CIRCLE", "8", "circle", "10", "0", "20", "0", "40", "nan"});
    auto r = import_dxf_bytes(text, 1);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->entity_count, 1u);
    ASSERT_EQ(r->layers.size(), 1u);
    // The layers of the objects left out are not created either, and the bounds are those of the
    // good line alone.
    EXPECT_EQ(r->layers[0].name, "gut");
    EXPECT_EQ(r->bounds, (doc::Rect{0, 0, 10, 5}));
    EXPECT_EQ(r->warnings, std::vector<std::string>{"Objekt mit ungültigen Koordinaten übersprungen (7×)"});
    // Nothing but the unset fill of a line is written as null.
    auto json = doc::reply_json(*r);
    ASSERT_TRUE(json);
    std::string rest = *json;
    // The loop has no step of its own: every pass erases one match of 11 characters, and it ends
    // when none is left. JSON has no form for NaN or infinity, so any other null would point to a
    // number that slipped through.
    for (std::size_t at; (at = rest.find("\"fill\":null")) != std::string::npos;) rest.erase(at, 11);
    EXPECT_EQ(rest.find("null"), std::string::npos) << *json;
}

// Numbers beyond the range of a double are as unusable as "nan": the object they belong to is left
// out with the same warning instead of landing at 0.
TEST(DxfImport, NumbersBeyondDoubleRangeLeaveTheirObjectOut) {
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n";
    // Present in every case, so that the import succeeds and the warning about the other object
    // can be read from the result.
    const std::string good = "0\nLINE\n8\ngut\n10\n0\n20\n0\n11\n10\n21\n5\n";
    struct Case {
        const char* name;
        std::string blocks;    // groups of one block "B" with a line, when the case needs it
        std::string entities;  // the object that carries the number
    } cases[] = {
        {"line start x", "", "0\nLINE\n8\nX\n10\n1e999\n20\n0\n11\n1\n21\n1\n"},
        {"line end y", "", "0\nLINE\n8\nX\n10\n0\n20\n0\n11\n1\n21\n-1e400\n"},
        {"circle radius", "", "0\nCIRCLE\n8\nX\n10\n0\n20\n0\n40\n1e999\n"},
        {"arc angle", "", "0\nARC\n8\nX\n10\n0\n20\n0\n40\n1\n50\n0\n51\n1e999\n"},
        {"text position", "", "0\nTEXT\n8\nX\n10\n-1e400\n20\n0\n40\n2.5\n1\nFlur\n"},
        {"text height", "", "0\nTEXT\n8\nX\n10\n0\n20\n0\n40\n1e999\n1\nFlur\n"},
        {"lwpolyline vertex", "", "0\nLWPOLYLINE\n8\nX\n90\n2\n70\n0\n10\n0\n20\n0\n10\n5\n20\n1E+999\n"},
        {"polyline vertex", "",
         "0\nPOLYLINE\n8\nX\n66\n1\n70\n0\n0\nVERTEX\n8\nX\n10\n0\n20\n0\n0\nVERTEX\n8\nX\n10\n"
         "-123456789012345678901234567890e380\n20\n0\n0\nSEQEND\n"},
        {"insert point",
         "0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n",
         "0\nINSERT\n8\nX\n2\nB\n10\n1e999\n20\n0\n"},
        {"block base point",
         "0\nBLOCK\n2\nB\n10\n0\n20\n-1e400\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n",
         "0\nINSERT\n8\nX\n2\nB\n10\n0\n20\n0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = header;
        // The blocks have to stand before the entities, in the usual order of a DXF file. Cases
        // without a block leave the section out completely.
        if (!c.blocks.empty()) text += "0\nSECTION\n2\nBLOCKS\n" + c.blocks + "0\nENDSEC\n";
        text += "0\nSECTION\n2\nENTITIES\n" + good + c.entities + "0\nENDSEC\n0\nEOF\n";
        auto r = import_dxf_bytes(text, 1);
        ASSERT_TRUE(r) << r.error().display();
        // The good line alone. A polyline with one bad vertex goes as a whole, and a bad base
        // point takes out the insert that uses the block.
        EXPECT_EQ(r->entity_count, 1u);
        // Guards the index: with no layer at all layers[0] would be out of range. The count itself
        // is checked on the next line.
        if (r->layers.size() == 1) EXPECT_EQ(r->layers[0].name, "gut");
        EXPECT_EQ(r->layers.size(), 1u);
        EXPECT_EQ(r->bounds, (doc::Rect{0, 0, 10, 5}));
        EXPECT_EQ(r->warnings, std::vector<std::string>{"Objekt mit ungültigen Koordinaten übersprungen"});
    }

    // Too small for a double is zero, a usable coordinate; digits run on past the exponent are no
    // number at all, out of range or not.
    auto tiny = import_dxf_bytes(header +
                                     "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nX\n10\n1e-400\n20\n"
                                     "-0.0000001e-320\n11\n10\n21\n5\n0\nENDSEC\n0\nEOF\n",
                                 1);
    ASSERT_TRUE(tiny) << tiny.error().display();
    EXPECT_EQ(tiny->entity_count, 1u);
    // Both tiny numbers were read as 0, so the line starts at the origin and the bounds equal
    // those of the good line above.
    EXPECT_EQ(tiny->bounds, (doc::Rect{0, 0, 10, 5}));
    EXPECT_TRUE(tiny->warnings.empty());
    auto junk = import_dxf_bytes(header +
                                     "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nX\n10\n1e999m\n20\n0\n"
                                     "0\nENDSEC\n0\nEOF\n",
                                 1);
    ASSERT_FALSE(junk);
    EXPECT_EQ(junk.error().display(), "DXF-Datei ist ungültig: Ungültige Zahl in Zeile 20");
}

TEST(DxfImport, CurvesNeverExceedTheirFullFigure) {
    struct Case {
        const char* name;
        std::vector<std::string> groups;
        // The exact number of points, or 0 where the angle is so large that what remains after
        // whole turns has no meaning. Then just the upper bound of 73, one full turn, is checked.
        std::size_t points;
    } cases[] = {
        // A quarter: 0° to 450° is the same arc as 0° to 90°.
        {"arc 0-450", {"0", "ARC", "10", "0", "20", "0", "40", "10", "50", "0", "51", "450"}, 19},
        {"arc 0-360", {"0", "ARC", "10", "0", "20", "0", "40", "10", "50", "0", "51", "360"}, 73},
        {"arc -720-10", {"0", "ARC", "10", "0", "20", "0", "40", "10", "50", "-720", "51", "10"}, 5},
        {"arc 1e300", {"0", "ARC", "10", "0", "20", "0", "40", "10", "50", "0", "51", "1e300"}, 0},
        {"ellipse 1e300",
         {"0", "ELLIPSE", "10", "0", "20", "0", "11", "10", "21", "0", "40", "0.5", "41", "0", "42", "1e300"},
         0},
        {"ellipse 3 turns",
         {"0", "ELLIPSE", "10", "0", "20", "0", "11", "10", "21", "0", "40", "0.5", "41", "0", "42",
          "18.84955592153876"},
         73},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = import_dxf_bytes(entities_dxf(c.groups), 1);
        ASSERT_TRUE(r) << r.error().display();
        // The objects name no layer and are therefore found on "0".
        auto ls = lines(*r, "0");
        ASSERT_EQ(ls.size(), 1u);
        if (c.points)
            EXPECT_EQ(ls[0]->points.size(), c.points);
        else
            EXPECT_LE(ls[0]->points.size(), 73u);
    }
    // A quarter that starts at 0° ends straight up in the drawing, straight down in the plan.
    auto r = import_dxf_bytes(entities_dxf(cases[0].groups), 1);
    ASSERT_TRUE(r);
    auto arc = lines(*r, "0")[0];
    // With radius 10 the arc goes from (10, 0) to (0, 10) in the drawing, a step of (−10, +10).
    // Mirrored, that is (−10, −10).
    expect_near({arc->points.back().x - arc->points.front().x, arc->points.back().y - arc->points.front().y},
                {-10, -10});
}

TEST(DxfImport, FileCutShort) {
    std::vector<std::string> two =
        line_groups("A", "0", "0", "10", "10") + line_groups("B", "0", "0", "20", "5");
    std::string whole = entities_dxf(two);
    // Cut inside the second line's groups, at a line end and in the middle of a number.
    std::size_t second = whole.find("LINE\n8\nB");
    // In all three cases the text ends on a group code, 10, 20 or 11, whose value is gone. The
    // object is then incomplete and must not be filled up with default values.
    for (std::size_t cut : {second + 12, second + 17, second + 21}) {
        SCOPED_TRACE(cut);
        auto r = import_dxf_bytes(whole.substr(0, cut), 1);
        ASSERT_TRUE(r) << r.error().display();
        // The first line was ended by the code 0 of the second one and is kept; the second line is
        // dropped.
        EXPECT_EQ(r->entity_count, 1u);
        EXPECT_NE(layer(*r, "A"), nullptr);
        ASSERT_FALSE(r->warnings.empty());
        EXPECT_EQ(r->warnings[0],
                  "Die Datei ist unvollständig (ihr Ende fehlt); importiert wurde der lesbare Teil");
    }
    // Cut before the first object ended: nothing usable is left.
    auto none = import_dxf_bytes(whole.substr(0, whole.find("LINE\n8\nA") + 14), 1);
    // With nothing left to import the cut is an error and not just a warning, so the user does not
    // get an empty drawing.
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().display(),
              "DXF-Datei ist ungültig: Die Datei ist unvollständig (ihr Ende fehlt) und enthält keine "
              "importierbaren Objekte");
    // A polyline whose vertices were cut off is not imported half.
    std::string poly =
        entities_dxf(line_groups("A", "0", "0") +
                         std::vector<std::string>{"0", "POLYLINE", "8", "P", "70", "1", "0", "VERTEX", "10",
                                                  "0", "20", "0", "0", "VERTEX", "10", "5", "20", "0"},
                     false);
    auto p = import_dxf_bytes(poly, 1);
    ASSERT_TRUE(p);
    // The polyline has two readable vertices but no SEQEND, so there is no telling how many are
    // missing. Line A before it is complete, which is why the import as a whole succeeds.
    EXPECT_EQ(layer(*p, "P"), nullptr);
    // A whole file says nothing of the kind.
    auto ok = import_dxf_bytes(whole, 1);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->warnings.empty());
}

// Seven blocks, each an array of 100 × 100 of the one before, the innermost empty: about a kilobyte
// of file behind 10^14 array cells.
std::string nested_empty_arrays() {
    std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nL0\n10\n0\n20\n0\n0\nENDBLK\n";
    // Every block holds one insert of the block before it, with 100 columns and 100 rows (codes 70
    // and 71) at a distance of 1 (codes 44 and 45). Each level multiplies the number of cells by
    // 10,000.
    for (int i = 1; i <= 7; ++i) {
        s += "0\nBLOCK\n2\nL" + std::to_string(i) + "\n10\n0\n20\n0\n";
        s += "0\nINSERT\n2\nL" + std::to_string(i - 1) + "\n10\n0\n20\n0\n70\n100\n71\n100\n44\n1\n45\n1\n";
        s += "0\nENDBLK\n";
    }
    // A single insert of the outermost block sets off the whole expansion.
    s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nL7\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    return s;
}

TEST(DxfImport, ArrayCellsCountAsWork) {
    std::string text = nested_empty_arrays();
    // Keeps the point of the test: a limit on the file size could not catch this drawing.
    EXPECT_LT(text.size(), 1100u);
    auto r = import_dxf_bytes(text, 1);
    // The innermost block is empty, so no entity ever comes out and the limit on entities would
    // not stop the expansion. The cells themselves have to be counted.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "Die Zeichnung ist zu umfangreich für den Import");
}

TEST(DxfImport, MtextCleaning) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"{\\fArial|b0;Erdgeschoss}\\PTreppenhaus", "Erdgeschoss Treppenhaus"},
        {"\\LUnter\\lstrichen \\Oüber\\o", "Unterstrichen über"},
        {"a\\\\b \\{c\\}", "a\\b {c}"},
        {"Höhe\\H2.5x;Text", "HöheText"},
        {"  viele   Leer\\~zeichen\n ", "viele Leer zeichen"},
        {"Ende\\", "Ende"},
        {"\\C1;rot\\X\\Sfrei", "rot"},
    };
    // A code with parameters reaches up to its semicolon, so "\H2.5x;" vanishes completely.
    // Without a semicolon it takes the rest of the text, which is why "frei" is lost after "\S". A
    // lone backslash at the end is dropped, and runs of blanks shrink to one.
    for (const Case& c : cases) EXPECT_EQ(clean_mtext(c.in), c.out) << c.in;
}

TEST(DxfImport, ReplyJsonOfTheResult) {
    DxfImport d = import_fixture("line_mm");
    auto json = doc::reply_json(d);
    ASSERT_TRUE(json);
    // The search text covers several neighbouring fields at once, so it also fixes their order and
    // names and that whole numbers are written with ".0".
    EXPECT_NE(json->find("\"bounds\":{\"x\":0.0,\"y\":0.0,\"w\":1000.0,\"h\":500.0},\"unit\":\"Millimeter\","
                         "\"entityCount\":1,\"warnings\":[]"),
              std::string::npos)
        << *json;
}

// A drawing of n lines: enough entities for several looks at the progress.
std::string many_lines(std::size_t n) {
    std::vector<std::string> groups;
    for (std::size_t i = 0; i < n; ++i) {
        // Upright lines side by side at x = i, each with a length of its own, so all of them count
        // as entities.
        auto one = line_groups("L", std::to_string(i), "0", std::to_string(i), "10");
        // Appended in place: the operator+ above takes its left side by value and would copy the
        // growing list for every line.
        groups.insert(groups.end(), one.begin(), one.end());
    }
    return entities_dxf(groups);
}

TEST(DxfImportProgress, ReportsBytesReadThenEntitiesConvertedUpToTheirTotals) {
    // The 5 extra lines keep the total from being a multiple of the interval, so the last figure
    // has to come from a closing report and not from the regular ones.
    std::string text = many_lines(3 * kDxfProgressEvery + 5);
    std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t>> seen;
    Progress p;
    p.report = [&](std::string_view stage, std::uint64_t done, std::uint64_t total) {
        // The stage arrives as a view that owns no text, so it is copied before the call returns.
        seen.emplace_back(std::string(stage), done, total);
    };
    auto r = import_dxf_bytes(text, 1, {}, p);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->entity_count, 3 * kDxfProgressEvery + 5);
    ASSERT_FALSE(seen.empty());
    // Every "read" comes before every "convert", each stage's figures never go back, and each ends
    // at its total.
    std::size_t first_convert = 0;
    while (first_convert < seen.size() && std::get<0>(seen[first_convert]) == "read") ++first_convert;
    // At least two reports of reading, so there was one on the way and not just the closing one.
    // It also makes the index first_convert - 1 below valid.
    ASSERT_GE(first_convert, 2u);
    for (std::size_t i = first_convert; i < seen.size(); ++i) EXPECT_EQ(std::get<0>(seen[i]), "convert");
    // Compared within a stage only: the change from bytes to entities may make the figure drop.
    for (std::size_t i = 1; i < seen.size(); ++i)
        if (std::get<0>(seen[i]) == std::get<0>(seen[i - 1]))
            EXPECT_GE(std::get<1>(seen[i]), std::get<1>(seen[i - 1]));
    // Reading is measured in bytes of the input, converting in entities.
    EXPECT_EQ(seen[first_convert - 1],
              std::make_tuple(std::string("read"), std::uint64_t(text.size()), std::uint64_t(text.size())));
    EXPECT_EQ(seen.back(), std::make_tuple(std::string("convert"), std::uint64_t(3 * kDxfProgressEvery + 5),
                                           std::uint64_t(3 * kDxfProgressEvery + 5)));
}

TEST(DxfImportProgress, StopsWhileReadingOrConvertingOnceCancelled) {
    std::string text = many_lines(3 * kDxfProgressEvery);
    // One run per stage, as reading and converting each have to look at the cancel flag on their
    // own.
    for (std::string stop_at : {"read", "convert"}) {
        bool stop = false;
        std::size_t reports_after_stop = 0;
        Progress p;
        p.report = [&](std::string_view stage, std::uint64_t, std::uint64_t) {
            // The order of these two lines matters: the report that sets the flag is not counted
            // itself, but one that comes after it is.
            if (stop) ++reports_after_stop;
            if (stage == stop_at) stop = true;
        };
        // Reads the flag that the report sets, so cancelling takes effect at the first look after
        // a report of the chosen stage.
        p.cancelled = [&] { return stop; };
        auto r = import_dxf_bytes(text, 1, {}, p);
        ASSERT_FALSE(r) << stop_at;
        EXPECT_EQ(r.error().display(), kDxfCancelled) << stop_at;
        EXPECT_EQ(reports_after_stop, 0u) << stop_at;
    }
}

}  // namespace
}  // namespace sk::imp
