#pragma once
// "settings.json": the few per-user settings that outlive a run. Read once at start into a record
// that is the master copy while the program runs; every change writes the whole record back.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "model/document/draft.hpp"
#include "model/document/schema.hpp"

namespace sk::cmd {

// Recent files kept after an insertion.
inline constexpr std::size_t kRecentFilesMax = 10;
// The file holds at most a draft with a 4 MiB logo and a few paths; anything far beyond that is
// not ours and is not read.
inline constexpr std::size_t kSettingsFileLimit = 16u << 20;

// Its JSON form is a table of the record engine (settings.cpp): every member optional, every one
// written each time, absent ones as null (the phone server's port only once known); an object only.
struct Settings {
    std::optional<doc::NewPlanDraft> last_draft;  // the draft of the last plan created
    std::vector<std::string> recent_files;        // most recent first
    std::optional<std::string> dwg_converter;
    std::optional<std::string> update_url;
    // The port the phone server last listened on: phones keep the address of their page, so the
    // next start tries it first.
    std::optional<std::uint16_t> tavo_port;
    friend bool operator==(const Settings&, const Settings&) = default;
};

struct SettingsLoad {
    Settings settings;
    std::optional<std::string> warning;  // for the "[skarvell] " line
    // A file stood there that could not be used; it is kept aside before the first write replaces it.
    bool keep_existing_file = false;
};

struct SettingsError {
    enum class Kind { Serialise, Write };
    Kind kind = Kind::Write;
    std::string detail;
    // "Einstellungen konnten nicht serialisiert werden: …" / "… nicht gespeichert werden: …"
    std::string text() const;
};

SettingsLoad load_settings(const std::filesystem::path& path);
// A JSON text of its own, lenient about members; the error is the reader's message with its position.
Result<Settings, std::string> parse_settings(std::string_view bytes);
// The exact file text: two-space indentation, every member every time, no final line feed.
Result<std::string, SettingsError> settings_text(const Settings& settings);
Result<void, SettingsError> save_settings(const std::filesystem::path& path, const Settings& settings);

void push_recent_path(Settings& settings, std::string path);
void remove_recent_path(Settings& settings, std::string_view path);
void prune_missing_recent_files(Settings& settings);
bool same_path_text(std::string_view a, std::string_view b);

}  // namespace sk::cmd

SK_SCHEMA_RECORD(sk::cmd::Settings)
