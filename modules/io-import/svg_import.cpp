// SVG through librsvg and back out through cairo's SVG surface: what reaches the plan is what the
// parser understood, drawn again (texts as glyph outlines, no scripts, no outside references).

#include <cairo-svg.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>

#include "base/base64.hpp"
#include "base/svg_message.hpp"
#include "io-import/image_import.hpp"

namespace sk::imp {

namespace {

struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The XML parser's messages end in a line feed; the text goes into a one-line German message.
std::string gerror_text(GError* e, const char* fallback) {
    std::string out = e && e->message ? e->message : fallback;
    if (e) g_error_free(e);
    while (!out.empty() &&
           (out.back() == ' ' || out.back() == '\t' || out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out.empty() ? fallback : out;
}

// Why the parser refused the file, in German; without a message of its own, that it gave none.
std::string parser_refusal(GError* e) {
    bool said = e && e->message && *e->message;
    std::string text = gerror_text(e, "unbekannter Fehler");
    return said ? svg_parser_message(text) : text;
}

// The document's own size: its width and height in absolute units, else those of its view box.
bool document_size(RsvgHandle* h, double& w, double& ht) {
    if (rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &ht)) return true;
    gboolean has_w = FALSE, has_h = FALSE, has_vb = FALSE;
    RsvgLength lw, lh;
    RsvgRectangle vb;
    rsvg_handle_get_intrinsic_dimensions(h, &has_w, &lw, &has_h, &lh, &has_vb, &vb);
    if (!has_vb) return false;
    w = vb.width;
    ht = vb.height;
    return true;
}

}  // namespace

Result<doc::ImportedImage, ImportError> parse_svg(std::string_view bytes) {
    GError* error = nullptr;
    // From memory and without a base file: librsvg then resolves no reference outside the document.
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error));
    if (!handle) return Err{image_error("SVG ungültig: " + parser_refusal(error))};
    rsvg_handle_set_dpi(handle.get(), 96.0);

    double w = 0, h = 0;
    if (!document_size(handle.get(), w, h)) w = h = 0;
    float wf = static_cast<float>(w), hf = static_cast<float>(h);
    if (!(wf > 0) || !(hf > 0) || !std::isfinite(wf) || !std::isfinite(hf))
        return Err{image_error("SVG hat keine Größe")};

    std::string svg;
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(append_to_string, &svg, w, h);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, w, h};
    gboolean drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (!drawn) return Err{image_error("SVG ungültig: " + parser_refusal(error))};
    if (status != CAIRO_STATUS_SUCCESS)
        return Err{image_error(status == CAIRO_STATUS_NO_MEMORY
                                   ? std::string("SVG konnte nicht geschrieben werden: Speicher reicht nicht")
                                   : std::string("SVG konnte nicht geschrieben werden (") +
                                         cairo_status_to_string(status) + ")")};

    float f = 1000.0f / std::max(wf, hf);
    auto side = [&](float v) {
        float r = std::round(v * f);  // halves away from zero
        return r < 1 ? 1u : static_cast<std::uint32_t>(r);
    };
    doc::ImportedImage out;
    out.mime = "image/svg+xml";
    out.data = base64_encode(svg);
    out.width_px = side(wf);
    out.height_px = side(hf);
    return out;
}

}  // namespace sk::imp
