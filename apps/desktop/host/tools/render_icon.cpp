// Build step: renders the program's SVG icon as a square PNG with a transparent background, one size
// per call. Usage: render_icon SVG PIXELS OUT_PNG

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Loads the SVG, draws it into a square image and writes that as a PNG. Exit code 2 means wrong
// arguments; 1 means that loading, drawing or writing failed.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_icon SVG PIXELS OUT_PNG\n");
        return 2;
    }
    // Text that does not start with a number becomes 0 and is caught by the range check.
    const int px = std::atoi(argv[2]);
    if (px < 1 || px > 4096) {
        std::fprintf(stderr, "render_icon: bad size %s\n", argv[2]);
        return 2;
    }
    GError* error = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_file(argv[1], &error);
    if (!svg) {
        std::fprintf(stderr, "render_icon: %s: %s\n", argv[1], error ? error->message : "unreadable");
        return 1;
    }
    // A new image surface starts fully transparent, so the background needs no clearing.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(px), static_cast<double>(px)};
    bool ok = rsvg_handle_render_document(svg, cr, &viewport, &error);
    if (!ok) std::fprintf(stderr, "render_icon: %s: %s\n", argv[1], error ? error->message : "not drawn");
    cairo_destroy(cr);
    // Skipped after a failed drawing, so no incomplete icon is written.
    if (ok && cairo_surface_write_to_png(surface, argv[3]) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", argv[3]);
        ok = false;
    }
    cairo_surface_destroy(surface);
    g_object_unref(svg);
    // Still null when librsvg reported no error.
    if (error) g_error_free(error);
    return ok ? 0 : 1;
}
