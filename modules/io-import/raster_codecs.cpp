// Raster formats recognised by their first bytes, their sizes read from the header alone, and the
// formats other than PNG and JPEG decoded for re-encoding as PNG.

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared before it
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <gif_lib.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "base/atomic_file.hpp"
#include "base/base64.hpp"
#include "io-import/image_import.hpp"

namespace sk::imp {

namespace {

// A new format needs a signature in sniff and a case in header_size, and one in decode unless its
// bytes are kept as they are, as with PNG and JPEG.
enum class Format { Png, Jpeg, Gif, Webp, Tiff, Bmp };

// Judges by content alone. substr shortens itself at the end of a short input, so an empty or tiny
// file simply matches nothing and gives nullopt.
std::optional<Format> sniff(std::string_view b) {
    if (b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Format::Png;
    if (b.substr(0, 3) == "\xFF\xD8\xFF") return Format::Jpeg;
    if (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a") return Format::Gif;
    // A start beyond the end would make substr throw, hence the length test before the look at
    // offset 8. RIFF alone is not enough, since other containers open with it too.
    if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return Format::Webp;
    // The explicit length keeps the zero byte in the comparison; a plain literal would end at it
    // and could not equal four bytes. II marks little-endian files, MM big-endian ones.
    if (b.substr(0, 4) == std::string_view("II*\0", 4) || b.substr(0, 4) == std::string_view("MM\0*", 4))
        return Format::Tiff;
    if (b.substr(0, 2) == "BM") return Format::Bmp;
    return std::nullopt;
}

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Big-endian, as PNG stores its numbers. Neither this nor the two readers below check the range:
// the caller must know that the bytes exist. The step through uint8_t stops a negative char from
// filling the upper bits with ones.
std::uint32_t be32(std::string_view b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}
std::uint32_t le32(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 16) | (std::uint32_t(std::uint8_t(b[at + 3])) << 24);
}
std::uint16_t le16(std::string_view b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

// A buffer for w × h pixels of n channels; the sides were checked against the limit before.
Result<std::string, std::string> pixel_buffer(std::uint32_t w, std::uint32_t h, std::uint8_t n) {
    std::string out;
    // At the side limit of 20000 four channels take 1.6 GB, so a failed allocation is to be
    // expected and becomes a message instead of an exception.
    try {
        out.resize(std::size_t(w) * h * n);
    } catch (const std::bad_alloc&) {
        return Err{std::string("nicht genug Speicher für das Bild")};
    }
    return out;
}

// Takes the decoded rows of an image one at a time and keeps them at full size, or, for an image
// above the pixel budget, shrunk by a whole factor (each kept pixel the mean of an f × f box), so
// that no decoder ever holds more than the budget. Rows may come in any order; in rising or
// falling order each box is averaged whole, out of order (interlaced frames) the last rows of a box
// win.
class RowSink {
  public:
    // Output sides are rounded up, so left-over columns or rows still get a pixel: 5 columns at
    // factor 2 give (5 + 1) / 2 = 3. The accumulator holds a single output row, and at factor 1
    // none, because put then copies straight through. The factor must be at least 1.
    RowSink(std::uint32_t width, std::uint32_t height, std::uint8_t channels, std::uint32_t factor)
        : w_(width), h_(height), n_(channels), f_(factor) {
        ow_ = (w_ + f_ - 1) / f_;
        oh_ = (h_ + f_ - 1) / f_;
        if (f_ > 1) acc_.assign(std::size_t(ow_) * n_, 0);
    }

    // Apart from the constructor because the allocation can fail and a constructor has no result
    // to say so. It must succeed before the first put, which writes into this buffer. The buffer
    // starts zeroed, so places that no row reaches stay 0, which in RGBA is transparent.
    Result<void, std::string> start() {
        auto buf = pixel_buffer(ow_, oh_, n_);
        if (!buf) return Err{std::move(buf).error()};
        out_ = std::move(buf).value();
        return {};
    }

    std::uint32_t width() const { return w_; }
    std::uint32_t height() const { return h_; }
    std::uint8_t channels() const { return n_; }

    // One row of width × channels bytes.
    void put(std::uint32_t y, const std::uint8_t* row) {
        // A row below the picture is dropped, since it would land behind the end of the buffer.
        if (y >= h_) return;
        if (f_ == 1) {
            std::memcpy(out_.data() + std::size_t(y) * w_ * n_, row, std::size_t(w_) * n_);
            return;
        }
        // The output row this input row belongs to: at factor 3, rows 0 to 2 go to band 0 and rows
        // 3 to 5 to band 1. On a change of band the sums gathered so far are written out, because
        // the accumulator has room for one band only.
        std::uint32_t band = y / f_;
        if (band != band_) {
            flush();
            band_ = band;
        }
        for (std::uint32_t x = 0; x < w_; ++x)
            for (std::uint8_t c = 0; c < n_; ++c)
                acc_[std::size_t(x / f_) * n_ + c] += row[std::size_t(x) * n_ + c];
        ++rows_;
    }

    // The last band has no following row to push it out, so it is flushed here. The buffer is
    // moved away, which ends the sink's use.
    Pixels finish() {
        flush();
        return Pixels{ow_, oh_, n_, std::move(out_)};
    }

  private:
    // Divides each sum by the pixels that really went into it: fewer columns in the last box when
    // the width is no multiple of the factor, fewer rows when the bottom edge cuts the band.
    // Adding half the divisor rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4 = 2.
    // The sums go back to 0 for the next band.
    void flush() {
        // With no rows added the divisor below would be 0.
        if (rows_ == 0) return;
        char* out = out_.data() + std::size_t(band_) * ow_ * n_;
        for (std::uint32_t ox = 0; ox < ow_; ++ox) {
            std::uint32_t cols = std::min(f_, w_ - ox * f_);
            std::uint64_t div = std::uint64_t(cols) * rows_;
            for (std::uint8_t c = 0; c < n_; ++c) {
                std::uint64_t& a = acc_[std::size_t(ox) * n_ + c];
                out[std::size_t(ox) * n_ + c] = char((a + div / 2) / div);
                a = 0;
            }
        }
        rows_ = 0;
    }

    std::uint32_t w_, h_;
    std::uint8_t n_;
    std::uint32_t f_;
    std::uint32_t ow_ = 0, oh_ = 0;
    std::string out_;
    // One sum per channel and output column. 64 bits, because the factor follows the budget and a
    // box can grow very large: 20000 × 20000 pixels of 255 add up to 102 thousand million, beyond
    // 32 bits.
    std::vector<std::uint64_t> acc_;
    // The output row that the sums belong to. It means something only while rows_, the number of
    // input rows added, is above 0.
    std::uint32_t band_ = 0;
    std::uint32_t rows_ = 0;
};

// The smallest whole factor that brings the image within the pixel budget.
std::uint32_t shrink_factor(Size s, std::uint64_t budget) {
    // Tries one factor after the other with the rounding up that RowSink and webp_decode use, so
    // the tested size is the one produced. 20000 × 20000 against 64 million: factor 2 leaves 100
    // million pixels, factor 3 leaves 6667 × 6667, about 44 million, and is taken. At the longer
    // side the picture is down to one pixel, so even a budget of 0 ends the loop.
    std::uint32_t f = 1;
    auto pixels = [&](std::uint32_t k) {
        return std::uint64_t((s.width + k - 1) / k) * std::uint64_t((s.height + k - 1) / k);
    };
    while (pixels(f) > budget && f < std::max(s.width, s.height)) ++f;
    return f;
}

// ---- PNG ----

Result<Size, std::string> png_size(std::string_view b) {
    // The signature takes 8 bytes, the first chunk's length and type 4 each, so the type stands at
    // 12, the width at 16 and the height at 20. The length test comes first because the reads
    // after it check nothing.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return Err{std::string("PNG-Kopf ist beschädigt")};
    return Size{be32(b, 16), be32(b, 20)};
}

// State shared by the callbacks of png_verify: libpng hands it back both as io pointer and as
// error pointer. ran_out tells a file that stops early from one with bad contents, as both arrive
// by the same jump.
struct PngSource {
    std::string_view data;
    std::size_t pos = 0;
    bool ran_out = false;
    std::jmp_buf jump;
    std::vector<png_byte> row;  // reached only through this struct, so the jump leaves it intact
};

void png_read_from(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // pos never exceeds the size, so the subtraction cannot wrap. The flag is set first because
    // png_error does not return.
    if (src->data.size() - src->pos < n) {
        src->ran_out = true;
        png_error(png, "end of data");
    }
    std::memcpy(out, src->data.data() + src->pos, n);
    src->pos += n;
}
// libpng demands that its error function never returns. The jump lands in the setjmp branch of
// png_verify, which frees the codec's structs and words the message; libpng's own text is dropped.
void png_read_fail(png_structp png, png_const_charp) {
    std::longjmp(static_cast<PngSource*>(png_get_error_ptr(png))->jump, 1);
}
// Without a handler libpng would print its warnings to stderr. A picture that only causes warnings
// counts as readable.
void png_read_warn(png_structp, png_const_charp) {}

// A PNG is kept as it is, but only after all its image data was decoded (one row at a time), so
// that a cut or damaged file is refused here and not drawn half on the page.
Result<void, std::string> png_verify(std::string_view b) {
    if (b.find("IDAT") == std::string_view::npos)
        return Err{std::string("PNG-Datei enthält keine Bilddaten")};
    PngSource src{b};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, png_read_fail, png_read_warn);
    if (!png) return Err{std::string("nicht genug Speicher für das Bild")};
    png_infop info = png_create_info_struct(png);
    // png and info get their values before setjmp and keep them until a jump, so this branch can
    // free both. It also serves a failed creation of info, which is then null and left out of the
    // call.
    if (!info || setjmp(src.jump)) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return Err{std::string(src.ran_out ? "PNG-Datei ist unvollständig" : "PNG-Daten sind beschädigt")};
    }
    png_set_read_fn(png, &src, png_read_from);
    png_read_info(png, info);
    // An interlaced PNG takes seven passes over its rows, any other takes one. This must come
    // before png_read_update_info, which settles the row size that the buffer is given.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    src.row.resize(png_get_rowbytes(png, info));
    std::uint32_t h = png_get_image_height(png, info);
    // Each pass writes into the same single row. The pixels are thrown away, as only the absence
    // of an error counts.
    for (int p = 0; p < passes; ++p)
        for (std::uint32_t y = 0; y < h; ++y) png_read_row(png, src.row.data(), nullptr);
    // Reads on to the end chunk, so that a file cut after its last pixel is refused too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
}

// ---- JPEG ----

struct JpegError {
    // Must stay the first member: jpeg_fail gets a pointer to it and casts that to the whole
    // struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    std::vector<JSAMPLE> row;  // reached only through this struct, so the jump leaves it intact
};

// The codec's failure in the user's language.
const char* jpeg_message(int code) {
    switch (code) {
        case JERR_NO_SOI:
            return "keine JPEG-Datei";
        case JERR_INPUT_EMPTY:
        case JERR_INPUT_EOF:
        // A warning in libjpeg's terms; it gets here because jpeg_warn turns it into a failure.
        case JWRN_JPEG_EOF:
            return "JPEG-Datei ist unvollständig";
        case JERR_NO_IMAGE:
            return "JPEG-Datei enthält kein Bild";
        case JERR_OUT_OF_MEMORY:
        case JERR_NO_BACKING_STORE:
            return "nicht genug Speicher für das Bild";
        case JERR_ARITH_NOTIMPL:
        case JERR_BAD_PRECISION:
        case JERR_NOT_COMPILED:
        case JERR_SOF_UNSUPPORTED:
        case JERR_CONVERSION_NOTIMPL:
        case JERR_IMAGE_TOO_BIG:
            return "diese JPEG-Variante wird nicht unterstützt";
        default:
            return "JPEG-Daten sind beschädigt";
    }
}

// Takes the place of libjpeg's own error_exit, which would end the process. The text is kept in
// the struct, where the setjmp branch still finds it after the codec is destroyed.
void jpeg_fail(j_common_ptr cinfo) {
    // Nothing with a destructor may live here: the jump passes over it.
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    std::snprintf(e->message, sizeof e->message, "%s", jpeg_message(cinfo->err->msg_code));
    std::longjmp(e->jump, 1);
}

// Warnings pass, except the one that says the data ran out: the codec would fill the rest of the
// picture with grey and call it done.
void jpeg_warn(j_common_ptr cinfo, int level) {
    // Negative levels are warnings, the others trace messages.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(cinfo);
}

// Reads the header and, with `verify`, decodes every row (at an eighth of the size: all the coded
// data is still read, only the pixels are not made) so that a cut or damaged file is refused.
Result<Size, std::string> jpeg_read(std::string_view b, bool verify) {
    // Zeroed, so that the setjmp branch may destroy it even when its creation fails.
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    // jpeg_std_error fills in all the callbacks, so the two replacements must be set after it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_warn;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return Err{std::string(err.message)};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(b.data()),
                 static_cast<unsigned long>(b.size()));
    jpeg_read_header(&cinfo, TRUE);
    Size s{cinfo.image_width, cinfo.image_height};
    // A progressive picture keeps all its coefficients while decoding; above a few hundred
    // megabytes of them only its header is judged.
    std::uint64_t coefficients = std::uint64_t(s.width) * s.height * std::uint64_t(cinfo.num_components) * 2;
    // Two bytes per coefficient: with three components the bound of 536,870,912 bytes is passed at
    // about 89 million pixels. Sides outside the limit skip the decoding as well, without an
    // error: the size is returned as read.
    bool decode = verify && s.width >= 1 && s.width <= kImageSideLimit && s.height >= 1 &&
                  s.height <= kImageSideLimit && !(cinfo.progressive_mode && coefficients > (512u << 20));
    if (decode) {
        // These settings count only between reading the header, which sets the defaults, and the
        // start, which fixes the output size. The fast transform costs accuracy, which does not
        // matter for pixels that are thrown away.
        cinfo.scale_num = 1;
        cinfo.scale_denom = 8;
        cinfo.dct_method = JDCT_IFAST;
        jpeg_start_decompress(&cinfo);
        // The output width is settled only by the start: 1001 columns give 126 here.
        err.row.resize(std::size_t(cinfo.output_width) * cinfo.output_components);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[1] = {err.row.data()};
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        // Reads on to the end marker; if the data stops before it, the warning raised there
        // becomes a failure.
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    return s;
}

Result<Size, std::string> jpeg_size(std::string_view b) { return jpeg_read(b, false); }

// ---- GIF ----

struct GifInput {
    std::string_view data;
    std::size_t pos = 0;
};

// A short count tells giflib that the data ended, which it reports as a failed read. pos stays
// within the data, so at the end k is 0.
int gif_read(GifFileType* gif, GifByteType* buf, int n) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), in->data.size() - in->pos);
    std::memcpy(buf, in->data.data() + in->pos, k);
    in->pos += k;
    return static_cast<int>(k);
}

