#pragma once
// DXF drawings into plan entities: every drawable object becomes a hairline polyline or a single-line
// text on one imported layer per DXF layer, blocks expanded, mirrored so that Y points down, scaled
// to millimetres and shifted to start at (0, 0).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "io-import/dxf_reader.hpp"
#include "io-import/import_error.hpp"
#include "model/document/command_records.hpp"

namespace sk::imp {

inline constexpr std::uint64_t kDxfFileLimit = 209'715'200;
inline constexpr std::uint64_t kDxfEntityLimit = 200'000;
inline constexpr std::uint32_t kDxfBlockDepthLimit = 8;
inline constexpr double kDxfArrayLimit = 100;
// Bounds on the work behind one import: entities visited while expanding blocks, and points made.
// A drawing of plain objects stays far below both; only block arrays nested into each other or
// polylines with millions of curved vertices reach them.
// Every cell of a block array counts as one visit, whether its block holds anything or not.
inline constexpr std::uint64_t kDxfVisitLimit = 2'000'000;
inline constexpr std::uint64_t kDxfPointLimit = 20'000'000;
// Largest coordinate, text size or extent in world millimetres that an imported object may have
// (a million kilometres): beyond it a drawing holds a broken number, not a building. Objects outside
// it, and objects with a value that is not a number, are left out with a counted warning.
inline constexpr double kDxfCoordinateLimit = 1e12;

// What the objects of one drawing may take of a plan's document text (the text a plan file holds,
// whose reader stops at 256 MiB): all but 32 MiB, which hold the rest of even a large plan (a
// floor of 100,000 objects of every kind takes 21 MB). A larger drawing is refused by the import,
// before anyone works on it, instead of by every later save.
inline constexpr std::uint64_t kDxfDocumentBudget = 234'881'024;  // 224 MiB

// The bounds of one import; the program uses the defaults, the fuzz target smaller ones.
struct DxfLimits {
    std::uint64_t entities = kDxfEntityLimit;
    std::uint64_t visits = kDxfVisitLimit;
    std::uint64_t points = kDxfPointLimit;
    std::uint64_t document_bytes = kDxfDocumentBudget;
};

// The bytes that imported layers take in a plan's document text: their compact JSON, as the
// plan file writes it.
std::uint64_t imported_document_bytes(const std::vector<doc::ImportedLayer>& layers);

// The refusal of a drawing whose objects would take `bytes` of a plan's document text where
// `budget` is what one drawing may take; it says what would fit.
ImportError drawing_too_large(std::uint64_t entities, std::uint64_t bytes, std::uint64_t budget);

// Affine map (x, y) → (a·x + c·y + e, b·x + d·y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    doc::Point apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
};
// t ∘ l: l first, then t.
Affine compose(const Affine& t, const Affine& l);

struct DxfImportState {
    DxfLimits limits;
    std::map<std::string, const DxfBlock*, std::less<>> blocks;
    std::map<std::string, std::vector<doc::Entity>, std::less<>> layers;
    std::map<std::string, std::uint64_t, std::less<>> warnings;
    std::uint64_t entity_count = 0;
    std::uint64_t visits = 0;
    std::uint64_t points = 0;
};

// The warnings of objects left out for broken numbers, and of a file cut short.
inline constexpr const char* kDxfBadNumberWarning = "Objekt mit ungültigen Koordinaten übersprungen";
inline constexpr const char* kDxfIncompleteWarning =
    "Die Datei ist unvollständig (ihr Ende fehlt); importiert wurde der lesbare Teil";
inline constexpr const char* kDxfIsDwgError =
    "Die Datei ist eine DWG-Zeichnung, keine DXF-Datei; bitte über „Import → DWG-Zeichnung…“ öffnen";
inline constexpr const char* kDxfIncompleteError =
    "Die Datei ist unvollständig (ihr Ende fehlt) und enthält keine importierbaren Objekte";

// The progress hears the bytes read (stage "read") and the entities converted (stage "convert");
// once it is cancelled the import stops at its next look and fails with kDxfCancelled.
Result<doc::DxfImport, ImportError> import_dxf_file(const std::filesystem::path& path, double unitless_mm,
                                                    const Progress& progress = {});
// The conversion of a read drawing.
Result<doc::DxfImport, ImportError> convert_dxf_units(const DxfDrawing& drawing, double unitless_mm,
                                                      const DxfLimits& limits = {},
                                                      const Progress& progress = {});
// Reading and conversion of a whole file's bytes.
Result<doc::DxfImport, ImportError> import_dxf_bytes(std::string_view bytes, double unitless_mm,
                                                     const DxfLimits& limits = {},
                                                     const Progress& progress = {});

Result<void, ImportError> map_dxf_entities(const DxfEntity& entity, const Affine& t,
                                           const std::string* inherited, std::uint32_t depth,
                                           DxfImportState& state);
Result<void, ImportError> check_import_object_limit(DxfImportState& state, const std::string& layer,
                                                    doc::Entity entity);
void add_import_warning(DxfImportState& state, const std::string& text);
std::vector<doc::Point> bulge_polyline_points(const std::vector<DxfVertex>& vertices, bool closed,
                                              const Affine& t);
std::vector<doc::Point> dxf_arc_points(double cx, double cy, double r, double start, double end,
                                       std::uint32_t n, const Affine& t);
std::vector<doc::Point> dxf_ellipse_points(double cx, double cy, double mx, double my, double ratio,
                                           double start, double end, std::uint32_t n, const Affine& t);
Result<void, ImportError> make_dxf_text(DxfImportState& state, const std::string& layer, const Affine& t,
                                        double x, double y, std::string_view text, double height,
                                        double rotation_deg);
std::string clean_mtext(std::string_view text);
std::vector<std::string> summarize_import_warnings(
    const std::map<std::string, std::uint64_t, std::less<>>& counter);

}  // namespace sk::imp
