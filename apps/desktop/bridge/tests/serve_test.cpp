#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bridge/bridge.hpp"

namespace sk::bridge {
namespace {

namespace fs = std::filesystem;

// The bridge on a real loopback socket, as the browser and the tests' own requests reach it.
class ServeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/bridge-serve-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::ofstream(dir_ / "app.js") << "console.log(1)";
        auto files = StaticFiles::open(dir_.string());
        ASSERT_TRUE(files.ok());
        BridgeConfig config;
        config.token = "serve-test-token-0123";
        config.limits.max_head = 1024;
        config.limits.io_timeout_ms = 10000;
        bridge_ = std::make_unique<Bridge>(std::move(config), std::move(files).value(), nullptr);
        auto l = listen_loopback(0);
        ASSERT_TRUE(l.ok()) << l.error();
        std::tie(listen_fd_, port_) = *l;
        bridge_->set_port(port_);
        ASSERT_EQ(::pipe(stop_), 0);
        server_ = std::thread([this] { bridge_->serve(listen_fd_, stop_[0], 2); });
    }
    void TearDown() override {
        for (int fd : held_) ::close(fd);
        char x = 1;
        ASSERT_EQ(::write(stop_[1], &x, 1), 1);
        server_.join();
        EXPECT_TRUE(bridge_->wait_idle(std::chrono::seconds(10)));
        bridge_.reset();
        ::close(listen_fd_);
        ::close(stop_[0]);
        ::close(stop_[1]);
        fs::remove_all(dir_);
    }

    int connect_() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    }
    // Sends the bytes and reads the whole answer (the bridge closes after one). Unless peers are
    // held on purpose, the server's threads of earlier exchanges have ended first, so that the tight
    // connection limit of these tests never turns this one away.
    std::string exchange(const std::string& request) {
        if (held_.empty()) EXPECT_TRUE(bridge_->wait_idle(std::chrono::seconds(10)));
        int fd = connect_();
        EXPECT_TRUE(write_all(fd, request));
        std::string answer;
        char buf[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) break;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            answer.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return answer;
    }
    std::string host() const { return "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n"; }

    fs::path dir_;
    std::unique_ptr<Bridge> bridge_;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    int stop_[2] = {-1, -1};
    std::thread server_;
    std::vector<int> held_;
};

TEST_F(ServeTest, AnswersOneRequestPerConnection) {
    auto r = exchange("GET /app.js HTTP/1.1\r\n" + host() + "\r\n");
    EXPECT_EQ(r.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("Connection: close\r\n"), std::string::npos);
    EXPECT_EQ(r.substr(r.size() - 14), "console.log(1)");
}

TEST_F(ServeTest, RefusesBeforeReadingWhatItWouldNotTake) {
    // A declared body that is never sent: the refusal comes from the head alone, at once.
    auto no_token = exchange("POST /ipc HTTP/1.1\r\n" + host() + "Content-Length: 100000000\r\n\r\n");
    EXPECT_EQ(no_token.rfind("HTTP/1.1 403 ", 0), 0u) << no_token;
    auto long_head = exchange("GET / HTTP/1.1\r\n" + host() + "X: " + std::string(2000, 'x') + "\r\n\r\n");
    EXPECT_EQ(long_head.rfind("HTTP/1.1 431 ", 0), 0u) << long_head;
    auto stranger = exchange("GET /app.js HTTP/1.1\r\nHost: example.org\r\n\r\n");
    EXPECT_EQ(stranger.rfind("HTTP/1.1 421 ", 0), 0u) << stranger;
    auto garbage = exchange("\x16\x03\x01 hello\r\n\r\n");
    EXPECT_EQ(garbage.rfind("HTTP/1.1 400 ", 0), 0u) << garbage;
}

TEST_F(ServeTest, TurnsAwayConnectionsBeyondTheLimit) {
    // Two peers that never finish their heads take both places.
    for (int i = 0; i < 2; ++i) {
        held_.push_back(connect_());
        ASSERT_TRUE(write_all(held_.back(), "GET /"));
    }
    std::string r;
    for (int tries = 0; tries < 100 && r.rfind("HTTP/1.1 503 ", 0) != 0; ++tries)
        r = exchange("GET /app.js HTTP/1.1\r\n" + host() + "\r\n");  // until the server has taken both
    EXPECT_EQ(r.rfind("HTTP/1.1 503 ", 0), 0u) << r;
    for (int fd : held_) ::close(fd);
    held_.clear();
    ASSERT_TRUE(bridge_->wait_idle(std::chrono::seconds(10)));
    r = exchange("GET /app.js HTTP/1.1\r\n" + host() + "\r\n");
    EXPECT_EQ(r.rfind("HTTP/1.1 200 ", 0), 0u) << r;
}

}  // namespace
}  // namespace sk::bridge
