#include "companion/phone_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "model/document/record_json.hpp"
#include "model/json/writer.hpp"

namespace sk::companion {

namespace {

using Clock = std::chrono::steady_clock;

// One place of a token holder's upload, shared by its thread and the connection loop.
struct UploadPlace {
    Clock::time_point start;
    std::atomic<std::uint64_t> received{0};  // body bytes so far
    std::atomic<bool> complete{false};       // the body is in; nothing left to give up
    std::atomic<bool> yielded{false};        // a newer upload took the place
    int wake = -1;                           // an event descriptor that ends the thread's wait
    UploadPlace() : wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~UploadPlace() {
        if (wake >= 0) ::close(wake);
    }
    UploadPlace(const UploadPlace&) = delete;
    UploadPlace& operator=(const UploadPlace&) = delete;
};

}  // namespace

struct ListenerGone {
    std::mutex mutex;
    std::condition_variable cv;
    bool gone = false;
    void signal() {
        std::lock_guard lock(mutex);
        gone = true;
        cv.notify_all();
    }
};

struct ServedState {
    std::string token;
    UploadNotifier notifier;
    mutable std::shared_mutex mutex;
    doc::TavoSession session;
    std::atomic<int> uploads{0};  // upload threads running, those that gave their place up included
    std::mutex places_mutex;
    std::vector<std::shared_ptr<UploadPlace>> places;  // of the upload threads running
};

namespace {

constexpr std::string_view kDenied = "Zugang abgelehnt – bitte den QR-Code in Skarvell neu scannen.";
constexpr std::string_view kOtherPlan =
    "In Skarvell ist gerade ein anderer Plan geöffnet. Bitte dort den passenden Plan öffnen und Skarvell "
    "Tavo neu verbinden.";
constexpr std::string_view kBusy = "Skarvell ist gerade ausgelastet – bitte gleich noch einmal versuchen.";
constexpr int kWakeTimeoutMs = 200;
// After the reply the peer may still be sending (a head or body refused unread): what it sends is
// read and dropped for a while, so the reply reaches it instead of a reset.
constexpr std::size_t kDrainBytes = 1 << 20;
constexpr auto kDrainTime = std::chrono::seconds(2);
constexpr auto kReadTime = std::chrono::seconds(kReadTimeoutSeconds);
constexpr auto kWriteTime = std::chrono::seconds(60);
constexpr int kAcceptBurst = 16;
// What an upload waiting for a place may bring meanwhile; the rest waits in the peer's buffers.
constexpr std::size_t kQueuedBodyLimit = 64 * 1024;
// How long an upload waits for a place at most (less when uploads give their places up sooner, so
// that one waiting never outlasts the upload it would push out), and how often it looks for one that
// an ending upload freed.
constexpr auto kQueueWait = std::chrono::milliseconds(1000);
constexpr auto kQueueCheck = std::chrono::milliseconds(50);
// Room for the connections that wait to be accepted while peers crowd in: a full queue drops a
// phone's connection attempt, which the phone repeats only a second later.
constexpr int kBacklog = 1024;

PhoneReply tavo_json_reply(std::string body) {
    return PhoneReply{200, "application/json; charset=utf-8", std::move(body)};
}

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

// Ends the sending side and reads what the peer still sends, within the drain bounds, then closes.
void drain_and_close(int fd) {
    ::shutdown(fd, SHUT_WR);
    char sink[8192];
    std::size_t total = 0;
    const auto until = Clock::now() + kDrainTime;
    while (total < kDrainBytes) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// The latest moment an upload's body may still be coming: its grace plus a second for every
// `min_rate` bytes that have come.
Clock::time_point rate_deadline(const UploadPlace& place, const ServerLimits& limits) {
    if (limits.upload_min_rate == 0) return Clock::time_point::max();
    auto earned = std::chrono::milliseconds(place.received.load() * 1000 / limits.upload_min_rate);
    return place.start + limits.upload_grace + earned;
}

// The body of an upload: each read waits up to the read time-out, the whole body no longer than its
// rate allows, and not at all once a newer upload has taken the place.
class UploadSource final : public ByteSource {
  public:
    UploadSource(int fd, UploadPlace& place, const ServerLimits& limits)
        : fd_(fd), place_(place), limits_(limits) {}
    long read(char* buffer, std::size_t size) override {
        const Clock::time_point read_until = Clock::now() + kReadTime;
        while (true) {
            if (place_.yielded.load()) return -1;
            Clock::time_point now = Clock::now();
            Clock::time_point until = std::min(read_until, rate_deadline(place_, limits_));
            auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
            if (left <= 0) return -1;
            pollfd p[2] = {{fd_, POLLIN, 0}, {place_.wake, POLLIN, 0}};
            int r = ::poll(p, place_.wake >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 60000)));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return -1;
            if (r == 0) continue;  // the deadline is checked again above
            if (place_.wake >= 0 && p[1].revents) return -1;
            ssize_t n = ::recv(fd_, buffer, size, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n > 0) place_.received.fetch_add(static_cast<std::uint64_t>(n));
            return static_cast<long>(n);
        }
    }

