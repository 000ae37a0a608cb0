#include "export/page_export.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>
#include <poppler.h>
#include <zlib.h>

#include <cmath>
#include <span>
#include <string>

#include "base/svg_message.hpp"
#include "export/fonts.hpp"

namespace sk::exports {

ParsedPage::ParsedPage(RsvgHandle* handle, double width, double height)
    : handle_(handle), width_(width), height_(height) {}
ParsedPage::ParsedPage(ParsedPage&& o) noexcept : handle_(o.handle_), width_(o.width_), height_(o.height_) {
    o.handle_ = nullptr;
}
ParsedPage& ParsedPage::operator=(ParsedPage&& o) noexcept {
    if (this != &o) {
        if (handle_ != nullptr) g_object_unref(handle_);
        handle_ = o.handle_;
        width_ = o.width_;
        height_ = o.height_;
        o.handle_ = nullptr;
    }
    return *this;
}
ParsedPage::~ParsedPage() {
    if (handle_ != nullptr) g_object_unref(handle_);
}

namespace {

constexpr double kCssPxPerInch = 96.0;

bool sheet_size_ok(float side) { return side > 0.0f && side <= kMaxSheetMm; }

std::string take_message(GError* error, const char* fallback) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : fallback;
    if (error != nullptr) g_error_free(error);
    // The XML parser ends its messages with a line feed; the text goes into a sentence of ours.
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? std::string(fallback) : text;
}

// Parses from memory with no base location, so the drawing can reach no file or address outside
// itself. The page comes from our own renderer, which merges all strokes of one pen into one path: on
// an imported drawing of some thousand circles that one attribute passes the XML parser's 10 MB
// default, so the parser's size limits are lifted here; the text is in memory as a whole already and
// the parser only walks it. Files from elsewhere never come this way.
Result<ParsedPage, std::string> parse_svg(const doc::PageSvg& page) {
    const FontDatabase& fonts = shared_font_database();
    RsvgHandle* handle = rsvg_handle_new_with_flags(RSVG_HANDLE_FLAG_UNLIMITED);
    GError* error = nullptr;
    GInputStream* stream =
        g_memory_input_stream_new_from_data(page.svg.data(), static_cast<gssize>(page.svg.size()), nullptr);
    gboolean read = rsvg_handle_read_stream_sync(handle, stream, nullptr, &error);
    g_object_unref(stream);
    if (!read) {
        g_object_unref(handle);
        bool said = error != nullptr && error->message != nullptr;
        std::string text = take_message(error, "unbekannter Fehler");
        return Err{said ? svg_parser_message(text) : text};
    }
    // The stylesheet applies to a loaded drawing and cascades it again.
    if (!rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(fonts.default_family_css.data()),
                                    fonts.default_family_css.size(), &error)) {
        g_object_unref(handle);
        return Err{"Stilvorgabe abgelehnt (" + take_message(error, "ohne Angabe") + ")"};
    }
    rsvg_handle_set_dpi(handle, kCssPxPerInch);

    double w = 0.0, h = 0.0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        gboolean has_w = FALSE, has_h = FALSE, has_vb = FALSE;
        RsvgLength lw, lh;
        RsvgRectangle vb;
        rsvg_handle_get_intrinsic_dimensions(handle, &has_w, &lw, &has_h, &lh, &has_vb, &vb);
        if (has_vb) {
            w = vb.width;
            h = vb.height;
        } else {
            // Without a size of its own the drawing is taken at sheet millimetres.
            w = static_cast<double>(page.width_mm) / 25.4 * kCssPxPerInch;
            h = static_cast<double>(page.height_mm) / 25.4 * kCssPxPerInch;
        }
    }
    if (!(w > 0.0 && h > 0.0 && std::isfinite(w) && std::isfinite(h))) {
        g_object_unref(handle);
        return Err{std::string("das SVG hat keine gültige Größe")};
    }
    return ParsedPage(handle, w, h);
}