struct GifCloser {
    void operator()(GifFileType* g) const {
        int e = 0;
        DGifCloseFile(g, &e);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

std::string gif_message(int code) {
    switch (code) {
        case D_GIF_ERR_READ_FAILED:
        case D_GIF_ERR_EOF_TOO_SOON:
            return "GIF-Datei ist unvollständig";
        case D_GIF_ERR_NOT_GIF_FILE:
            return "keine GIF-Datei";
        case D_GIF_ERR_NO_SCRN_DSCR:
            return "GIF-Kopf ist beschädigt";
        case D_GIF_ERR_NO_IMAG_DSCR:
            return "GIF-Datei enthält kein Bild";
        case D_GIF_ERR_NO_COLOR_MAP:
            return "GIF-Datei hat keine Farbtabelle";
        case D_GIF_ERR_NOT_ENOUGH_MEM:
            return "nicht genug Speicher für das Bild";
        default:
            return "GIF-Daten sind beschädigt";
    }
}

// The handle keeps the address of the input and reads through it on later calls, so the input must
// outlive it; both callers declare it first.
Result<GifPtr, std::string> gif_open(GifInput& in) {
    int err = 0;
    GifFileType* g = DGifOpen(&in, gif_read, &err);
    if (!g) return Err{gif_message(err)};
    return GifPtr(g);
}

Result<Size, std::string> gif_size(std::string_view b) {
    GifInput in{b};
    auto g = gif_open(in);
    if (!g) return Err{std::move(g).error()};
    // The logical screen on which frames are placed, not the size of the first frame.
    return Size{static_cast<std::uint32_t>((*g)->SWidth), static_cast<std::uint32_t>((*g)->SHeight)};
}

// The first frame on the logical screen; later frames of an animation are never decoded.
Result<Pixels, std::string> gif_decode(std::string_view b, Size size, std::uint32_t factor) {
    GifInput in{b};
    auto opened = gif_open(in);
    if (!opened) return Err{std::move(opened).error()};
    GifFileType* g = opened->get();
    // -1 equals no colour index, so nothing is transparent until a graphics control block says so.
    // giflib gives the same -1 for a block without transparency.
    int transparent = -1;
    while (true) {
        GifRecordType type;
        if (DGifGetRecordType(g, &type) == GIF_ERROR) return Err{gif_message(g->Error)};
        if (type == TERMINATE_RECORD_TYPE) return Err{std::string("GIF-Datei enthält kein Bild")};
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(g, &code, &ext) == GIF_ERROR) return Err{gif_message(g->Error)};
            // ext[0] is the length of the data that follow it, and a control block needs 4 bytes.
            // If several come before the frame, the last one counts.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            // The sub-blocks must be read to their end, or the next record type would be taken
            // from the middle of the extension.
            while (ext) {
                if (DGifGetExtensionNext(g, &ext) == GIF_ERROR) return Err{gif_message(g->Error)};
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(g) == GIF_ERROR) return Err{gif_message(g->Error)};
        const GifImageDesc& d = g->Image;
        // The frame's own colour table goes before the shared one of the screen; with neither, the
        // indices mean nothing and the file is refused.
        ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
        if (!map) return Err{std::string("GIF-Datei hat keine Farbtabelle")};
        // The frame has a size of its own that the check of the screen size did not see, and the
        // row buffer below is sized by it.
        if (d.Width <= 0 || d.Height <= 0 || std::uint32_t(d.Width) > kImageSideLimit ||
            std::uint32_t(d.Height) > kImageSideLimit)
            return Err{std::string("GIF-Bild hat eine ungültige Größe")};
        RowSink sink(size.width, size.height, 4, factor);
        SK_TRY(sink.start());  // transparent outside the frame
        // Rows are decoded one at a time and placed on a row of the screen; a frame larger than
        // the screen never gets a buffer of its own.
        std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
        std::vector<std::uint8_t> screen_row(std::size_t(size.width) * 4);
        auto place = [&](int y) {
            // Frame row to screen row, in 64 bits so that adding the offset cannot overflow. A row
            // outside the screen has been decoded by now, since the compressed rows only come one
            // after the other, but it is not placed.
            std::int64_t sy = std::int64_t(d.Top) + y;
            if (sy < 0 || sy >= size.height) return;
            // The row is used again for each line, so pixels set before must go back to
            // transparent.
            std::fill(screen_row.begin(), screen_row.end(), 0);
            for (int x = 0; x < d.Width; ++x) {
                std::int64_t sx = std::int64_t(d.Left) + x;
                if (sx < 0 || sx >= size.width) continue;
                int idx = line[static_cast<std::size_t>(x)];
                // Skipped pixels keep the 0 of the fill. That holds for the transparent colour and
                // for an index past the end of the colour table, which must not be looked up.
                if (idx == transparent || idx >= map->ColorCount) continue;
                const GifColorType& c = map->Colors[idx];
                std::size_t at = std::size_t(sx) * 4;
                screen_row[at] = c.Red;
                screen_row[at + 1] = c.Green;
                screen_row[at + 2] = c.Blue;
                screen_row[at + 3] = 255;
            }
            sink.put(static_cast<std::uint32_t>(sy), screen_row.data());
        };
        auto row = [&](int y) -> bool {
            if (DGifGetLine(g, line.data(), d.Width) == GIF_ERROR) return false;
            place(y);
            return true;
        };
        // Interlaced rows are stored in four passes. At height 10 they come as 0, 8, then 4, then
        // 2, 6, then 1, 3, 5, 7, 9, so each row comes once.
        if (d.Interlace) {
            static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < d.Height; y += kStep[pass])
                    if (!row(y)) return Err{gif_message(g->Error)};
        } else {
            for (int y = 0; y < d.Height; ++y)
                if (!row(y)) return Err{gif_message(g->Error)};
        }
        return sink.finish();
    }
}

