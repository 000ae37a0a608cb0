/*
 * Answers one HTTP request per connection: check_head refuses what the head alone rules out, then
 * handle routes by path to static files, the command table, the event log or the test endpoints. A
 * command crosses threads: ipc turns the body into a Call, posts it to loop_ and blocks on a
 * future until the reply is given. Events travel the other way, appended to events_ and fetched by
 * long polls. The port must be set before requests arrive, since the Host check compares with it.
 * Connection threads are detached and use the Bridge, so it must outlive them: shut_down, then
 * wait_idle, then destruction.
 */
#include "bridge.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <thread>

#include "json_view.hpp"
#include "page_script.hpp"
#include "shell/diag.hpp"
#include "shell/page_policy.hpp"
#include "token.hpp"

namespace sk::bridge {

using sk::host::Answer;
using sk::host::Call;

// Built in Bridge's constructor before the pools and the loop exist. That works because it only
// stores the reference; the pools and the loop are reached through it later, when a call is made.
class Bridge::App final : public sk::host::AppHandle {
  public:
    explicit App(Bridge& b) : b_(b) {}

    // The payload is passed on as JSON text and is not checked here; the caller must hand over a
    // finished value.
    Result<void, std::string> emit(std::string_view event, std::string payload_json) override {
        b_.events_.append(event, std::move(payload_json));
        return {};
    }
    void spawn(std::function<void()> task) override { b_.tasks_.spawn(std::move(task)); }
    void spawn_file_task(std::function<void()> task) override { b_.file_tasks_.spawn(std::move(task)); }
    void run_on_main(std::function<void()> fn) override { b_.loop_.post(std::move(fn)); }
    // A test harness launches no programs; the test reads back what would have been opened.
    Result<void, std::string> open_path(const std::filesystem::path& path) override {
        b_.shell_.record_opened(path.string());
        return {};
    }

