#pragma once
// Our reader of DXF drawings, text and binary. It delivers only what the import converts: the unit
// header, the model and paper space entities in file order and the blocks, each entity with the
// group values the conversion looks at. Everything else in the file is passed over.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/progress.hpp"
#include "base/result.hpp"

namespace sk::imp {

// One kept group of an entity: its code and its value (numbers parsed, texts as UTF-8).
struct DxfTag {
    int code = 0;
    double num = 0.0;
    std::string text;
};

struct DxfVertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

struct DxfEntity {
    std::string type;                 // as written, e.g. "LINE"
    std::string layer = "0";          // group 8; DXF's default layer when absent
    bool paper_space = false;         // group 67 = 1
    std::vector<DxfTag> tags;         // the kept groups in file order
    std::vector<DxfVertex> vertices;  // a POLYLINE's VERTEX entities

    const DxfTag* find(int code) const;
    double number(int code, double fallback) const;
    std::string_view text(int code) const;
};

struct DxfBlock {
    std::string name;
    double base_x = 0.0;
    double base_y = 0.0;
    std::vector<DxfEntity> entities;
};

struct DxfDrawing {
    std::optional<std::int64_t> insunits;  // header $INSUNITS
    std::vector<DxfEntity> entities;       // ENTITIES section
    std::vector<DxfBlock> blocks;          // BLOCKS section, in file order
    // The file reached its end marker. A file cut short (a failed download, a full disk) ends
    // without it; the entity it was cut in is left out, everything before it is kept.
    bool complete = false;
};

// The reader's bounds: a drawing beyond them is refused rather than held in memory.
inline constexpr std::size_t kDxfMaxEntities = 4'000'000;
inline constexpr std::size_t kDxfMaxVertices = 20'000'000;
// Entities between two looks at the progress: often enough for a smooth bar, rare enough to cost
// nothing against the reading itself.
inline constexpr std::size_t kDxfProgressEvery = 2048;
inline constexpr const char* kDxfCancelled = "Import abgebrochen";

// Reads a whole DXF file's bytes. The message of a failure is German and names the line (text
// DXF) or the byte offset (binary DXF).
// Reports the bytes read as stage "read" every few thousand entities, and stops there with
// kDxfCancelled once the progress is cancelled.
Result<DxfDrawing, std::string> read_dxf(std::string_view bytes, const Progress& progress = {});

// Windows-1252 bytes as UTF-8 (the five unassigned bytes become U+FFFD).
std::string cp1252_to_utf8(std::string_view bytes);
// Valid UTF-8 kept, every invalid byte replaced by U+FFFD.
std::string sanitize_utf8(std::string_view bytes);
// DXF's escapes "\U+XXXX" replaced by the characters they name.
std::string decode_unicode_escapes(std::string_view text);

}  // namespace sk::imp
