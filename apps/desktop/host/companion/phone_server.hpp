#pragma once
// The small HTTP/1.1 server that brings the open plan to phones in the local network: it serves the
// phone page, the session's pages and findings under "/api/" for holders of the session token, and
// hands every posted upload to a notifier. One request per connection. One thread accepts and reads
// and answers every connection without waiting on any one of them, so a slow or silent peer costs a
// descriptor for a bounded time, never a thread; only token holders' uploads get a thread of their
// own, a few at a time, and an upload that hardly moves gives its place up.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

struct ServedState;   // shared by the handle, the accepting thread and every upload thread
struct ListenerGone;  // tells the stopping thread that the port is free again

// What one server may hold at once. The defaults suit a phone or two on site and keep most of the
// process's descriptors for saving, autosave and everything else.
struct ServerLimits {
    int max_connections = 0;  // 0: default_max_connections()
    int max_uploads = 8;      // token holders' uploads served at once, each on its own thread
    std::chrono::milliseconds head_deadline{10000};  // for the whole head, counted from the accept
    // An upload's body may take upload_grace plus one second for every upload_min_rate bytes that
    // have come: a phone on poor Wi-Fi gets through, a peer that trickles a byte now and then is
    // cut off soon. 0 bytes per second leaves only the time-out of each read.
    std::uint64_t upload_min_rate = 1024;  // bytes per second
    std::chrono::milliseconds upload_grace{30000};
    // With every place taken, a new upload takes the place of the slowest one that has run this long
    // and still averages under the minimum rate, so tricklers never keep a phone out.
    std::chrono::milliseconds upload_yield_after{1000};
};

// A quarter of the descriptor limit, between 16 and 512.
int default_max_connections();

class TavoServer {
  public:
    std::uint16_t port() const { return port_; }

  private:
    friend Result<TavoServer, std::string> tavo_start_listener(std::string, doc::TavoSession, UploadNotifier,
                                                               std::vector<std::uint16_t>, ServerLimits);
    friend void stop_tavo_server(TavoServer);
    friend void replace_served_session(TavoServer&, doc::TavoSession);
    friend void replace_served_findings(TavoServer&, json::Value);
    std::shared_ptr<ServedState> shared_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<ListenerGone> gone_;
    std::uint16_t port_ = 0;
};

// Binds all IPv4 interfaces on the first of the ports that is free, else on any free port, and
// starts accepting. The failure is the system's text of the last bind.
Result<TavoServer, std::string> tavo_start_listener(std::string token, doc::TavoSession session,
                                                    UploadNotifier notifier,
                                                    std::vector<std::uint16_t> ports = {kPreferredPort},
                                                    ServerLimits limits = {});

// Stops accepting and returns once the port is free for the next server (or after a second);
// requests being served run to their end.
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
