#pragma once
// The commands that read foreign drawings and pictures for the open plan: DXF, DWG (through an
// outside converter), raster images, SVG and PDF backgrounds. They only convert and answer; the
// user interface places the result.

#include <optional>

#include "commands/command_table.hpp"

namespace sk::cmd {

// The millimetres of one drawing unit for drawings that name no unit: the given value when it is a
// positive finite number, else 1.
double unitless_factor(std::optional<double> unitless_mm);

void add_import_commands(CommandTable& table);

}  // namespace sk::cmd
