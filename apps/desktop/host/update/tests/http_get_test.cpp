#include "update/http_get.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sk::update {
namespace {

// A port on this machine that nobody listens on: bound once, then given back.
int closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return 1;
    }
    ::close(fd);
    return ntohs(a.sin_port);
}

// A failed update check says why in German; the transfer library's English follows in parentheses.
TEST(HttpGet, FailuresAreSaidInGerman) {
    std::string refused = "http://127.0.0.1:" + std::to_string(closed_port()) + "/manifest.json";
    struct Case {
        std::string url;
        std::string starts;
    } cases[] = {
        {refused, "Verbindung zu " + refused + " fehlgeschlagen: Server nicht erreichbar ("},
        {"ftp://127.0.0.1/manifest.json",
         "Verbindung zu ftp://127.0.0.1/manifest.json fehlgeschlagen: ungültige Adresse (nur http und https) "
         "("},
    };
    for (const Case& c : cases) {
        auto r = http_get(HttpRequest{c.url, "application/json", 1000, std::chrono::seconds(5)});
        ASSERT_FALSE(r) << c.url;
        EXPECT_EQ(r.error().text.substr(0, c.starts.size()), c.starts) << r.error().text;
        EXPECT_EQ(r.error().text.back(), ')') << r.error().text;
        EXPECT_FALSE(r.error().answered);
    }
}

}  // namespace
}  // namespace sk::update