// Draws the whole drawing into the rectangle (0, 0, width, height) of the context, stretched to fill it.
bool draw_page(cairo_t* cr, const ParsedPage& page, double width, double height) {
    cairo_save(cr);
    cairo_scale(cr, width / page.width(), height / page.height());
    RsvgRectangle viewport{0.0, 0.0, page.width(), page.height()};
    GError* error = nullptr;
    gboolean ok = rsvg_handle_render_document(page.handle(), cr, &viewport, &error);
    if (error != nullptr) g_error_free(error);
    cairo_restore(cr);
    return ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

struct PdfSink {
    std::string bytes;
    const Progress* progress = nullptr;
};

// cairo writes most of a large page only when the page is finished; a cancel seen here makes it
// give up the rest of its writing.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<PdfSink*>(closure);
    if (sink->progress && sink->progress->stopped()) return CAIRO_STATUS_WRITE_ERROR;
    sink->bytes.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Cairo names its failures in English; running out of memory is the one a user can act on.
std::string cairo_failure(cairo_status_t status) {
    if (status == CAIRO_STATUS_NO_MEMORY) return "Speicher reicht nicht";
    return std::string("Fehler der Grafikbibliothek (") + cairo_status_to_string(status) + ")";
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// Cairo writes no resolution into its PNG, so viewers, office programs and print shops take the
// image at 72 or 96 dpi and show a 300 dpi sheet three or four times too large. A pHYs chunk (pixels
// per metre) goes right behind the header, where it must stand before the image data.
std::string with_resolution(std::string png, float dpi) {
    constexpr std::size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;  // signature and the whole IHDR chunk
    if (png.size() < kAfterHeader || png.compare(12, 4, "IHDR") != 0) return png;
    auto per_metre = static_cast<std::uint32_t>(std::lround(static_cast<double>(dpi) / 0.0254));
    std::string chunk;
    put_u32(chunk, 9);
    chunk += "pHYs";
    put_u32(chunk, per_metre);
    put_u32(chunk, per_metre);
    chunk.push_back(1);  // unit: metre
    auto crc =
        crc32(0L, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4));
    put_u32(chunk, static_cast<std::uint32_t>(crc));
    png.insert(kAfterHeader, chunk);
    return png;
}

// The PDF of parsed pages; texts stay text, their fonts embedded.
Result<std::string, ExportError> render_pdf(std::span<const doc::PageSvg> pages,
                                            std::span<const ParsedPage> parsed, std::string_view title,
                                            const Progress& progress = {}) {
    use_shared_fonts_on_this_thread();

    PdfSink sink;
    sink.progress = &progress;
    std::string& bytes = sink.bytes;
    auto page_pt = [&](std::size_t i) {
        return std::pair{static_cast<double>(pages[i].width_mm * kPtPerMm),
                         static_cast<double>(pages[i].height_mm * kPtPerMm)};
    };
    auto [w0, h0] = page_pt(0);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_bytes, &sink, w0, h0);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Err{ExportError::invalid("Blattgröße")};
    }
    std::string title_text(title);
    if (!title_text.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title_text.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Skarvell");
    cairo_t* cr = cairo_create(surface);

    auto fail = [&](ExportError e) -> Result<std::string, ExportError> {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return Err{std::move(e)};
    };
    const std::uint64_t count = pages.size();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (progress.stopped()) return fail(ExportError::pdf(kExportCancelled));
        progress.step("pages", i, count);
        auto [w, h] = page_pt(i);
        if (i > 0) {
            cairo_pdf_surface_set_size(surface, w, h);
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
                return fail(ExportError::invalid("Blattgröße"));
        }
        if (!draw_page(cr, parsed[i], w, h))
            return fail(ExportError::pdf("SVG konnte nicht gezeichnet werden"));
        cairo_show_page(cr);
    }
    // Every page is drawn; finishing writes out what the pages hold, for a large page the longest step.
    progress.step("pages", count, count);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (progress.stopped()) return Err{ExportError::pdf(kExportCancelled)};
    if (status != CAIRO_STATUS_SUCCESS) return Err{ExportError::pdf(cairo_failure(status))};
    return bytes;
}

// Draws the first page of a PDF into the rectangle (0, 0, width, height) of the context.
bool draw_pdf_page(cairo_t* cr, const std::string& pdf, double width, double height) {
    GBytes* data = g_bytes_new_static(pdf.data(), pdf.size());
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &error);
    g_bytes_unref(data);
    if (error != nullptr) g_error_free(error);
    if (document == nullptr) return false;
    PopplerPage* first = poppler_document_get_page(document, 0);
    bool ok = false;
    if (first != nullptr) {
        double w = 0.0, h = 0.0;
        poppler_page_get_size(first, &w, &h);
        if (w > 0.0 && h > 0.0) {
            cairo_save(cr);
            cairo_scale(cr, width / w, height / h);
            poppler_page_render(first, cr);
            cairo_restore(cr);
            ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        }
        g_object_unref(first);
    }
    g_object_unref(document);
    return ok;
}

}  // namespace