  private:
    Bridge& b_;
};

namespace {

// substr clamps to the length of s, so a text shorter than the prefix compares unequal instead of
// reading past its end.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The closing slash counts: "/test" alone is no test path and is looked up as a static file.
bool is_test_path(std::string_view path) { return starts_with(path, "/test/"); }

HttpResponse status_only(int status) { return text_response(status, reason_phrase(status) + "\n"); }

// "Application/JSON ; charset=utf-8" becomes "application/json". Without a semicolon find gives
// npos and the whole value is kept; a missing header gives an empty text, which ipc answers with
// 415.
std::string media_type(const HttpRequest& req) {
    const std::string* t = req.header("content-type");
    if (!t) return {};
    std::string v = t->substr(0, t->find(';'));
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return v;
}

// Nineteen digits are the limit because 9999999999999999999 still fits into 64 bits, so the
// multiplication below cannot overflow. An empty text, a sign or a blank gives none.
std::optional<std::uint64_t> parse_u64(std::string_view s) {
    if (s.empty() || s.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here:
// config_ must come before the pools that read task_threads, and events_ before the shell_ that
// refers to it.
Bridge::Bridge(BridgeConfig config, StaticFiles files, std::unique_ptr<sk::host::CommandHandler> handler)
    : config_(std::move(config)),
      files_(std::move(files)),
      shell_(events_),
      app_(std::make_unique<App>(*this)),
      handler_(std::move(handler)),
      tasks_(config_.task_threads),
      file_tasks_(config_.task_threads, sk::host::AtShutdown::Finish) {}

Bridge::~Bridge() { shut_down(); }

sk::host::AppHandle& Bridge::app() { return *app_; }

// The destructor calls this again after an explicit call, so both steps have to bear being
// repeated. Closing the log releases long polls; stopping the loop rejects the commands still
// queued, which releases threads waiting in ipc.
void Bridge::shut_down() {
    events_.close();
    loop_.stop();
}

bool Bridge::token_ok(const HttpRequest& req) const {
    if (const std::string* t = req.header("x-bridge-token")) return token_equal(*t, config_.token);
    return false;
}

// Runs twice for a served request: from read_request, before the body is read, and from handle
// with the body's real size, so direct callers of handle meet the same rules. The order fixes
// which status wins: 421, then 403, then 413.
std::optional<HttpError> Bridge::check_head(const HttpRequest& head, std::size_t body_length) const {
    const std::string* host = head.header("host");
    std::string port = std::to_string(port_.load());
    if (!host || (*host != "127.0.0.1:" + port && *host != "localhost:" + port))
        return HttpError{421, "unexpected Host"};
    // Static files are left out here because page() asks for the token itself, and only for the
    // index.
    bool protected_route =
        head.path == "/ipc" || head.path == "/events" || head.path == "/cancel" || is_test_path(head.path);
    if (protected_route && !token_ok(head)) return HttpError{403, "token required"};
    // The limit of 0 means that /events, /cancel and static files take no body: a single byte
    // gives 413.
    std::size_t limit = head.path == "/ipc"       ? config_.limits.max_body
                        : is_test_path(head.path) ? config_.max_test_body
                                                  : 0;
    if (body_length > limit) return HttpError{413, "request body too large"};
    return std::nullopt;
}

HttpResponse Bridge::handle(const HttpRequest& req) {
    if (auto refused = check_head(req, req.body.size())) return status_only(refused->status);
    if (req.path == "/ipc") return req.method == "POST" ? ipc(req) : status_only(405);
    if (req.path == "/events") return req.method == "GET" ? events_poll(req) : status_only(405);
    if (req.path == "/cancel") return req.method == "POST" ? cancel(req) : status_only(405);
    if (is_test_path(req.path)) return test_endpoint(req);
    // Whatever no route above claimed is treated as a file name, so an unknown path gets its
    // status from the file lookup, and a POST to it gets 405.
    if (req.method == "GET" || req.method == "HEAD") return page(req, req.method == "HEAD");
    return status_only(405);
}

HttpResponse Bridge::ipc(const HttpRequest& req) {
    Call call;
    std::string type = media_type(req);
    if (type == "application/json") {
        auto envelope = json_check(req.body);
        if (!envelope || json_kind(*envelope) != JsonKind::Object)
            return text_response(400, "expected {\"cmd\": NAME, \"args\": {...}}\n");
        auto members = json_members(*envelope);
        if (!members) return text_response(400, members.error() + "\n");
        auto cmd = json_find(*members, "cmd");
        if (!cmd || json_kind(*cmd) != JsonKind::String)
            return text_response(400, "\"cmd\" must be a text\n");
        call.cmd = json_string(*cmd);
        // Copied out of the request body, as the call owns its arguments and moves to another
        // thread.
        if (auto args = json_find(*members, "args")) call.args_json = std::string(*args);
    } else if (type == "application/octet-stream") {
        // A byte buffer in place of the arguments object; the name travels in a header.
        const std::string* cmd = req.header("x-bridge-cmd");
        auto name = cmd ? percent_decode(*cmd) : std::nullopt;
        // A missing header and one that does not decode end in the same refusal.
        if (!name) return text_response(400, "X-Bridge-Cmd required with a byte payload\n");
        call.cmd = std::move(*name);
        call.bytes_payload = true;
        call.args_json = "null";  // as the desktop window hands on a byte payload
        call.bytes.assign(req.body.begin(), req.body.end());
    } else {
        return status_only(415);
    }

    // An unfit id is ignored here, not refused: the command still runs, only without an id to
    // cancel it by. The cancel route does refuse such an id.
    if (const std::string* work = req.header("x-bridge-work"))
        if (sk::host::valid_work_id(*work)) call.work_id = *work;

    // The reply shares ownership of the promise, so it stays alive for as long as the reply does,
    // on whichever thread the answer is given. A second set_value would throw; this relies on one
    // answer per call.
    auto answered = std::make_shared<std::promise<Answer>>();
    auto answer = answered->get_future();
    call.reply = sk::host::Reply([answered](Answer a) { answered->set_value(std::move(a)); }, call.cmd);
    // The call moves into the loop's job; if the loop has stopped, dropping the job rejects it.
    loop_.post([this, c = std::make_shared<Call>(std::move(call))]() mutable {
        // Shell operations go to shell_ and so work without a handler. Both branches run on the
        // loop, one job after another.
        if (starts_with(c->cmd, sk::host::kShellPrefix))
            shell_.handle(*c, *app_);
        else
            sk::host::dispatch_command(*c, handler_.get(), *app_);
        c.reset();  // a call the table did not keep is answered (or rejected) by now
    });
    // There is no time limit: a long command keeps this connection's thread, and its place among
    // the served connections, until it is answered.
    Answer a = answer.get();
    // A plan's document is megabytes long: the envelope is put together with one copy of it.
    auto envelope = [&a](std::string_view member) {
        // For a result of 42 this joins {"ok": and 42 and the closing brace to {"ok":42}; the
        // extra 1 in the reservation is that brace.
        std::string body;
        body.reserve(member.size() + a.json.size() + 1);
        body.append(member).append(a.json).push_back('}');
        return json_response(200, std::move(body));
    };
    switch (a.kind) {
        case Answer::Kind::Json:
            return envelope("{\"ok\":");
        case Answer::Kind::Reject:
            // A rejected command is still HTTP 200; the page tells it from a result by the member
            // name. The 4xx statuses are for requests that never became a call.
            return envelope("{\"err\":");
        case Answer::Kind::Bytes: {
            HttpResponse r;
            r.content_type = "application/octet-stream";
            r.body.assign(a.bytes.begin(), a.bytes.end());
            return r;
        }
    }
    return status_only(500);
}

// The page calls off a call's work, as the desktop window's cancel request does.
HttpResponse Bridge::cancel(const HttpRequest& req) {
    const std::string* work = req.header("x-bridge-work");
    if (!work || !sk::host::valid_work_id(*work)) return text_response(400, "X-Bridge-Work required\n");
    // The answer is the same whatever cancel found under that id.
    app_->works().cancel(*work);
    return json_response(200, "null");
}

HttpResponse Bridge::events_poll(const HttpRequest& req) {
    // A missing parameter becomes an empty text, which does not parse, so it gets the same 400 as
    // a malformed number.
    auto after = parse_u64(req.query_param("after").value_or(""));
    if (!after) return text_response(400, "after=N required\n");
    return json_response(200, EventLog::batch_json(events_.wait_after(*after, config_.event_wait)));
}

HttpResponse Bridge::page(const HttpRequest& req, bool head_only) {
    auto found = files_.lookup(req.path);
    if (!found) return status_only(found.error());
    HttpResponse r;
    r.head_only = head_only;
    r.content_type = found->content_type;
    if (found->is_index) {
        // The page carries the token in its script, so only who shows the token gets the page.
        auto given = req.query_param("token");
        // A token in the query decides alone: if it is wrong, a right one in the header does not
        // help. The header counts only when the query has none.
        if (!(given ? token_equal(*given, config_.token) : token_ok(req))) return status_only(403);
        // Made anew for each page. The script and the policy header must carry the same nonce, or
        // the browser refuses to run the script.
        std::string nonce = random_hex(16);
        r.body = inject_script(found->bytes, page_script(config_.token, events_.last()), nonce);
        r.headers.emplace_back("Content-Security-Policy", page_security_policy(nonce));
    } else {
        r.body = std::move(found->bytes);
    }
    return r;
}

// These act on shell_ and events_ straight from the connection's thread, not through the loop, so
// a test can prepare answers or read the state while a command is running.
HttpResponse Bridge::test_endpoint(const HttpRequest& req) {
    const std::string& p = req.path;
    if (p == "/test/state")
        return req.method == "GET" ? json_response(200, shell_.state_json()) : status_only(405);
    // Comes before the path checks, so a GET for an unknown test path gives 405 and only a POST
    // gets as far as the 404.
    if (req.method != "POST") return status_only(405);
    if (p == "/test/dialogs") {
        auto n = shell_.queue_answers(req.body);
        if (!n) return text_response(400, n.error() + "\n");
        return json_response(200, "{\"queued\":" + std::to_string(*n) + "}");
    }
    if (p == "/test/close") {
        // False means that the page listens for the close and has been sent the event, so the
        // window is still there.
        bool gone = shell_.request_close();
        return json_response(200, std::string("{\"destroyed\":") + (gone ? "true" : "false") + "}");
    }
    if (p == "/test/emit") {
        auto v = json_check(req.body);
        if (!v || json_kind(*v) != JsonKind::Object)
            return text_response(400, "expected {\"event\", \"payload\"}\n");
        auto m = json_members(*v);
        if (!m) return text_response(400, m.error() + "\n");
        auto event = json_find(*m, "event");
        if (!event || json_kind(*event) != JsonKind::String)
            return text_response(400, "\"event\" must be a text\n");
        auto payload = json_find(*m, "payload");
        auto seq = events_.append(json_string(*event), payload ? std::string(*payload) : std::string("null"));
        return json_response(200, "{\"seq\":" + std::to_string(seq) + "}");
    }
    return status_only(404);
}

void Bridge::serve_connection(int fd) {
    auto req = read_request(fd, config_.limits,
                            [this](const HttpRequest& h, std::size_t n) { return check_head(h, n); });
    HttpResponse r;
    if (req) {
        // Status 0 marks an error that gets no response at all; the socket is just closed.
        r = handle(*req);
    } else if (req.error().status == 0) {
        ::close(fd);
        return;
    } else {
        r = status_only(req.error().status);
    }
    write_response(fd, r);
    // Let the peer read the answer before the socket goes, even if it is still sending a body that
    // was refused unread.
    ::shutdown(fd, SHUT_WR);
    // Closing a socket with unread input can make TCP reset the connection and discard the
    // response on its way. The drain is bounded: 16 rounds of at most 100 ms and 4096 bytes, so
    // about 1.6 seconds and 64 KiB.
    char sink[4096];
    for (int i = 0; i < 16; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) break;
        if (::recv(fd, sink, sizeof sink, 0) <= 0) break;
    }
    ::close(fd);
}

void Bridge::serve(int listen_fd, int stop_fd, int max_connections) {
    for (;;) {
        pollfd fds[2] = {{listen_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // Whatever poll reports on stop_fd ends the loop, a hang-up included. Connections already
        // accepted go on; wait_idle is there for them.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        {
            std::lock_guard lock(idle_mutex_);
            if (active_ >= max_connections) {
                write_all(fd, serialize_response(status_only(503)));
                ::close(fd);
                continue;
            }
            // Counted before the thread starts, so a wait_idle right after serve returns cannot
            // miss a connection whose thread has yet to run.
            ++active_;
        }
        std::thread([this, fd] {
            serve_connection(fd);
            // Notifying under the lock keeps wait_idle from returning, and the Bridge from being
            // destroyed, while idle_ is still in use here.
            std::lock_guard lock(idle_mutex_);
            if (--active_ == 0) idle_.notify_all();
        }).detach();
    }
}

// Only waits and ends nothing: a long poll may hold this up for the whole event_wait unless
// shut_down came first.
bool Bridge::wait_idle(std::chrono::milliseconds wait) {
    std::unique_lock lock(idle_mutex_);
    return idle_.wait_for(lock, wait, [&] { return active_ == 0; });
}

Result<std::pair<int, std::uint16_t>, std::string> listen_loopback(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Err{std::string("socket: ") + std::strerror(errno)};
    // Lets a restarted bridge bind its port again while old connections linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0) {
        // Taken before close, which may overwrite errno.
        std::string e = std::strerror(errno);
        ::close(fd);
        return Err{"127.0.0.1:" + std::to_string(port) + ": " + e};
    }
    // With port 0 the system picks the port, and only the bound socket can tell which one. On
    // success the caller owns the socket.
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::string e = std::strerror(errno);
        ::close(fd);
        return Err{"getsockname: " + e};
    }
    return std::pair<int, std::uint16_t>(fd, ntohs(addr.sin_port));
}

}  // namespace sk::bridge
