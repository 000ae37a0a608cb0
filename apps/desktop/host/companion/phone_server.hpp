#pragma once
// The small HTTP/1.1 server that brings the open plan to phones in the local network: it serves the
// phone page, the session's pages and findings under "/api/" for holders of the session token, and
// hands every posted upload to a notifier. One request per connection; one accepting thread and one
// thread per connection, all detached.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "companion/phone_request.hpp"
#include "model/document/command_records.hpp"
#include "model/json/value.hpp"

namespace sk::companion {

inline constexpr std::uint16_t kPreferredPort = 8765;

// Called on connection threads, possibly several at once, without any lock held.
using UploadNotifier = std::function<void(doc::TavoUpload)>;

// The phone page served at "/" and "/index.html", byte for byte.
extern const std::string_view PHONE_PAGE;

struct ServedState;  // shared by the handle, the accepting thread and every connection thread

class TavoServer {
  public:
    std::uint16_t port() const { return port_; }

  private:
    friend Result<TavoServer, std::string> tavo_start_listener(std::string, doc::TavoSession, UploadNotifier,
                                                               std::uint16_t);
    friend void stop_tavo_server(TavoServer);
    friend void replace_served_session(TavoServer&, doc::TavoSession);
    friend void replace_served_findings(TavoServer&, json::Value);
    std::shared_ptr<ServedState> shared_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::uint16_t port_ = 0;
};

// Binds all IPv4 interfaces on the preferred port, else on any free port, and starts accepting.
// The failure is the system's text of the last bind.
Result<TavoServer, std::string> tavo_start_listener(std::string token, doc::TavoSession session,
                                                    UploadNotifier notifier,
                                                    std::uint16_t preferred_port = kPreferredPort);

// Stops accepting; requests being served run to their end.
void stop_tavo_server(TavoServer server);

void replace_served_session(TavoServer& server, doc::TavoSession session);
void replace_served_findings(TavoServer& server, json::Value findings);

// The reply to one request read in full, as a connection sends it. Exposed for the tests and the
// fuzzer; `token` is the server's.
PhoneReply route_phone_request(ServedState& state, const PhoneRequest& request);
std::shared_ptr<ServedState> make_served_state(std::string token, doc::TavoSession session,
                                               UploadNotifier notifier);
// Only a token holder's upload body is worth keeping in memory.
bool wants_body(const ServedState& state, const PhoneRequest& request);

// The "/api/session" summary: findings, pages without their drawings, planId and title.
std::string session_summary_json(const doc::TavoSession& session);

// The system's text of an error number: "… (os error N)".
std::string os_error_text(int err);

}  // namespace sk::companion
