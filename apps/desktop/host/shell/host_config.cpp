/*
 * Assembles the host's configuration from built-in constants and checks the parts that have a
 * format. build_host_configuration parses the version, fills in the window, content policy,
 * granted operations and update key, and takes over the assets; the first failed check returns its
 * error instead of a configuration. parse_semver and check_update_pubkey depend only on their
 * argument and can be called on their own.
 */
#include "shell/host_config.hpp"

#include <charconv>

#include "base/base64.hpp"

#ifndef SKARVELL_UPDATE_PUBKEY
// Used only when the build does not define the key itself.
#define SKARVELL_UPDATE_PUBKEY ""
#endif

namespace sk::host {

namespace {

bool parse_number(std::string_view s, int& out) {
    // A lone "0" is a number, but "01" is not.
    if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars stops at the first character that is no digit, so the end must be reached as
    // well: "3.4" stops at the dot and fails. A value too large for int fails through ec.
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

Result<SemVer, std::string> parse_semver(std::string_view text) {
    SemVer v;
    std::string_view core = text;
    // The build part is cut off before the dash is looked for, because it may contain dashes:
    // "1.2.3+a-b" has the build "a-b" and no pre-release. In "1.2.3-rc-1+5" the first dash counts,
    // which gives the pre-release "rc-1".
    if (size_t plus = core.find('+'); plus != std::string_view::npos) {
        v.build = std::string(core.substr(plus + 1));
        core = core.substr(0, plus);
        if (v.build.empty()) return Err{"invalid version " + std::string(text)};
    }
    if (size_t dash = core.find('-'); dash != std::string_view::npos) {
        v.pre = std::string(core.substr(dash + 1));
        core = core.substr(0, dash);
        if (v.pre.empty()) return Err{"invalid version " + std::string(text)};
    }
    int* parts[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        size_t dot = core.find('.');
        std::string_view part = i < 2 ? core.substr(0, dot) : core;
        if ((i < 2 && dot == std::string_view::npos) || !parse_number(part, *parts[i])) {
            return Err{"invalid version " + std::string(text)};
        }
        if (i < 2) core = core.substr(dot + 1);
    }
    return v;
}

std::string content_security_policy() {
    std::string csp =
        "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
        "script-src 'self'; worker-src 'self' blob:; connect-src 'self' ipc: ";
    // Lands in connect-src, the directive left open at the end of the text above. A new directive
    // has to go before it or start with a semicolon.
    csp += kIpcOrigin;
    return csp;
}

const std::vector<std::string>& granted_shell_operations() {
    // The names stand without the "shell:" prefix that the page's calls carry.
    static const std::vector<std::string> ops = {
        "window.set_title",    "window.set_theme",      "window.destroy",
        "window.listen_close", "window.unlisten_close", "dialog.message",
        "dialog.open",         "dialog.save",           "app.version",
    };
    return ops;
}

std::string_view built_in_update_pubkey() { return SKARVELL_UPDATE_PUBKEY; }

Result<void, std::string> check_update_pubkey(std::string_view base64_text) {
    auto file = base64_decode(base64_text);
    if (!file) return Err{"Update-Schlüssel ist kein Base64-Text: " + file.error()};
    // Only a view, so file must stay alive until the key has been read.
    std::string_view text = *file;
    constexpr std::string_view comment = "untrusted comment: ";
    size_t eol = text.find('\n');
    if (text.substr(0, comment.size()) != comment || eol == std::string_view::npos) {
        return Err{std::string("Update-Schlüssel ohne Kommentarzeile")};
    }
    std::string_view key = text.substr(eol + 1);
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.remove_suffix(1);
    auto record = base64_decode(key);
    // A minisign public key is 42 bytes: the two letters "Ed", an eight-byte key id and the
    // 32-byte Ed25519 key.
    if (!record || record->size() != 42 || record->substr(0, 2) != "Ed") {
        return Err{std::string("Update-Schlüssel ist kein Ed25519-Schlüssel im minisign-Format")};
    }
    return {};
}

Result<HostConfiguration, std::string> build_host_configuration(EmbeddedAssetSet assets) {
    HostConfiguration c;
    c.product_name = std::string(kProductName);
    c.version = std::string(kVersion);
    c.identifier = std::string(kAppIdentifier);
    auto version = parse_semver(c.version);
    // Has to come before the package is filled, which moves the parsed value out.
    if (!version) return Err{std::move(version).error()};
    c.package = PackageInfo{"Skarvell", std::move(version).value(), "",
                            "Skarvell \u2013 Flucht- und Rettungspl\u00e4ne erstellen", "skarvell"};
    c.windows.push_back(WindowConfig{});
    c.csp = content_security_policy();
    c.grant = granted_shell_operations();
    c.updater.pubkey = std::string(built_in_update_pubkey());
    if (!c.updater.pubkey.empty()) {
        if (auto key = check_update_pubkey(c.updater.pubkey); !key) return Err{std::move(key).error()};
    }
    c.dev_url = "http://localhost:5173";
    if (c.dev_url.rfind("http://", 0) != 0 && c.dev_url.rfind("https://", 0) != 0) {
        return Err{"invalid development address " + c.dev_url};
    }
    c.assets = std::move(assets);
    return c;
}

}  // namespace sk::host
