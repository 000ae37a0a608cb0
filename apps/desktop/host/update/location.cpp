/*
 * Turns what a user typed, or the build's default, into a web address or the path of a manifest
 * file, and words failures in German. The text is cleaned first; parse_cleaned then tries path
 * forms before web addresses, and a file address becomes a path that goes round once more. From a
 * manifest path, manifest_folder and path_in_folder lead to a file beside it, and read_capped_file
 * loads a file under a size limit. No state is kept between calls.
 */
#include "update/location.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "base/atomic_file.hpp"

namespace sk::update {
namespace {

constexpr std::string_view kNoAddress =
    "Keine g\u00fcltige Adresse \u2013 z. B. \\\\SERVER\\Freigabe\\Skarvell oder https://\u2026/latest.json";
constexpr std::string_view kBadFilePath = "Ung\u00fcltiger Dateipfad";

// Compared by hand, so the result does not depend on the locale and bytes of UTF-8 letters can be
// passed as they are.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// A drive counts only with a separator behind it: "C:\x" and "C:/x" pass, "C:x" does not.
bool is_windows_path(std::string_view t) {
    if (t.size() >= 2 && (t.substr(0, 2) == "\\\\" || t.substr(0, 2) == "//")) return true;
    return t.size() >= 3 && is_ascii_letter(t[0]) && t[1] == ':' && (t[2] == '\\' || t[2] == '/');
}

// Two leading slashes belong to is_windows_path, so no text satisfies both tests.
bool is_posix_path(std::string_view t) { return !t.empty() && t[0] == '/' && t.substr(0, 2) != "//"; }

// A network path keeps its backslashes in the POSIX style too, hence the second condition.
char separator(PathStyle style, bool windows_form) {
    return style == PathStyle::Windows || windows_form ? '\\' : '/';
}

// The last dot decides and case is ignored: "beta.JSON" passes, "latest.json.bak" does not.
bool has_json_extension(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;  // ".json" alone has no extension
    std::string_view ext = name.substr(dot + 1);
    if (ext.size() != 4) return false;
    constexpr std::string_view json = "json";
    for (size_t i = 0; i < 4; ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != json[i]) return false;
    }
    return true;
}

// The last segment decides whether the text names a manifest or a folder: \\SERVER\Freigabe
// becomes \\SERVER\Freigabe\latest.json, while /srv/beta.json stays as it is. A folder whose own
// name ends in .json is thus taken for a file.
FileLocation file_location(std::string path, char sep, PathStyle style) {
    size_t last = path.rfind(sep);
    std::string_view name =
        last == std::string::npos ? std::string_view(path) : std::string_view(path).substr(last + 1);
    if (!has_json_extension(name)) {
        // A separator already at the end is not doubled: "/srv/" gives "/srv/latest.json". name
        // points into path and must not be used once path grows.
        if (path.empty() || path.back() != sep) path += sep;
        path += "latest.json";
    }
    return FileLocation{std::move(path), style};
}

// The path a file address names, or none. Local paths need a drive as first segment, except local
// POSIX paths in the POSIX style; another host gives the network path \\host\....
std::optional<std::string> file_address_path(const WebAddress& a, PathStyle style) {
    std::string_view path = a.path;
    if (!a.host.empty()) {
        std::string out = "\\\\" + a.host;
        for (char c : percent_decode(path)) out += c == '/' ? '\\' : c;
        return out;
    }
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::string decoded = percent_decode(path.substr(1));
    bool drive = decoded.size() >= 2 && is_ascii_letter(decoded[0]) &&
                 (decoded[1] == ':' || decoded[1] == '|') && (decoded.size() == 2 || decoded[2] == '/');
    if (drive) {
        std::string out = decoded.substr(0, 1) + ":";
        // Without the backslash a bare "C:" would fail is_windows_path in the second round of
        // parse_cleaned.
        if (decoded.size() == 2) return out + "\\";
        for (char c : decoded.substr(2)) out += c == '/' ? '\\' : c;
        return out;
    }
    if (style == PathStyle::Posix) return "/" + decoded;
    return std::nullopt;
}

// The example is the build's own address; a build without one names none.
std::string http_refusal(std::string_view builtin_default) {
    std::string example = trim_blanks(builtin_default);
    std::string m = "Webadressen nur \u00fcber https:// (http nur im eigenen Netz";
    if (!example.empty()) m += ", z. B. " + example;
    m += "); oder einen Ordnerpfad wie \\\\SERVER\\Freigabe angeben";
    return m;
}

Result<UpdateLocation, std::string> parse_cleaned(const std::string& text, std::string_view builtin_default,
                                                  PathStyle style, int depth) {
    if (is_windows_path(text)) {
        std::string path = text;
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        return UpdateLocation{file_location(std::move(path), '\\', style)};
    }
    if (style == PathStyle::Posix && is_posix_path(text)) {
        return UpdateLocation{file_location(text, '/', style)};
    }
    auto parsed = parse_web_address(text);
    if (!parsed) return Err{std::string(kNoAddress)};
    WebAddress a = std::move(parsed).value();
    if (a.scheme == "file") {
        auto path = file_address_path(a, style);
        // A path made from a file address is a path again, so a second round never sees "file:".
        if (!path || depth > 0) return Err{std::string(kBadFilePath)};
        return parse_cleaned(*path, builtin_default, style, depth + 1);
    }
    if (a.scheme == "https") return UpdateLocation{WebLocation{std::move(a)}};
    // Plain http passes only for hosts that is_own_network_host accepts; other schemes and hosts
    // fall through to the refusal.
    if (a.scheme == "http" && is_own_network_host(a.host)) return UpdateLocation{WebLocation{std::move(a)}};
    return Err{http_refusal(builtin_default)};
}

std::string system_text(int code) { return describe_errno(code); }

}  // namespace

