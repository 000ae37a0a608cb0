/*
 * Drives the phone server over real loopback sockets and checks its raw HTTP answers, mostly byte
 * for byte. Requests are plain text built by get() and post() and go out through exchange() or in
 * pieces over a connected descriptor. Uploads the server accepts come back through a callback into
 * a shared Uploads object, whose count shows what got through. The fixture runs a listener with
 * default limits, while the load tests start their own, some with tighter ServerLimits. Several
 * tests rely on connections being taken in order: an answer to a later request proves that an
 * earlier one is already being handled.
 */
#include "companion/phone_server.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "companion/tests/loopback.hpp"
#include "model/json/parse.hpp"

namespace sk::companion {
namespace {

using test::exchange;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// Filled by the server's callback while the test thread is blocked waiting for a reply, so the two
// run on different threads and every access needs the mutex. It is held by shared_ptr, and the
// callback keeps its own reference.
struct Uploads {
    std::mutex m;
    std::condition_variable cv;
    std::vector<doc::TavoUpload> got;
    void add(doc::TavoUpload u) {
        std::lock_guard l(m);
        got.push_back(std::move(u));
        cv.notify_all();
    }
    // Takes the lock itself and the mutex is not recursive, so calling this while holding m would
    // deadlock.
    std::size_t count() {
        std::lock_guard l(m);
        return got.size();
    }
};

doc::TavoSession session(std::string plan = "p1") {
    doc::TavoSession s;
    s.plan_id = std::move(plan);
    s.title = "Büro";
    // The second id contains a space, so a request for it works only if the server decodes the
    // query: "b+c" has to arrive as "b c".
    s.pages = {doc::TavoPage{"a", "EG", "<svg>A</svg>", 420.0, 297.0},
               doc::TavoPage{"b c", "OG", "<svg>B</svg>", 297.5, 210.0}};
    // Members are given as title, id, x but expected back as id, title, x, because the served JSON
    // has its keys sorted.
    s.findings = json::parse(R"([{"title":"Tür","id":"f1","x":1.5}])").value();
    return s;
}

// Headers are compared as one string, so their order and spelling count too. Content-Length is in
// bytes, not characters: the error body with "Zu groß" is 20 bytes long, since ß takes two in
// UTF-8.
std::string reply(int status, std::string_view reason, std::string_view type, std::string_view body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
           "\r\nContent-Type: " + std::string(type) + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n" +
           std::string(body);
}
std::string json_reply(int status, std::string_view reason, std::string_view body) {
    return reply(status, reason, "application/json; charset=utf-8", body);
}
// The message is pasted in without JSON escaping, so it must not contain quotes or backslashes.
std::string error_reply(int status, std::string_view reason, std::string_view message) {
    return json_reply(status, reason, "{\"error\":\"" + std::string(message) + "\"}");
}

// Anything in extra must be whole header lines, each ending in CRLF. The last CRLF written here is
// the blank line that ends the head; without the one before it the head would stay open.
std::string get(std::string_view target, std::string_view extra = "") {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: phone\r\n" + std::string(extra) + "\r\n";
}
std::string post(std::string_view target, std::string_view body, std::string_view extra) {
    return "POST " + std::string(target) + " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + std::string(extra) + "\r\n" + std::string(body);
}
// Ends in CRLF so that it can be passed as the extra argument of get() and post().
const std::string kAuth = std::string("X-Skarvell-Token: ") + kToken + "\r\n";

class PhoneServer : public ::testing::Test {
  protected:
    // Port 0 lets the system choose a free port, so tests can run side by side; the real one is
    // read from server->port().
    void SetUp() override {
        auto started = tavo_start_listener(kToken, session(),
                                           [u = uploads](doc::TavoUpload x) { u->add(std::move(x)); }, {0});
        ASSERT_TRUE(started) << started.error();
        server = std::move(started).value();
    }
    // The optional is empty when SetUp failed or when a test has already stopped the server and
    // reset it.
    void TearDown() override {
        if (server) stop_tavo_server(std::move(*server));
    }
    // Inside the fixture's tests this name hides the socket function, which therefore has to be
    // written ::send there.
    std::string send(std::string_view request) { return exchange(server->port(), request); }

