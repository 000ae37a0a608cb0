#include "companion/phone_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "model/document/record_json.hpp"
#include "model/json/writer.hpp"

namespace sk::companion {

struct ServedState {
    std::string token;
    UploadNotifier notifier;
    mutable std::shared_mutex mutex;
    doc::TavoSession session;
};

namespace {

constexpr std::string_view kDenied = "Zugang abgelehnt – bitte den QR-Code in Skarvell neu scannen.";
constexpr std::string_view kOtherPlan =
    "In Skarvell ist gerade ein anderer Plan geöffnet. Bitte dort den passenden Plan öffnen und Skarvell "
    "Tavo neu verbinden.";
constexpr int kWakeTimeoutMs = 200;

PhoneReply tavo_json_reply(std::string body) {
    return PhoneReply{200, "application/json; charset=utf-8", std::move(body)};
}

class SocketSource final : public ByteSource {
  public:
    explicit SocketSource(int fd) : fd_(fd) {}
    long read(char* buffer, std::size_t size) override {
        while (true) {
            ssize_t n = ::recv(fd_, buffer, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return static_cast<long>(n);
        }
    }

  private:
    int fd_;
};

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void tavo_write_response(int fd, const PhoneReply& reply) {
    if (!send_all(fd, reply_head(reply))) return;
    send_all(fd, reply.body);
}

void tavo_handle_connection(int fd, const std::shared_ptr<ServedState>& state) {
    timeval tv{};
    tv.tv_sec = kReadTimeoutSeconds;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        ::close(fd);
        return;
    }
    // A peer that never reads must not hold the thread for ever either.
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    SocketSource source(fd);
    auto request = read_phone_request(source, [&](const PhoneRequest& r) { return wants_body(*state, r); });
    PhoneReply reply = request ? route_phone_request(*state, *request) : std::move(request).error();
    tavo_write_response(fd, reply);
    ::close(fd);
}

void accept_loop(int listener, std::shared_ptr<ServedState> state, std::shared_ptr<std::atomic<bool>> stop) {
    while (true) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (stop->load()) {
            if (fd >= 0) ::close(fd);
            break;
        }
        if (fd < 0) {
            // Out of descriptors would spin; a short pause lets connections end.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        try {
            std::thread([fd, state] { tavo_handle_connection(fd, state); }).detach();
        } catch (const std::system_error&) {
            ::close(fd);  // no thread for it: the phone sees a closed connection and tries again
        }
    }
    ::close(listener);
}

// A listening socket on 0.0.0.0 and the port, or the error number.
Result<int, int> bind_listener(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Err{errno};
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0) {
        int e = errno;
        ::close(fd);
        return Err{e};
    }
    return fd;
}

// Opens and closes a connection to the server so that its accept returns.
void wake(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, kWakeTimeoutMs);
    }
    ::close(fd);
}

}  // namespace

std::string os_error_text(int err) {
    char buf[256];
    const char* text = ::strerror_r(err, buf, sizeof buf);
    return std::string(text) + " (os error " + std::to_string(err) + ")";
}

namespace {

// The session's pages without their drawings, in session order.
void served_page_list(json::CompactJsonWriter& w, const std::vector<doc::TavoPage>& pages) {
    w.begin_array();
    for (const doc::TavoPage& p : pages) {
        w.begin_object();
        w.key("heightMm");
        w.f64(p.height_mm);
        w.key("id");
        w.string(p.id);
        w.key("name");
        w.string(p.name);
        w.key("widthMm");
        w.f64(p.width_mm);
        w.end_object();
    }
    w.end_array();
}

}  // namespace

std::string session_summary_json(const doc::TavoSession& session) {
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    w.begin_object();
    w.key("findings");
    (void)doc::write_json(w, session.findings);  // passed on as the page sent it
    w.key("pages");
    served_page_list(w, session.pages);
    w.key("planId");
    w.string(session.plan_id);
    w.key("title");
    w.string(session.title);
    w.end_object();
    (void)w.finish();
    return out;
}

