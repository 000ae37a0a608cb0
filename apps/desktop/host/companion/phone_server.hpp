#pragma once
// The small HTTP/1.1 server that brings the open plan to phones in the local network: it serves the
// phone page, the session's pages and findings under "/api/" for holders of the session token, and
// hands every posted upload to a notifier. One request per connection. One thread accepts and reads
// and answers every connection without waiting on any one of them, so a slow or silent peer costs a
// descriptor for a bounded time, never a thread; only token holders' uploads get a thread of their
// own, a few at a time.

#include <atomic>
#include <chrono>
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

struct ServedState;  // shared by the handle, the accepting thread and every upload thread

// What one server may hold at once. The defaults suit a phone or two on site and keep most of the
// process's descriptors for saving, autosave and everything else.
struct ServerLimits {
    int max_connections = 0;  // 0: default_max_connections()
    int max_uploads = 8;      // token holders' uploads served at once, each on its own thread
    std::chrono::milliseconds head_deadline{10000};  // for the whole head, counted from the accept
};

// A quarter of the descriptor limit, between 16 and 512.
int default_max_connections();

class TavoServer {
  public:
    std::uint16_t port() const { return port_; }

  private:
    friend Result<TavoServer, std::string> tavo_start_listener(std::string, doc::TavoSession, UploadNotifier,
                                                               std::uint16_t, ServerLimits);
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
                                                    std::uint16_t preferred_port = kPreferredPort,
                                                    ServerLimits limits = {});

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

// The "/api/session" summary: findings, findingsComplete, pages without their drawings, planId and
// title.
std::string session_summary_json(const doc::TavoSession& session);

// The system's text of an error number: "… (os error N)".
std::string os_error_text(int err);

}  // namespace sk::companion
