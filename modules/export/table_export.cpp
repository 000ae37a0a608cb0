/*
 * Checks a table and writes it out either as CSV text or as an Excel workbook. Both routes start
 * with check_table, so the code after it can rely on at least one header and on no row being wider
 * than the headers. The CSV route turns each cell into a finished field, joins the fields in
 * memory and hands the whole text to write_file_atomic. The workbook route lets libxlsxwriter fill
 * a temporary file, which has to be closed before it is committed over the target. Failures come
 * back as ExportError values with German messages.
 */
#include "export/table_export.hpp"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>

#include "base/atomic_file.hpp"

namespace sk::exports {

namespace {

// Length of a UTF-8 sequence judged by its lead byte alone: 0xC3 gives 2, 0xE2 gives 3. Nothing is
// validated, so the callers take the bytes with substr, which stops at the end of the text if a
// sequence is cut short.
std::size_t utf8_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// True for an empty string too, which is how a title made only of forbidden characters ends up
// with the fallback name.
bool is_blank_ascii_or_unicode(std::string_view s) {
    // Sheet names only need to know whether anything visible is left.
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = utf8_length(c);
        if (n == 1) {
            if (!(c == ' ' || (c >= 0x09 && c <= 0x0D))) return false;
        } else {
            // A sequence cut off by the end of the text comes out shorter than n, matches none of
            // the blanks and so counts as visible.
            std::string_view seq = s.substr(i, n);
            // U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+0085
            bool space =
                seq == "\xC2\xA0" || seq == "\xC2\x85" || seq == "\xE1\x9A\x80" || seq == "\xE3\x80\x80" ||
                seq == "\xE2\x80\xA8" || seq == "\xE2\x80\xA9" || seq == "\xE2\x80\xAF" ||
                seq == "\xE2\x81\x9F" ||
                (seq.size() == 3 && seq[0] == '\xE2' && seq[1] == '\x80' &&
                 static_cast<unsigned char>(seq[2]) >= 0x80 && static_cast<unsigned char>(seq[2]) <= 0x8A);
            if (!space) return false;
        }
        i += n;
    }
    return true;
}

// The isfinite test is needed because trunc leaves infinity unchanged, which would otherwise pass
// as a whole number.
bool whole(double v) { return std::isfinite(v) && std::trunc(v) == v; }

// The workbook writer's refusals in German. Failures of saving are failures to write the user's
// file, not faults of the table, and are reported as such.
ExportError excel(lxw_error e, const std::filesystem::path& target) {
    // The message names the target the caller asked for, although the library itself only works on
    // the temporary file. Codes not listed fall through to the general message.
    switch (e) {
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return ExportError::io("Arbeitsmappe konnte nicht gespeichert werden (" + target.string() + ")");
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return ExportError::invalid("Excel: nicht genug Speicher für die Arbeitsmappe");
        case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
        case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
        case LXW_ERROR_SHEETNAME_ALREADY_USED:
            return ExportError::invalid("Excel: der Titel taugt nicht als Name eines Tabellenblatts");
        case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
            return ExportError::invalid(
                "Excel: der Name eines Tabellenblatts darf nicht mit einem Apostroph beginnen oder enden");
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
            return ExportError::invalid("Excel: ein Text ist länger als die 32767 Zeichen einer Zelle");
        default:
            return ExportError::invalid("Excel: die Arbeitsmappe konnte nicht erstellt werden");
    }
}

}  // namespace

Result<void, ExportError> check_table(const doc::Table& table) {
    if (table.headers.empty()) return Err{ExportError::invalid("Tabelle ohne Spalten")};
    if (table.rows.size() > kMaxTableRows) return Err{ExportError::invalid("Tabelle hat zu viele Zeilen")};
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        // Shorter rows are accepted; their missing cells are simply not written. The number in the
        // message counts data rows from 1 and leaves out the header row.
        if (table.rows[i].size() > table.headers.size()) {
            return Err{
                ExportError::invalid("Zeile " + std::to_string(i + 1) + " hat mehr Zellen als Spalten")};
        }
    }
    return {};
}

