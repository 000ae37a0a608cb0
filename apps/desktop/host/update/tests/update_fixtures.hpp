/*
 * Loads the fixture files of the update tests and runs a small HTTP server for them on a free
 * loopback port. A test creates the server, registers answers by path, hands out addresses made by
 * url and later looks at the recorded requests. One background thread serves one connection at a
 * time; the mutex guards the answers and the request list, which that thread shares with the test.
 */
#pragma once
// The signed stand-in installer and keys of the update tests, and a small HTTP server on loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace sk::update::test {

// The environment variable takes precedence over the source folder compiled in. A file that cannot
// be opened gives an empty string and no error, so a test should check for that. Binary mode
// matters because signatures cover the exact bytes.
inline std::string fixture(const std::string& name) {
    const char* root = std::getenv("SKARVELL_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : SK_SOURCE_DIR) + "/apps/desktop/host/update/tests/fixtures/" + name,
                     std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Answers GET requests on 127.0.0.1 with canned answers by path (404 for others) and records the
// paths asked for.
class StandInServer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
        // Copied into the response unchanged, so each header given here needs its own closing
        // CRLF.
        std::string extra_headers;
    };

    StandInServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so bind picks a free one and getsockname reads it back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, when the socket is listening and the members declared after thread_ exist
        // too.
        thread_ = std::thread([this] { serve(); });
    }
    ~StandInServer() {
        // The flag alone would not wake a blocked accept; on Linux, shutting down the listening
        // socket does.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void set(const std::string& path, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void serve() {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string head;
            char buf[4096];
            // The whole head is searched each time, so a blank line split over two reads is still
            // found.
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            size_t sp = head.find(' ');
            std::string path =
                sp == std::string::npos ? "" : head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
            Answer answer{404, "nicht da", ""};
            {
                // The answer is copied under the lock, so sending does not hold up set or
                // requests.
                std::lock_guard lock(mutex_);
                requests_.push_back(path);
                if (auto it = answers_.find(path); it != answers_.end()) answer = it->second;
            }
            std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nConnection: close\r\n" +
                              answer.extra_headers;
            // A 204 response has no body, so neither length nor body is sent.
            if (answer.status != 204) out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
            out += "\r\n";
            if (answer.status != 204) out += answer.body;
            size_t sent = 0;
            while (sent < out.size()) {
                ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
};

}  // namespace sk::update::test