Result<ParsedPage, ExportError> check_page_size(std::uint32_t page_number, const doc::PageSvg& page) {
    if (!sheet_size_ok(page.width_mm) || !sheet_size_ok(page.height_mm)) {
        return Err{ExportError::invalid("Seite " + std::to_string(page_number) + ": Blattgröße " +
                                        shortest_text(page.width_mm) + " × " + shortest_text(page.height_mm) +
                                        " mm")};
    }
    auto parsed = parse_svg(page);
    if (!parsed) return Err{ExportError::svg(page_number, std::move(parsed).error())};
    return std::move(parsed).value();
}

Result<std::vector<ParsedPage>, ExportError> parse_page_svgs(const std::vector<doc::PageSvg>& pages,
                                                             const Progress& progress) {
    std::vector<ParsedPage> out;
    out.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (progress.stopped()) return Err{ExportError::pdf(kExportCancelled)};
        progress.step("parse", i, pages.size());
        auto parsed = check_page_size(static_cast<std::uint32_t>(i + 1), pages[i]);
        if (!parsed) return Err{std::move(parsed).error()};
        out.push_back(std::move(parsed).value());
    }
    return out;
}

Result<std::string, ExportError> export_pdf_pages(const std::vector<doc::PageSvg>& pages,
                                                  std::string_view title, const Progress& progress) {
    if (pages.empty()) return Err{ExportError::invalid("keine Seiten")};
    auto parsed = parse_page_svgs(pages, progress);
    if (!parsed) return Err{std::move(parsed).error()};
    return render_pdf(pages, *parsed, title, progress);
}

std::int64_t png_pixels(float side_mm, float dpi) {
    float px = std::round(side_mm / 25.4f * dpi);
    if (!(px >= 1.0f)) return 1;
    return static_cast<std::int64_t>(px);
}

Result<std::string, ExportError> export_png_page(const doc::PageSvg& page, float dpi) {
    if (!(std::isfinite(dpi) && dpi >= kMinDpi && dpi <= kMaxDpi)) {
        return Err{ExportError::invalid("Auflösung " + shortest_text(dpi) + " dpi (erlaubt 36–1200)")};
    }
    auto parsed = check_page_size(1, page);
    if (!parsed) return Err{std::move(parsed).error()};

    std::int64_t pw = png_pixels(page.width_mm, dpi);
    std::int64_t ph = png_pixels(page.height_mm, dpi);
    if (pw > kMaxPngSide || ph > kMaxPngSide) {
        return Err{ExportError::image(std::to_string(pw) + " × " + std::to_string(ph) +
                                      " px ist zu groß – bitte eine kleinere Auflösung wählen")};
    }
    // The image is drawn from the page's PDF, not from the SVG directly. The parser lays text out in
    // the drawing's own units, and a sign writes its letters at a fraction of a unit inside a group
    // scaled up a thousandfold; on an image surface the glyph outlines are then taken at that tiny
    // size, on FreeType's 1/64 grid, and come out broken and unevenly set at any resolution (hinting
    // plays no part). A PDF embeds the fonts whole, so its letters are drawn at their final size, and
    // the PNG shows what the PDF shows.
    std::vector<ParsedPage> one;
    one.push_back(std::move(parsed).value());
    auto pdf = render_pdf(std::span(&page, 1), one, "");
    if (!pdf) return Err{ExportError::image("SVG konnte nicht gezeichnet werden")};

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph));
    cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Err{ExportError::image(cairo_failure(status))};
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    bool drawn = draw_pdf_page(cr, *pdf, static_cast<double>(pw), static_cast<double>(ph));
    cairo_destroy(cr);
    if (!drawn) {
        cairo_surface_destroy(surface);
        return Err{ExportError::image("SVG konnte nicht gezeichnet werden")};
    }
    std::string bytes;
    status = cairo_surface_write_to_png_stream(surface, append_bytes, &bytes);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return Err{ExportError::image(cairo_failure(status))};
    return with_resolution(std::move(bytes), dpi);
}

}  // namespace sk::exports
