#pragma once
// Where updates come from: a web address of the manifest "latest.json", or a folder (typically a
// share on the office network) that holds the manifest and the installers. The rules for what a
// user may enter, the capped reading of files on a share and the wording of a failed check.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "update/web_address.hpp"

namespace sk::update {

// How folder paths are written. Windows forms (drive letters, \\server\share) are recognised in both
// styles; the POSIX style also takes absolute paths beginning with one "/" (a share mounted on
// Linux included) and file addresses of local POSIX paths.
enum class PathStyle { Windows, Posix };
#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

struct WebLocation {
    WebAddress address;
};
struct FileLocation {
    std::string manifest_path;  // the full path of the manifest file
    PathStyle style = kNativePathStyle;
};
using UpdateLocation = std::variant<WebLocation, FileLocation>;

inline constexpr std::uint64_t kManifestCap = 1048576;     // 1 MiB
inline constexpr std::uint64_t kInstallerCap = 536870912;  // 512 MiB
inline constexpr std::string_view kManifestLabel = "Update-Beschreibung";
inline constexpr std::string_view kInstallerLabel = "Installer";

// Blanks at both ends, then double quotes at both ends (a path copied with its quotes).
std::string clean_update_text(std::string_view text);

// builtin_default is the example address named in the refusal of plain http.
Result<UpdateLocation, std::string> parse_update_location(std::string_view text,
                                                          std::string_view builtin_default,
                                                          PathStyle style = kNativePathStyle);
Result<WebLocation, std::string> require_web_address(std::string_view text, std::string_view builtin_default,
                                                     PathStyle style = kNativePathStyle);

// The setting (when set), else the built-in default (when not blank), parsed.
Result<UpdateLocation, std::string> resolve_update_location(const std::optional<std::string>& setting,
                                                            std::string_view builtin_default,
                                                            PathStyle style = kNativePathStyle);

// The folder of a manifest path (the path itself when it has no parent) and a file in that folder.
std::string manifest_folder(const FileLocation& location);
std::string path_in_folder(const std::string& folder, std::string_view name, PathStyle style);

// The whole file when it holds at most cap bytes (exactly cap is accepted).
Result<std::string, std::string> read_capped_file(const std::string& path, std::uint64_t cap,
                                                  std::string_view label);

// The German message of a failed check at that location; answered: a server there replied, so the
// failure lies in its answer, not in its absence.
std::string update_error_message(const UpdateLocation& location, std::string_view technical,
                                 bool answered = false);

}  // namespace sk::update
