#pragma once
// The companion's state for one run of the program: the session token, made once at start and
// valid for every phone server of the run, and the slot of the running server behind a mutex
// that only the four companion operations take.

#include <mutex>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "companion/phone_server.hpp"
#include "companion/records.hpp"

namespace sk::companion {

struct TavoState {
    explicit TavoState(std::string session_token) : token(std::move(session_token)) {}
    ~TavoState();
    TavoState(const TavoState&) = delete;
    TavoState& operator=(const TavoState&) = delete;

    const std::string token;  // never written to a file, a log or an error text
    std::mutex mutex;
    std::optional<TavoServer> server;
    std::uint16_t preferred_port = kPreferredPort;  // tests move it away from the real one
    // The port of the last server of this run: a phone's page belongs to its address, port included,
    // so a server that comes back elsewhere leaves the page, and what it holds, behind.
    std::optional<std::uint16_t> last_port;
};

// Replaces the session of a running server, or starts one whose uploads go to the notifier: on the
// port of this run's last server, else the remembered one (of an earlier run), else the preferred
// one, else any. The failure is the complete German message.
Result<TavoInfo, std::string> tavo_start(TavoState& state, doc::TavoSession session, UploadNotifier notifier,
                                         std::optional<std::uint16_t> remembered_port = std::nullopt);
void tavo_stop(TavoState& state);
std::optional<TavoInfo> tavo_status(TavoState& state);
// Dropped when no server runs.
void tavo_set_findings(TavoState& state, json::Value findings);

// The address a phone opens ("http://{lan}:{port}/#t={token}", the token in the fragment, which a
// browser never sends) and its QR code.
TavoInfo tavo_session_url(const TavoServer& server, std::string_view token);

// The IPv4 address of the interface this PC would reach its local network by, if any.
std::optional<std::string> local_lan_address();

}  // namespace sk::companion
