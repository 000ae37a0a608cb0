/*
 * Reads and replaces the user's symbol library as one file, going to the disk on each call and
 * keeping no copy in the service state. Loading and saving share read_library, which sorts the
 * file into missing, usable or damaged. Loading turns damaged into an error; saving uses the same
 * answer to decide whether the old file must be moved aside before the new one takes its place.
 */
#include "commands/symbol_library.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/atomic_file.hpp"
#include "commands/keep_aside.hpp"
#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "model/json/writer.hpp"
#include "platform/file_lock.hpp"
#include "shell/diag.hpp"

namespace sk::cmd {

namespace fs = std::filesystem;

Result<SymbolLibrary, std::string> parse_symbol_library(std::string_view text) {
    auto r = doc::read_json_text<SymbolLibrary>(text);
    if (!r) return Err{std::move(r).error().message};
    return std::move(r).value();
}

Result<std::string, std::string> symbol_library_json(const SymbolLibrary& library) {
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    auto written = doc::write_json(w, library);
    if (!written) return Err{doc::write_error_text(written.error())};
    auto done = w.finish();
    if (!done) return Err{done.error().sink.message};
    return out;
}

// Settings at "/x/settings.json" give "/x/symbols.json"; a bare "settings.json" gives
// "symbols.json" in the working directory.
fs::path symbol_library_path(const ServiceState& svc) {
    fs::path dir = svc.settings_path.parent_path();
    return dir.empty() ? fs::path("symbols.json") : dir / "symbols.json";
}

namespace {

// Missing is kept apart from Damaged because it is no error: it loads as an empty library, and a
// save has nothing to keep aside.
enum class FileState { Missing, Usable, Damaged };

// The error is filled only for Damaged. For Missing the library stays empty, and that empty one is
// what load_symbol_library hands out.
struct Loaded {
    FileState state = FileState::Missing;
    SymbolLibrary library;
    CommandError error;
};

Loaded read_library(const fs::path& path) {
    Loaded out;
    platform::ReadOutcome read =
        platform::read_regular_file(path, kSymbolLibraryLimit, platform::Links::Follow);
    if (!read.ok) {
        // Only ENOENT proves that no file is there. Every other failure, a denied read included,
        // counts as damaged, so that a save does not replace what could not be read.
        if (read.error == ENOENT) return out;
        out.state = FileState::Damaged;
        out.error =
            command_error("library", "Symbolbibliothek nicht lesbar: " + io_error(read.error, path).message);
        return out;
    }
    auto lib = parse_symbol_library(read.bytes);
    if (!lib) {
        out.state = FileState::Damaged;
        out.error =
            command_error("library", "Symbolbibliothek " + path.string() + " ist beschädigt: " + lib.error());
        return out;
    }
    out.state = FileState::Usable;
    out.library = std::move(lib).value();
    return out;
}

CommandError not_saved(const std::string& detail) {
    return command_error("library", "Symbolbibliothek nicht gespeichert: " + detail);
}

}  // namespace

Result<SymbolLibrary, CommandError> load_symbol_library(ServiceState& svc) {
    Loaded l = read_library(symbol_library_path(svc));
    if (l.state == FileState::Damaged) return Err{std::move(l.error)};
    return std::move(l.library);
}

// The order matters: folder, then text, then the old file, then the replacement. Each step that
// fails ends the save before the next one.
Result<void, CommandError> save_symbol_library(ServiceState& svc, const SymbolLibrary& library) {
    fs::path path = symbol_library_path(svc);
    if (!path.parent_path().empty()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return Err{not_saved(io_error(ec.value(), path.parent_path()).message)};
    }
    // Made before the old file is examined or moved: a library with a value that is not finite is
    // refused here, with the file on disk still in its place.
    auto text = symbol_library_json(library);
    if (!text) return Err{command_error("library", text.error())};
    // A library that can no longer be read is kept aside rather than replaced: it may hold the
    // user's only copy of symbols the program failed to load.
    if (read_library(path).state == FileState::Damaged) {
        // When the damaged file cannot be kept, the save gives up rather than write over it.
        auto kept = keep_damaged_file(path);
        if (!kept)
            return Err{not_saved("die beschädigte Datei konnte nicht aufbewahrt werden: " + kept.error())};
        if (!kept->empty()) host::diag("beschädigte symbols.json aufbewahrt als " + kept->string());
    }
    auto written = write_file_atomic(path, *text);
    if (!written) return Err{not_saved(written.error().message)};
    return {};
}

}  // namespace sk::cmd