std::shared_ptr<ServedState> make_served_state(std::string token, doc::TavoSession session,
                                               UploadNotifier notifier) {
    auto s = std::make_shared<ServedState>();
    s->token = std::move(token);
    s->session = std::move(session);
    s->notifier = std::move(notifier);
    return s;
}

bool wants_body(const ServedState& state, const PhoneRequest& request) {
    return request.method == "POST" && request.path == "/api/findings" && token_matches(request, state.token);
}

namespace {

PhoneReply tavo_api_route(ServedState& state, const PhoneRequest& req) {
    if (req.method == "POST" && req.path == "/api/findings") {
        auto upload = doc::read_json_text<doc::TavoUpload>(req.body);
        if (!upload) return tavo_json_error(400, "Ungültige Daten: " + upload.error().message);
        std::string served;
        {
            std::shared_lock lock(state.mutex);
            served = state.session.plan_id;
        }
        if (upload->plan_id != served) return tavo_json_error(409, kOtherPlan);
        std::size_t n = upload->findings.size();
        if (state.notifier) state.notifier(std::move(upload).value());
        return tavo_json_reply("{\"received\":" + std::to_string(n) + "}");
    }
    if (req.method == "GET" && req.path == "/api/page") {
        std::string_view id;
        for (const auto& [k, v] : req.query)
            if (k == "id") {
                id = v;
                break;
            }
        std::shared_lock lock(state.mutex);
        for (const doc::TavoPage& p : state.session.pages)
            if (p.id == id) return PhoneReply{200, "image/svg+xml", p.svg};
        return tavo_json_error(404, "Seite nicht gefunden");
    }
    if (req.method == "GET" && req.path == "/api/session") {
        std::shared_lock lock(state.mutex);
        return tavo_json_reply(session_summary_json(state.session));
    }
    return tavo_json_error(405, "Nicht unterstützt");
}

}  // namespace

PhoneReply route_phone_request(ServedState& state, const PhoneRequest& req) {
    if (req.method == "GET" && (req.path == "/" || req.path == "/index.html"))
        return PhoneReply{200, "text/html; charset=utf-8", std::string(PHONE_PAGE)};
    if (req.path.size() >= 5 && req.path.compare(0, 5, "/api/") == 0) {
        if (!token_matches(req, state.token)) return tavo_json_error(403, kDenied);
        return tavo_api_route(state, req);
    }
    if (req.method == "GET" && req.path == "/favicon.ico") return PhoneReply{404, "text/plain", ""};
    return tavo_json_error(404, "Nicht gefunden");
}

Result<TavoServer, std::string> tavo_start_listener(std::string token, doc::TavoSession session,
                                                    UploadNotifier notifier, std::uint16_t preferred_port) {
    auto bound = bind_listener(preferred_port);
    if (!bound) bound = bind_listener(0);
    if (!bound) return Err{os_error_text(bound.error())};
    int fd = *bound;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        int e = errno;
        ::close(fd);
        return Err{os_error_text(e)};
    }
    TavoServer server;
    server.port_ = ntohs(addr.sin_port);
    server.shared_ = make_served_state(std::move(token), std::move(session), std::move(notifier));
    server.stop_ = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread(accept_loop, fd, server.shared_, server.stop_).detach();
    } catch (const std::system_error& e) {
        ::close(fd);
        return Err{os_error_text(e.code().value())};
    }
    return server;
}

void stop_tavo_server(TavoServer server) {
    if (!server.stop_) return;
    server.stop_->store(true);
    wake(server.port_);
}

void replace_served_session(TavoServer& server, doc::TavoSession session) {
    std::unique_lock lock(server.shared_->mutex);
    server.shared_->session = std::move(session);
}

void replace_served_findings(TavoServer& server, json::Value findings) {
    std::unique_lock lock(server.shared_->mutex);
    server.shared_->session.findings = std::move(findings);
}

}  // namespace sk::companion
