/*
 * Turns the settings record into the text of settings.json and back, and keeps the list of recent
 * files in order. Loading has no error result: what goes wrong becomes default settings, a warning
 * and a flag to keep the old file. Saving goes from record to text to an atomic replacement of the
 * file, and the kind of its error tells a record that has no valid text from a disk that refused.
 * The table at the end serves both directions, so a new member needs a row there to reach the
 * file.
 */
#include "commands/settings.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "base/atomic_file.hpp"
#include "commands/text.hpp"
#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "model/json/writer.hpp"

namespace sk::cmd {

namespace fs = std::filesystem;

std::string SettingsError::text() const {
    return (kind == Kind::Serialise ? "Einstellungen konnten nicht serialisiert werden: "
                                    : "Einstellungen konnten nicht gespeichert werden: ") +
           detail;
}

SettingsLoad load_settings(const fs::path& path) {
    SettingsLoad out;
    auto bytes = read_file_limited(path, kSettingsFileLimit);
    if (!bytes) {
        // A missing file is the normal first start: defaults, no warning, nothing to keep aside.
        // Any other error, such as a denied read, may concern a real file, so that one is flagged.
        if (bytes.error().code == ENOENT) return out;
        out.warning = "settings.json nicht lesbar: " + bytes.error().message;
        out.keep_existing_file = true;
        return out;
    }
    auto parsed = parse_settings(*bytes);
    // The record stays at its defaults here; members read before the error are not taken over.
    if (!parsed) {
        out.warning = "settings.json beschädigt, Standardwerte verwendet: " + parsed.error();
        out.keep_existing_file = true;
        return out;
    }
    out.settings = std::move(parsed).value();
    return out;
}

Result<Settings, std::string> parse_settings(std::string_view bytes) {
    auto read = doc::read_json_text<Settings>(bytes);
    if (!read) return Err{std::move(read).error().message};
    return std::move(read).value();
}

// Paths are plain bytes to the system and need not be UTF-8, while JSON text must be. They are
// checked before anything is written, so a bad one gives a clear message.
Result<std::string, SettingsError> settings_text(const Settings& settings) {
    for (const std::string& p : settings.recent_files) {
        if (!is_valid_utf8(p))
            return Err{
                SettingsError{SettingsError::Kind::Serialise, "path contains invalid UTF-8 characters"}};
    }
    if (settings.dwg_converter && !is_valid_utf8(*settings.dwg_converter)) {
        return Err{SettingsError{SettingsError::Kind::Serialise, "path contains invalid UTF-8 characters"}};
    }
    std::string out;
    json::StringSink sink(out);
    json::PrettyJsonWriter w(sink);
    auto written = doc::write_json(w, settings);
    if (!written)
        return Err{SettingsError{SettingsError::Kind::Serialise, doc::write_error_text(written.error())}};
    // The sink's error can still surface here, so the text counts as complete only after finish().
    auto done = w.finish();
    if (!done) return Err{SettingsError{SettingsError::Kind::Serialise, done.error().sink.message}};
    // The reader refuses a larger file, and a file the program cannot read again is never written.
    if (out.size() > kSettingsFileLimit)
        return Err{SettingsError{SettingsError::Kind::Serialise, "die Datei wäre größer als 16 MB"}};
    return out;
}

Result<void, SettingsError> save_settings(const fs::path& path, const Settings& settings) {
    fs::path dir = path.parent_path();
    // A bare file name has an empty parent, which cannot be created as a folder.
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) return Err{SettingsError{SettingsError::Kind::Write, io_error(ec.value(), dir).message}};
    }
    // The text is finished before the file is touched, so a record that cannot be serialised
    // leaves the old file as it was.
    auto text = settings_text(settings);
    if (!text) return Err{std::move(text).error()};
    auto written = write_file_atomic(path, *text);
    if (!written) return Err{SettingsError{SettingsError::Kind::Write, written.error().message}};
    return {};
}

// Compares the lossy forms, so paths with different bytes count as the same when those forms
// agree. Nothing is looked up on disk: a link and its target stay two entries.
bool same_path_text(std::string_view a, std::string_view b) { return lossy_utf8(a) == lossy_utf8(b); }

void remove_recent_path(Settings& settings, std::string_view path) {
    std::erase_if(settings.recent_files, [&](const std::string& p) { return same_path_text(p, path); });
}

// The path is taken by value, so an element of the list itself may be passed although the removal
// below erases it.
void push_recent_path(Settings& settings, std::string path) {
    remove_recent_path(settings, path);
    settings.recent_files.insert(settings.recent_files.begin(), std::move(path));
    // A new path in a list of ten makes eleven, and the oldest goes. A path already in the list
    // was removed first, so the count stays at ten.
    if (settings.recent_files.size() > kRecentFilesMax) settings.recent_files.resize(kRecentFilesMax);
}

// An entry goes on any failure of stat, not only when the file is missing. stat follows links, so
// a link whose target is gone is dropped too.
void prune_missing_recent_files(Settings& settings) {
    std::erase_if(settings.recent_files, [](const std::string& p) {
        struct stat st;
        return !names_a_file(p) || ::stat(p.c_str(), &st) != 0;
    });
}

}  // namespace sk::cmd

namespace sk::doc::schema {

namespace {

using sk::cmd::Settings;
constexpr Presence Def = Presence::Default;

// The keys are the names in existing files. With a key renamed here, the stored value would no
// longer be found and the member would read as its default.
constexpr Field kSettings[] = {
    field<&Settings::last_draft>("lastDraft", Def),
    field<&Settings::recent_files>("recentFiles", Def),
    field<&Settings::dwg_converter>("dwgConverter", Def),
    field<&Settings::update_url>("updateUrl", Def),
    // Written only once a server has run, so a file without it reads as before.
    field<&Settings::tavo_port>("tavoPort", Def, WriteRule::OmitEmpty),
};

}  // namespace

// The file is one object: an array at the top is refused like any other non-object.
template <>
const RecordTable Schema<Settings>::table{"Settings", false, kSettings, false};

}  // namespace sk::doc::schema
