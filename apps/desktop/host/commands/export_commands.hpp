#pragma once
// The bodies of the export and print commands: the page has already rendered its pages, decomposed
// a page into layers or built the table; these bodies name the file, hand the work to the export
// module and write what comes back. Every export replaces its target in one step.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "commands/command_error.hpp"
#include "model/document/command_records.hpp"
#include "shell/call.hpp"

namespace sk::cmd {

class CommandTable;

// Each answers the path written (after the extension rule), which can differ from the one given.
// A cancelled PDF (through the progress) writes nothing and fails with cancelled_error().
Result<std::string, CommandError> export_pdf(const std::string& path, const std::vector<doc::PageSvg>& pages,
                                             std::string_view title, const Progress& progress = {});
Result<std::string, CommandError> export_png(const std::string& path, const doc::PageSvg& page, float dpi);
Result<std::string, CommandError> export_svg(const std::string& path, const std::string& svg);
Result<doc::DxfExportResult, CommandError> export_dxf(const std::string& path,
                                                      const std::vector<doc::PrimitiveLayer>& layers);
// ".csv" at the end (any case) gives CSV, every other path an XLSX workbook.
Result<std::string, CommandError> export_table(const std::string& path, const doc::Table& table);

// The print title as a file name: letters, digits, "-" and spaces stay, everything else becomes "_".
std::string sanitize_file_name(std::string_view title);
// "{title} (Druck).pdf" in the print folder: the base name trimmed, cut to 60 characters, "Plan"
// when empty.
std::string print_file_name(std::string_view title);

// The folder the print files go to: "skarvell-druck" inside this process's private temporary folder.
Result<std::filesystem::path, CommandError> print_folder();
// Writes the pages as a PDF into the print folder and answers its path.
Result<std::string, CommandError> print_pages_to_pdf(const std::vector<doc::PageSvg>& pages,
                                                     std::string_view title, const Progress& progress = {});
// The same, then opened with the system's default program for PDF files.
Result<std::string, CommandError> print_pages(host::AppHandle& app, const std::vector<doc::PageSvg>& pages,
                                              std::string_view title, const Progress& progress = {});

void add_export_commands(CommandTable& table);

}  // namespace sk::cmd