// ---- WebP ----

Result<Size, std::string> webp_size(std::string_view b) {
    WebPBitstreamFeatures f;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &f) != VP8_STATUS_OK)
        return Err{std::string("WebP-Kopf ist beschädigt")};
    return Size{static_cast<std::uint32_t>(f.width), static_cast<std::uint32_t>(f.height)};
}

// The codec scales while decoding, so a picture above the budget never exists at full size.
Result<Pixels, std::string> webp_decode(std::string_view b, Size size, std::uint32_t factor) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return Err{std::string("WebP-Daten sind beschädigt")};
    const auto* in = reinterpret_cast<const uint8_t*>(b.data());
    if (WebPGetFeatures(in, b.size(), &config.input) != VP8_STATUS_OK)
        return Err{std::string("WebP-Kopf ist beschädigt")};
    std::uint8_t n = config.input.has_alpha ? 4 : 3;
    // The rounding of shrink_factor, so the buffer has the size that was tested against the
    // budget.
    std::uint32_t w = (size.width + factor - 1) / factor, h = (size.height + factor - 1) / factor;
    auto buf = pixel_buffer(w, h, n);
    if (!buf) return Err{std::move(buf).error()};
    Pixels px{w, h, n, std::move(buf).value()};
    if (factor > 1) {
        config.options.use_scaling = 1;
        config.options.scaled_width = static_cast<int>(w);
        config.options.scaled_height = static_cast<int>(h);
    }
    config.output.colorspace = n == 4 ? MODE_RGBA : MODE_RGB;
    // The codec writes straight into px.data, which must not be resized before WebPDecode is done.
    // WebPFreeDecBuffer leaves such outside memory alone, so the string stays its owner.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(px.data.data());
    config.output.u.RGBA.stride = static_cast<int>(w * n);
    config.output.u.RGBA.size = px.data.size();
    VP8StatusCode status = WebPDecode(in, b.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) return Err{std::string("WebP-Datei ist unvollständig")};
    if (status == VP8_STATUS_UNSUPPORTED_FEATURE)
        return Err{std::string("diese WebP-Variante wird nicht unterstützt")};
    if (status != VP8_STATUS_OK) return Err{std::string("WebP-Daten sind beschädigt")};
    return px;
}