  private:
    int fd_;
    UploadPlace& place_;
    const ServerLimits& limits_;
};

void release_place(ServedState& state, const std::shared_ptr<UploadPlace>& place) {
    std::lock_guard lock(state.places_mutex);
    std::erase(state.places, place);
}

// A token holder's upload: its body may be large and slow (photos over Wi-Fi), so it gets a thread
// that waits for it within the upload's bounds.
void serve_upload(int fd, PhoneRequest request, std::string already, std::shared_ptr<ServedState> state,
                  std::shared_ptr<UploadPlace> place, ServerLimits limits) {
    int flags = ::fcntl(fd, F_GETFL);
    timeval tv{};
    tv.tv_sec = kReadTimeoutSeconds;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        ::close(fd);
    } else {
        // A peer that never reads must not hold the thread for ever either.
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        place->received.fetch_add(std::min<std::uint64_t>(already.size(), request.content_length));
        UploadSource source(fd, *place, limits);
        auto body = read_phone_body(source, already, true, request);
        place->complete.store(true);
        PhoneReply reply = body                    ? route_phone_request(*state, request)
                           : place->yielded.load() ? tavo_json_error(503, kBusy)
                                                   : std::move(body).error();
        request.body = std::string();  // the upload is through; its memory goes before the drain
        tavo_write_response(fd, reply);
        drain_and_close(fd);
    }
    release_place(*state, place);
    state->uploads.fetch_sub(1);
}

// Every connection of one server, served from one thread with non-blocking sockets: heads are
// collected piece by piece under one deadline, replies written as the peer takes them. When all
// places are taken, the connection that has waited longest for its head makes room. A token holder's
// upload waits here, briefly, for one of the upload places.
class ConnectionLoop {
  public:
    ConnectionLoop(int listener, std::shared_ptr<ServedState> state, std::shared_ptr<std::atomic<bool>> stop,
                   std::shared_ptr<ListenerGone> gone, ServerLimits limits)
        : listener_(listener),
          state_(std::move(state)),
          stop_(std::move(stop)),
          gone_(std::move(gone)),
          limits_(limits) {
        if (limits_.max_connections <= 0) limits_.max_connections = default_max_connections();
        // Accepting drains the queue until it is empty, which must not block the loop.
        int flags = ::fcntl(listener_, F_GETFL);
        if (flags >= 0) ::fcntl(listener_, F_SETFL, flags | O_NONBLOCK);
    }

