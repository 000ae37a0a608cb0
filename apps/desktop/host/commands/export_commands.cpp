/*
 * Turns finished pages, layers, tables and SVG text into files, and registers the commands that
 * ask for it. Each export settles the target name first and works on that name from then on. PDF,
 * PNG and SVG come as bytes in memory and go through one shared atomic write, while the DXF and
 * table exporters write the target themselves and so need the name checked beforehand. Printing is
 * a PDF export under a name derived from the title, in a folder private to this process, followed
 * by opening the file. Failures of rendering carry the code "export", those of writing a PDF, PNG
 * or SVG the code "io".
 */
#include "commands/export_commands.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <mutex>

#include "base/atomic_file.hpp"
#include "commands/command_table.hpp"
#include "commands/text.hpp"
#include "export/dxf_export.hpp"
#include "export/page_export.hpp"
#include "export/table_export.hpp"
#include "model/document/record_json.hpp"
#include "platform/paths.hpp"

namespace sk::cmd {

namespace {

CommandError export_error(const exports::ExportError& e) {
    return command_error("export", exports::display_text(e));
}

// A failed write of the user's file: the reason and the file they chose, in German.
CommandError write_error(const IoError& e, const std::string& path) {
    // The reason goes through ExportError so that it is worded by the same display_text as the
    // exporters' own failures.
    return command_error(
        "io",
        exports::display_text(exports::ExportError::io(exports::write_failure_text(e, lossy_utf8(path)))));
}

// A NUL byte would cut the name short at the system call and write another file.
Result<void, CommandError> check_name(const std::string& path) {
    // No system call has failed at this point, so the error is built by hand with code 0 and its
    // own text.
    if (!names_a_file(path)) return Err{write_error(IoError{0, false, "der Dateiname ist ungültig"}, path)};
    return {};
}

Result<std::string, CommandError> write_bytes(const std::string& path, std::string_view bytes) {
    SK_TRY(check_name(path));
    auto written = write_file_atomic(path, bytes);
    if (!written) return Err{write_error(written.error(), path)};
    // The file is written under the exact bytes of the path; just the answer is made valid UTF-8,
    // because it travels as JSON.
    return lossy_utf8(path);
}

bool ends_with_csv(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // Lowers ASCII letters by hand, independent of the locale: "Liste.CSV" has the tail ".CSV",
    // which becomes ".csv" and matches.
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == ".csv";
}

}  // namespace

Result<std::string, CommandError> export_pdf(const std::string& path, const std::vector<doc::PageSvg>& pages,
                                             std::string_view title, const Progress& progress) {
    std::string target = ensure_export_extension(path, "pdf");
    // The whole PDF is built in memory, so nothing touches the target until write_bytes. The stop
    // is tested before the result, so a cancelled export answers as cancelled even if rendering
    // also reported an error.
    auto bytes = exports::export_pdf_pages(pages, title, progress);
    // A cancelled export leaves the target as it was.
    if (progress.stopped()) return Err{cancelled_error()};
    if (!bytes) return Err{export_error(bytes.error())};
    return write_bytes(target, *bytes);
}

Result<std::string, CommandError> export_png(const std::string& path, const doc::PageSvg& page, float dpi) {
    std::string target = ensure_export_extension(path, "png");
    auto bytes = exports::export_png_page(page, dpi);
    if (!bytes) return Err{export_error(bytes.error())};
    return write_bytes(target, *bytes);
}

Result<std::string, CommandError> export_svg(const std::string& path, const std::string& svg) {
    std::size_t i = 0;
    // Skips leading Unicode white space. U8_NEXT moves i past the character it reads, so i is set
    // back to that character's start once it is not a space: for "\n  <svg" the loop ends with i =
    // 3. Malformed UTF-8 gives a negative c and ends the skipping as well.
    while (i < svg.size()) {
        std::size_t at = i;
        UChar32 c = 0;
        U8_NEXT(svg.data(), i, svg.size(), c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            i = at;
            break;
        }
    }
    // Text of nothing but white space leaves an empty rest and is refused. The test looks at the
    // start alone, and what is written is the full text, leading white space included.
    std::string_view rest = std::string_view(svg).substr(i);
    if (rest.rfind("<svg", 0) != 0 && rest.rfind("<?xml", 0) != 0) {
        return Err{command_error("export", "Ungültiges SVG")};
    }
    return write_bytes(ensure_export_extension(path, "svg"), svg);
}

Result<doc::DxfExportResult, CommandError> export_dxf(const std::string& path,
                                                      const std::vector<doc::PrimitiveLayer>& layers) {
    std::string target = ensure_export_extension(path, "dxf");
    SK_TRY(check_name(target));
    auto report = exports::export_dxf_file(layers, target);
    if (!report) return Err{export_error(report.error())};
    return doc::DxfExportResult{lossy_utf8(target), std::move(report).value()};
}

Result<std::string, CommandError> export_table(const std::string& path, const doc::Table& table) {
    // Decided from the path as given, before the extension rule. The same flag then picks
    // extension and writer, so the two cannot disagree.
    bool csv = ends_with_csv(path);
    std::string target = ensure_export_extension(path, csv ? "csv" : "xlsx");
    SK_TRY(check_name(target));
    auto written = csv ? exports::export_table_csv(table, target) : exports::export_table_xlsx(table, target);
    if (!written) return Err{export_error(written.error())};
    return lossy_utf8(target);
}

std::string sanitize_file_name(std::string_view title) {
    std::string out;
    std::size_t i = 0;
    while (i < title.size()) {
        UChar32 c = 0;
        // Reads one code point at a time; a malformed sequence gives a negative c and becomes "_".
        // "Plan 1/2" turns into "Plan 1_2", while a "½" stays, being of the other-number type.
        // Neither "/" nor "." survives, so a title cannot lead out of the folder it is joined to.
        U8_NEXT(title.data(), i, title.size(), c);
        bool keep = false;
        if (c >= 0) {
            int8_t type = u_charType(c);
            keep = c == '-' || c == ' ' || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                   type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
        }
        if (keep) {
            // Four bytes are the longest UTF-8 form of a code point. The unsafe append checks no
            // bounds, which holds because c came out of U8_NEXT as a valid value.
            char buf[4];
            std::size_t n = 0;
            U8_APPEND_UNSAFE(buf, n, c);
            out.append(buf, n);
        } else {
            out += '_';
        }
    }
    return out;
}

std::string print_file_name(std::string_view title) {
    std::string name = sanitize_file_name(title);
    // Trims spaces alone, the one kind of white space that sanitize_file_name lets through. A
    // title of spaces only ends up empty and gets the fallback name below.
    std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        name.clear();
    else
        name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    // The first 60 characters; what is cut here is not trimmed again.
    std::size_t i = 0, chars = 0;
    // Counts code points but cuts at a byte position, so no character is split. The unsafe step
    // relies on the well-formed UTF-8 that sanitize_file_name produces. At four bytes each, 60
    // characters take at most 240 bytes, and the 12 bytes of " (Druck).pdf" bring the name to 252,
    // below the usual limit of 255.
    while (i < name.size() && chars < 60) {
        U8_FWD_1_UNSAFE(name.data(), i);
        ++chars;
    }
    name.resize(i);
    if (name.empty()) name = "Plan";
    return name + " (Druck).pdf";
}

Result<std::filesystem::path, CommandError> print_folder() {
    // One private folder per process: a fixed name in the shared temporary folder could be
    // prepared in advance by another user.
    static std::mutex mutex;
    static std::filesystem::path base;
    // Prints run on workers and may overlap. The lock is held until the folder exists, so they
    // agree on one base instead of each making its own.
    std::lock_guard lock(mutex);
    std::error_code gone;
    // Made again when it was removed meanwhile, so it never comes back with open permissions.
    if (base.empty() || !std::filesystem::is_directory(std::filesystem::symlink_status(base, gone))) {
        auto made = platform::make_private_temp_dir("skarvell-");
        if (!made) return Err{command_error("io", std::move(made).error())};
        base = std::move(made).value();
    }
    std::filesystem::path folder = base / "skarvell-druck";
    std::error_code ec;
    // Succeeds without change when the folder is already there, as on a second print.
    std::filesystem::create_directories(folder, ec);
    if (ec) return Err{io_command_error(io_error(ec.value(), folder))};
    return folder;
}

Result<std::string, CommandError> print_pages_to_pdf(const std::vector<doc::PageSvg>& pages,
                                                     std::string_view title, const Progress& progress) {
    // Comes before the rendering, so a folder that cannot be made fails at once rather than after
    // seconds of work.
    auto folder = print_folder();
    if (!folder) return Err{std::move(folder).error()};
    std::filesystem::path file = *folder / print_file_name(title);
    auto bytes = exports::export_pdf_pages(pages, title, progress);
    if (progress.stopped()) return Err{cancelled_error()};
    if (!bytes) return Err{export_error(bytes.error())};
    // Equal titles give equal names, so printing a plan again replaces its earlier PDF in this
    // folder.
    return write_bytes(file.string(), *bytes);
}

Result<std::string, CommandError> print_pages(host::AppHandle& app, const std::vector<doc::PageSvg>& pages,
                                              std::string_view title, const Progress& progress) {
    auto path = print_pages_to_pdf(pages, title, progress);
    if (!path) return Err{std::move(path).error()};
    auto opened = app.open_path(std::filesystem::path(*path));
    // The PDF stays on disk when no program opens it, and the message names its path so that the
    // user can still reach it.
    if (!opened) {
        return Err{command_error("io", "PDF wurde erstellt (" + *path +
                                           "), konnte aber nicht geöffnet werden: " + opened.error())};
    }
    return std::move(path).value();
}

namespace {

Outcome text_outcome(Result<std::string, CommandError> r) {
    if (!r) return std::move(r).error();
    return reply_of(*r);
}

}  // namespace

// Exports of large drawings take seconds: they run on the workers of long work, so that the window
// stays drawn, shows how far the export has come and can call it off, and a save or a lock asked
// for meanwhile is not held up.
void add_export_commands(CommandTable& t) {
    t.add("export_pdf", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(path, call.args.text("path"));
        SK_ARG(pages, call.args.record<std::vector<doc::PageSvg>>("pages"));
        SK_ARG(title, call.args.text("title"));
        return text_outcome(export_pdf(path, pages, title, call.progress()));
    });
    t.add("export_png", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(path, call.args.text("path"));
        SK_ARG(page, call.args.record<doc::PageSvg>("page"));
        SK_ARG(dpi, call.args.single_number("dpi"));
        return text_outcome(export_png(path, page, dpi));
    });
    t.add("export_svg", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(path, call.args.text("path"));
        SK_ARG(svg, call.args.text("svg"));
        return text_outcome(export_svg(path, svg));
    });
    t.add("export_dxf", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(path, call.args.text("path"));
        SK_ARG(layers, call.args.record<std::vector<doc::PrimitiveLayer>>("layers"));
        // Answers a record of path and report, so it cannot go through text_outcome like its
        // neighbours.
        auto r = export_dxf(path, layers);
        if (!r) return std::move(r).error();
        return reply_of(*r);
    });
    t.add("export_table", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(path, call.args.text("path"));
        SK_ARG(table, call.args.record<doc::Table>("table"));
        return text_outcome(export_table(path, table));
    });
    // Takes no path: the name comes from the title, and the app handle is needed to open the
    // result.
    t.add("print_pages", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(pages, call.args.record<std::vector<doc::PageSvg>>("pages"));
        SK_ARG(title, call.args.text("title"));
        return text_outcome(print_pages(call.app, pages, title, call.progress()));
    });
}

}  // namespace sk::cmd
