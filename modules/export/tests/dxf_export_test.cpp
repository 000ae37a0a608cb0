/*
 * Exports small layer lists to DXF and checks the result mostly through ezdxf, an independent
 * reader run as a Python process. read_back turns a file into plain lines that are compared with
 * the expected text, so a layer, an entity or an audit finding too many also fails the test. Other
 * cases check layer naming, the object limit and failed writes directly on the returned results.
 */
#include "export/dxf_export.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "export/tests/export_test_support.hpp"

namespace sk::exports {
namespace {

using testing::quoted;
using testing::run;
using testing::TempDir;

doc::Primitive polyline(std::vector<doc::Point> points, bool closed, double width = 0) {
    return doc::Primitive{doc::primitive::Polyline{std::move(points), closed, width}};
}
doc::Primitive text(doc::Point at, std::string t, double size, double rotation = 0) {
    return doc::Primitive{doc::primitive::Text{at, std::move(t), size, rotation}};
}

// What ezdxf reads back: header values, layers and entities, one line each.
std::string read_back(const std::filesystem::path& file) {
    // The script is passed to the shell between single quotes, so it must not contain a single
    // quote itself. The audit at its end reports structural errors and anything the reader had to
    // repair.
    static const char* kScript = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print("version", doc.dxfversion, doc.header["$INSUNITS"])
for l in doc.layers:
    if l.dxf.name == "Defpoints": continue  # added by the reader itself
    print("layer", l.dxf.name, l.dxf.color, l.dxf.linetype, l.dxf.plot)
for e in doc.modelspace():
    if e.dxftype() == "LWPOLYLINE":
        pts = " ".join("(%g,%g)" % (p[0], p[1]) for p in e.get_points("xy"))
        print("lwpolyline", e.dxf.layer, int(e.closed), "%g" % e.dxf.const_width, pts)
    else:
        print("text", e.dxf.layer, repr(e.dxf.text), "(%g,%g,%g)" % tuple(e.dxf.insert), "%g" % e.dxf.height, "%g" % e.dxf.rotation)
auditor = doc.audit()
print("errors", len(auditor.errors), "fixes", len(auditor.fixes))
)PY";
    // Standard error is merged in, so a Python traceback shows up in the failed comparison instead
    // of vanishing.
    return run("/usr/bin/python3 -c '" + std::string(kScript) + "' " + quoted(file) + " 2>&1");
}

TEST(DxfLayerName, MapsCharactersAndCollapsesUnderscores) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Underscores at the ends are expected to disappear, which is why "Élan" ends up as "lan" and
    // a name of blanks falls back to "Ebene".
    for (auto c : {Case{"Möbel & Einrichtung", "Moebel_und_Einrichtung"}, Case{"Straße/Weg", "Strasse_Weg"},
                   Case{"__Wand__", "Wand"}, Case{"   ", "Ebene"}, Case{"Élan", "lan"}, Case{"ÄÖÜ", "AeOeUe"},
                   Case{"a.b..c", "a_b_c"}, Case{"$Kopf-1", "$Kopf-1"}, Case{"", "Ebene"}}) {
        EXPECT_EQ(dxf_layer_name(c.in), c.out) << c.in;
    }
}