std::string clean_update_text(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return std::string(s);
}

Result<UpdateLocation, std::string> parse_update_location(std::string_view text,
                                                          std::string_view builtin_default, PathStyle style) {
    return parse_cleaned(clean_update_text(text), builtin_default, style, 0);
}

Result<WebLocation, std::string> require_web_address(std::string_view text, std::string_view builtin_default,
                                                     PathStyle style) {
    // Parsing by the full rules first lets a malformed text keep its own message; a valid folder
    // path gets the one below.
    auto loc = parse_update_location(text, builtin_default, style);
    if (!loc) return Err{std::move(loc).error()};
    if (auto* web = std::get_if<WebLocation>(&*loc)) return std::move(*web);
    return Err{std::string("Hier ist nur eine Webadresse erlaubt")};
}

Result<UpdateLocation, std::string> resolve_update_location(const std::optional<std::string>& setting,
                                                            std::string_view builtin_default,
                                                            PathStyle style) {
    std::string text;
    // A setting that is present but blank still counts as chosen and does not fall back to the
    // default.
    if (setting) {
        text = *setting;
    } else if (!trim_blanks(builtin_default).empty()) {
        text = std::string(builtin_default);
    } else {
        return Err{std::string(
            "Keine Update-Adresse hinterlegt (Hilfe \u2192 Nach Updates suchen \u2192 \u00c4ndern).")};
    }
    return parse_update_location(text, builtin_default, style);
}

// Cuts at the last separator, so \\SERVER\Freigabe\latest.json gives \\SERVER\Freigabe. The path
// is expected in the form file_location produces, with one kind of separator.
std::string manifest_folder(const FileLocation& location) {
    const std::string& p = location.manifest_path;
    bool windows_form = is_windows_path(p);
    char sep = separator(location.style, windows_form);
    size_t last = p.rfind(sep);
    if (last == std::string::npos) return p;
    // The root keeps its separator ("C:\", "/"); a bare \\server has no parent.
    if (windows_form && last == 2 && p[1] == ':') return p.substr(0, 3);
    if (!windows_form && last == 0) return p.substr(0, 1);
    // In \\SERVER\latest.json the first backslash after the host, at index 8, is also the last, so
    // the whole path comes back.
    if (windows_form && p.rfind("\\\\", 0) == 0 && p.find('\\', 2) == last) return p;
    return p.substr(0, last);
}

std::string path_in_folder(const std::string& folder, std::string_view name, PathStyle style) {
    char sep = separator(style, is_windows_path(folder));
    std::string out = folder;
    // A root such as "/" or "C:\" already ends in its separator and must not get a second one.
    if (out.empty() || out.back() != sep) out += sep;
    out += name;
    return out;
}

Result<std::string, std::string> read_capped_file(const std::string& path, std::uint64_t cap,
                                                  std::string_view label) {
    struct stat st {};
    // Asking for the file's state first gives a missing file or share the message "nicht
    // erreichbar", distinct from "nicht lesbar" for one that exists but fails to read.
    if (::stat(path.c_str(), &st) != 0) {
        return Err{std::string(label) + " nicht erreichbar: " + path + " (" + system_text(errno) + ")"};
    }
    if (static_cast<std::uint64_t>(st.st_size) > cap)
        return Err{std::string(label) + " ist zu gro\u00df: " + path};
    // The file may grow after the size was taken, so the read carries the cap as well and reports
    // the excess with the same words.
    auto bytes = read_file_limited(path, static_cast<std::size_t>(cap));
    if (!bytes) {
        const IoError& e = bytes.error();
        if (e.too_large) return Err{std::string(label) + " ist zu gro\u00df: " + path};
        // Code 0 means there is no system error number to describe, so the error's own message is
        // used.
        std::string why = e.code != 0 ? system_text(e.code) : e.message;
        return Err{std::string(label) + " nicht lesbar: " + path + " (" + why + ")"};
    }
    return std::move(bytes).value();
}

std::string update_error_message(const UpdateLocation& location, std::string_view technical, bool answered) {
    // For a folder the answered flag plays no part; the message names the folder rather than the
    // manifest file.
    if (auto* file = std::get_if<FileLocation>(&location)) {
        return "Der Update-Ordner ist nicht erreichbar. Ist der Server eingeschaltet und der PC im Heimnetz? "
               "(" +
               manifest_folder(*file) + ") (Technisch: " + std::string(technical) + ")";
    }
    const WebAddress& a = std::get<WebLocation>(location).address;
    // A local host that did not answer suggests a leftover test address. One that answered badly
    // gets the general message below, since a server is evidently running.
    if (!answered && (a.host == "localhost" || a.host == "127.0.0.1")) {
        return "Die Update-Adresse " + a.text() +
               " ist eine Testadresse auf diesem Computer und dort l\u00e4uft gerade kein Update-Server. Auf "
               "anderen "
               "Computern funktioniert sie nie. Bitte \u00fcber \u201e\u00c4ndern\u201c die richtige "
               "Update-Adresse "
               "eintragen. (Technisch: " +
               std::string(technical) + ")";
    }
    return "Der Update-Server ist nicht erreichbar oder liefert keine g\u00fcltige latest.json. "
           "Internetverbindung "
           "und Update-Adresse (" +
           a.text() + ") pr\u00fcfen. (Technisch: " + std::string(technical) + ")";
}

}  // namespace sk::update
