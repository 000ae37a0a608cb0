#pragma once
// The commands that read foreign drawings and pictures for the open plan: DXF, DWG (through an
// outside converter), raster images, SVG and PDF backgrounds. They only convert and answer; the
// user interface places the result.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "commands/command_table.hpp"

namespace sk::cmd {

// The millimetres of one drawing unit for drawings that name no unit: the given value when it is a
// positive finite number, else 1.
double unitless_factor(std::optional<double> unitless_mm);

inline constexpr std::uint64_t kPdfFileLimit = 209'715'200;

// The PDF file's bytes unchanged, after the checks of its name, size and first bytes; the page is
// chosen and rasterised by the user interface.
Outcome read_pdf(const std::filesystem::path& path);

void add_import_commands(CommandTable& table);

}  // namespace sk::cmd
