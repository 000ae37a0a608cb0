#pragma once
// The one font set of all page exports, built on first use and shared by every later export of the
// process. Loading the installed fonts is the expensive step, so it happens once.
//
// The drawing names the Windows families "Segoe UI" and "Arial"; they are not installed here, so our
// own rules map them to the installed families the web view also shows (DejaVu Sans, Liberation
// Sans). The generic "sans-serif" means "Segoe UI", like text that names no family at all.

#include <string_view>

typedef struct _FcConfig FcConfig;

namespace sk::exports {

struct FontDatabase {
    FcConfig* config = nullptr;  // null when fontconfig could not be set up; rendering then uses its default
    // A user-origin stylesheet that gives text without a family of its own the default family.
    std::string_view default_family_css;
};

// Safe to call from any thread; a call during the first creation waits for it.
const FontDatabase& shared_font_database();

// Points the calling thread's text layout at the shared font set (each thread keeps its own font map).
void use_shared_fonts_on_this_thread();

}  // namespace sk::exports