TEST(DxfExport, FileReadsBackWithLayersAndEntities) {
    TempDir dir;
    // The names are chosen to collide. "Möbel" takes Moebel, so the real "Moebel" becomes
    // Moebel_2, and the layer already called that becomes Moebel_2_2. "wand" clashes with "WAND"
    // regardless of case, and "0" with the layer 0 that heads the list.
    std::vector<doc::PrimitiveLayer> layers = {
        {"Möbel",
         true,
         {polyline({{0, 0}, {1000, 0}, {1000, 1000}}, true), polyline({{0, 0}, {5000, 0}}, false, 240),
          text({100, 200}, "A", 5), text({100, 206}, "B", 5), text({0, 0}, "Schräg", 3, 30)}},
        {"Moebel", false, {polyline({{1, 1}}, false), text({0, 0}, "  ", 5), text({0, 0}, "x", 0)}},
        {"Moebel_2", true, {}},
        {"WAND", true, {}},
        {"wand", true, {}},
        {"0", true, {}},
    };
    auto r = export_dxf_file(layers, dir / "plan.dxf");
    ASSERT_TRUE(r) << display_text(r.error());
    // Two polylines and three texts of the first layer. The second layer's single-point line,
    // blank text and text of height 0 do not arrive.
    EXPECT_EQ(r->entity_count, 5u);
    EXPECT_TRUE(r->warnings.empty());

    std::string got = read_back(dir / "plan.dxf");
    // The y axis is flipped: (1000,1000) comes back as (1000,-1000), and a rotation of 30 as -30.
    // The colour -7 marks the invisible layer as switched off, and the 4 after the version means
    // millimetres.
    std::string want =
        "version AC1027 4\n"
        "layer 0 7 CONTINUOUS 1\n"
        "layer Moebel 7 CONTINUOUS 1\n"
        "layer Moebel_2 -7 CONTINUOUS 1\n"
        "layer Moebel_2_2 7 CONTINUOUS 1\n"
        "layer WAND 7 CONTINUOUS 1\n"
        "layer wand_2 7 CONTINUOUS 1\n"
        "layer 0_2 7 CONTINUOUS 1\n"
        "lwpolyline Moebel 1 0 (0,0) (1000,0) (1000,-1000)\n"
        "lwpolyline Moebel 0 240 (0,0) (5000,0)\n"
        "text Moebel 'A' (100,-200,0) 5 0\n"
        "text Moebel 'B' (100,-206,0) 5 0\n"
        "text Moebel 'Schräg' (0,0,0) 3 -30\n"
        "errors 0 fixes 0\n";
    EXPECT_EQ(got, want);
    std::string raw = testing::read_all(dir / "plan.dxf");
    // Looked up in the raw bytes as well, where name, group code and value each take a line, so
    // the check does not rest on the reader's interpretation.
    EXPECT_NE(raw.find("$ACADVER\n1\nAC1027\n"), std::string::npos);
    EXPECT_NE(raw.find("$INSUNITS\n70\n4\n"), std::string::npos);
}

TEST(DxfExport, OnlyUnderlaysGiveLayersWithoutEntities) {
    TempDir dir;
    auto r = export_dxf_file({{"Hintergrund", true, {}}}, dir / "leer.dxf");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->entity_count, 0u);
    EXPECT_EQ(
        read_back(dir / "leer.dxf"),
        "version AC1027 4\nlayer 0 7 CONTINUOUS 1\nlayer Hintergrund 7 CONTINUOUS 1\nerrors 0 fixes 0\n");
}

TEST(DxfExport, TooManyItemsFailBeforeAnythingIsWritten) {
    TempDir dir;
    // The limit applies to the sum over the layers: neither layer exceeds it alone, but 2 × 250001
    // gives 500002.
    doc::PrimitiveLayer big{"A", true,
                            std::vector<doc::Primitive>(250001, polyline({{0, 0}, {1, 1}}, false))};
    auto r = export_dxf_file({big, big}, dir / "gross.dxf");
    ASSERT_FALSE(r);
    EXPECT_EQ(display_text(r.error()), "Ungültige Eingabe: 500002 Objekte sind zu viele für den DXF-Export");
    EXPECT_FALSE(std::filesystem::exists(dir / "gross.dxf"));
    big.items.resize(250000);
    // Exactly 500000 is still accepted. The text is built in memory here, without a file.
    auto ok = primitives_to_dxf({big, big});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->entity_count, 500000u);
}

TEST(DxfExport, UnwritableFolderIsADxfError) {
    TempDir dir;
    // The folder "fehlt" is never created, so opening the file must fail. Only the start of the
    // message is compared because the reason after it comes from the system.
    auto r = export_dxf_file({}, dir / "fehlt" / "plan.dxf");
    ASSERT_FALSE(r);
    EXPECT_EQ(display_text(r.error()).rfind("DXF konnte nicht geschrieben werden: ", 0), 0u);
}

TEST(DxfExport, ControlCharactersCannotBreakTheFile) {
    TempDir dir;
    // DXF is made of line pairs, so a raw carriage return in a text could shift everything after
    // it; a space is expected instead. The text at a NaN position is left out, hence one entity.
    auto r = export_dxf_file({{"L", true, {text({0, 0}, "a\rb", 2), text({std::nan(""), 0}, "c", 2)}}},
                             dir / "c.dxf");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->entity_count, 1u);
    EXPECT_NE(read_back(dir / "c.dxf").find("text L 'a b' (0,0,0) 2 0\nerrors 0 fixes 0\n"),
              std::string::npos);
}

}  // namespace
}  // namespace sk::exports
