#pragma once
// The drawing of a page as a DXF file for CAD programs: one DXF layer per plan layer, holding
// polylines and single-line texts in world millimetres (AutoCAD 2013 text format, millimetre units).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "export/export_error.hpp"
#include "model/document/command_records.hpp"

namespace sk::exports {

inline constexpr std::uint64_t kMaxDxfItems = 500000;

struct DxfDrawing {
    std::string text;  // the whole file
    std::uint64_t entity_count = 0;
};

// A plan layer's name as a DXF layer name: umlauts spelt out, "&" as "und", other characters
// outside [A-Za-z0-9$_-] as "_", runs of "_" collapsed and trimmed; "Ebene" when nothing is left.
std::string dxf_layer_name(std::string_view name);

// The file's text and the number of entities written; unusable items are left out silently.
Result<DxfDrawing, ExportError> primitives_to_dxf(const std::vector<doc::PrimitiveLayer>& layers);

// Builds the drawing and replaces the file at path with it.
Result<doc::DxfExportReport, ExportError> export_dxf_file(const std::vector<doc::PrimitiveLayer>& layers,
                                                          const std::filesystem::path& path);

}  // namespace sk::exports