// ---- TIFF ----

struct TiffInput {
    std::string_view data;
    toff_t pos = 0;
    std::string message;
};

tmsize_t tiff_read(thandle_t h, void* buf, tmsize_t n) {
    auto* in = static_cast<TiffInput*>(h);
    // After a seek pos may lie beyond the end. Such a read gives 0 bytes, and testing first keeps
    // the subtraction below from wrapping.
    if (in->pos >= in->data.size() || n <= 0) return 0;
    std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), in->data.size() - in->pos);
    std::memcpy(buf, in->data.data() + in->pos, k);
    in->pos += k;
    return static_cast<tmsize_t>(k);
}
tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
    auto* in = static_cast<TiffInput*>(h);
    // Seeking past the end is accepted and left for tiff_read to answer. The offset is unsigned,
    // so a step back arrives as a huge value and comes out right by wrapping: from 100, adding
    // 2^64 - 20 gives 80.
    toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? in->pos : in->data.size();
    in->pos = base + off;
    return in->pos;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffInput*>(h)->data.size(); }
// 0 says that mapping is not possible, so libtiff reads through tiff_read.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

// The codec's first complaint, in the user's language: its own texts are English and name
// internals (tags, offsets) that tell the user nothing.
int tiff_error(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    auto* in = static_cast<TiffInput*>(user);
    if (in->message.empty()) {
        char buf[512];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        std::string text = buf;
        // The handler gets a text and no code, so words in it are matched. The first group that
        // fits wins, and a text that fits none counts as damaged data.
        auto has = [&](const char* w) { return text.find(w) != std::string::npos; };
        if (has("Not a TIFF") || has("Cannot read TIFF header"))
            in->message = "keine TIFF-Datei";
        else if (has("implemented") || has("not supported") || has("Sorry") || has("unsupported"))
            in->message = "diese TIFF-Variante wird nicht unterstützt";
        else if (has("Read error") || has("EOF") || has("end of") || has("past end") || has("Cannot read") ||
                 has("Seek error"))
            in->message = "TIFF-Datei ist unvollständig";
        else if (has("Maximum") || has("memory") || has("Memory"))
            in->message = "nicht genug Speicher für das Bild";
        else
            in->message = "TIFF-Daten sind beschädigt";
    }
    // 1 marks the report as handled, so libtiff does not pass it on to its global handler, which
    // prints to stderr.
    return 1;
}
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// `largest`: the most one allocation of the codec may take. One strip or tile never needs more than
// the image whose size passed the check, at up to 16 bytes a pixel (eight samples of 16 bits); a
// file that declares more samples or larger strips is refused instead of taking gigabytes.
Result<TiffPtr, std::string> tiff_open(TiffInput& in,
                                       tmsize_t largest = tmsize_t(kImageSideLimit) * kImageSideLimit * 8) {
    // The address of the input goes to the callbacks and to both handlers, so the input must
    // outlive the returned handle.
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tiff_error, &in);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tiff_warning, &in);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, largest);
    // In the mode, r opens for reading and m turns memory mapping off. The options are needed only
    // during this call and can be freed right after it.
    TIFF* t = TIFFClientOpenExt("image", "rm", &in, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                                tiff_map, tiff_unmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!t) return Err{in.message.empty() ? std::string("TIFF-Kopf ist beschädigt") : in.message};
    return TiffPtr(t);
}

