/*
 * Gives the tests both ends of a TCP connection on the loopback interface. The free functions form
 * a blocking client that sends raw bytes, malformed ones included, and collects the reply up to
 * the close. StandInServer plays the other end: its own thread takes one connection at a time,
 * records the request and answers from a queue that the test fills. A mutex guards the script and
 * the record, which the test thread and the server thread share.
 */
#pragma once
// Small socket helpers for the tests: a client that sends raw bytes to 127.0.0.1 and reads until the
// peer closes, and a scripted stand-in for the company server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sk::companion::test {

// The caller owns the returned descriptor and must close it; -1 means that the connection was
// refused or failed, and nothing is left open then.
inline int connect_loopback(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One send may take only part of the bytes, so the loop drops what has gone and sends the rest. An
// error ends it silently, and the test sees the effect in the reply. MSG_NOSIGNAL keeps a peer
// that has already closed from killing the test process with SIGPIPE.
inline void send_bytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Returns only when the peer closes or the read fails, so it suits servers that close after one
// reply. What came before a failure is kept.
inline std::string read_all(int fd) {
    std::string out;
    char buf[65536];
    while (true) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// Sends the request and answers everything the server sent until it closed.
inline std::string exchange(std::uint16_t port, std::string_view request) {
    int fd = connect_loopback(port);
    if (fd < 0) return "(no connection)";
    send_bytes(fd, request);
    ::shutdown(fd, SHUT_WR);  // the end of the request, as a phone that gives up leaves it
    std::string reply = read_all(fd);
    ::close(fd);
    return reply;
}

// A port on which nothing listens (bound once and released).
inline std::uint16_t closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0, left from the zeroed address, lets the system choose a free port, which getsockname
    // then reads back.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The company server as the walk client meets it: every request is recorded, every reply comes from
// the script (the last one repeats). Listens on 127.0.0.1 only.
class StandInServer {
  public:
    // One request as it arrived: the target is neither decoded nor split, and of a repeated header
    // the last value stays.
    struct Seen {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };
    struct Scripted {
        int status = 200;
        std::string body;
        std::string content_type = "application/json";
    };

    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns; its connection waits in the queue until accept takes it.
    StandInServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started in the constructor's body, when all members exist, because serve() uses the
        // mutex and the containers declared after thread_.
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: stop_ ends the loop, shutdown wakes a thread blocked in accept, and only
    // after the join is the descriptor closed, so the thread never uses a number that has been
    // given to another file. The join also waits for a connection still being handled.
    ~StandInServer() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    std::uint16_t port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Replies are used in the order they were added: after 200 and then 500, three requests get
    // 200, 500, 500. Before the first one is scripted, the answer is 200 with an empty body.
    void reply(int status, std::string body, std::string type = "application/json") {
        std::lock_guard l(m_);
        script_.push_back(Scripted{status, std::move(body), std::move(type)});
    }
    // Returns a copy, so the test can look through it while the thread goes on recording.
    std::vector<Seen> seen() const {
        std::lock_guard l(m_);
        return seen_;
    }

  private:
    void serve() {
        while (!stop_) {
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) break;
            handle(fd);
            ::close(fd);
        }
    }
    void handle(int fd) {
        std::string data;
        char buf[65536];
        std::size_t head_end;
        // Searches all the data again after each read, so a blank line split between two reads is
        // still found.
        while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            data.append(buf, static_cast<size_t>(n));
            // Not HTTP (a TLS handshake): the peer gets a closed connection.
            if (!std::isalpha(static_cast<unsigned char>(data[0]))) return;
        }
        Seen s;
        std::string head = data.substr(0, head_end);
        std::size_t line_end = head.find("\r\n");
        std::string first = head.substr(0, line_end);
        std::size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
        s.method = first.substr(0, sp1);
        // The target lies between the first and the last space: in "GET /x HTTP/1.1" these are at
        // 3 and 6, so two characters from position 4 are taken.
        s.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
        while (pos < head.size()) {
            std::size_t e = head.find("\r\n", pos);
            // The last header line has no line end of its own, since the head was cut before the
            // blank line; pos then passes the end and the loop stops.
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(pos, e - pos);
            std::size_t c = line.find(':');
            if (c != std::string::npos) {
                std::string name = line.substr(0, c);
                for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                std::string value = line.substr(c + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                s.headers[name] = value;
            }
            pos = e + 2;
        }
        std::size_t length = s.headers.count("content-length") ? std::stoul(s.headers["content-length"]) : 0;
        // The reads for the head may already have brought part of the body, so the loop below
        // fetches only what is still to come. If the peer closes early, the shorter body is
        // recorded.
        s.body = data.substr(head_end + 4);
        while (s.body.size() < length) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            s.body.append(buf, static_cast<size_t>(n));
        }
        Scripted r;
        {
            std::lock_guard l(m_);
            // Recorded before the reply goes out, so a test that has its reply also finds the
            // request in seen().
            seen_.push_back(s);
            if (!script_.empty()) {
                last_ = script_.front();
                script_.pop_front();
            }
            // Copied under the lock, so the slow send below runs without holding up reply() or
            // seen().
            r = last_;
        }
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.content_type +
                          "\r\nContent-Length: " + std::to_string(r.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + r.body;
        send_bytes(fd, out);
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex m_;
    std::deque<Scripted> script_;
    Scripted last_;
    std::vector<Seen> seen_;
};

}  // namespace sk::companion::test