    void run() {
        std::vector<pollfd> fds;
        while (listener_ >= 0 || !conns_.empty()) {
            Clock::time_point now = Clock::now();
            fds.clear();
            bool listening = listener_ >= 0 && now >= paused_until_;
            if (listening) fds.push_back(pollfd{listener_, POLLIN, 0});
            std::size_t first = fds.size();
            Clock::time_point wake = listener_ >= 0 && !listening ? paused_until_ : Clock::time_point::max();
            for (const Conn& c : conns_) {
                short events = c.phase == Phase::Write ? POLLOUT : POLLIN;
                if (c.phase == Phase::Queued) {
                    if (queue_full(c)) events = 0;
                    wake = std::min(wake, now + kQueueCheck);
                }
                fds.push_back(pollfd{c.fd, events, 0});
                wake = std::min(wake, c.deadline);
            }
            int timeout = -1;
            if (wake != Clock::time_point::max())
                timeout = static_cast<int>(std::max<long long>(
                    0, std::chrono::ceil<std::chrono::milliseconds>(wake - now).count()));
            int n = ::poll(fds.data(), fds.size(), timeout);
            if (n < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            now = Clock::now();
            std::size_t known = conns_.size();  // accepting below may add more
            for (std::size_t i = 0; i < known; ++i) {
                Conn& c = conns_[i];
                short got = n > 0 ? fds[first + i].revents : 0;
                if (c.fd < 0) continue;
                if (got & (POLLIN | POLLOUT | POLLERR | POLLHUP)) step(c, now);
                if (c.fd >= 0 && c.phase == Phase::Queued) try_place(c, now);
                if (c.fd >= 0 && now >= c.deadline) expire(c, now);
            }
            if (listening && n > 0 && fds[0].revents) accept_ready(now);
            std::erase_if(conns_, [](const Conn& c) { return c.fd < 0; });
        }
    }

  private:
    // Queued: a token holder's upload waiting for a place, its first body bytes kept.
    enum class Phase { Head, Body, Queued, Write, Drain };
    struct Conn {
        int fd = -1;
        Phase phase = Phase::Head;
        Clock::time_point since;
        Clock::time_point deadline;
        HeadReader head;
        PhoneRequest request;
        std::uint64_t body_left = 0;
        std::string queued;
        std::string out;
        std::size_t sent = 0;
        std::size_t drained = 0;
    };

    void accept_ready(Clock::time_point now) {
        // A few at a time: peers that reconnect as fast as they are turned away must not keep the
        // loop from reading the connections it already holds.
        for (int burst = 0; burst < kAcceptBurst && listener_ >= 0; ++burst) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (stop_->load()) {
                if (fd >= 0) ::close(fd);
                ::close(listener_);
                listener_ = -1;  // the connections still here are served to their end
                gone_->signal();
                return;
            }
            if (fd < 0) {
                // Out of descriptors would spin; a short pause lets connections end.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    paused_until_ = now + std::chrono::milliseconds(50);
                    return;
                }
                continue;
            }
            admit(fd, now);
        }
    }

    std::size_t live() const {
        return static_cast<std::size_t>(std::count_if(conns_.begin(), conns_.end(), [](const Conn& c) {
            return c.fd >= 0;
        }));
    }

    void admit(int fd, Clock::time_point now) {
        std::size_t held = live() + static_cast<std::size_t>(std::max(0, state_->uploads.load()));
        if (held >= static_cast<std::size_t>(limits_.max_connections)) {
            Conn* oldest = nullptr;
            for (Conn& c : conns_) {
                if (c.fd < 0) continue;
                bool waiting = is_waiting(c);
                bool oldest_waiting = oldest && is_waiting(*oldest);
                if (!oldest || (waiting && !oldest_waiting) ||
                    (waiting == oldest_waiting && c.since < oldest->since))
                    oldest = &c;
            }
            if (!oldest) {
                refuse(fd);
                return;
            }
            if (is_waiting(*oldest))
                refuse(oldest->fd);
            else
                ::close(oldest->fd);
            oldest->fd = -1;
        }
        Conn c;
        c.fd = fd;
        c.since = now;
        c.deadline = now + limits_.head_deadline;
        conns_.push_back(std::move(c));
    }

    // "Busy" without waiting: what the peer sent so far is read first, so closing sends no reset.
    static void refuse(int fd) {
        char sink[8192];
        while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
        PhoneReply busy = tavo_json_error(503, kBusy);
        std::string bytes = reply_head(busy) + busy.body;
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    void step(Conn& c, Clock::time_point now) {
        if (c.phase == Phase::Write) return write_some(c, now);
        char* buffer = scratch_.data();
        ssize_t n = ::recv(c.fd, buffer, scratch_.size(), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (c.phase == Phase::Drain) {
            c.drained += n > 0 ? static_cast<std::size_t>(n) : 0;
            if (n <= 0 || c.drained >= kDrainBytes) close(c);
            return;
        }
        if (c.phase == Phase::Queued) {
            if (n > 0) {
                std::size_t want = static_cast<std::size_t>(c.request.content_length - c.queued.size());
                c.queued.append(buffer, std::min(static_cast<std::size_t>(n), want));
                return try_place(c, now);
            }
            // The peer may end its sending side once the whole body is out.
            if (n == 0 && c.queued.size() == c.request.content_length) return try_place(c, now);
            return reply(c, tavo_json_error(400, "Daten unvollständig"), now);
        }
        if (c.phase == Phase::Head) {
            if (n < 0) return reply(c, tavo_json_error(400, "Lesefehler"), now);
            if (n == 0) return reply(c, tavo_json_error(400, "Verbindung beendet"), now);
            std::string_view got(buffer, static_cast<std::size_t>(n));
            std::size_t used = 0;
            HeadReader::State state = c.head.feed(got, used);
            if (state == HeadReader::State::TooLarge) return reply(c, tavo_json_error(431, "Kopf zu groß"), now);
            if (state == HeadReader::State::Done) head_done(c, got.substr(used), now);
            return;
        }
        // Phase::Body: a body nobody will use, counted to its end so the reply follows the request.
        if (n <= 0) return reply(c, tavo_json_error(400, "Daten unvollständig"), now);
        c.body_left -= std::min<std::uint64_t>(c.body_left, static_cast<std::uint64_t>(n));
        if (c.body_left == 0) reply(c, route_phone_request(*state_, c.request), now);
    }

    void head_done(Conn& c, std::string_view rest, Clock::time_point now) {
        auto parsed = parse_phone_head(c.head.head());
        c.head = HeadReader();
        if (!parsed) return reply(c, std::move(parsed).error(), now);
        c.request = std::move(parsed).value();
        if (wants_body(*state_, c.request)) return hand_over(c, rest, now);
        if (c.request.content_length > rest.size()) {
            c.phase = Phase::Body;
            c.body_left = c.request.content_length - rest.size();
            c.deadline = now + kReadTime;
            return;
        }
        reply(c, route_phone_request(*state_, c.request), now);
    }

    static bool is_waiting(const Conn& c) {
        return c.phase == Phase::Head || c.phase == Phase::Body || c.phase == Phase::Queued;
    }
    static bool queue_full(const Conn& c) {
        return c.queued.size() >= c.request.content_length || c.queued.size() >= kQueuedBodyLimit;
    }

    void hand_over(Conn& c, std::string_view rest, Clock::time_point now) {
        c.phase = Phase::Queued;
        c.queued.assign(rest.substr(
            0, static_cast<std::size_t>(std::min<std::uint64_t>(rest.size(), c.request.content_length))));
        c.deadline = now + std::min<Clock::duration>(kQueueWait, limits_.upload_yield_after / 2);
        try_place(c, now);
    }

    // Starts the upload's thread once it has a place; it may take a lagging upload's place only when
    // its own body is moving: a second's worth at the minimum rate, or all of it, has come. So peers
    // that trickle never push each other, nor a phone, out.
    void try_place(Conn& c, Clock::time_point now) {
        std::uint64_t proof = std::min<std::uint64_t>(c.request.content_length, limits_.upload_min_rate);
        std::shared_ptr<UploadPlace> place = take_upload_place(now, c.queued.size() >= proof);
        if (!place) return;  // waits on, until its deadline
        state_->uploads.fetch_add(1);
        try {
            std::thread(serve_upload, c.fd, std::move(c.request), std::move(c.queued), state_, place, limits_)
                .detach();
        } catch (const std::system_error&) {
            state_->uploads.fetch_sub(1);
            release_place(*state_, place);
            return reply(c, tavo_json_error(503, kBusy), now);
        }
        c.fd = -1;  // the upload thread owns it now
    }

    // A place for a new upload: a free one, else (when it may) the one of the slowest upload that has
    // had its time and still lags under the minimum rate (it is told to come back later); none when
    // every upload moves.
    std::shared_ptr<UploadPlace> take_upload_place(Clock::time_point now, bool may_take) {
        std::lock_guard lock(state_->places_mutex);
        std::size_t held = static_cast<std::size_t>(std::count_if(
            state_->places.begin(), state_->places.end(), [](const auto& p) { return !p->yielded.load(); }));
        if (held >= static_cast<std::size_t>(std::max(0, limits_.max_uploads))) {
            UploadPlace* slowest = nullptr;
            double slowest_rate = 0;
            for (const auto& p : state_->places) {
                if (p->yielded.load() || p->complete.load()) continue;
                auto ran = now - p->start;
                if (ran < limits_.upload_yield_after || ran <= Clock::duration::zero()) continue;
                double rate =
                    static_cast<double>(p->received.load()) / std::chrono::duration<double>(ran).count();
                if (rate >= static_cast<double>(limits_.upload_min_rate)) continue;
                if (!slowest || rate < slowest_rate) {
                    slowest = p.get();
                    slowest_rate = rate;
                }
            }
            if (!slowest || !may_take) return nullptr;
            slowest->yielded.store(true);
            if (slowest->wake >= 0) (void)::eventfd_write(slowest->wake, 1);
        }
        auto place = std::make_shared<UploadPlace>();
        if (place->wake < 0) return nullptr;
        place->start = now;
        state_->places.push_back(place);
        return place;
    }

    void reply(Conn& c, const PhoneReply& r, Clock::time_point now) {
        c.out = reply_head(r);
        c.out += r.body;
        c.sent = 0;
        c.phase = Phase::Write;
        c.deadline = now + kWriteTime;
        write_some(c, now);
    }

    void write_some(Conn& c, Clock::time_point now) {
        while (c.sent < c.out.size()) {
            ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) return close(c);
            c.sent += static_cast<std::size_t>(n);
        }
        std::string().swap(c.out);
        ::shutdown(c.fd, SHUT_WR);
        c.phase = Phase::Drain;
        c.deadline = now + kDrainTime;
    }

    void expire(Conn& c, Clock::time_point now) {
        switch (c.phase) {
            case Phase::Head:
                return reply(c, tavo_json_error(400, "Lesefehler"), now);
            case Phase::Body:
                return reply(c, tavo_json_error(400, "Daten unvollständig"), now);
            case Phase::Queued:
                return reply(c, tavo_json_error(503, kBusy), now);
            case Phase::Write:
            case Phase::Drain:
                return close(c);
        }
    }

    static void close(Conn& c) {
        ::close(c.fd);
        c.fd = -1;
    }

    int listener_;
    std::shared_ptr<ServedState> state_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<ListenerGone> gone_;
    ServerLimits limits_;
    std::vector<Conn> conns_;
    std::array<char, kReadBufferSize> scratch_{};
    Clock::time_point paused_until_{};
};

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
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, kBacklog) != 0) {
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

int default_max_connections() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 512;
    return static_cast<int>(std::clamp<rlim_t>(limit.rlim_cur / 4, 16, 512));
}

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
    // This PC serves the open plan itself, so the list is the plan's whole list: a phone may take a
    // finding it sent that is missing here as lost (a plan closed without saving) and offer it again.
    // A copy of the session kept elsewhere (a walk) says nothing of the kind.
    w.key("findingsComplete");
    w.boolean(true);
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
                                                    UploadNotifier notifier, std::vector<std::uint16_t> ports,
                                                    ServerLimits limits) {
    ports.push_back(0);
    Result<int, int> bound = Err{EADDRINUSE};
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (std::find(ports.begin(), ports.begin() + static_cast<std::ptrdiff_t>(i), ports[i]) !=
            ports.begin() + static_cast<std::ptrdiff_t>(i))
            continue;  // tried already
        bound = bind_listener(ports[i]);
        if (bound) break;
    }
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
    server.gone_ = std::make_shared<ListenerGone>();
    try {
        std::thread([fd, shared = server.shared_, stop = server.stop_, gone = server.gone_, limits] {
            ConnectionLoop(fd, shared, stop, gone, limits).run();
        }).detach();
    } catch (const std::system_error& e) {
        ::close(fd);
        return Err{os_error_text(e.code().value())};
    }
    return server;
}

void stop_tavo_server(TavoServer server) {
    if (!server.stop_) return;
    server.stop_->store(true);
    // The next server of this run comes back on this port, which must be free by then: a phone's page
    // belongs to its address.
    auto until = Clock::now() + std::chrono::seconds(1);
    std::unique_lock lock(server.gone_->mutex);
    while (!server.gone_->gone && Clock::now() < until) {
        lock.unlock();
        wake(server.port_);
        lock.lock();
        server.gone_->cv.wait_until(lock, std::min(until, Clock::now() + std::chrono::milliseconds(100)),
                                    [&] { return server.gone_->gone; });
    }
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
