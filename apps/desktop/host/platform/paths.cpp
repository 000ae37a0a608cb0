/*
 * Finds folders and names, mostly from environment variables read through env(), where unset and
 * empty look the same. A folder variable counts only when absolute() accepts it, so a relative
 * value falls through to the next source. The folder functions report failure as a German text in
 * the Result, while the name lookups just return an empty string.
 */
#include "platform/paths.hpp"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/atomic_file.hpp"

namespace sk::platform {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool absolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

}  // namespace

Result<std::filesystem::path, std::string> app_data_dir(std::string_view identifier) {
    std::string xdg = env("XDG_DATA_HOME");
    if (absolute(xdg)) return std::filesystem::path(xdg) / std::string(identifier);
    std::string home = env("HOME");
    if (absolute(home)) return std::filesystem::path(home) / ".local" / "share" / std::string(identifier);
    return Err{std::string(
        "Der Anwendungsdatenordner ist unbekannt: weder XDG_DATA_HOME noch HOME nennen einen absoluten "
        "Ordner")};
}

Result<std::filesystem::path, std::string> resource_dir() {
    std::error_code ec;
    // The kernel's link names the running binary whatever argument 0 or the current folder say.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        return Err{"Der Programmordner ist unbekannt: " + describe_errno(ec.value())};
    }
    return exe.parent_path();
}

Result<std::filesystem::path, std::string> make_private_temp_dir(std::string_view prefix) {
    std::string base = env("TMPDIR");
    if (!absolute(base)) base = "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // mkdtemp needs the six X at the end and overwrites them in place, so the template must be a
    // writable string.
    std::string templ = base + "/" + std::string(prefix) + "XXXXXX";
    // mkdtemp creates the folder with mode 0700 and a name nobody could have guessed.
    if (!::mkdtemp(templ.data())) {
        return Err{"Temporärer Ordner konnte nicht angelegt werden: " + describe_errno(errno)};
    }
    return std::filesystem::path(templ);
}

std::string user_name() {
    for (const char* name : {"USERNAME", "USER"}) {
        std::string v = env(name);
        if (!v.empty()) return v;
    }
    return {};
}

std::string computer_name() {
    for (const char* name : {"COMPUTERNAME", "HOSTNAME"}) {
        std::string v = env(name);
        if (!v.empty()) return v;
    }
    // Zero-filled and passed one byte short, so the text stays terminated even if a long name is
    // cut.
    char buf[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buf, sizeof buf - 1) == 0) return std::string(buf);
    return {};
}

}  // namespace sk::platform
