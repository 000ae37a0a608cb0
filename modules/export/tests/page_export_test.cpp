/*
 * Renders small SVG pages to PDF and PNG and has other programs judge the bytes. The usual path is
 * page() to build the input, an export call, write_all into a folder of the test's own, then a
 * poppler, ImageMagick or Python command whose output is compared. Refusals are checked on the
 * error message alone. The tests need those programs and the expected fonts on the machine.
 */
#include "export/page_export.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include "export/tests/export_test_support.hpp"

namespace sk::exports {
namespace {

using testing::quoted;
using testing::run;
using testing::TempDir;

// The viewBox repeats the size in millimetres, so coordinates in the body are sheet millimetres.
doc::PageSvg page(float w, float h, std::string body = "") {
    std::string ws = shortest_text(w), hs = shortest_text(h);
    return doc::PageSvg{"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + ws + "mm\" height=\"" + hs +
                            "mm\" viewBox=\"0 0 " + ws + " " + hs + "\">" + body + "</svg>",
                        w, h};
}

std::string message(const ExportError& e) { return display_text(e); }

TEST(PdfExport, RefusesBadInputBeforeWritingAnything) {
    struct Case {
        std::vector<doc::PageSvg> pages;
        std::string text;
    };
    // The sizes sit just past the limits or at zero, and the bad sheet behind a good one shows
    // that the message counts pages from 1. For the broken SVG the text ends at the colon, as the
    // parser's own words follow.
    std::vector<Case> cases = {
        {{}, "Ungültige Eingabe: keine Seiten"},
        {{page(420, 297), page(6000, 297), page(1, 1)},
         "Ungültige Eingabe: Seite 2: Blattgröße 6000 × 297 mm"},
        {{page(5000.5f, 297)}, "Ungültige Eingabe: Seite 1: Blattgröße 5000.5 × 297 mm"},
        {{page(210, 0)}, "Ungültige Eingabe: Seite 1: Blattgröße 210 × 0 mm"},
        {{page(210, 297), doc::PageSvg{"<svg", 210, 297}}, "Seite 2: SVG konnte nicht gelesen werden: "},
    };
    for (const auto& c : cases) {
        auto r = export_pdf_pages(c.pages, "Plan");
        ASSERT_FALSE(r) << c.text;
        const std::string m = message(r.error());
        EXPECT_EQ(m.substr(0, c.text.size()), c.text);
        // Parser messages can end in a line break, which must not reach the user.
        EXPECT_TRUE(std::isspace(static_cast<unsigned char>(m.back())) == 0) << m;
    }
}

TEST(PdfExport, PagesAtTrueSizeWithTitleAndCreator) {
    TempDir dir;
    auto bytes = export_pdf_pages(
        {page(420, 297, "<rect x='10' y='10' width='100' height='50' fill='red'/>"), page(5000, 297)},
        "EG Nord");
    ASSERT_TRUE(bytes) << message(bytes.error());
    testing::write_all(dir / "a.pdf", *bytes);
    // The page range makes pdfinfo list a size for each page instead of only the first.
    std::string info = run("pdfinfo -f 1 -l 2 " + quoted(dir / "a.pdf"));
    EXPECT_NE(info.find("Title:           EG Nord"), std::string::npos) << info;
    EXPECT_NE(info.find("Creator:         Skarvell"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // Millimetres times 72 / 25.4: 420 gives 1190.55 pt and 297 gives 841.89 pt. The second page's
    // 5000 mm is the largest side allowed and gives 14173.2 pt.
    EXPECT_NE(info.find("1 size:  1190.55 x 841.89 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("2 size:  14173.2 x 841.89 pts"), std::string::npos) << info;

    auto untitled = export_pdf_pages({page(210, 297)}, "");
    ASSERT_TRUE(untitled);
    testing::write_all(dir / "b.pdf", *untitled);
    // An empty title must leave the entry out altogether, not write an empty one.
    EXPECT_EQ(run("pdfinfo " + quoted(dir / "b.pdf")).find("Title:"), std::string::npos);
}

TEST(PdfExport, TextsStayTextInTheMappedFamilies) {
    TempDir dir;
    auto bytes = export_pdf_pages(
        {page(210, 297,
              "<text x='10' y='20' font-family='Segoe UI, sans-serif' font-size='5'>Fluchtweg</text>"
              "<text x='10' y='40' font-size='5'>Ohne Familie</text>"
              "<text x='10' y='60' font-family='sans-serif' font-size='5'>Generisch</text>"
              "<text x='10' y='80' font-family='Arial' font-size='5'>Arial</text>")},
        "Schrift");
    ASSERT_TRUE(bytes) << message(bytes.error());
    testing::write_all(dir / "f.pdf", *bytes);
    std::string fonts = run("pdffonts " + quoted(dir / "f.pdf"));
    EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
    // A text without a family must not fall back to a serif face.
    EXPECT_EQ(fonts.find("Serif"), std::string::npos) << fonts;
    std::string text = run("pdftotext " + quoted(dir / "f.pdf") + " -");
    // Finding the word shows that the text was stored as characters; outlines would give pdftotext
    // nothing to extract.
    EXPECT_NE(text.find("Fluchtweg"), std::string::npos) << text;

    // A family the drawing sets on its root element is its own and stays.
    doc::PageSvg rooted{
        "<svg xmlns='http://www.w3.org/2000/svg' width='50mm' height='50mm' font-family='Arial'>"
        "<text x='5' y='20' font-size='5'>Wurzel</text></svg>",
        50, 50};
    auto own = export_pdf_pages({rooted}, "");
    ASSERT_TRUE(own);
    testing::write_all(dir / "r.pdf", *own);
    std::string root_fonts = run("pdffonts " + quoted(dir / "r.pdf"));
    EXPECT_NE(root_fonts.find("LiberationSans"), std::string::npos) << root_fonts;
    // With Arial on the root only Liberation Sans may appear; DejaVu would mean that a default
    // family had replaced the drawing's own.
    EXPECT_EQ(root_fonts.find("DejaVu"), std::string::npos) << root_fonts;
}

TEST(PdfExport, ImagesInsideTheDrawingDrawButNothingOutsideIsFetched) {
    TempDir dir;
    // A readable blue file on disk, so a white right half can only mean that it was not drawn, not
    // that it was missing.
    testing::write_all(dir / "secret.svg",
                       "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
                       "height='10' fill='blue'/></svg>");
    // A 1 x 1 blue PNG, as underlays travel inside the page.
    std::string blue =
        "data:image/"
        "png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYPgPAAEDAQAIicLsAAAAAElFTkSuQmCC";
    auto bytes =
        export_pdf_pages({page(50, 50,
                               "<image x='0' y='0' width='25' height='50' preserveAspectRatio='none' href='" +
                                   blue + "'/><image x='25' y='0' width='25' height='50' href='file://" +
                                   (dir / "secret.svg").string() + "'/>")},
                         "");
    ASSERT_TRUE(bytes);
    testing::write_all(dir / "x.pdf", *bytes);
    // The sheet has a single page, so pdftoppm names the image x-1.png.
    run("pdftoppm -r 50 -png " + quoted(dir / "x.pdf") + " " + quoted(dir / "x"));
    // At 50 dpi one pixel is about 0.5 mm. Pixel (10,40) lies near (5,20) mm in the embedded
    // image, and (80,40) near (41,20) mm, where the linked file would show blue even after being
    // fitted and centred in its frame.
    std::string px =
        run("convert " + quoted(dir / "x-1.png") + " -format '%[pixel:p{10,40}] %[pixel:p{80,40}]' info:");
    EXPECT_EQ(px, "srgb(0,0,255) srgb(255,255,255)");
}

// The renderer merges the strokes of one pen into one path; an imported drawing of some thousand
// circles makes its `d` longer than the XML parser's usual 10 MB for one attribute.
TEST(PageExport, DrawsAPathLongerThanTenMegabytes) {
    std::string d;
    d.reserve(12'500'000);
    // Each piece has at most 11 characters, so the loop makes over a million of them, more than
    // the 1000 × 700 needed to cover the grid once; after that y starts again at 0. Scaled by 0.1
    // the grid fills the sheet of 100 × 70 mm.
    for (int i = 0; d.size() < 12'000'000; ++i) {
        int x = i % 1000, y = (i / 1000) % 700;
        d += "M" + std::to_string(x) + "," + std::to_string(y) + "h1 ";
    }
    auto p = page(100, 70, "<path d='" + d + "' transform='scale(0.1)' stroke='#000' stroke-width='1'/>");
    auto pdf = export_pdf_pages({p}, "");
    ASSERT_TRUE(pdf) << message(pdf.error());
    // The lowest resolution allowed keeps the image small, about 142 × 99 pixels.
    auto png = export_png_page(p, 36);
    ASSERT_TRUE(png) << message(png.error());
    TempDir dir;
    testing::write_all(dir / "a.png", *png);
    // Strokes everywhere: the image is mostly dark, not an empty sheet.
    std::string mean =
        run("convert " + quoted(dir / "a.png") + " -colorspace Gray -format '%[fx:mean<0.5]' info:");
    EXPECT_EQ(mean, "1");
}

TEST(PngExport, ResolutionAndSizeRules) {
    struct Case {
        doc::PageSvg p;
        float dpi;
        std::string text;  // empty: accepted
    };
    // Half a dpi outside either limit is refused, while 36 and 1200 themselves pass. The large
    // sheet fails on its pixel count instead: 1189 mm at 600 dpi is 1189 / 25.4 × 600, rounded to
    // 28087, above the 16000 allowed per side.
    std::vector<Case> cases = {
        {page(210, 297), 35.5f, "Ungültige Eingabe: Auflösung 35.5 dpi (erlaubt 36–1200)"},
        {page(210, 297), 1200.5f, "Ungültige Eingabe: Auflösung 1200.5 dpi (erlaubt 36–1200)"},
        {page(1189, 841), 600,
         "Bild konnte nicht erzeugt werden: 28087 × 19866 px ist zu groß – bitte eine kleinere Auflösung "
         "wählen"},
        {doc::PageSvg{"kein svg", 210, 297}, 300, "Seite 1: SVG konnte nicht gelesen werden: "},
        {page(10, 10), 36, ""},
        {page(10, 10), 1200, ""},
    };
    for (const auto& c : cases) {
        auto r = export_png_page(c.p, c.dpi);
        if (c.text.empty()) {
            EXPECT_TRUE(r) << c.dpi;
        } else {
            ASSERT_FALSE(r) << c.text;
            EXPECT_EQ(message(r.error()).substr(0, c.text.size()), c.text);
        }
    }
    EXPECT_EQ(png_pixels(1189, 300), 14043);
    EXPECT_EQ(png_pixels(841, 300), 9933);
    // 0.01 mm at 36 dpi is about 0.014 pixels and would round to 0; the minimum of 1 applies.
    EXPECT_EQ(png_pixels(0.01f, 36), 1);
}

TEST(PngExport, A4At300DpiOnWhite) {
    TempDir dir;
    auto bytes =
        export_png_page(page(210, 297, "<rect x='0' y='0' width='105' height='297' fill='#000'/>"), 300);
    ASSERT_TRUE(bytes) << message(bytes.error());
    testing::write_all(dir / "a.png", *bytes);
    std::string id = run("identify -format '%w %h %[opaque]' " + quoted(dir / "a.png"));
    // 210 mm at 300 dpi is 2480.3 pixels and 297 mm is 3507.9, rounded to 2480 × 3508. The last
    // word confirms that no transparency is left.
    EXPECT_EQ(id, "2480 3508 true");
    // Left half black, right half white: the drawing fills the whole image.
    std::string px =
        run("convert " + quoted(dir / "a.png") + " -format '%[pixel:p{10,10}] %[pixel:p{2470,3500}]' info:");
    EXPECT_EQ(px, "srgb(0,0,0) srgb(255,255,255)") << px;
}

// The image says at what resolution it was made, so that a viewer or a print shop takes it at the
// sheet's true size; Python's zlib checks the chunk and ImageMagick reads it back as dpi.
TEST(PngExport, CarriesItsResolution) {
    TempDir dir;
    struct Case {
        float dpi;
        const char* per_metre;  // pHYs of both axes, unit metre
        const char* identify;   // as ImageMagick reads it back in pixels per inch
    } cases[] = {
        {150, "5906 5906 1", "150 150 PixelsPerInch"},
        {300, "11811 11811 1", "300 300 PixelsPerInch"},
        {600, "23622 23622 1", "600 600 PixelsPerInch"},
        {72.5f, "2854 2854 1", "72.5 72.5 PixelsPerInch"},
    };
    // Skips the 8-byte signature, then walks the chunks; each takes 12 bytes besides its body, for
    // length, type and check sum. A wrong sum stops the script before it prints the chunk list,
    // which fails the comparisons below.
    const std::string reader =
        "import struct,sys,zlib\n"
        "d=open(sys.argv[1],'rb').read();i=8;out=[]\n"
        "while i<len(d):\n"
        " n,t=struct.unpack('>I4s',d[i:i+8]);body=d[i+8:i+8+n]\n"
        " assert struct.unpack('>I',d[i+8+n:i+12+n])[0]==zlib.crc32(t+body),t\n"
        " out.append(t.decode())\n"
        " if t==b'pHYs':print('%d %d %d'%struct.unpack('>IIB',body))\n"
        " i+=12+n\n"
        "print(','.join(out))\n";
    // The script contains single quotes, so it is run from a file rather than as a quoted
    // argument.
    testing::write_all(dir / "chunks.py", reader);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        auto bytes = export_png_page(page(210, 297, "<rect width='10' height='10'/>"), c.dpi);
        ASSERT_TRUE(bytes) << message(bytes.error());
        testing::write_all(dir / "a.png", *bytes);
        std::string out = run("python3 " + quoted(dir / "chunks.py") + " " + quoted(dir / "a.png"));
        // The first line is the resolution, the second the list of chunk names. If the resolution
        // chunk were missing, the list would come first and the comparison with per_metre would
        // fail.
        std::string chunks = out.substr(out.find('\n') + 1);
        EXPECT_EQ(out.substr(0, out.find('\n')), c.per_metre);
        // Once, behind the header and before the image data, every chunk's check sum right.
        EXPECT_EQ(chunks.substr(0, 10), "IHDR,pHYs,") << chunks;
        EXPECT_EQ(chunks.find("pHYs", chunks.find("pHYs") + 1), std::string::npos) << chunks;
        EXPECT_LT(chunks.find("pHYs"), chunks.find("IDAT")) << chunks;
        // Rounding to one decimal absorbs what the whole pixels per metre lose: 5906 reads back as
        // 150.01 dpi and 2854 as 72.49.
        std::string id =
            run("identify -units PixelsPerInch -format '%[fx:round(resolution.x*10)/10] "
                "%[fx:round(resolution.y*10)/10] %U' " +
                quoted(dir / "a.png"));
        EXPECT_EQ(id, c.identify);
    }
}

}  // namespace
}  // namespace sk::exports