// The limit counts code points, not bytes: "Möbel" uses 5 of the 31 although it takes 6 bytes.
// Dropped characters do not count, so "A/B: Plan" becomes "AB Plan". Apostrophes stay in; one at
// either end is refused later by the workbook's own name check.
std::string sanitize_sheet_name(std::string_view title) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < title.size() && chars < kMaxSheetNameChars;) {
        std::size_t n = utf8_length(static_cast<unsigned char>(title[i]));
        char c = title[i];
        if (n == 1 && (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\')) {
            ++i;
            continue;
        }
        // The sequence is copied as a unit, so the cut at 31 never splits a multi-byte character.
        out.append(title.substr(i, n));
        ++chars;
        i += n;
    }
    if (is_blank_ascii_or_unicode(out)) return "Auswertung";
    return out;
}

// The apostrophe is added before the quoting decision and therefore lands inside the quotes:
// =A1;B1 becomes "'=A1;B1". Only texts pass through here; a negative number keeps its bare minus
// sign.
std::string csv_cell_text(std::string_view text) {
    std::string t;
    // A spreadsheet also reads a formula behind a leading tab or carriage return.
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                          text[0] == '\t' || text[0] == '\r'))
        t = "'";
    t += text;
    if (t.find_first_of(";\"\n\r") == std::string::npos) return t;
    std::string quoted = "\"";
    for (char c : t) {
        // A quote inside a quoted field is written twice, so 5" becomes "5""".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string csv_number_text(double v) {
    if (!std::isfinite(v)) return "";
    // The bound keeps the cast well inside the range of long long. Larger whole numbers take the
    // path below, where trimming stops at the decimal point and leaves the integer's own zeros
    // alone.
    if (whole(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    // Large enough for any double: up to 309 digits before the point, plus sign, point, three
    // decimals and the terminator.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.0004 prints as -0.000 and is trimmed to -0.
    if (s == "-0") s = "0";
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

std::vector<std::string> csv_header_cells(const std::vector<std::string>& headers) {
    std::vector<std::string> out;
    out.reserve(headers.size());
    for (const auto& h : headers) out.push_back(csv_cell_text(h));
    return out;
}

std::vector<std::string> csv_row_cells(const std::vector<doc::Cell>& row) {
    std::vector<std::string> out;
    out.reserve(row.size());
    for (const auto& c : row) {
        // The stored type decides, not the look of the content: the number -5 gives -5, the text
        // "-5" gives '-5.
        if (const double* n = std::get_if<double>(&c.v))
            out.push_back(csv_number_text(*n));
        else
            out.push_back(csv_cell_text(std::get<std::string>(c.v)));
    }
    return out;
}

Result<std::string, ExportError> table_to_csv(const doc::Table& table) {
    SK_TRY(check_table(table));
    std::string out = "\xEF\xBB\xBF";
    // Expects fields that are already escaped; it only adds separators and the line end. A short
    // row gives a line with fewer fields, not one padded with empty ones.
    auto line = [&](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) out += ';';
            out += fields[i];
        }
        out += "\r\n";
    };
    line(csv_header_cells(table.headers));
    for (const auto& row : table.rows) line(csv_row_cells(row));
    return out;
}

Result<void, ExportError> export_table_csv(const doc::Table& table, const std::filesystem::path& path) {
    // The text is complete before the path is touched, so a refused table leaves an existing file
    // as it was.
    auto text = table_to_csv(table);
    if (!text) return Err{std::move(text).error()};
    auto written = write_file_atomic(path, *text);
    if (!written) return Err{ExportError::io(write_failure_text(written.error(), path))};
    return {};
}

Result<void, ExportError> export_table_xlsx(const doc::Table& table, const std::filesystem::path& path) {
    SK_TRY(check_table(table));
    // The workbook writer saves by name; it writes into our temporary file, which then replaces the
    // target in one step.
    auto file = AtomicFile::create(path);
    if (!file) return Err{ExportError::io(write_failure_text(file.error(), path))};
    std::string temp = file->temp_path().string();

    lxw_workbook* wb = workbook_new(temp.c_str());
    // There is no workbook to close yet, so this returns directly instead of going through fail.
    if (wb == nullptr) return Err{excel(LXW_ERROR_CREATING_XLSX_FILE, path)};
    // Frees wb, so it must be the last use of the workbook on its path. It returns without a
    // commit, which leaves the target unchanged.
    auto fail = [&](ExportError e) -> Result<void, ExportError> {
        // Closing is the only way to free the workbook; what it writes is the temporary file's.
        workbook_close(wb);
        return Err{std::move(e)};
    };

    std::string sheet_name = sanitize_sheet_name(table.title);
    lxw_error name_check = workbook_validate_sheet_name(wb, sheet_name.c_str());
    if (name_check != LXW_NO_ERROR) return fail(excel(name_check, path));
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet_name.c_str());
    if (ws == nullptr) return fail(excel(LXW_ERROR_MEMORY_MALLOC_FAILED, path));

    // Formats belong to the workbook and are freed when it is closed.
    lxw_format* header = workbook_add_format(wb);
    format_set_bold(header);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_bg_color(header, 0xE2E8F0);
    lxw_format* decimal = workbook_add_format(wb);
    // Affects the display only: 1234.567 shows two decimals but the cell keeps the full value.
    format_set_num_format(decimal, "#,##0.00");

    for (std::size_t c = 0; c < table.headers.size(); ++c) {
        auto col = static_cast<lxw_col_t>(c);
        lxw_error e = worksheet_write_string(ws, 0, col, table.headers[c].c_str(), header);
        if (e != LXW_NO_ERROR) return fail(excel(e, path));
        e = worksheet_set_column(ws, col, col, c == 0 ? 22.0 : 16.0, nullptr);
        if (e != LXW_NO_ERROR) return fail(excel(e, path));
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // Row 0 holds the headers, so data row r goes to sheet row r + 1.
        auto row = static_cast<lxw_row_t>(r + 1);
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            auto col = static_cast<lxw_col_t>(c);
            const doc::Cell& cell = table.rows[r][c];
            lxw_error e = LXW_NO_ERROR;
            if (const double* n = std::get_if<double>(&cell.v)) {
                // The cell stays empty, matching the empty field in the CSV.
                if (!std::isfinite(*n)) continue;
                e = worksheet_write_number(ws, row, col, *n, whole(*n) ? nullptr : decimal);
            } else {
                const std::string& s = std::get<std::string>(cell.v);
                if (s.empty()) continue;
                // Written explicitly as a string, so a text starting with "=" is not taken for a
                // formula and needs no apostrophe here.
                e = worksheet_write_string(ws, row, col, s.c_str(), nullptr);
            }
            if (e != LXW_NO_ERROR) return fail(excel(e, path));
        }
    }
    worksheet_freeze_panes(ws, 1, 0);
    if (!table.rows.empty()) {
        // The bounds are zero-based and inclusive: 3 data rows and 4 headers give last row 3 and
        // last column 3. The subtraction cannot wrap because check_table demands a header.
        lxw_error e = worksheet_autofilter(ws, 0, 0, static_cast<lxw_row_t>(table.rows.size()),
                                           static_cast<lxw_col_t>(table.headers.size() - 1));
        if (e != LXW_NO_ERROR) return fail(excel(e, path));
    }
    // Closing is what assembles and writes the file, and it frees wb even when it fails. An error
    // here must therefore not go through fail, which would close the workbook a second time.
    lxw_error closed = workbook_close(wb);
    if (closed != LXW_NO_ERROR) return Err{excel(closed, path)};
    // Only now is the temporary file complete; committing before the close would put an unfinished
    // workbook in the target's place.
    auto committed = file->commit();
    if (!committed) return Err{ExportError::io(write_failure_text(committed.error(), path))};
    return {};
}

}  // namespace sk::exports