Result<Size, std::string> tiff_size_of(std::string_view b) {
    TiffInput in{b};
    auto t = tiff_open(in);
    if (!t) return Err{std::move(t).error()};
    std::uint32_t w = 0, h = 0;
    if (!TIFFGetField(t->get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t->get(), TIFFTAG_IMAGELENGTH, &h))
        return Err{std::string("TIFF-Kopf nennt keine Bildgröße")};
    return Size{w, h};
}

// Decoded a band of rows at a time (whole strips or tile rows, so that nothing is decoded twice),
// each band passed on to the sink before the next is read.
Result<Pixels, std::string> tiff_decode(std::string_view b, Size size, std::uint32_t factor) {
    TiffInput in{b};
    // 16 bytes for each pixel of this picture, but at least 1 MiB, so that small pictures leave
    // room for the codec's other allocations: 10 × 10 pixels alone would allow just 1600 bytes.
    auto t = tiff_open(in, std::max<tmsize_t>(tmsize_t(1) << 20, tmsize_t(size.width) * size.height * 16));
    if (!t) return Err{std::move(t).error()};
    auto failed = [&]() {
        return Err{in.message.empty() ? std::string("TIFF-Daten sind beschädigt") : in.message};
    };
    TIFF* tif = t->get();
    char emsg[1024] = "";
    if (!TIFFRGBAImageOK(tif, emsg)) return failed();
    TIFFRGBAImage img;
    // The 1 makes the conversion stop at the first error instead of delivering a picture with
    // gaps.
    if (!TIFFRGBAImageBegin(&img, tif, 1, emsg)) return failed();
    // Declared after the handle and so destroyed before it: the RGBA state refers to the open file
    // and must be ended first, on each way out.
    struct End {
        TIFFRGBAImage* i;
        ~End() { TIFFRGBAImageEnd(i); }
    } end{&img};
    img.req_orientation = ORIENTATION_TOPLEFT;
    std::uint32_t unit = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &unit))
        unit = size.height;
    // A file may state 0 rows or far more than the picture has; both are brought into range, as
    // unit is a divisor next. clamp needs a height of at least 1, which decode_image_with_limits
    // has checked.
    unit = std::clamp<std::uint32_t>(unit, 1, size.height);
    // A whole number of strips or tile rows, up to 256 rows where they are thin: 100 gives 2 × 100
    // = 200, while 1000 stays 1 × 1000. Thin strips are read together and a tall one is not split.
    std::uint32_t band = unit * std::max<std::uint32_t>(1, 256 / unit);
    band = std::min(band, size.height);
    // Bottom-up pictures come out of each band turned the right way, the bands themselves from
    // the bottom of the picture upwards.
    bool flipped = img.orientation == ORIENTATION_BOTLEFT || img.orientation == ORIENTATION_BOTRIGHT ||
                   img.orientation == ORIENTATION_LEFTBOT || img.orientation == ORIENTATION_RIGHTBOT;
    RowSink sink(size.width, size.height, 4, factor);
    SK_TRY(sink.start());
    std::vector<std::uint32_t> raster;
    try {
        raster.resize(std::size_t(size.width) * band);
    } catch (const std::bad_alloc&) {
        return Err{std::string("nicht genug Speicher für das Bild")};
    }
    for (std::uint32_t r = 0; r < size.height; r += band) {
        std::uint32_t rows = std::min(band, size.height - r);
        img.row_offset = static_cast<int>(r);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.data(), size.width, rows)) return failed();
        // One 32-bit word per pixel with red in the lowest byte: on this little-endian machine that
        // is already R, G, B, A in memory.
        for (std::uint32_t i = 0; i < rows; ++i) {
            // In a flipped picture the first band read belongs at the bottom. With height 1000 and
            // band 256, r = 0 fills rows 744 to 999, and the last band, r = 768 with 232 rows,
            // fills rows 0 to 231.
            std::uint32_t y = flipped ? size.height - r - rows + i : r + i;
            sink.put(y, reinterpret_cast<const std::uint8_t*>(raster.data() + std::size_t(i) * size.width));
        }
    }
    return sink.finish();
}

// ---- BMP ----

struct BmpHeader {
    std::uint32_t offset = 0;
    std::uint32_t header_size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: rows top to bottom
    std::uint16_t bpp = 0;
    std::uint32_t compression = 0;
    std::uint32_t colors = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
};

Result<BmpHeader, std::string> bmp_header(std::string_view b) {
    if (b.size() < 26) return Err{std::string("BMP-Kopf ist beschädigt")};
    BmpHeader h;
    h.offset = le32(b, 10);
    h.header_size = le32(b, 14);
    // The short header has unsigned 16-bit sides and neither a compression nor a colour count;
    // those fields keep their 0.
    if (h.header_size == 12) {
        h.width = le16(b, 18);
        h.height = le16(b, 20);
        if (b.size() < 26) return Err{std::string("BMP-Kopf ist beschädigt")};
        h.bpp = le16(b, 24);
        return h;
    }
    // Larger headers begin with the same 40 bytes, so they pass through here too.
    if (h.header_size < 40 || b.size() < 14 + std::size_t(40))
        return Err{std::string("BMP-Kopf ist beschädigt")};
    // Both sides are signed in the file. They are held in 64 bits so that even a height of -2^31
    // can be negated in bmp_size.
    h.width = static_cast<std::int32_t>(le32(b, 18));
    h.height = static_cast<std::int32_t>(le32(b, 22));
    h.bpp = le16(b, 28);
    h.compression = le32(b, 30);
    h.colors = le32(b, 46);
    // Here masks describe the pixels. They start at 54 both after a 40-byte header and inside a
    // larger one. The fourth, alpha, is read with compression 6 or from 56 header bytes up.
    if (h.compression == 3 || h.compression == 6) {
        std::size_t n = h.compression == 6 || h.header_size >= 56 ? 4 : 3;
        if (b.size() < 54 + 4 * n) return Err{std::string("BMP-Kopf ist beschädigt")};
        for (std::size_t i = 0; i < n; ++i) h.masks[i] = le32(b, 54 + 4 * i);
    }
    return h;
}

Result<Size, std::string> bmp_size(std::string_view b) {
    auto h = bmp_header(b);
    if (!h) return Err{std::move(h).error()};
    std::int64_t w = h->width, ht = h->height < 0 ? -h->height : h->height;
    // A size that cannot be used becomes 0 × 0, which the range check in decode_image_with_limits
    // refuses with its message on the size.
    if (w <= 0 || ht <= 0 || w > 0xFFFFFFFF || ht > 0xFFFFFFFF) return Size{0, 0};
    return Size{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(ht)};
}

