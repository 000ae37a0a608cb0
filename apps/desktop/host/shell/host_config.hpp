#pragma once
// The host's fixed configuration: who the program is, its one window, the page's security policy, what
// the page may ask of the shell, the updater's settings and the embedded user interface. Every value is
// fixed when the program is built.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "shell/assets.hpp"

namespace sk::host {

inline constexpr std::string_view kProductName = "Skarvell";
inline constexpr std::string_view kVersion = "0.11.0";
inline constexpr std::string_view kAppIdentifier = "app.skarvell.desktop";

// The scheme and origin the embedded page is served from.
inline constexpr std::string_view kAppScheme = "skarvell";
inline constexpr std::string_view kAppOrigin = "skarvell://app";
// The command channel's origin named at the end of connect-src. Calls travel through the web view's
// script message handler, which the policy does not govern; this origin lies under the reserved
// ".invalid" domain, so it never resolves and grants the page no reachable address.
inline constexpr std::string_view kIpcOrigin = "http://skipc.invalid";

struct SemVer {
    int major = 0, minor = 0, patch = 0;
    std::string pre, build;
};
Result<SemVer, std::string> parse_semver(std::string_view text);

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string short_name;
};

struct WindowConfig {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::string title = "Skarvell";
    int width = 1400, height = 900;
    int min_width = 1000, min_height = 650;
    bool center = true;
    bool resizable = true, maximizable = true, minimizable = true, closable = true;
    bool decorations = true, visible = true, focus = true;
    bool fullscreen = false, maximized = false, always_on_top = false;
    bool drag_drop_enabled = true;
    bool zoom_hotkeys_enabled = false;
    std::optional<std::string> theme;  // unset: follow the system
};

struct UpdaterSettings {
    bool insecure_transport_allowed = true;  // http locations; the update commands limit them further
    std::vector<std::string> endpoints;      // none built in: the update commands supply one per check
    std::string pubkey;                      // base64 of a minisign public key file
    std::string windows_install_mode = "passive";
};

struct HostConfiguration {
    std::string product_name;
    std::string version;
    std::string identifier;
    PackageInfo package;
    std::vector<WindowConfig> windows;  // exactly one: "main"
    std::string csp;
    // The shell operations the page in window "main" may call (names after "shell:").
    std::vector<std::string> grant;
    UpdaterSettings updater;
    std::string frontend_dist = "../dist";
    std::string dev_url;
    EmbeddedAssetSet assets;

    const WindowConfig& main_window() const { return windows.front(); }
};

// The page's content security policy.
std::string content_security_policy();

// The shell operations granted to the page; everything else under "shell:" is refused.
const std::vector<std::string>& granted_shell_operations();

// The update public key the program was built with (the build setting SKARVELL_UPDATE_PUBKEY): base64 of
// a minisign public key file. Empty when the build names none; then no installer verifies.
std::string_view built_in_update_pubkey();

// Whether a text is such a key: base64 of "untrusted comment: …" and a line with the base64 of the
// Ed25519 key record (algorithm "Ed", key id, 32 key bytes).
Result<void, std::string> check_update_pubkey(std::string_view base64_text);

// Fails only if one of the built-in literals does not parse (the version, the development address, a
// given update key).
Result<HostConfiguration, std::string> build_host_configuration(EmbeddedAssetSet assets);

}  // namespace sk::host
