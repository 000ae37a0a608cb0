/*
 * Checks the HTTP layer from the bottom up: parsing a request head, finding its end, decoding
 * percent escapes, writing a response, and reading a whole request from a socket. The parsing
 * tests work on plain strings. The reading tests use a connected socket pair, where the test plays
 * the peer on one end and calls read_request on the other. Failures carry a status, which is what
 * the tests compare.
 */
#include "bridge/http.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace sk::bridge {
namespace {

struct HeadCase {
    const char* name;
    std::string head;
    int status;  // 0: accepted
};

TEST(HttpHead, AcceptsOrRefusesByTheRules) {
    const std::string ok_line = "POST /ipc HTTP/1.1\r\n";
    // Limits are probed just past the edge: a length of 1025 against a max_body of 1024. The huge
    // length has twenty nines, more than 64 bits can hold, and must be refused rather than
    // wrapped. The NUL case passes its size of 10 explicitly, since a string built from the bare
    // literal would stop at the NUL.
    const HeadCase cases[] = {
        {"plain", ok_line + "Host: x\r\nContent-Length: 5\r\n\r\n", 0},
        {"http 1.0", "GET / HTTP/1.0\r\n\r\n", 0},
        {"http 2", "GET / HTTP/2\r\n\r\n", 505},
        {"absolute target", "GET http://a/ HTTP/1.1\r\n\r\n", 400},
        {"missing version", "GET /\r\n\r\n", 400},
        {"double space", "GET  / HTTP/1.1\r\n\r\n", 400},
        {"control in target", "GET /a\x01 HTTP/1.1\r\n\r\n", 400},
        {"folded header", ok_line + "A: b\r\n c\r\n\r\n", 400},
        {"header without colon", ok_line + "Ab\r\n\r\n", 400},
        {"space in header name", ok_line + "A b: c\r\n\r\n", 400},
        {"chunked", ok_line + "Transfer-Encoding: chunked\r\n\r\n", 501},
        {"two lengths", ok_line + "Content-Length: 1\r\nContent-Length: 1\r\n\r\n", 400},
        {"length list", ok_line + "Content-Length: 1, 1\r\n\r\n", 400},
        {"negative length", ok_line + "Content-Length: -1\r\n\r\n", 400},
        {"huge length", ok_line + "Content-Length: 99999999999999999999\r\n\r\n", 400},
        {"body over limit", ok_line + "Content-Length: 1025\r\n\r\n", 413},
        {"head over limit", ok_line + "A: " + std::string(2000, 'x') + "\r\n\r\n", 431},
        {"nul in value", ok_line + std::string("A: b\0c\r\n\r\n", 10), 400},
    };
    HttpLimits limits;
    limits.max_head = 1024;
    limits.max_body = 1024;
    for (const auto& c : cases) {
        HttpRequest req;
        auto r = parse_request_head(c.head, limits, req);
        if (c.status == 0) {
            EXPECT_TRUE(r.ok()) << c.name;
        } else {
            // Must be fatal, because the next line reads the error, which an accepted head does
            // not have.
            ASSERT_FALSE(r.ok()) << c.name;
            EXPECT_EQ(r.error().status, c.status) << c.name;
        }
    }
}

TEST(HttpHead, SplitsTargetAndLowerCasesHeaderNames) {
    HttpRequest req;
    auto r = parse_request_head(
        "GET /events?after=7&x=1 HTTP/1.1\r\nX-Bridge-Token:  abc \r\n"
        "Content-Length: 12\r\n\r\n",
        HttpLimits{}, req);
    ASSERT_TRUE(r.ok());
    // The parser's result is the declared body length; the parts of the head go into req.
    EXPECT_EQ(*r, 12u);
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.path, "/events");
    EXPECT_EQ(req.query_param("after"), "7");
    EXPECT_EQ(req.query_param("x"), "1");
    EXPECT_FALSE(req.query_param("y"));
    ASSERT_NE(req.header("x-bridge-token"), nullptr);
    // The spaces on both sides of the value are gone: two before and one after in the request.
    EXPECT_EQ(*req.header("x-bridge-token"), "abc");
}

TEST(HttpHead, FindsTheEndOnlyAtTheBlankLine) {
    EXPECT_FALSE(find_head_end("GET / HTTP/1.1\r\nA: b\r\n"));
    // The offset points just past the blank line, at the body: 14 characters of request line plus
    // 4 for the two line ends make 18.
    EXPECT_EQ(find_head_end("GET / HTTP/1.1\r\n\r\nbody"), 18u);
}

