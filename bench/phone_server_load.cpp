// The phone server under a slow-client load: hundreds of peers on the Wi-Fi open connections and
// send one byte of a head every few seconds, reconnecting whenever the server lets them go, while a
// phone loads the session and the page. The peer is the same server without the load, measured in
// the same run. The server runs with the usual descriptor limit of 1,024; the slow peers run in a
// child process with a limit of their own, as they would on other machines. Then eight token holders
// trickle upload bodies (a byte every few seconds, straight back when cut off) while a phone sends
// an upload of 300 kB again and again; its peer is the same upload without them.
//
//   bench_phone_server_load [slow peers = 800] [seconds between bytes = 3] [seconds of load = 20]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "companion/phone_server.hpp"
#include "model/json/parse.hpp"

using namespace sk;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

int connect_to(std::uint16_t port, bool nonblocking) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonblocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The slow peers: each sends the next byte of an endless head every `interval`, and starts again
// when the server has answered and closed. Runs until killed.
[[noreturn]] void slow_peers(std::uint16_t port, int count, double interval) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the measurement
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
    const std::string head = "GET /api/session HTTP/1.1\r\nHost: phone\r\nX-Slow: " + std::string(4096, 'z');
    struct Peer {
        int fd = -1;
        std::size_t pos = 0;
        Clock::time_point next;
    };
    std::vector<Peer> peers(static_cast<std::size_t>(count));
    auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    auto start = Clock::now();
    for (std::size_t i = 0; i < peers.size(); ++i) {
        peers[i].next = start + step * static_cast<long>(i) / count;  // spread over one interval
    }
    std::vector<pollfd> fds(peers.size());
    char sink[4096];
    while (true) {
        auto now = Clock::now();
        for (std::size_t i = 0; i < peers.size(); ++i) {
            Peer& p = peers[i];
            if (p.fd < 0 && now >= p.next) {
                p.fd = connect_to(port, true);
                p.pos = 0;
            }
            if (p.fd >= 0 && now >= p.next) {
                if (::send(p.fd, head.data() + p.pos, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                    p.pos = (p.pos + 1) % head.size();
                p.next = now + step;
            }
            fds[i] = pollfd{p.fd, POLLIN, 0};
        }
        ::poll(fds.data(), fds.size(), 20);
        for (std::size_t i = 0; i < peers.size(); ++i) {
            if (peers[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n;
            while ((n = ::recv(peers[i].fd, sink, sizeof sink, MSG_DONTWAIT)) > 0) {
            }
            if (n == 0 || (n < 0 && errno != EAGAIN)) {
                ::close(peers[i].fd);
                peers[i].fd = -1;
                peers[i].next = Clock::now();  // straight back in
            }
        }
    }
}

int proc_threads() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
}
// The descriptors in use; the whole limit when not even the listing can be opened.
int proc_fds() {
    std::error_code ec;
    std::filesystem::directory_iterator it("/proc/self/fd", ec);
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    if (ec) return static_cast<int>(r.rlim_cur);
    int n = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) ++n;
    return n;
}

struct Sample {
    std::vector<double> ms;
    int failed = 0;
    int busy = 0;
};

// One request as the phone sends it, on a connection of its own; the time until the whole reply.
void timed_request(std::uint16_t port, const std::string& request, Sample& s) {
    auto t0 = Clock::now();
    int fd = connect_to(port, false);
    if (fd < 0) {
        ++s.failed;
        return;
    }
    timeval tv{5, 0};  // a phone gives up about as soon
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buf[65536];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (reply.rfind("HTTP/1.1 200 OK\r\n", 0) == 0)
        s.ms.push_back(ms);
    else if (reply.rfind("HTTP/1.1 503", 0) == 0)
        ++s.busy;
    else
        ++s.failed;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

void print(const char* name, const Sample& s) {
    std::printf("  %-22s %4zu ok, %d busy, %d failed; ms p50 %.2f  p95 %.2f  max %.2f\n", name, s.ms.size(),
                s.busy, s.failed, quantile(s.ms, 0.5), quantile(s.ms, 0.95), quantile(s.ms, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int peers = argc > 1 ? std::atoi(argv[1]) : 800;
    double interval = argc > 2 ? std::atof(argv[2]) : 3.0;
    int seconds = argc > 3 ? std::atoi(argv[3]) : 20;

    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = std::min<rlim_t>(1024, r.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &r);

    doc::TavoSession session;
    session.plan_id = "2026-03-01T08:00:00Z";
    session.title = "Lager Nord";
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 420 297\">";
    for (int i = 0; i < 2000; ++i) svg += "<rect x=\"" + std::to_string(i % 400) + "\" y=\"10\" width=\"5\" height=\"5\"/>";
    svg += "</svg>";
    session.pages = {doc::TavoPage{"eg", "Erdgeschoss", svg, 420, 297}};
    std::string findings = "[";
    for (int i = 0; i < 200; ++i)
        findings += (i ? "," : "") + std::string("{\"id\":\"f") + std::to_string(i) +
                    "\",\"pageId\":\"eg\",\"x\":1,\"y\":2,\"number\":" + std::to_string(i + 1) +
                    ",\"title\":\"Tür\",\"status\":\"open\"}";
    findings += "]";
    session.findings = json::parse(findings).value();
    auto started = companion::tavo_start_listener(kToken, std::move(session), [](doc::TavoUpload) {}, {0});
    if (!started) {
        std::fprintf(stderr, "server: %s\n", started.error().c_str());
        return 1;
    }
    std::uint16_t port = started->port();
    const std::string auth = std::string("X-Skarvell-Token: ") + kToken + "\r\n";
    const std::string session_req = "GET /api/session HTTP/1.1\r\nHost: phone\r\n" + auth + "\r\n";
    const std::string page_req = "GET /api/page?id=eg HTTP/1.1\r\nHost: phone\r\n" + auth + "\r\n";
    const std::string index_req = "GET / HTTP/1.1\r\nHost: phone\r\n\r\n";

    auto measure = [&](int rounds, int& max_threads, int& max_fds) {
        Sample a, b, c;
        for (int i = 0; i < rounds; ++i) {
            timed_request(port, index_req, a);
            timed_request(port, session_req, b);
            timed_request(port, page_req, c);
            max_threads = std::max(max_threads, proc_threads());
            max_fds = std::max(max_fds, proc_fds());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        print("GET / (the page)", a);
        print("GET /api/session", b);
        print("GET /api/page", c);
    };

    std::printf("phone server on port %u, descriptor limit %llu, connection cap %d\n", port,
                static_cast<unsigned long long>(r.rlim_cur), companion::default_max_connections());
    int idle_threads = proc_threads(), idle_fds = proc_fds();
    int t0 = idle_threads, f0 = idle_fds;
    std::printf("without load (peer): threads %d, descriptors %d\n", idle_threads, idle_fds);
    measure(100, t0, f0);

    pid_t child = ::fork();
    if (child == 0) slow_peers(port, peers, interval);
    std::printf("with %d slow peers, one byte each every %.1f s, for %d s:\n", peers, interval, seconds);
    std::this_thread::sleep_for(std::chrono::duration<double>(interval * 2));  // all of them connected
    int max_threads = 0, max_fds = 0;
    auto until = Clock::now() + std::chrono::seconds(seconds);
    int rounds_done = 0;
    Sample a, b, c;
    while (Clock::now() < until) {
        timed_request(port, index_req, a);
        timed_request(port, session_req, b);
        timed_request(port, page_req, c);
        max_threads = std::max(max_threads, proc_threads());
        max_fds = std::max(max_fds, proc_fds());
        ++rounds_done;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    print("GET / (the page)", a);
    print("GET /api/session", b);
    print("GET /api/page", c);
    std::printf("  threads at most %d (idle %d), descriptors at most %d (idle %d) of %llu\n", max_threads,
                idle_threads, max_fds, idle_fds, static_cast<unsigned long long>(r.rlim_cur));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    std::string upload_body =
        R"({"planId":"2026-03-01T08:00:00Z","findings":[{"id":"u","pageId":"eg","x":1,"y":2,"photos":["data:image/jpeg;base64,)";
    upload_body += std::string(300000, 'A') + "\"]}]}";
    const std::string upload_req = "POST /api/findings HTTP/1.1\r\nHost: phone\r\n" + auth +
                                   "Content-Length: " + std::to_string(upload_body.size()) + "\r\n\r\n" +
                                   upload_body;
    Sample quiet;
    for (int i = 0; i < 50; ++i) timed_request(port, upload_req, quiet);
    std::printf("uploads of %zu bytes without tricklers (peer):\n", upload_body.size());
    print("POST /api/findings", quiet);
    std::atomic<bool> trickling{true};
    std::vector<std::thread> tricklers;
    const std::string trickle_head =
        "POST /api/findings HTTP/1.1\r\nHost: phone\r\n" + auth + "Content-Length: 1000000\r\n\r\n";
    for (int i = 0; i < 8; ++i)
        tricklers.emplace_back([&, i] {
            auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
            std::this_thread::sleep_for(step * i / 8);
            while (trickling.load()) {
                int fd = connect_to(port, false);
                if (fd < 0) break;
                ::send(fd, trickle_head.data(), trickle_head.size(), MSG_NOSIGNAL);
                while (trickling.load()) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, static_cast<int>(interval * 1000)) != 0) break;  // answered: cut off
                    if (::send(fd, "A", 1, MSG_NOSIGNAL) != 1) break;
                }
                ::close(fd);
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(4));  // every place held for a while
    Sample trickled;
    until = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
        timed_request(port, upload_req, trickled);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::printf("the same uploads while 8 token holders trickle a byte every %.1f s, for %d s:\n", interval,
                seconds);
    print("POST /api/findings", trickled);
    trickling.store(false);
    for (std::thread& t : tricklers) t.join();
    companion::stop_tavo_server(std::move(started).value());
    return 0;
}
