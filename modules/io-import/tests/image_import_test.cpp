// Raster and SVG import against pictures written by ImageMagick (and a few hand-written SVG texts).

#include "io-import/image_import.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/base64.hpp"
#include "io-import/dxf_import.hpp"
#include "test_support.hpp"

namespace sk::imp {
namespace {

namespace fs = std::filesystem;

// These tests run the picture import on whole files and on byte strings and compare mime type,
// sides, stored bytes and the German error text. Pictures come from ImageMagick, a small Python
// script or literal bytes, and are written to one shared directory that is created on first use.
// The results carry their bytes as base64, so the tests decode them, write them out again and let
// ImageMagick count the differing pixels. Since the tests share that directory, each file name
// must stand for one content only.
fs::path images_dir() {
    static const fs::path dir = [] {
        fs::path d = test::scratch_dir() / "images";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A picture made by ImageMagick's convert from the given arguments.
fs::path convert(const std::string& name, const std::string& args) {
    fs::path out = images_dir() / name;
    // A file already there is reused whatever the arguments are, so a name asked for again with
    // other arguments would return the old picture.
    if (!fs::exists(out)) {
        std::string cmd = "convert " + args + " '" + out.string() + "'";
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so needs a void
        // function. A failed conversion is reported here and the path is still returned.
        EXPECT_EQ(test::run(cmd), 0) << cmd;
    }
    return out;
}

// The number of pixels in which two pictures differ, as ImageMagick counts them.
long differing_pixels(const fs::path& a, const fs::path& b) {
    fs::path count = images_dir() / "ae.txt";
    std::string cmd =
        "compare -metric AE '" + a.string() + "' '" + b.string() + "' null: 2> '" + count.string() + "'";
    // The exit status is ignored on purpose: compare also returns non-zero when the pictures
    // merely differ. The count arrives on stderr, hence the redirection into a file, while "null:"
    // discards the difference picture.
    test::run(cmd);
    // stol reads the leading number and ignores what follows it. If compare wrote no number at all
    // it throws, which fails the test instead of passing for zero differences.
    return std::stol(test::read_file(count));
}

// Records a failure and returns an empty picture when the import is refused, so the caller goes on
// and its own comparisons fail as well. Tests that expect a refusal call load_image_file directly.
doc::ImportedImage load(const fs::path& p) {
    auto r = load_image_file(p);
    if (!r) {
        ADD_FAILURE() << p << ": " << r.error().display();
        return {};
    }
    return std::move(r).value();
}

// PNG and JPEG are passed through: the stored data must be the base64 of the very file bytes, so
// any re-encoding would fail here even if it kept every pixel.
TEST(ImageImport, PngAndJpegKeepTheirBytes) {
    struct Case {
        const char* name;
        const char* args;
        const char* mime;
    } cases[] = {
        {"plain.png", "-size 40x30 gradient:red-blue", "image/png"},
        {"photo.jpg", "-size 40x30 gradient:red-blue", "image/jpeg"},
        // The content decides, not the name.
        {"jpeg-named.png", "-size 40x30 gradient:red-blue jpeg:", "image/jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string args = c.args;
        std::string prefix;
        // A trailing "jpeg:" names the output format and has to stand directly before the output
        // path, inside its quotes. For the third case the arguments are split at the last space
        // into "-size 40x30 gradient:red-blue" and "jpeg:", giving 'jpeg:<dir>/jpeg-named.png'.
        if (auto colon = args.rfind(' '); args.back() == ':') {
            prefix = args.substr(colon + 1);
            args = args.substr(0, colon);
        }
        fs::path p = images_dir() / c.name;
        ASSERT_EQ(test::run("convert " + args + " '" + prefix + p.string() + "'"), 0);
        doc::ImportedImage img = load(p);
        EXPECT_EQ(img.mime, c.mime);
        EXPECT_EQ(img.data, base64_encode(test::read_file(p)));
        EXPECT_EQ(img.width_px, 40u);
        EXPECT_EQ(img.height_px, 30u);
    }
}

// The odd width of 37 makes row padding count: a 24-bit BMP row is 111 bytes padded to 112, a
// one-bit row 5 bytes padded to 8. A decoder that forgot the padding would shift the rows and fail
// the pixel comparison. The WebP cases are lossless because the comparison tolerates no
// difference.
TEST(ImageImport, OtherFormatsBecomePngWithTheSamePixels) {
    struct Case {
        const char* name;
        const char* args;
    } cases[] = {
        {"true.bmp", "-size 37x21 gradient:red-blue -type TrueColor BMP3:"},
        {"palette.bmp", "-size 37x21 xc:red -fill blue -draw 'rectangle 3,3 20,10' -type Palette BMP3:"},
        {"mono.bmp", "-size 37x21 xc:white -fill black -draw 'rectangle 3,3 20,10' -type Bilevel BMP3:"},
        {"alpha.bmp", "-size 37x21 xc:'rgba(255,0,0,0.5)' -fill blue -draw 'rectangle 3,3 20,10' BMP:"},
        {"image.gif", "-size 37x21 xc:red -fill blue -draw 'rectangle 3,3 20,10'"},
        {"interlaced.gif", "-size 37x21 gradient:red-blue -colors 64 -interlace GIF"},
        {"transparent.gif", "-size 37x21 xc:none -fill blue -draw 'rectangle 3,3 20,10'"},
        {"image.tif", "-size 37x21 gradient:red-blue -depth 8 -compress lzw"},
        {"gray.tif", "-size 37x21 gradient:white-black -colorspace Gray -depth 8"},
        {"image.webp", "-size 37x21 gradient:red-blue -define webp:lossless=true"},
        {"alpha.webp", "-size 37x21 xc:'rgba(0,128,0,0.25)' -define webp:lossless=true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string args = c.args;
        std::string prefix;
        // Same split as in the PNG and JPEG test: a last word ending in a colon is moved in front
        // of the output path.
        if (args.back() == ':') {
            auto sp = args.rfind(' ');
            prefix = args.substr(sp + 1);
            args = args.substr(0, sp);
        }
        fs::path p = images_dir() / c.name;
        ASSERT_EQ(test::run("convert " + args + " '" + prefix + p.string() + "'"), 0);
        doc::ImportedImage img = load(p);
        EXPECT_EQ(img.mime, "image/png");
        EXPECT_EQ(img.width_px, 37u);
        EXPECT_EQ(img.height_px, 21u);
        auto png = base64_decode(img.data);
        ASSERT_TRUE(png);
        // The full source name stays in the output name, since image.gif, image.tif and image.webp
        // would otherwise all write to the same file.
        fs::path out = images_dir() / (std::string(c.name) + ".out.png");
        test::write_file(out, *png);
        EXPECT_EQ(differing_pixels(p, out), 0);
    }
}

// The sides come from the header alone, so headers naming the sizes are enough (ImageMagick's
// own policy refuses to make pictures this wide).
std::string png_header(std::uint32_t w, std::uint32_t h) {
    // The explicit length is needed because the literal contains zero bytes, at which a plain
    // conversion would stop. The 16 bytes are the 8-byte signature, the chunk length 13 and the
    // chunk type.
    std::string out("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Width and height follow most significant byte first, as PNG stores them: 20001 becomes 00 00
    // 4E 21.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
    // Bit depth 8, colour type 2, three zero bytes for compression, filter and interlace, then
    // four zero bytes in the place of the checksum. No image data follows, so a test using this
    // header only reaches checks made before decoding.
    return out + std::string("\x08\x02\0\0\0\0\0\0\0", 9);
}

// A real black-and-white PNG of any size, written with zlib by Python (ImageMagick's policy
// refuses such sizes); its rows of zeros compress to almost nothing.
fs::path bilevel_png(std::uint32_t w, std::uint32_t h) {
    fs::path out = images_dir() / ("bilevel-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    if (!fs::exists(out)) {
        // Each row is one filter byte plus one bit per pixel rounded up to whole bytes: a width of
        // 20000 gives 1 + 2500 bytes. Rows are fed to the compressor one at a time, so the roughly
        // 50 MB of raw data never exist at once. The doubled backslashes leave the escapes for
        // Python to resolve.
        std::string script =
            "import struct,sys,zlib\n"
            "w,h=" +
            std::to_string(w) + "," + std::to_string(h) +
            "\n"
            "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
            "z=zlib.compressobj(9); row=bytes(1+(w+7)//8); data=b''.join(z.compress(row) for _ in "
            "range(h))+z.flush()\n"
            "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,"
            "1,0,0,0,0))"
            "+chunk(b'IDAT',data)+chunk(b'IEND',b''))\n";
        fs::path py = images_dir() / "bilevel.py";
        // The script has the sizes built in and is overwritten for each new size, so it has to be
        // run straight after it is written.
        test::write_file(py, script);
        EXPECT_EQ(test::run(test::python() + " '" + py.string() + "' '" + out.string() + "'"), 0);
    }
    return out;
}

TEST(ImageImport, PixelLimits) {
    // Exactly 20000 px on both sides is still allowed; the cases below begin one pixel above that
    // and at zero.
    auto big = decode_image_to_data_uri(test::read_file(bilevel_png(20000, 20000)));
    ASSERT_TRUE(big) << big.error().display();
    EXPECT_EQ(big->width_px, 20000u);
    EXPECT_EQ(big->height_px, 20000u);

    struct Case {
        std::string bytes;
        const char* display;
    } cases[] = {
        {png_header(20001, 10), "Bildgröße 20001 × 10 px wird nicht unterstützt (max. 20000 px je Seite)"},
        {png_header(0, 10), "Bildgröße 0 × 10 px wird nicht unterstützt (max. 20000 px je Seite)"},
        // Decoded formats are refused before any pixel buffer exists.
        {std::string("GIF89a\x0a\x00\x21\x4e\0\0\0", 13),
         "Bildgröße 10 × 20001 px wird nicht unterstützt (max. 20000 px je Seite)"},
    };
    // The expected text names the size and not a damaged file, although these inputs hold nothing
    // beyond a header, so the size check has to come before decoding. GIF stores its sides low
    // byte first: 21 4E is 0x4E21, or 20001.
    for (const Case& c : cases) {
        auto r = decode_image_to_data_uri(c.bytes);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), c.display);
    }
}

TEST(ImageImport, UnreadablePictures) {
    fs::path dir = images_dir();
    struct Case {
        const char* name;
        std::string bytes;
        const char* display;  // nullptr: only the prefix is checked
    } cases[] = {
        {"text.png", "kein Bild\n", "Bild konnte nicht gelesen werden: unbekanntes Bildformat"},
        {"empty.png", "", "Bild konnte nicht gelesen werden: unbekanntes Bildformat"},
        {"cut.png", std::string("\x89PNG\r\n\x1a\n", 8),
         "Bild konnte nicht gelesen werden: PNG-Kopf ist beschädigt"},
        {"cut.jpg", "\xFF\xD8\xFF", nullptr},
        {"cut.gif", "GIF89a\x01", nullptr},
        {"cut.bmp", "BM\x10\0\0\0", "Bild konnte nicht gelesen werden: BMP-Kopf ist beschädigt"},
        {"cut.tif", std::string("II*\0\x08\0\0\0", 8), nullptr},
        {"cut.webp", "RIFF\x10\0\0\0WEBPVP8 ", nullptr},
        {"image.svgz", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>",
         "Bild konnte nicht gelesen werden: unbekanntes Bildformat"},
    };
    // Where no text is given, only the error kind is compared. The image.svgz case holds plain SVG
    // text and is still refused as an unknown format, so SVG content under that name is not enough
    // to be read as SVG.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_file(dir / c.name, c.bytes);
        auto r = load_image_file(dir / c.name);
        ASSERT_FALSE(r);
        if (c.display)
            EXPECT_EQ(r.error().display(), c.display);
        else
            EXPECT_EQ(r.error().kind, ImportError::Kind::Image) << r.error().display();
    }
    // A file that is not there is reported as Io, distinct from the Image kind used for contents
    // that cannot be decoded.
    auto missing = load_image_file(dir / "fehlt.png");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ImportError::Kind::Io);

    // Both sizes are one byte above the limit, with MB counted as 1024 × 1024 bytes: 100 × 1048576
    // + 1 and 10 × 1048576 + 1.
    struct Limit {
        const char* name;
        std::uint64_t size;
        const char* display;
    } limits[] = {{"huge.png", 104'857'601, "Bild ist größer als 100 MB"},
                  {"huge.svg", 10'485'761, "SVG ist größer als 10 MB"}};
    for (const Limit& l : limits) {
        // Writing an empty file first creates it or clears an older one; truncate then extends it
        // to the wanted size without the test having to build 100 MB of content.
        test::write_file(dir / l.name, "");
        ASSERT_EQ(::truncate((dir / l.name).c_str(), static_cast<off_t>(l.size)), 0);
        auto r = load_image_file(dir / l.name);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), l.display);
    }
}

// The sides written in a PNG's header.
std::pair<std::uint32_t, std::uint32_t> png_sides(const std::string& png) {
    auto be = [&](std::size_t at) {
        std::uint32_t v = 0;
        // The cast to an unsigned byte matters: where char is signed, a byte of 0x80 or above
        // would be sign-extended and overwrite the higher bytes already collected.
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | std::uint8_t(png[at + i]);
        return v;
    };
    // Width is at offset 16 and height at 20, so 24 bytes are needed before either is read.
    // Shorter input gives 0 × 0; the signature is not checked.
    return png.size() >= 24 ? std::pair{be(16), be(20)} : std::pair{0u, 0u};
}

TEST(ImageImport, CutAndEmptyPicturesAreRefusedInGerman) {
    fs::path dir = images_dir();
    std::string png = test::read_file(convert("cut-source.png", "-size 300x200 plasma:fractal -seed 3"));
    std::string jpg = test::read_file(convert("cut-source.jpg", "-size 300x200 plasma:fractal -seed 3"));
    std::string gif = test::read_file(convert("cut-source.gif", "-size 300x200 plasma:fractal -seed 3"));
    std::string tif =
        test::read_file(convert("cut-source.tif", "-size 300x200 plasma:fractal -seed 3 -compress lzw"));
    std::string webp = test::read_file(convert("cut-source.webp", "-size 300x200 plasma:fractal -seed 3"));
    // A PNG of a valid header and end, without any image data.
    std::string no_data = png.substr(0, 33) + std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    struct Case {
        const char* name;
        std::string bytes;
        const char* display;
    } cases[] = {
        {"half.png", png.substr(0, png.size() / 2),
         "Bild konnte nicht gelesen werden: PNG-Datei ist unvollständig"},
        {"no-data.png", no_data, "Bild konnte nicht gelesen werden: PNG-Datei enthält keine Bilddaten"},
        {"half.jpg", jpg.substr(0, jpg.size() / 2),
         "Bild konnte nicht gelesen werden: JPEG-Datei ist unvollständig"},
        {"soi.jpg", "\xFF\xD8\xFF\xD9", "Bild konnte nicht gelesen werden: JPEG-Datei enthält kein Bild"},
        {"half.gif", gif.substr(0, gif.size() / 2),
         "Bild konnte nicht gelesen werden: GIF-Datei ist unvollständig"},
        {"half.tif", tif.substr(0, tif.size() / 2), nullptr},
        {"half.webp", webp.substr(0, webp.size() / 2), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_file(dir / c.name, c.bytes);
        auto r = load_image_file(dir / c.name);
        ASSERT_FALSE(r);
        const std::string shown = r.error().display();
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // text begins with the German prefix.
        EXPECT_EQ(shown.rfind("Bild konnte nicht gelesen werden: ", 0), 0u) << shown;
        if (c.display) {
            EXPECT_EQ(shown, c.display);
        }
        // None of the codecs' English texts reaches the user.
        for (const char* english : {"Premature", "end of", "Not a", "data", "error", "Read", "file"})
            EXPECT_EQ(shown.find(english), std::string::npos) << shown;
    }
}

TEST(ImageImport, LargePicturesAreDecodedShrunk) {
    struct Case {
        const char* name;
        const char* options;
        const char* prefix;
    } cases[] = {{"big.tif", "", ""},
                 {"big.bmp", "", "BMP3:"},
                 {"big.gif", "", ""},
                 {"big.webp", "-define webp:lossless=true", ""}};
    for (const Case& c : cases) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        fs::path p = images_dir() / name;
        ASSERT_EQ(test::run(std::string("convert -size 300x200 xc:'#3060a0' ") + c.options + " '" + c.prefix +
                            p.string() + "'"),
                  0);
        ImageLimits limits;
        // Halving the sides would give 150 × 100 = 15000 pixels, still above the limit; a third
        // gives 100 × 67 = 6700, with 66.7 rounded up.
        limits.pixels = 10000;  // 300 × 200 needs a third of each side: 100 × 67
        auto r = decode_image_with_limits(test::read_file(p), limits);
        ASSERT_TRUE(r) << r.error().display();
        // The reported sides stay those of the source picture; only the PNG stored inside is
        // smaller.
        EXPECT_EQ(r->width_px, 300u);
        EXPECT_EQ(r->height_px, 200u);
        auto png = base64_decode(r->data);
        ASSERT_TRUE(png);
        EXPECT_EQ(png_sides(*png), (std::pair{100u, 67u}));
        fs::path out = images_dir() / (std::string(name) + ".small.png");
        test::write_file(out, *png);
        // The source has a single colour, so shrinking must reproduce it exactly and the result
        // can be compared with a plain 100 × 67 picture without tolerance.
        fs::path same = convert(std::string(name) + ".expected.png", "-size 100x67 xc:'#3060a0'");
        EXPECT_EQ(differing_pixels(out, same), 0);
    }
    // A picture whose PNG would be larger than a raster file may be is stored smaller until it fits.
    fs::path noise = convert("noise.tif", "-size 200x200 plasma:fractal -seed 1 +noise Random");
    ImageLimits limits;
    limits.png_bytes = 20000;
    auto r = decode_image_with_limits(test::read_file(noise), limits);
    ASSERT_TRUE(r) << r.error().display();
    auto png = base64_decode(r->data);
    ASSERT_TRUE(png);
    EXPECT_LE(png->size(), 20000u);
    EXPECT_LT(png_sides(*png).first, 200u);
    EXPECT_EQ(png_sides(*png).first, png_sides(*png).second);
}

std::string svg_out(const doc::ImportedImage& img) {
    auto t = base64_decode(img.data);
    // Data that cannot be decoded gives an empty string. Checks that something is absent pass on
    // that, so a caller also needs one that something is present.
    return t ? *t : std::string();
}

// The longer side becomes 1000 and the other follows in proportion, whatever the unit: 30 × 20
// gives 1000 × 666.7, rounded to 667, and 10 × 10000 gives 1 × 1000. Without width and height the
// viewBox supplies the ratio.
TEST(SvgImport, SizeCarriesOnlyTheAspectRatio) {
    struct Case {
        const char* attrs;
        std::uint32_t w, h;
    } cases[] = {
        {"width='200' height='50'", 1000, 250},
        {"width='10' height='10000'", 1, 1000},
        {"viewBox='0 0 30 20'", 1000, 667},
        {"width='20mm' height='10mm'", 1000, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        std::string svg = std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + c.attrs +
                          "><rect x='1' y='1' width='5' height='5' fill='red'/></svg>";
        auto r = parse_svg(svg);
        ASSERT_TRUE(r) << r.error().display();
        EXPECT_EQ(r->mime, "image/svg+xml");
        EXPECT_EQ(r->width_px, c.w);
        EXPECT_EQ(r->height_px, c.h);
        EXPECT_NE(svg_out(*r).find("<svg"), std::string::npos);
    }
}

TEST(SvgImport, WrittenBackWithoutScriptsAndWithTextAsOutlines) {
    // The upper-case extension is deliberate input: the file must be taken as SVG all the same.
    fs::path p = images_dir() / "Zeichen.SVG";
    test::write_file(p,
                     "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                     "width='100' height='40'>"
                     "<script>alert('x')</script>"
                     "<image xlink:href='file:///etc/hostname' width='10' height='10'/>"
                     "<text x='5' y='30' font-family='sans-serif' font-size='20'>Ausgang</text></svg>");
    doc::ImportedImage img = load(p);
    EXPECT_EQ(img.mime, "image/svg+xml");
    std::string out = svg_out(img);
    EXPECT_EQ(out.find("script"), std::string::npos) << out;
    EXPECT_EQ(out.find("Ausgang"), std::string::npos) << out;
    EXPECT_EQ(out.find("<text"), std::string::npos) << out;
    EXPECT_EQ(out.find("hostname"), std::string::npos) << out;
    // This is the proof that the text was turned into outlines, and it also keeps the four absence
    // checks above from passing on an empty result.
    EXPECT_NE(out.find("<path"), std::string::npos) << out;
}

// A named pipe picked in the import dialog is refused at once: waiting on it for a writer would hold
// the import's worker for good.
TEST(ImageImport, NamedPipesAreRefusedWithoutWaiting) {
    fs::path dir = images_dir();
    for (const char* name : {"pipe.png", "pipe.svg", "pipe.dxf"}) {
        fs::path fifo = dir / name;
        // mkfifo fails if the name exists, so a pipe left by an interrupted run has to go first.
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << name;
        // The two importers return different result types, so the lambda reduces both to a string;
        // "ok" stands for an accepted pipe and can never equal the expected refusal.
        auto shown = [&]() -> std::string {
            if (fifo.extension() == ".dxf") {
                auto r = import_dxf_file(fifo, 1);
                return r ? "ok" : r.error().display();
            }
            auto r = load_image_file(fifo);
            return r ? "ok" : r.error().display();
        }();
        EXPECT_EQ(shown,
                  "Datei konnte nicht gelesen werden: ist keine gewöhnliche Datei (" + fifo.string() + ")");
        fs::remove(fifo);
    }
}

// A macro and not a constant, because the compiler joins only adjacent string literals into the
// expected texts below.
#define P "Bild konnte nicht gelesen werden: SVG ungültig: "

// The parser's wording and position are compared literally, so a parser that phrases them
// differently needs new expectations. Columns count from 1 and may point just past the end: the
// unclosed svg tag is 50 characters long and is reported at column 51.
TEST(SvgImport, Refused) {
    struct Case {
        const char* svg;
        const char* display;
    } cases[] = {
        {"<svg xmlns='http://www.w3.org/2000/svg' width='100%' height='100%'/>",
         "Bild konnte nicht gelesen werden: SVG hat keine Größe"},
        {"<svg xmlns='http://www.w3.org/2000/svg' width='0' height='10'/>",
         "Bild konnte nicht gelesen werden: SVG hat keine Größe"},
        // The parser's English follows the German in parentheses; where the fault is, is said once.
        {"kein svg",
         P "am Anfang der Datei steht kein XML-Element, Zeile 1, Spalte 1 (Start tag expected, '<' "
           "not found)"},
        {"<svg xmlns='http://www.w3.org/2000/svg' width='10'",
         P "ein Element-Tag ist nicht geschlossen, Zeile 1, Spalte 51 (Couldn't find end of Start Tag svg "
           "line 1)"},
        {"", P "die Datei ist leer oder zu kurz (Input file is too short)"},
        {"<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><g>",
         P "die Datei endet mitten in einem Element, Zeile 1, Spalte 67 (Premature end of data in tag g line "
           "1)"},
        {"<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><g></h></svg>",
         P "ein Element wird mit einem anderen Namen geschlossen, als es geöffnet wurde, Zeile 1, Spalte 71 "
           "(Opening and ending tag mismatch: g line 1 and h)"},
        {"<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>&fehlt;</svg>",
         P "ein Verweis mit „&“ nennt nichts Bekanntes, Zeile 1, Spalte 71 (Entity 'fehlt' not defined)"},
        {"<html xmlns='http://www.w3.org/1999/xhtml'/>",
         P "die Datei ist keine SVG-Grafik (ihr äußerstes Element ist nicht <svg>)"},
        {"<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect x='1' x='2'/></svg>",
         P "ein Attribut steht doppelt in einem Element, Zeile 1, Spalte 81 (Attribute x redefined)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        auto r = parse_svg(c.svg);
        ASSERT_FALSE(r);
        // The text ends up inside a sentence of the notice; the XML parser's own line feed must not.
        const std::string shown = r.error().display();
        // Needed before the next check: for an empty text, size() - 1 wraps round to npos, which
        // is also what the search returns, so the comparison would pass.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.find_last_not_of(" \t\r\n"), shown.size() - 1) << shown;
        EXPECT_EQ(r.error().display(), c.display);
    }
}

#undef P

}  // namespace
}  // namespace sk::imp
