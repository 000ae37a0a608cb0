#pragma once
// A generic table (the bill of quantities) as an Excel workbook or as CSV text in the German
// spreadsheet convention: UTF-8 with byte-order mark, ";" between fields, CR LF after every line,
// decimal comma.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "export/export_error.hpp"
#include "model/document/command_records.hpp"

namespace sk::exports {

inline constexpr std::size_t kMaxTableRows = 1000000;
inline constexpr std::size_t kMaxSheetNameChars = 31;

// At least one header, at most kMaxTableRows rows, no row longer than the headers.
Result<void, ExportError> check_table(const doc::Table& table);

// The title without the characters a sheet name may not hold, cut to 31 characters; "Auswertung"
// when nothing but blanks is left.
std::string sanitize_sheet_name(std::string_view title);

// One CSV field. Texts that a spreadsheet would take for a formula get a leading apostrophe.
std::string csv_cell_text(std::string_view text);
std::string csv_number_text(double value);
std::vector<std::string> csv_header_cells(const std::vector<std::string>& headers);
std::vector<std::string> csv_row_cells(const std::vector<doc::Cell>& row);

Result<std::string, ExportError> table_to_csv(const doc::Table& table);

// Both replace the file at path only once the whole file is written.
Result<void, ExportError> export_table_csv(const doc::Table& table, const std::filesystem::path& path);
Result<void, ExportError> export_table_xlsx(const doc::Table& table, const std::filesystem::path& path);

}  // namespace sk::exports
