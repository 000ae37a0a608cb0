/*
 * Turns a DWG drawing into an import by running an outside converter and passing its DXF text to
 * import_dxf_bytes. find_dwg_converters picks the program by testing candidate paths with
 * match_converter_name. convert_and_import_dwg then calls run_dwg_converter, which copies the
 * drawing into a fresh work folder and starts the program through the caller's runner, and
 * read_converter_output, which strips the result. The stages hand each other paths and text, and a
 * failure in one ends the chain as an ImportError.
 */
#include "io-import/dwg_import.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/atomic_file.hpp"
#include "io-import/dxf_import.hpp"

namespace sk::imp {

namespace fs = std::filesystem;

namespace {

// The test for a regular file is needed beside X_OK, because folders usually carry the execute bit
// too. stat follows symbolic links, so a link to a program counts.
bool executable_file(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// The result is a view into the argument and lives no longer than its text.
std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A line as the repair compares it: without one trailing carriage return and surrounding blanks.
std::string_view cmp(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return trim(line);
}

}  // namespace

std::string converter_label(const doc::DwgConverter& c) {
    if (c.kind == doc::DwgConverterKind::Oda) return "ODA File Converter";
    return c.bundled ? "LibreDWG (in Skarvell enthalten)" : "LibreDWG dwg2dxf";
}

// The name is tested as a prefix of the stem, so "ODAFileConverter_new.sh" still counts as ODA. A
// path that ends in a slash has no file name and gives none.
std::optional<doc::DwgConverter> match_converter_name(const fs::path& path) {
    if (!path.has_filename()) return std::nullopt;
    std::string stem = path.stem().string();
    for (char& c : stem)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    doc::DwgConverter out;
    if (stem.rfind("odafileconverter", 0) == 0)
        out.kind = doc::DwgConverterKind::Oda;
    else if (stem.rfind("dwg2dxf", 0) == 0)
        out.kind = doc::DwgConverterKind::LibreDwg;
    else
        return std::nullopt;
    // Only a program that can be started counts; a folder or a plain file of that name does not.
    if (!executable_file(path)) return std::nullopt;
    out.path = path.string();
    out.bundled = false;
    return out;
}

ConverterSearch ConverterSearch::from_environment() {
    ConverterSearch s;
    s.install_roots = {"/opt"};
    if (const char* p = std::getenv("PATH")) s.path_variable = p;
    return s;
}

// Each candidate goes through match_converter_name, so a configured path that does not name a
// usable program is passed over silently and the search goes on.
std::optional<doc::DwgConverter> find_dwg_converters(const std::optional<fs::path>& configured,
                                                     const std::optional<fs::path>& bundled,
                                                     const ConverterSearch& search) {
    if (configured)
        if (auto c = match_converter_name(*configured)) return c;
    for (const fs::path& root : search.install_roots) {
        std::error_code ec;
        std::vector<fs::path> entries;
        // A missing ODA folder sets the error code and the loop does not start. An error while
        // stepping ends the loop, and the entries collected so far are still tried.
        fs::directory_iterator it(root / "ODA", ec), end;
        for (; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
        // The order is by bytes, not by number: a folder "v9" sorts after "v25" and is therefore
        // tried first.
        std::sort(entries.begin(), entries.end());
        for (auto e = entries.rbegin(); e != entries.rend(); ++e)
            if (auto c = match_converter_name(*e / "ODAFileConverter")) return c;
    }
    if (bundled) {
        if (auto c = match_converter_name(*bundled)) {
            // match_converter_name reports false here for any path; the flag decides which label
            // the user sees.
            c->bundled = true;
            return c;
        }
    }
    for (const fs::path& root : search.install_roots) {
        for (const char* dir : {"LibreDWG", "libredwg"}) {
            for (const char* name : {"dwg2dxf", "bin/dwg2dxf"})
                if (auto c = match_converter_name(root / dir / name)) return c;
        }
    }
    if (search.path_variable) {
        std::string_view rest = *search.path_variable;
        // The last entry has no colon after it, so it is handled before the loop ends.
        // "/a::bin:/b" yields "/a" and "/b"; the empty entry and the relative "bin" are skipped.
        while (true) {
            std::size_t colon = rest.find(':');
            std::string_view dir = rest.substr(0, colon);
            // A relative entry would make the search depend on the working folder.
            if (!dir.empty() && dir.front() == '/') {
                for (const char* name : {"ODAFileConverter", "dwg2dxf"})
                    if (auto c = match_converter_name(fs::path(dir) / name)) return c;
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return std::nullopt;
}

Result<void, ImportError> run_with_timeout(const ConverterRunner& run, const fs::path& program,
                                           const std::vector<std::string>& args, const std::string& label) {
    auto ran = run(program, args);
    if (!ran) return Err{dxf_error(label + " konnte nicht gestartet werden: " + ran.error())};
    if (ran->timed_out) {
        return Err{dxf_error(label + " hat nach " + std::to_string(kConverterTimeLimit.count()) +
                             " s nicht geantwortet")};
    }
    return {};
}

// The drawing is checked completely before the first folder is made, so a rejected file leaves
// nothing on disk. Nothing here removes the work folder again, neither after success nor after an
// error.
Result<fs::path, ImportError> run_dwg_converter(const doc::DwgConverter& converter, const fs::path& dwg,
                                                const fs::path& work, const ConverterRunner& run) {
    struct stat st {};
    if (::stat(dwg.c_str(), &st) != 0) return Err{io_import_error(io_error(errno, dwg))};
    if (static_cast<std::uint64_t>(st.st_size) > kDwgFileLimit)
        return Err{message_error("DWG-Datei ist größer als 200 MB")};
    // The limit is applied again while reading, because the file can grow after stat was asked.
    auto bytes = read_file_limited(dwg, kDwgFileLimit);
    if (!bytes) {
        if (bytes.error().too_large) return Err{message_error("DWG-Datei ist größer als 200 MB")};
        return Err{io_import_error(bytes.error())};
    }
    if (bytes->size() < 6 || bytes->compare(0, 4, "AC10") != 0)
        return Err{message_error("Die Datei ist keine DWG-Zeichnung")};  // nothing about DXF is wrong

    // The work folder is made here, for this user alone; one that already exists is not used.
    std::error_code ec;
    // The error code is not looked at, since the mkdir that follows fails and reports if the
    // parent is still missing.
    if (work.has_parent_path()) fs::create_directories(work.parent_path(), ec);
    if (::mkdir(work.c_str(), 0700) != 0) return Err{io_import_error(io_error(errno, work))};
    const fs::path in = work / "in", out = work / "out";
    for (const fs::path& dir : {in, out})
        if (::mkdir(dir.c_str(), 0700) != 0) return Err{io_import_error(io_error(errno, dir))};
    // Fixed names make the output path known in advance and keep the drawing's own file name out
    // of the converter's arguments.
    const fs::path in_file = in / "plan.dwg", out_file = out / "plan.dxf";
    if (auto w = write_file_atomic(in_file, *bytes); !w) return Err{io_import_error(w.error())};

    std::vector<std::string> args;
    // dwg2dxf is given an output file and an input file, the ODA program two folders. That is why
    // the copy lies alone in "in", and the result is expected under the same stem in "out".
    if (converter.kind == doc::DwgConverterKind::LibreDwg)
        args = {"-y", "-o", out_file.string(), in_file.string()};
    else
        args = {in.string(), out.string(), "ACAD2018", "DXF", "0", "1", "*.DWG"};
    const std::string label = converter_label(converter);
    SK_TRY(run_with_timeout(run, converter.path, args, label));
    // The exit code is not part of ConverterRun, so the file is the evidence of success. "out" was
    // created empty above, hence a file found there comes from this run.
    struct stat produced {};
    if (::stat(out_file.c_str(), &produced) != 0 || !S_ISREG(produced.st_mode)) {
        return Err{dxf_error(
            label +
            " hat keine DXF-Datei erzeugt. Ist die DWG-Datei beschädigt oder zu neu für den Konverter?")};
    }
    return out_file;
}

// Works on pairs of lines, a group code and its value. The lines are views into the argument, and
// text is copied only when something was removed.
std::optional<std::pair<std::string, std::size_t>> read_converter_output(std::string_view bytes) {
    if (bytes.substr(0, 18) == "AutoCAD Binary DXF") return std::nullopt;
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0;;) {
        std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) {
            // The piece after the last newline is stored even when it is empty. Joining "a", "b"
            // and "" with newlines then gives back "a\nb\n" exactly.
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, nl - pos));
        pos = nl + 1;
    }
    std::vector<std::string_view> kept;
    kept.reserve(lines.size());
    // "skipping" covers a whole thumbnail section, "dropping" the groups that belong to a removed
    // ENDBLK. The other two tell whether the scan is in the BLOCKS section and inside an open
    // block there.
    bool skipping = false, dropping = false, in_blocks = false, in_block = false, changed = false;
    std::size_t removed = 0;
    // A section name counts only directly after "0 / SECTION". The same words as a name elsewhere,
    // for example group 2 of an entity, are left alone.
    auto after_section = [&]() {
        return kept.size() >= 2 && cmp(kept[kept.size() - 2]) == "0" && cmp(kept.back()) == "SECTION";
    };
    std::size_t i = 0;
    for (; i + 1 < lines.size(); i += 2) {
        std::string_view code = cmp(lines[i]), value = cmp(lines[i + 1]);
        auto keep = [&]() {
            kept.push_back(lines[i]);
            kept.push_back(lines[i + 1]);
        };
        if (skipping) {
            // The ENDSEC itself is dropped as well, because the start of its section was taken
            // back.
            if (code == "0" && value == "ENDSEC") skipping = false;
            continue;
        }
        if (code == "0") {
            if (value == "ENDSEC") {
                in_block = in_blocks = false;
            } else if (value == "SECTION") {
                in_blocks = false;
            } else if (in_blocks) {
                if (value == "BLOCK") {
                    in_block = true;
                } else if (value == "ENDBLK") {
                    if (!in_block) {
                        ++removed;
                        // The groups after a stray ENDBLK, such as its handle and layer, would
                        // otherwise attach to the entity before it. They are dropped until the
                        // next group 0 appears.
                        dropping = true;
                        continue;
                    }
                    in_block = false;
                }
            }
            keep();
            dropping = false;
            continue;
        }
        if (code == "2" && value == "BLOCKS" && after_section()) {
            in_blocks = true;
            if (!dropping) keep();
            continue;
        }
        if (code == "2" && value == "THUMBNAILIMAGE" && after_section()) {
            // The "0 / SECTION" pair was kept before the section name was known, so its two lines
            // are taken back here.
            kept.resize(kept.size() - 2);
            changed = true;
            skipping = true;
            continue;
        }
        if (code == "310" && value.empty()) {
            changed = true;
            continue;
        }
        if (!dropping) keep();
    }
    // With an odd number of lines the last one has no partner. This is usual, since a final
    // newline leaves an empty piece.
    for (; i < lines.size(); ++i) kept.push_back(lines[i]);
    if (removed == 0 && !changed) return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k) out += '\n';
        out.append(kept[k]);
    }
    return std::make_pair(std::move(out), removed);
}

Result<doc::DxfImport, ImportError> convert_and_import_dwg(const doc::DwgConverter& converter,
                                                           const fs::path& dwg, const fs::path& work,
                                                           double unitless_mm, const ConverterRunner& run,
                                                           const Progress& progress) {
    // The converter tells nothing of its progress; the stage alone says what runs.
    progress.step("dwg", 0, 0);
    auto dxf = run_dwg_converter(converter, dwg, work, run);
    // The stop is tested before the result, so a conversion that failed because the user cancelled
    // is reported as cancelled.
    if (progress.stopped()) return Err{message_error(kDxfCancelled)};
    if (!dxf) return Err{std::move(dxf).error()};
    auto bytes = read_file_limited(*dxf, kDxfFileLimit);
    if (!bytes) {
        if (bytes.error().too_large) return Err{message_error("DXF-Datei ist größer als 200 MB")};
        return Err{io_import_error(bytes.error())};
    }
    std::string text = std::move(bytes).value();
    if (auto repaired = read_converter_output(text)) {
        text = std::move(repaired->first);
        // The file is rewritten too, so the DXF in the work folder matches what is imported.
        if (auto w = write_file_atomic(*dxf, text); !w) return Err{io_import_error(w.error())};
    }
    auto imported = import_dxf_bytes(text, unitless_mm, {}, progress);
    if (!imported) return Err{std::move(imported).error()};
    // Inserted at the front, ahead of the warnings the DXF import put there itself.
    imported->warnings.insert(imported->warnings.begin(), "Umgewandelt mit " + converter_label(converter));
    return std::move(imported).value();
}

}  // namespace sk::imp
