#pragma once
// The self-update facility: built for one check from the program's update settings and exactly one
// endpoint, it judges a manifest "latest.json" (is it newer, which installer belongs to this
// computer, with which signature), downloads an installer, and installs only bytes whose signature
// the built-in key confirms.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/json/value.hpp"
#include "shell/host_config.hpp"
#include "update/web_address.hpp"

namespace sk::update {

// The platform key of this build's installers in a manifest's "platforms".
inline constexpr std::string_view kTarget = "linux-x86_64";
// The installers' file kind, also accepted appended to the key ("linux-x86_64-run").
inline constexpr std::string_view kInstallerKind = "run";

struct UpdaterConfig {
    std::string pubkey;                      // base64 of a minisign public key file
    bool insecure_transport_allowed = true;  // plain http endpoints
    std::string install_mode = "passive";    // the installer is started with "--" and this
    std::string current_version;             // the running program's version text
    std::chrono::minutes install_timeout{30};
};

// What a manifest offers that is newer than the running program.
struct Update {
    std::string version;
    std::string current_version;
    std::optional<std::string> notes;
    std::optional<std::string> date;  // RFC 3339
    WebAddress download;              // the installer's address
    std::string signature;            // base64 of a minisign signature file
};

// Semantic-version order (build metadata plays no role): negative, zero or positive.
int compare_versions(const host::SemVer& a, const host::SemVer& b);
// Whether a text is an RFC 3339 date and time.
bool is_rfc3339(std::string_view text);

// A failed manifest request; answered tells a server that replied (with an error status or a manifest
// that does not fit) from one that could not be reached.
struct CheckFailure {
    std::string text;
    bool answered = false;
};

// A failed installation; refused: the bytes did not verify against the key, so nothing was started.
struct InstallFailure {
    std::string text;
    bool refused = false;
};

class Updater;

// An updater for one endpoint. Fails for an endpoint that is no http(s) address or plain http when that
// is not allowed, and for a running version or key that does not read.
Result<Updater, std::string> build_updater(UpdaterConfig config, std::string_view endpoint);

class Updater {
  public:
    // Asks the endpoint for its manifest: 204 means no update; another status that is no success, a
    // failed connection or a manifest that does not fit is a failure.
    Result<std::optional<Update>, CheckFailure> check() const;
    // Judges a manifest exactly as check judges a fetched one.
    Result<std::optional<Update>, std::string> evaluate(const json::Value& manifest) const;

    // The installer's bytes from its address; any status but a success fails.
    Result<std::string, std::string> download(const Update& update) const;
    // Checks the bytes against the update's signature with the configured key and only then writes
    // them into a private folder and runs them in the configured mode until they end.
    Result<void, InstallFailure> install_from_bytes(const Update& update, std::string_view bytes) const;

  private:
    friend Result<Updater, std::string> build_updater(UpdaterConfig config, std::string_view endpoint);
    Updater(UpdaterConfig config, WebAddress endpoint, host::SemVer current)
        : config_(std::move(config)), endpoint_(std::move(endpoint)), current_(std::move(current)) {}
    UpdaterConfig config_;
    WebAddress endpoint_;
    host::SemVer current_;
};

}  // namespace sk::update
