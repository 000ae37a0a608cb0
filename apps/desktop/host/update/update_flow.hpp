#pragma once
// The update check and installation as the update commands run them: resolve the location, let the
// update facility judge the manifest (fetched from the web, or read from the update folder), and
// install the offered installer only after its signature held.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "update/location.hpp"
#include "update/updater.hpp"

namespace sk::update {

// What one check or installation starts from, read once at its start.
struct UpdateContext {
    std::optional<std::string> setting;  // the stored custom location
    std::string builtin_default;         // the build's default location, may be blank
    UpdaterConfig updater;
    PathStyle style = kNativePathStyle;
    // Where an installer that failed its signature check is remembered; empty: nowhere.
    std::filesystem::path refused_record;
};

// What every check and installation of a build without an update key answers: it could verify no
// installer, so it offers none.
inline constexpr std::string_view kNoUpdateKey =
    "Dieses Programm wurde ohne Update-Schl\u00fcssel gebaut und kann keine Updates pr\u00fcfen oder "
    "installieren.";
// Whether a build with this key (base64 text, blank: none) offers updates at all.
bool updates_offered(std::string_view pubkey);

// The endpoint given to the facility for a manifest read from a folder; never contacted.
inline constexpr std::string_view kFolderPlaceholder = "https://localhost/latest.json";

struct CheckResult {
    UpdateLocation location;
    std::optional<Update> update;
};

// Failures are the German messages the user sees.
Result<CheckResult, std::string> check_for_update(const UpdateContext& context);

// The plain installer file name the last segment of a download address names (percent escapes
// decoded, ending ".run"), or "Kein Installer in latest.json angegeben ({address})".
Result<std::string, std::string> installer_file_name(const WebAddress& download);

// Repeats the check, then fetches (folder or web), verifies and runs the installer. On success the
// caller restarts the program.
Result<void, std::string> install_update(const UpdateContext& context);

}  // namespace sk::update
