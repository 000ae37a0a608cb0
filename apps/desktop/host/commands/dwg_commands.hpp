#pragma once
// The DWG import job and the choice of its converter program.

#include <filesystem>
#include <optional>
#include <stop_token>

#include "commands/command_table.hpp"
#include "commands/service_state.hpp"
#include "io-import/dwg_import.hpp"

namespace sk::cmd {

// The converter that an import would use now: the stored choice and the bundled copy's path are
// copied under their locks, one at a time, and the search runs with no lock held.
std::optional<doc::DwgConverter> lookup_dwg_converter(ServiceState& svc, const imp::ConverterSearch& search);

// The body of set_dwg_converter: stores a recognised program as the choice and writes the settings.
Result<doc::DwgConverter, CommandError> choose_dwg_converter(ServiceState& svc, const std::string& path);

// The body of import_dwg, with the converter runner and the search handed in (the program passes
// the real child process and this system's places).
Result<doc::DxfImport, CommandError> import_dwg(ServiceState& svc, const std::string& path,
                                                std::optional<double> unitless_mm,
                                                const imp::ConverterSearch& search,
                                                const imp::ConverterRunner& run,
                                                const Progress& progress = {});

// The folder below which every import makes its work folder: $TMPDIR when absolute, else /tmp.
std::filesystem::path temp_root();

// The converter as a child process: no shell, no window, null standard streams, its own process
// group, stopped after the time limit or once the stop is requested.
imp::ConverterRunner child_process_runner(std::stop_token stop = {});

void add_dwg_commands(CommandTable& table);

}  // namespace sk::cmd