TEST(PercentDecode, DecodesAndRefusesBrokenEscapes) {
    // An escaped slash turns into a real one, so path checks have to look at the decoded text.
    EXPECT_EQ(percent_decode("/a%20b%2F"), "/a b/");
    EXPECT_FALSE(percent_decode("/a%2"));
    EXPECT_FALSE(percent_decode("/a%zz"));
    EXPECT_FALSE(percent_decode("/a%00b"));
}

TEST(HttpResponse, CarriesLengthTypeAndNoBodyForHead) {
    auto r = json_response(200, "{}");
    std::string s = serialize_response(r);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(s.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(s.find("Content-Type: application/json\r\n"), std::string::npos);
    EXPECT_NE(s.find("Content-Length: 2\r\n"), std::string::npos);
    EXPECT_EQ(s.substr(s.size() - 6), "\r\n\r\n{}");
    // The same response without its body still declares the length 2, as an answer to HEAD should.
    r.head_only = true;
    s = serialize_response(r);
    EXPECT_NE(s.find("Content-Length: 2\r\n"), std::string::npos);
    EXPECT_EQ(s.substr(s.size() - 4), "\r\n\r\n");
}

}  // namespace
}  // namespace sk::bridge

namespace sk::bridge {
namespace {

// A request written into one end of a socket pair and read from the other, as from a peer.
struct Pair {
    int fds[2];
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~Pair() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    // A failure here returns from send only; the calling test goes on.
    void send(const std::string& s) { ASSERT_TRUE(write_all(fds[1], s)); }
};

TEST(ReadRequest, ReadsHeadAndDeclaredBody) {
    Pair p;
    // The body is written in two parts, and a stream may deliver them together or apart. The
    // declared length of 4 decides when the request is complete.
    p.send("POST /ipc HTTP/1.1\r\nContent-Length: 4\r\n\r\nab");
    p.send("cd");
    auto r = read_request(p.fds[0], HttpLimits{});
    ASSERT_TRUE(r.ok()) << r.error().reason;
    EXPECT_EQ(r->body, "abcd");
}

TEST(ReadRequest, StaysWithinTheLimits) {
    HttpLimits limits;
    limits.max_head = 1024;
    limits.max_body = 16;
    limits.io_timeout_ms = 5000;
    // The last case declares one body byte and sends two: the surplus is refused with 400, not
    // kept as the start of another request.
    struct Case {
        std::string data;
        int status;
    } cases[] = {
        // A head that never ends is cut off at the limit, not buffered on.
        {"GET / HTTP/1.1\r\nA: " + std::string(1500, 'x'), 431},
        {"POST /ipc HTTP/1.1\r\nContent-Length: 17\r\n\r\n", 413},
        {"POST /ipc HTTP/1.1\r\nContent-Length: 1\r\n\r\nab", 400},
    };
    for (const auto& c : cases) {
        Pair p;
        // Writing and reading share one thread, so the data must fit in the socket's buffer; far
        // larger cases could block here.
        p.send(c.data);
        auto r = read_request(p.fds[0], limits);
        ASSERT_FALSE(r.ok()) << c.status;
        EXPECT_EQ(r.error().status, c.status);
    }
}

TEST(ReadRequest, ARefusedHeadIsAnsweredWithoutWaitingForItsBody) {
    Pair p;
    HttpLimits limits;
    // The long timeout makes a wrong wait visible: no body byte is ever sent, so a reader that
    // wanted the ten bytes first would stall instead of returning the 403.
    limits.io_timeout_ms = 60000;
    p.send("POST /ipc HTTP/1.1\r\nContent-Length: 10\r\n\r\n");
    auto r =
        read_request(p.fds[0], limits, [](const HttpRequest& h, std::size_t n) -> std::optional<HttpError> {
            // The callback sees the parsed head and the declared length before the body is read;
            // returning an error ends the request, nullopt lets it go on.
            if (h.path == "/ipc" && n == 10) return HttpError{403, "no token"};
            return std::nullopt;
        });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().status, 403);
}

// Three of ten bytes arrive, then the stream ends. That is reported as status 0, which is no HTTP
// status, so callers can tell it from a refusal.
TEST(ReadRequest, APeerThatHangsUpEndsTheRead) {
    Pair p;
    p.send("POST /ipc HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
    ::shutdown(p.fds[1], SHUT_WR);
    auto r = read_request(p.fds[0], HttpLimits{});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().status, 0);
}

}  // namespace
}  // namespace sk::bridge
