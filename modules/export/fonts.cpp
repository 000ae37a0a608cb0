#include "export/fonts.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <mutex>

namespace sk::exports {

namespace {

// Rules run in this order on every pattern: a generic family first gains its Windows family, which
// the next rules then turn into the installed one.
constexpr char kRules[] = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>sans-serif</family><prefer><family>Segoe UI</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>Times New Roman</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>Courier New</family></prefer></alias>
  <alias binding="same"><family>cursive</family><prefer><family>Comic Sans MS</family></prefer></alias>
  <alias binding="same"><family>fantasy</family><prefer><family>Impact</family></prefer></alias>
  <alias binding="same"><family>Segoe UI</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>Arial</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Times New Roman</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>Courier New</family><prefer><family>Liberation Mono</family></prefer></alias>
</fontconfig>
)";

// User-origin rules outrank presentation attributes in the parser's cascade, so the rule leaves a
// root that names its own family alone; style attributes and the drawing's own sheets outrank it anyway.
constexpr std::string_view kDefaultFamilyCss = ":root:not([font-family]) { font-family: \"Segoe UI\"; }";

FontDatabase build() {
    FontDatabase db;
    db.default_family_css = kDefaultFamilyCss;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return db;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRules), FcTrue)) {
        FcConfigDestroy(config);
        return db;
    }
    // Text layout made later anywhere in the process starts from this set as well.
    FcConfigSetCurrent(config);
    db.config = config;
    return db;
}

}  // namespace

const FontDatabase& shared_font_database() {
    static std::once_flag once;
    static FontDatabase db;
    std::call_once(once, [] { db = build(); });
    return db;
}

void use_shared_fonts_on_this_thread() {
    const FontDatabase& db = shared_font_database();
    if (db.config == nullptr) return;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (map == nullptr || !PANGO_IS_FC_FONT_MAP(map)) return;
    PangoFcFontMap* fc = PANGO_FC_FONT_MAP(map);
    if (pango_fc_font_map_get_config(fc) != db.config) pango_fc_font_map_set_config(fc, db.config);
}

}  // namespace sk::exports