    std::shared_ptr<Uploads> uploads = std::make_shared<Uploads>();
    std::optional<TavoServer> server;
};

const char* kDenied = "Zugang abgelehnt – bitte den QR-Code in Skarvell neu scannen.";

TEST_F(PhoneServer, ServesThePageWithoutTokenAndRoutesTheRest) {
    // The page is served unchanged, so the constant itself is the expected body; the two checks
    // below make sure it is a complete document and not an empty or cut one.
    std::string page(PHONE_PAGE);
    ASSERT_TRUE(page.starts_with("<!doctype html>"));
    ASSERT_TRUE(page.ends_with("</html>\n"));
    struct Case {
        std::string request;
        std::string expected;
    } cases[] = {
        {get("/"), reply(200, "OK", "text/html; charset=utf-8", page)},
        {get("/index.html"), reply(200, "OK", "text/html; charset=utf-8", page)},
        {"GET\r\n\r\n", reply(200, "OK", "text/html; charset=utf-8", page)},
        {"HEAD / HTTP/1.1\r\n\r\n", error_reply(404, "Not Found", "Nicht gefunden")},
        {post("/", "", ""), error_reply(404, "Not Found", "Nicht gefunden")},
        {get("/favicon.ico"), reply(404, "Not Found", "text/plain", "")},
        {get("/api"), error_reply(404, "Not Found", "Nicht gefunden")},
        {get("/api/session"), error_reply(403, "Forbidden", kDenied)},
        {get("/api/session?t=wrong"), error_reply(403, "Forbidden", kDenied)},
        {get("/api/session?t=" + std::string(kToken), "X-Skarvell-Token:\r\n"),
         error_reply(403, "Forbidden", kDenied)},
        {get("/api/session?t=" + std::string(kToken), "x-skarvell-token: nope\r\n"),
         error_reply(403, "Forbidden", kDenied)},
        {get("/api/unknown?t=x"), error_reply(403, "Forbidden", kDenied)},
        {post("/api/findings", "{}", "X-Skarvell-Token: wrong\r\n"), error_reply(403, "Forbidden", kDenied)},
        {get("/api/findings", kAuth), error_reply(405, "Method Not Allowed", "Nicht unterstützt")},
        {post("/api/session", "", kAuth), error_reply(405, "Method Not Allowed", "Nicht unterstützt")},
        {get("/api/other", kAuth), error_reply(405, "Method Not Allowed", "Nicht unterstützt")},
        {get("/api/page?id=a", kAuth), reply(200, "OK", "image/svg+xml", "<svg>A</svg>")},
        {get("/api/page?id=b+c&id=a", kAuth), reply(200, "OK", "image/svg+xml", "<svg>B</svg>")},
        {get("/api/page?id=zz", kAuth), error_reply(404, "Not Found", "Seite nicht gefunden")},
        {get("/api/page", kAuth), error_reply(404, "Not Found", "Seite nicht gefunden")},
        {get("/api/page?t=" + std::string(kToken) + "&id=a"),
         reply(200, "OK", "image/svg+xml", "<svg>A</svg>")},
        {get("/api/session", kAuth),
         json_reply(
             200, "OK",
             R"({"findings":[{"id":"f1","title":"Tür","x":1.5}],"findingsComplete":true,"pages":[{"heightMm":297.0,"id":"a",)"
             R"("name":"EG","widthMm":420.0},{"heightMm":210.0,"id":"b c","name":"OG","widthMm":297.5}],)"
             R"("planId":"p1","title":"Büro"})")},
        {"GET / HTTP/1.1\r\nContent-Length: x\r\n\r\n",
         error_reply(400, "Bad Request", "Content-Length ungültig")},
        {"GET /api/session HTTP/1.1\r\nContent-Length: 209715201\r\n\r\n",
         error_reply(413, "Payload Too Large", "Zu groß")},
    };
    // The rows also fix the order of the checks. An unknown path below /api/ is 403 without a
    // token and 405 with one, so the token comes first. A token header, even an empty one,
    // overrides a correct t in the query. A Content-Length of 209715201, one byte over 200 MiB, is
    // refused with 413 although that request has no token. When id is given twice, the first one
    // counts.
    for (const Case& c : cases) EXPECT_EQ(send(c.request), c.expected) << c.request;
    EXPECT_EQ(uploads->count(), 0u);
}

TEST_F(PhoneServer, UploadsReachTheNotifierOnlyForTheServedPlan) {
    // The first finding leaves out number and photos, which must then read as 0 and empty. The
    // body ends in a space after the JSON, which is allowed, unlike the trailing x further down.
    std::string three =
        R"({"planId":"p1","findings":[{"id":"1","pageId":"a","x":1,"y":2},)"
        R"({"id":"2","pageId":"a","x":1,"y":2,"number":7,"photos":["data:image/jpeg;base64,AA=="]},)"
        R"({"id":"3","pageId":"b","x":0.5,"y":2.25,"status":"done"}]} )";
    EXPECT_EQ(send(post("/api/findings", three, kAuth)), json_reply(200, "OK", "{\"received\":3}"));
    // Read straight after the reply without waiting, so it relies on the notifier having run
    // before the reply is sent.
    ASSERT_EQ(uploads->count(), 1u);
    {
        // The block ends the lock before count() is called again below.
        std::lock_guard l(uploads->m);
        const doc::TavoUpload& u = uploads->got[0];
        ASSERT_EQ(u.findings.size(), 3u);
        EXPECT_EQ(u.findings[0].number, 0u);
        EXPECT_EQ(u.findings[0].photos.size(), 0u);
        EXPECT_EQ(u.findings[1].number, 7u);
        EXPECT_EQ(u.findings[2].status, "done");
    }

    std::string other = R"({"planId":"p2","findings":[]})";
    EXPECT_EQ(
        send(post("/api/findings", other, kAuth)),
        error_reply(409, "Conflict",
                    "In Skarvell ist gerade ein anderer Plan geöffnet. Bitte dort den passenden Plan öffnen "
                    "und Skarvell Tavo neu verbinden."));
    // In turn: x is missing, number is 4294967296 (2^32, one more than 32 unsigned bits hold),
    // number is negative, number is a fraction, text follows the JSON, and the body is empty.
    for (const char* bad :
         {R"({"planId":"p1","findings":[{"id":"1","pageId":"a","y":2}]})",
          R"({"planId":"p1","findings":[{"id":"1","pageId":"a","x":1,"y":2,"number":4294967296}]})",
          R"({"planId":"p1","findings":[{"id":"1","pageId":"a","x":1,"y":2,"number":-1}]})",
          R"({"planId":"p1","findings":[{"id":"1","pageId":"a","x":1,"y":2,"number":1.5}]})",
          R"({"planId":"p1","findings":[]} x)", ""}) {
        std::string got = send(post("/api/findings", bad, kAuth));
        // Only the status line and the start of the message are compared, because the text after
        // the colon varies with the mistake.
        EXPECT_TRUE(got.starts_with("HTTP/1.1 400 Bad Request\r\n")) << bad << "\n" << got;
        EXPECT_NE(got.find("{\"error\":\"Ungültige Daten: "), std::string::npos) << got;
    }
    // Still the one from the first upload: neither the 409 nor a 400 may call the notifier.
    EXPECT_EQ(uploads->count(), 1u);
}

TEST_F(PhoneServer, ReplacedSessionAndFindingsAreServed) {
    // Only the findings change; plan, title and pages stay as they were. The value may be any
    // JSON, here an object, and its keys come out sorted.
    replace_served_findings(*server, json::parse(R"({"b":1,"a":[]})").value());
    EXPECT_EQ(
        send(get("/api/session", kAuth)),
        json_reply(
            200, "OK",
            R"({"findings":{"a":[],"b":1},"findingsComplete":true,"pages":[{"heightMm":297.0,"id":"a","name":"EG","widthMm":420.0},)"
            R"({"heightMm":210.0,"id":"b c","name":"OG","widthMm":297.5}],"planId":"p1","title":"Büro"})"));
    doc::TavoSession next = session("p9");
    // Dropping "b c" shows that a new session replaces the old pages instead of adding to them:
    // the request for that page at the end has to give 404.
    next.pages.resize(1);
    next.findings = json::Value();
    replace_served_session(*server, std::move(next));
    EXPECT_EQ(
        send(get("/api/session", kAuth)),
        json_reply(200, "OK",
                   R"({"findings":null,"findingsComplete":true,"pages":[{"heightMm":297.0,"id":"a","name":"EG","widthMm":420.0}],)"
                   R"("planId":"p9","title":"Büro"})"));
    EXPECT_EQ(send(get("/api/page?id=b+c", kAuth)), error_reply(404, "Not Found", "Seite nicht gefunden"));
}

TEST_F(PhoneServer, HeadLimitOverTheSocket) {
    // Builds a request of exactly total bytes; the 4 is the closing CRLF CRLF. The fixed start has
    // 23 bytes, so total must be at least 27, or the unsigned subtraction wraps around.
    auto padded = [](std::size_t total) {
        std::string start = "GET / HTTP/1.1\r\nX-Pad: ";
        return start + std::string(total - start.size() - 4, 'p') + "\r\n\r\n";
    };
    // The limit is inclusive and counts the closing blank line: kHeadLimit bytes pass, one more is
    // refused.
    EXPECT_TRUE(send(padded(kHeadLimit)).starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(send(padded(kHeadLimit + 1)),
              error_reply(431, "Request Header Fields Too Large", "Kopf zu groß"));
    EXPECT_EQ(send("GET / HTTP/1.1\r\n"), error_reply(400, "Bad Request", "Verbindung beendet"));
}

TEST_F(PhoneServer, AnUploadUnderWayWhenStoppedStillArrives) {
    std::string body = R"({"planId":"p1","findings":[{"id":"1","pageId":"a","x":1,"y":2}]})";
    std::string request = post("/api/findings", body, kAuth);
    int fd = test::connect_loopback(server->port());
    ASSERT_GE(fd, 0);
    // Ten bytes of the announced Content-Length are held back, so the server cannot finish this
    // upload yet.
    test::send_bytes(fd, request.substr(0, request.size() - 10));
    // Connections are accepted in order: once a later one is answered, this one is being served.
    EXPECT_TRUE(send(get("/")).starts_with("HTTP/1.1 200 OK\r\n"));
    // The rest of the body is sent by this same thread after the call, so stopping must return
    // without waiting for the open upload and still let it finish afterwards.
    stop_tavo_server(std::move(*server));
    // Moving from the value leaves the optional engaged; without the reset TearDown would stop the
    // server a second time.
    server.reset();
    test::send_bytes(fd, request.substr(request.size() - 10));
    EXPECT_EQ(test::read_all(fd), json_reply(200, "OK", "{\"received\":1}"));
    ::close(fd);
    EXPECT_EQ(uploads->count(), 1u);
}

const char* kBusy = "Skarvell ist gerade ausgelastet – bitte gleich noch einmal versuchen.";

int threads_now() {
    // Linux lists the count on a line such as "Threads:", a tab and "5". The label has 8
    // characters and stoi skips the blank after it. The result is -1 if there is no such line.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
    return -1;
}
std::size_t descriptors_now() {
    // The iterator's own open directory is counted as well. That happens on each call, so
    // differences between two calls are right.
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}
// What the server has sent so far, without waiting for more.
std::string sent_so_far(int fd) {
    // The loop ends both when nothing is there yet and when the peer has closed, so an empty
    // result only says that no bytes came.
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

// Lowers the soft descriptor limit of the whole process for as long as the object lives. The
// destructor puts the saved limit back, so that later tests in the same program are not held to
// the low one.
class LowDescriptorLimit {
  public:
    explicit LowDescriptorLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        // The system refuses a soft limit above the hard one, hence the smaller of the two.
        low.rlim_cur = std::min(soft, saved_.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &low);
    }
    ~LowDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

// Peers that never finish their head cost no thread, hold at most a quarter of the process's
// descriptors, and the one waiting longest makes room for a new connection.
TEST(PhoneServerLoad, SlowPeersCannotCrowdOutARequestNorTakeThreadsOrDescriptors) {
    // Has to come before the server starts, since the default number of connections follows from
    // it: 256 / 4 = 64. Both ends of each connection live in this process, so 150 + 64 = 214
    // descriptors are in use at the peak, which leaves 42 for everything else.
    LowDescriptorLimit limit(256);
    ASSERT_EQ(default_max_connections(), 64);
    auto started = tavo_start_listener(kToken, session(), nullptr, {0});
    ASSERT_TRUE(started) << started.error();
    TavoServer server = std::move(started).value();
    EXPECT_EQ(exchange(server.port(), get("/favicon.ico")), reply(404, "Not Found", "text/plain", ""));
    // Both baselines are taken after one complete exchange, so whatever the first request sets up
    // is already included.
    int threads_before = threads_now();
    std::size_t fds_before = descriptors_now();

    std::vector<int> slow;
    for (int i = 0; i < 150; ++i) {
        int fd = test::connect_loopback(server.port());
        ASSERT_GE(fd, 0);
        // Breaks off inside a header name, so the head stays incomplete and the token is never
        // seen.
        test::send_bytes(fd, "GET /api/session HTTP/1.1\r\nX-Skarvell-To");
        slow.push_back(fd);
    }
    // 17 characters are exactly the status line with its CRLF; the rest of the reply does not
    // matter here.
    EXPECT_EQ(exchange(server.port(), get("/api/session", kAuth)).substr(0, 17), "HTTP/1.1 200 OK\r\n");
    EXPECT_LE(threads_now(), threads_before);
    // Our 150 client ends, and at most 64 on the server's side.
    EXPECT_LE(descriptors_now(), fds_before + 150 + 64);

    // The 64 places were taken in turn; everyone evicted was told why, the newest wait on.
    std::size_t busy = 0, waiting = 0;
    for (int fd : slow) {
        std::string got = sent_so_far(fd);
        if (got.empty())
            ++waiting;
        else if (got == error_reply(503, "Service Unavailable", kBusy))
            ++busy;
        else
            ADD_FAILURE() << got;
    }
    // The first 64 peers fill the places and the other 86 push out one each. The complete request
    // pushes out one more, which makes 87, and leaves its place empty once answered, so 63 still
    // wait.
    EXPECT_EQ(busy, 150u - 63u);
    EXPECT_EQ(waiting, 63u);
    for (int fd : slow) ::close(fd);
    stop_tavo_server(std::move(server));
}

TEST(PhoneServerLoad, TheHeadHasOneDeadlineHoweverSlowlyItArrives) {
    ServerLimits limits;
    limits.head_deadline = std::chrono::milliseconds(300);
    auto started = tavo_start_listener(kToken, session(), nullptr, {0}, limits);
    ASSERT_TRUE(started) << started.error();
    int fd = test::connect_loopback(started->port());
    ASSERT_GE(fd, 0);
    // A byte every 50 ms: each read is quick, but the head as a whole is late.
    std::string head = "GET / HTTP/1.1\r\nX-S";
    // 19 bytes at 50 ms each take about 950 ms, well past the 300 ms deadline. A timeout that
    // started afresh with each read would never fire, since the gaps are only 50 ms.
    for (char c : head) {
        test::send_bytes(fd, std::string_view(&c, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::shutdown(fd, SHUT_WR);
    // The text tells the two cases apart: a passed deadline gives "Lesefehler", while a peer that
    // ends early gets "Verbindung beendet".
    EXPECT_EQ(test::read_all(fd), error_reply(400, "Bad Request", "Lesefehler"));
    ::close(fd);
    stop_tavo_server(std::move(started).value());
}

TEST_F(PhoneServer, ARefusalReachesAPeerThatIsStillSending) {
    struct Case {
        std::string request;
        std::string expected;
    } cases[] = {
        {"GET / HTTP/1.1\r\nX-Pad: " + std::string(256 * 1024, 'p') + "\r\n\r\n",
         error_reply(431, "Request Header Fields Too Large", "Kopf zu groß")},
        {"POST /api/findings HTTP/1.1\r\nContent-Length: 209715201\r\n\r\n" + std::string(512 * 1024, 'b'),
         error_reply(413, "Payload Too Large", "Zu groß")},
    };
    // Closing a socket that still has unread input makes TCP reset the connection, and the peer
    // may lose an answer already sent. The server therefore has to go on taking in the rest after
    // it has refused.
    for (const Case& c : cases) {
        int fd = test::connect_loopback(server->port());
        ASSERT_GE(fd, 0);
        std::size_t sent = 0;
        while (sent < c.request.size()) {
            // A call may take only part of the data, hence the loop. MSG_NOSIGNAL turns a broken
            // connection into an error return instead of a SIGPIPE that would end the test
            // program; the check on sent then reports it.
            ssize_t n = ::send(fd, c.request.data() + sent, c.request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        EXPECT_EQ(sent, c.request.size()) << "the server reset the connection while the peer was sending";
        ::shutdown(fd, SHUT_WR);
        EXPECT_EQ(test::read_all(fd), c.expected);
        ::close(fd);
    }
}

TEST(PhoneServerLoad, UploadsBeyondTheirLimitAreToldToComeBack) {
    ServerLimits limits;
    // With a single place, one unfinished upload is enough to fill the server.
    limits.max_uploads = 1;
    auto uploads = std::make_shared<Uploads>();
    auto started = tavo_start_listener(
        kToken, session(), [uploads](doc::TavoUpload u) { uploads->add(std::move(u)); }, {0}, limits);
    ASSERT_TRUE(started) << started.error();
    std::string body = R"({"planId":"p1","findings":[{"id":"1","pageId":"a","x":1,"y":2}]})";
    std::string request = post("/api/findings", body, kAuth);
    int first = test::connect_loopback(started->port());
    ASSERT_GE(first, 0);
    test::send_bytes(first, request.substr(0, request.size() - 5));
    // The first upload holds the only place once a later connection has been answered.
    EXPECT_TRUE(exchange(started->port(), get("/")).starts_with("HTTP/1.1 200 OK\r\n"));
    // This upload is complete and carries the right token, yet it is turned away, and the one
    // under way keeps its place and finishes below.
    EXPECT_EQ(exchange(started->port(), request), error_reply(503, "Service Unavailable", kBusy));
    test::send_bytes(first, request.substr(request.size() - 5));
    ::shutdown(first, SHUT_WR);
    EXPECT_EQ(test::read_all(first), json_reply(200, "OK", "{\"received\":1}"));
    ::close(first);
    EXPECT_EQ(uploads->count(), 1u);
    stop_tavo_server(std::move(started).value());
}

// Exactly `size` bytes, or what came before the peer closed.
std::string read_some(int fd, std::size_t size) {
    std::string out;
    char buf[4096];
    while (out.size() < size) {
        // Asks for no more than is still missing, so it returns as soon as size bytes are in and
        // does not depend on the peer closing.
        ssize_t n = ::recv(fd, buf, std::min(sizeof buf, size - out.size()), 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Token holders whose uploads hardly move (eight phones on a bad site network, or one peer that
// trickles a byte every few seconds) hold the upload places only for a while: a phone whose upload
// moves takes the place of the slowest of them, an upload that moves keeps its own, a trickler that
// comes back finds a free place but pushes no one out, and whoever falls behind the minimum rate is
// cut off once the grace has passed.
TEST(PhoneServerLoad, TricklingUploadsNeitherKeepAPhoneOutNorHoldTheirPlacesForEver) {
    ServerLimits limits;
    // Seven tricklers and the steady phone fill these eight places exactly. A trickler sends about
    // 10 bytes a second, the phone about 40000, so the minimum rate lies far from both.
    limits.max_uploads = 8;
    limits.upload_min_rate = 1024;
    limits.upload_grace = std::chrono::milliseconds(2500);
    limits.upload_yield_after = std::chrono::milliseconds(300);
    auto uploads = std::make_shared<Uploads>();
    auto started = tavo_start_listener(
        kToken, session(), [uploads](doc::TavoUpload u) { uploads->add(std::move(u)); }, {0}, limits);
    ASSERT_TRUE(started) << started.error();
    const std::uint16_t port = started->port();
    const std::string one = R"({"planId":"p1","findings":[{"id":"1","pageId":"a","x":1,"y":2}]})";
    // At one byte every 100 ms, 1000 bytes would take 100 seconds, so these uploads cannot
    // complete during the test.
    const std::string trickle_head =
        "POST /api/findings HTTP/1.1\r\nContent-Length: 1000\r\n" + kAuth + "\r\n";

    // Seven tricklers and a phone that sends 80 kB in pieces of 4 kB every 100 ms.
    std::mutex tricklers_mutex;
    // Shared with the sender thread, which walks the list while the test is still adding to it;
    // hence the mutex.
    std::vector<int> tricklers;
    auto trickler = [&] {
        int fd = test::connect_loopback(port);
        EXPECT_GE(fd, 0);
        // The head goes out before the descriptor joins the list. The other way round, the sender
        // thread could put a space in front of the request line.
        test::send_bytes(fd, trickle_head);
        std::lock_guard l(tricklers_mutex);
        tricklers.push_back(fd);
        return fd;
    };
    for (int i = 0; i < 7; ++i) trickler();
    // Padded with spaces, which JSON allows after the value, so the 80000 bytes still hold one
    // finding. In pieces of 4000 they take 20 rounds, about two seconds.
    std::string steady_body = one + std::string(80000 - one.size(), ' ');
    std::string steady_request = post("/api/findings", steady_body, kAuth);
    int steady = test::connect_loopback(port);
    ASSERT_GE(steady, 0);
    std::size_t steady_head = steady_request.size() - steady_body.size();
    test::send_bytes(steady, std::string_view(steady_request).substr(0, steady_head));
    std::atomic<bool> trickling{true};
    std::thread senders([&] {
        std::size_t at = steady_head;
        while (trickling.load()) {
            {
                std::lock_guard l(tricklers_mutex);
                // The result is ignored because a trickler may have been cut off by now. The flags
                // keep a full buffer from blocking the loop and a closed peer from raising
                // SIGPIPE.
                for (int fd : tricklers) (void)::send(fd, " ", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            if (at < steady_request.size()) {
                std::size_t n = std::min<std::size_t>(4000, steady_request.size() - at);
                test::send_bytes(steady, std::string_view(steady_request).substr(at, n));
                at += n;
                if (at == steady_request.size()) ::shutdown(steady, SHUT_WR);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // The heads sent before a later connection is answered have been taken in.
    EXPECT_TRUE(test::exchange(port, get("/")).starts_with("HTTP/1.1 200 OK\r\n"));
    // Longer than the 300 ms of upload_yield_after, so the tricklers are by now old enough to lose
    // their places.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));

    // Every place is held; a phone gets one from the tricklers, not from the steady upload.
    EXPECT_EQ(test::exchange(port, post("/api/findings", one, kAuth)),
              json_reply(200, "OK", "{\"received\":1}"));
    // The trickler that gave its place up comes back and takes the place the phone left; one more
    // finds every place held and takes none from the others.
    trickler();
    int pushing = test::connect_loopback(port);
    ASSERT_GE(pushing, 0);
    test::send_bytes(pushing, trickle_head);
    const std::string busy = error_reply(503, "Service Unavailable", kBusy);
    // The place that is free has just been taken by the returning trickler, so this one is told at
    // once that the server is busy.
    EXPECT_EQ(read_some(pushing, busy.size()), busy);
    ::close(pushing);
    EXPECT_EQ(test::read_all(steady), json_reply(200, "OK", "{\"received\":1}"));
    ::close(steady);
    // The phone's short upload and the steady one; nothing from the tricklers.
    EXPECT_EQ(uploads->count(), 2u);

    // Past the grace the tricklers are cut off although each of them still sends.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The steady upload took about two seconds, so with the pause above even the trickler that
    // came back late is past its 2500 ms of grace. The join must come before the loop below, which
    // uses and closes the descriptors without the mutex.
    trickling.store(false);
    senders.join();
    std::size_t yielded = 0, cut = 0;
    for (int fd : tricklers) {
        ::shutdown(fd, SHUT_WR);
        std::string got = test::read_all(fd);
        if (got == busy)
            ++yielded;
        else if (got == error_reply(400, "Bad Request", "Daten unvollständig"))
            ++cut;
        else
            ADD_FAILURE() << got;
        ::close(fd);
    }
    // Eight tricklers in all: one gave way to the phone, and the six others of the first seven
    // plus the returned one were cut off for being too slow.
    EXPECT_EQ(yielded, 1u);
    EXPECT_EQ(cut, 7u);
    EXPECT_EQ(uploads->count(), 2u);
    stop_tavo_server(std::move(started).value());
}

TEST(PhoneServerStart, FallsBackToAFreePortWhenThePreferredIsTaken) {
    test::StandInServer holder;  // holds a port on 127.0.0.1
    // Binding 0.0.0.0 on a port that 127.0.0.1 holds fails, so the server takes another.
    auto started = tavo_start_listener(kToken, session(), nullptr, {holder.port()});
    ASSERT_TRUE(started) << started.error();
    EXPECT_NE(started->port(), holder.port());
    // The port reported is the one really bound, even when the system was left to choose it.
    EXPECT_NE(started->port(), 0);
    EXPECT_TRUE(exchange(started->port(), get("/")).starts_with("HTTP/1.1 200 OK\r\n"));
    stop_tavo_server(std::move(started).value());
}

}  // namespace
}  // namespace sk::companion