// Counts the zero bits below the mask: 0x03E0 gives 5. Testing m itself ends the loop for a mask
// of 0.
int mask_shift(std::uint32_t m) {
    int s = 0;
    while (m && !(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}
// Stretches the masked bits to 0 to 255, rounding down. Mask 0x7C00 has shift 10 and maximum 31,
// so a field of 16 gives 16 * 255 / 31 = 131 and 31 gives 255. A wide mask needs the 64-bit
// product. A mask of 0 means an absent channel and returns before the division by 0.
std::uint8_t mask_value(std::uint32_t px, std::uint32_t m) {
    if (!m) return 0;
    int s = mask_shift(m);
    std::uint64_t max = m >> s;
    return static_cast<std::uint8_t>(std::uint64_t((px & m) >> s) * 255u / max);
}

Result<Pixels, std::string> bmp_decode(std::string_view b, Size size, std::uint32_t factor) {
    auto hr = bmp_header(b);
    if (!hr) return Err{std::move(hr).error()};
    BmpHeader h = *hr;
    bool core = h.header_size == 12;
    if (h.compression != 0 && h.compression != 3 && h.compression != 6)
        return Err{std::string("BMP-Kompression wird nicht unterstützt")};
    if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
        return Err{std::string("BMP mit ") + std::to_string(h.bpp) + " Bit je Pixel wird nicht unterstützt"};
    if ((h.compression == 3 || h.compression == 6) && h.bpp != 16 && h.bpp != 32)
        return Err{std::string("BMP-Kopf ist beschädigt")};
    // Palette.
    std::vector<std::uint8_t> palette;  // RGB triples
    if (h.bpp <= 8) {
        // A colour count of 0 stands for the full table: 2, 16 or 256 entries at 1, 4 or 8 bits.
        // An index of 8 bits cannot reach more than 256.
        std::uint64_t n = h.colors ? h.colors : (1u << h.bpp);
        if (n > 256) n = 256;
        // The short header has entries of blue, green and red; the larger ones add a fourth byte,
        // which is stepped over. The pushes below turn the order into RGB.
        std::size_t entry = core ? 3 : 4;
        std::uint64_t at = 14 + std::uint64_t(h.header_size);
        if (at + n * entry > b.size()) return Err{std::string("BMP-Farbtabelle ist unvollständig")};
        for (std::uint64_t i = 0; i < n; ++i) {
            std::size_t p = at + i * entry;
            palette.push_back(std::uint8_t(b[p + 2]));
            palette.push_back(std::uint8_t(b[p + 1]));
            palette.push_back(std::uint8_t(b[p]));
        }
    }
    // Without masks of its own a 16-bit picture has five bits per colour, red at the top, and the
    // highest bit is unused.
    if (h.compression == 0 && h.bpp == 16) {
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    }
    // With compression 0 the fourth byte of a 32-bit pixel is not taken as alpha; such a picture
    // comes out opaque with three channels.
    bool alpha = (h.bpp == 16 || h.bpp == 32) && h.masks[3] != 0 && h.compression != 0;
    std::uint8_t n = alpha ? 4 : 3;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    std::uint64_t stride = ((std::uint64_t(h.bpp) * size.width + 31) / 32) * 4;
    // Checked once for all rows, in 64 bits, so that the loop below can read them without tests of
    // its own.
    if (std::uint64_t(h.offset) + stride * size.height > b.size())
        return Err{std::string("BMP-Bilddaten sind unvollständig")};
    RowSink sink(size.width, size.height, n, factor);
    SK_TRY(sink.start());
    std::vector<std::uint8_t> line(std::size_t(size.width) * n);
    bool top_down = h.height < 0;
    // In file order, so that a bottom-up picture is read front to back.
    for (std::uint32_t src_row = 0; src_row < size.height; ++src_row) {
        std::uint32_t y = top_down ? src_row : size.height - 1 - src_row;
        const auto* row = reinterpret_cast<const std::uint8_t*>(b.data()) + h.offset + stride * src_row;
        std::uint8_t* out = line.data();
        for (std::uint32_t x = 0; x < size.width; ++x, out += n) {
            std::uint8_t r = 0, g = 0, bl = 0, a = 255;
            if (h.bpp <= 8) {
                std::uint32_t bit = x * h.bpp;
                std::uint8_t byte = row[bit / 8];
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts the byte by
                // 4 and x = 1 shifts the same byte by 0.
                std::uint32_t idx = (byte >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1);
                // The colour table may be shorter than the index range; an index beyond it paints
                // black.
                if (idx * 3 + 2 < palette.size()) {
                    r = palette[idx * 3];
                    g = palette[idx * 3 + 1];
                    bl = palette[idx * 3 + 2];
                }
            } else if (h.bpp == 24 || (h.bpp == 32 && h.compression == 0)) {
                // Stored as blue, green, red; at 32 bits the step of 4 passes over the last byte.
                const std::uint8_t* p = row + std::size_t(x) * (h.bpp / 8);
                bl = p[0];
                g = p[1];
                r = p[2];
            } else {
                std::uint32_t v = h.bpp == 16
                                      ? std::uint32_t(row[x * 2] | (row[x * 2 + 1] << 8))
                                      : std::uint32_t(row[x * 4]) | (std::uint32_t(row[x * 4 + 1]) << 8) |
                                            (std::uint32_t(row[x * 4 + 2]) << 16) |
                                            (std::uint32_t(row[x * 4 + 3]) << 24);
                r = mask_value(v, h.masks[0]);
                g = mask_value(v, h.masks[1]);
                bl = mask_value(v, h.masks[2]);
                if (alpha) a = mask_value(v, h.masks[3]);
            }
            out[0] = r;
            out[1] = g;
            out[2] = bl;
            if (n == 4) out[3] = a;
        }
        sink.put(y, line.data());
    }
    return sink.finish();
}

void png_write_to_string(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Given explicitly, as libpng's default would treat the io pointer as a FILE.
void png_flush_nothing(png_structp) {}

struct PngFailure {
    std::jmp_buf jump;
    std::string message;
};
void png_fail(png_structp png, png_const_charp msg) {
    auto* f = static_cast<PngFailure*>(png_get_error_ptr(png));
    // The encoder's words are English; they follow the German statement.
    f->message = msg && *msg ? std::string("PNG konnte nicht geschrieben werden (") + msg + ")"
                             : std::string("PNG konnte nicht geschrieben werden");
    // The temporaries of the message ended with the statement above, so the jump passes over no
    // destructor.
    std::longjmp(f->jump, 1);
}
void png_warn(png_structp, png_const_charp) {}

Result<Size, std::string> header_size(Format f, std::string_view b) {
    switch (f) {
        case Format::Png:
            return png_size(b);
        case Format::Jpeg:
            return jpeg_size(b);
        case Format::Gif:
            return gif_size(b);
        case Format::Webp:
            return webp_size(b);
        case Format::Tiff:
            return tiff_size_of(b);
        case Format::Bmp:
            return bmp_size(b);
    }
    return Err{std::string("unbekanntes Bildformat")};
}

// Expects a size already checked against the limits, since the decoders size their rows and sinks
// by it. PNG and JPEG have no case: their bytes are kept, and decode_image_with_limits returns
// before coming here.
Result<Pixels, std::string> decode(Format f, std::string_view b, Size s, std::uint32_t factor) {
    switch (f) {
        case Format::Gif:
            return gif_decode(b, s, factor);
        case Format::Webp:
            return webp_decode(b, s, factor);
        case Format::Tiff:
            return tiff_decode(b, s, factor);
        case Format::Bmp:
            return bmp_decode(b, s, factor);
        default:
            break;
    }
    return Err{std::string("unbekanntes Bildformat")};
}

// Half the size in each direction, each pixel the mean of a 2 × 2 box.
Pixels halve(const Pixels& px) {
    RowSink sink(px.width, px.height, px.channels, 2);
    // Empty Pixels stand for a lack of memory; decode_image_with_limits tells it by the empty
    // data.
    if (!sink.start()) return {};
    for (std::uint32_t y = 0; y < px.height; ++y)
        sink.put(y, reinterpret_cast<const std::uint8_t*>(px.data.data()) +
                        std::size_t(y) * px.width * px.channels);
    return sink.finish();
}

}  // namespace

// Expects 3 or 4 channels and data of width × height × channels bytes. The rows are pointed at and
// not copied, so the pixels must stay in place until png_write_png is done.
Result<std::string, std::string> encode_png(const Pixels& px) {
    std::string out;
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, png_fail, png_warn);
    if (!png) return Err{std::string("PNG konnte nicht geschrieben werden")};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return Err{std::string("PNG konnte nicht geschrieben werden")};
    }
    // Made before setjmp: if it were created later, a jump back would skip its destructor.
    std::vector<png_bytep> rows(px.height);
    if (setjmp(failure.jump)) {
        png_destroy_write_struct(&png, &info);
        return Err{failure.message};
    }
    png_set_write_fn(png, &out, png_write_to_string, png_flush_nothing);
    png_set_IHDR(png, info, px.width, px.height, 8,
                 px.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (std::uint32_t y = 0; y < px.height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(const_cast<char*>(px.data.data())) +
                  std::size_t(y) * px.width * px.channels;
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Result<doc::ImportedImage, ImportError> decode_image_to_data_uri(std::string_view bytes) {
    return decode_image_with_limits(bytes, ImageLimits{});
}

Result<doc::ImportedImage, ImportError> decode_image_with_side_limit(std::string_view bytes,
                                                                     std::uint32_t limit) {
    ImageLimits limits;
    limits.side = limit;
    return decode_image_with_limits(bytes, limits);
}

Result<doc::ImportedImage, ImportError> decode_image_with_limits(std::string_view bytes,
                                                                 const ImageLimits& limits) {
    const std::uint32_t limit = limits.side;
    auto format = sniff(bytes);
    if (!format) return Err{image_error("unbekanntes Bildformat")};
    auto size = header_size(*format, bytes);
    if (!size) return Err{image_error(std::move(size).error())};
    // Must stand before the decoders, which size their buffers by these numbers and count on sides
    // of at least 1.
    if (size->width < 1 || size->width > limit || size->height < 1 || size->height > limit) {
        return Err{message_error("Bildgröße " + std::to_string(size->width) + " × " +
                                 std::to_string(size->height) + " px wird nicht unterstützt (max. " +
                                 std::to_string(limit) + " px je Seite)")};
    }
    doc::ImportedImage out;
    out.width_px = size->width;
    out.height_px = size->height;
    if (*format == Format::Png || *format == Format::Jpeg) {
        if (*format == Format::Png) {
            auto whole = png_verify(bytes);
            if (!whole) return Err{image_error(std::move(whole).error())};
        } else {
            auto whole = jpeg_read(bytes, true);
            if (!whole) return Err{image_error(std::move(whole).error())};
        }
        out.mime = *format == Format::Png ? "image/png" : "image/jpeg";
        out.data = base64_encode(bytes);
        return out;
    }
    // This factor bounds the pixels held in memory; the loop further down bounds the bytes of the
    // finished PNG.
    auto pixels = decode(*format, bytes, *size, shrink_factor(*size, limits.pixels));
    if (!pixels) return Err{image_error(std::move(pixels).error())};
    auto png = encode_png(*pixels);
    if (!png) return Err{image_error(std::move(png).error())};
    // A plan holds its pictures within the size a raster file may have; a picture that does not
    // compress that far is stored smaller until it does.
    while (png->size() > limits.png_bytes && pixels->width > 1 && pixels->height > 1) {
        *pixels = halve(*pixels);
        if (pixels->data.empty()) return Err{image_error("nicht genug Speicher für das Bild")};
        png = encode_png(*pixels);
        if (!png) return Err{image_error(std::move(png).error())};
    }
    out.mime = "image/png";
    out.data = base64_encode(*png);
    return out;
}

namespace {

Result<std::string, ImportError> read_limited(const std::filesystem::path& path, std::uint64_t limit,
                                              const char* too_large) {
    // The size is asked first, so that a file far too large is refused without being read.
    // read_file_limited gets the same limit and reports too_large itself, which covers a file that
    // grew in between.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Err{io_import_error(io_error(errno, path))};
    if (static_cast<std::uint64_t>(st.st_size) > limit) return Err{message_error(too_large)};
    auto bytes = read_file_limited(path, limit);
    if (!bytes) {
        if (bytes.error().too_large) return Err{message_error(too_large)};
        return Err{io_import_error(bytes.error())};
    }
    return std::move(bytes).value();
}

}  // namespace

Result<doc::ImportedImage, ImportError> load_svg_file(const std::filesystem::path& path) {
    auto bytes = read_limited(path, kSvgFileLimit, "SVG ist größer als 10 MB");
    if (!bytes) return Err{std::move(bytes).error()};
    return parse_svg(*bytes);
}

Result<doc::ImportedImage, ImportError> load_image_file(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The extension includes its dot, so .svg has 4 characters. The letters are lowered by hand,
    // which does not depend on the locale.
    if (ext.size() == 4) {
        std::string lower;
        for (char c : ext.substr(1)) lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (lower == "svg") return load_svg_file(path);
    }
    auto bytes = read_limited(path, kRasterFileLimit, "Bild ist größer als 100 MB");
    if (!bytes) return Err{std::move(bytes).error()};
    return decode_image_to_data_uri(*bytes);
}

namespace {

Result<ReducedPicture, std::string> jpeg_reduced(std::string_view b, unsigned steps, std::uint64_t budget) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_warn;
    // Written before any jump and only read after it: kept out of registers.
    Pixels* volatile out = new Pixels();
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete out;
        return Err{std::string(err.message)};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(b.data()),
                 static_cast<unsigned long>(b.size()));
    // APP1 is the marker that carries Exif data. libjpeg discards it unless told to keep it before
    // the header is read.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&cinfo, TRUE);
    // A photo's Exif data may turn it: the web view shows it turned, this decoder would not.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        // APP1 can carry other data too; only a block that opens with Exif is refused.
        if (m->data_length >= 4 && std::memcmp(m->data, "Exif", 4) == 0) {
            jpeg_destroy_decompress(&cinfo);
            delete out;
            return Err{std::string("Foto mit Exif-Angaben")};
        }
    }
    const std::uint32_t w = cinfo.image_width, h = cinfo.image_height;
    const std::uint32_t k = 1u << steps;
    // The budget is measured at the reduced size, because only that is held: 12000 × 9000 at 3
    // steps is 1500 × 1125, about 1.7 million pixels. A progressive picture keeps its coefficients
    // at full size and so has the same extra bound as in jpeg_read.
    const std::uint64_t reduced = std::uint64_t((w + k - 1) / k) * ((h + k - 1) / k);
    if (w < 1 || h < 1 || w > kImageSideLimit || h > kImageSideLimit || reduced > budget ||
        (cinfo.progressive_mode && std::uint64_t(w) * h * cinfo.num_components * 2 > (512u << 20))) {
        jpeg_destroy_decompress(&cinfo);
        delete out;
        return Err{std::string("Bild ist zu groß")};
    }
    cinfo.scale_num = 1;
    // k is 2, 4 or 8, as decode_reduced admits 1 to 3 steps, and libjpeg can scale by each of
    // them. Sides are rounded up: 1001 at k = 4 gives 251.
    cinfo.scale_denom = k;
    // An extension of libjpeg-turbo that delivers RGBA with alpha at 255, so the rows can go into
    // the result unchanged.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    out->width = cinfo.output_width;
    out->height = cinfo.output_height;
    out->channels = 4;
    out->data.resize(std::size_t(out->width) * out->height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(out->data.data()) +
                            std::size_t(cinfo.output_scanline) * out->width * 4};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Built after the last call into the codec, so no jump can pass over its destructor.
    ReducedPicture r{w, h, std::move(*out)};
    delete out;
    return r;
}

// Averages blocks of k × k pixels (fewer at the right and bottom edges), weighted by their opacity so
// that transparent pixels lend no colour.
Pixels box_reduce(const std::string& rgba, std::uint32_t w, std::uint32_t h, std::uint32_t k) {
    Pixels p;
    p.width = (w + k - 1) / k;
    p.height = (h + k - 1) / k;
    p.channels = 4;
    p.data.resize(std::size_t(p.width) * p.height * 4);
    // Five sums per output column: red, green and blue each times alpha, then alpha, then the
    // number of pixels.
    std::vector<std::uint64_t> acc(std::size_t(p.width) * 5);
    for (std::uint32_t by = 0; by < p.height; ++by) {
        std::fill(acc.begin(), acc.end(), 0);
        const std::uint32_t y1 = std::min(h, (by + 1) * k);
        for (std::uint32_t y = by * k; y < y1; ++y) {
            const auto* row = reinterpret_cast<const unsigned char*>(rgba.data()) + std::size_t(y) * w * 4;
            for (std::uint32_t x = 0; x < w; ++x) {
                const unsigned char* px = row + std::size_t(x) * 4;
                std::uint64_t* a = &acc[std::size_t(x / k) * 5];
                a[0] += std::uint64_t(px[0]) * px[3];
                a[1] += std::uint64_t(px[1]) * px[3];
                a[2] += std::uint64_t(px[2]) * px[3];
                a[3] += px[3];
                a[4] += 1;
            }
        }
        for (std::uint32_t bx = 0; bx < p.width; ++bx) {
            const std::uint64_t* a = &acc[std::size_t(bx) * 5];
            unsigned char* o =
                reinterpret_cast<unsigned char*>(p.data.data()) + (std::size_t(by) * p.width + bx) * 4;
            // Colours are divided by the sum of alpha, alpha by the pixel count, both rounded to
            // nearest. Two opaque pixels of red 255 and two transparent ones give red 130050 / 510
            // = 255, not darkened, and alpha (510 + 2) / 4 = 128. A wholly transparent block has
            // no weight and gets colour 0 instead of a division by 0.
            for (int c = 0; c < 3; ++c)
                o[c] = a[3] ? static_cast<unsigned char>((a[c] + a[3] / 2) / a[3]) : 0;
            o[3] = static_cast<unsigned char>((a[3] + a[4] / 2) / a[4]);
        }
    }
    return p;
}

Result<ReducedPicture, std::string> png_reduced(std::string_view b, unsigned steps, std::uint64_t budget) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, b.data(), b.size()))
        return Err{std::string("PNG-Daten sind beschädigt")};
    const std::uint32_t w = image.width, h = image.height;
    // Here the budget applies to the full size, as the whole picture is decoded before box_reduce
    // shrinks it; jpeg_reduced measures the reduced size.
    if (w < 1 || h < 1 || w > kImageSideLimit || h > kImageSideLimit || std::uint64_t(w) * h > budget) {
        png_image_free(&image);
        return Err{std::string("Bild ist zu groß")};
    }
    // Must be set before PNG_IMAGE_SIZE, which depends on it. libpng then converts palette, grey
    // and 16-bit pictures to 8-bit RGBA itself.
    image.format = PNG_FORMAT_RGBA;
    std::string rgba(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return Err{std::string("PNG-Daten sind beschädigt")};
    }
    return ReducedPicture{w, h, box_reduce(rgba, w, h, 1u << steps)};
}

}  // namespace

Result<ReducedPicture, std::string> decode_reduced(std::string_view bytes, unsigned steps,
                                                   std::uint64_t pixel_budget) {
    // Keeps the block side 1 << steps at 2, 4 or 8, the scales that jpeg_reduced hands to libjpeg.
    if (steps < 1 || steps > 3) return Err{std::string("ungültige Verkleinerung")};
    auto f = sniff(bytes);
    // An unknown format is nullopt, which equals neither value and so ends at the message below.
    if (f == Format::Jpeg) return jpeg_reduced(bytes, steps, pixel_budget);
    if (f == Format::Png) return png_reduced(bytes, steps, pixel_budget);
    return Err{std::string("nur PNG und JPEG werden verkleinert gelesen")};
}

}  // namespace sk::imp
