#pragma once
// DWG drawings through an outside converter: the ODA File Converter or LibreDWG's dwg2dxf turns a
// copy of the drawing into DXF in a private work folder, three kinds of content that trip up DXF
// readers are removed from its output, and the DXF import does the rest.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/progress.hpp"
#include "base/result.hpp"
#include "io-import/import_error.hpp"
#include "model/document/command_records.hpp"

namespace sk::imp {

inline constexpr std::uint64_t kDwgFileLimit = 209'715'200;
inline constexpr std::chrono::seconds kConverterTimeLimit{180};

// "ODA File Converter", "LibreDWG (in Skarvell enthalten)" or "LibreDWG dwg2dxf".
std::string converter_label(const doc::DwgConverter& converter);

// The kind by the file name (the stem, ASCII letters lower-cased, begins with "odafileconverter" or
// "dwg2dxf"), for a path that names an executable regular file; bundled is false.
std::optional<doc::DwgConverter> match_converter_name(const std::filesystem::path& path);

// Where converters are looked for besides the configured one and the bundled copy.
struct ConverterSearch {
    std::vector<std::filesystem::path> install_roots;  // each with "ODA" and "LibreDWG"/"libredwg" below
    std::optional<std::string> path_variable;          // PATH; only its absolute folders count
    // /opt and the PATH of this process.
    static ConverterSearch from_environment();
};

// First hit wins: the configured path; the ODA installations below each root (highest folder name in
// byte order first); the bundled copy (bundled true); LibreDWG below each root; the PATH folders.
std::optional<doc::DwgConverter> find_dwg_converters(const std::optional<std::filesystem::path>& configured,
                                                     const std::optional<std::filesystem::path>& bundled,
                                                     const ConverterSearch& search);

// How the converter ran. A converter that ended, whatever its exit code, has done its part; only the
// DXF file it leaves counts.
struct ConverterRun {
    bool timed_out = false;  // stopped after the time limit, its whole process group killed
};
// Starts the program with the arguments, no shell, standard streams on nothing, and waits for it at
// most kConverterTimeLimit. A failure to start is the system's text.
using ConverterRunner = std::function<Result<ConverterRun, std::string>(
    const std::filesystem::path& program, const std::vector<std::string>& args)>;

// Runs the converter (program and arguments) and waits for its end; a failure to start and the time
// limit are import errors that name the converter by its label.
Result<void, ImportError> run_with_timeout(const ConverterRunner& run, const std::filesystem::path& program,
                                           const std::vector<std::string>& args, const std::string& label);

// Checks and copies the drawing into "in/plan.dwg" of the work folder (created here, readable only by
// this user), runs the converter and answers the path of "out/plan.dxf".
Result<std::filesystem::path, ImportError> run_dwg_converter(const doc::DwgConverter& converter,
                                                             const std::filesystem::path& dwg,
                                                             const std::filesystem::path& work,
                                                             const ConverterRunner& run);

// The converter's text DXF without a thumbnail section, empty binary chunks (group 310) and block ends
// without a block; none when there was nothing to remove. The second value counts removed block ends.
std::optional<std::pair<std::string, std::size_t>> read_converter_output(std::string_view bytes);

Result<doc::DxfImport, ImportError> convert_and_import_dwg(const doc::DwgConverter& converter,
                                                           const std::filesystem::path& dwg,
                                                           const std::filesystem::path& work,
                                                           double unitless_mm, const ConverterRunner& run,
                                                           const Progress& progress = {});

}  // namespace sk::imp
