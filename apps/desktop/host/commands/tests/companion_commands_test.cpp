/*
 * Drives the phone companion commands through a real command table and checks their JSON answers,
 * the events sent to the page and what the local HTTP server serves. A fixture joins an event
 * recorder, a companion state and the table: a call goes in as JSON text, runs on the calling
 * thread, and its answer comes back through a reply callback. The tests then talk to the started
 * server directly through the port named in the start answer, so events are recorded and read
 * under a lock.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <regex>

#include "commands/command_table.hpp"
#include "commands/tests/test_support.hpp"
#include "companion/tavo_state.hpp"
#include "companion/tests/loopback.hpp"

namespace sk::cmd {
namespace {

constexpr const char* kToken = "ffeeddccbbaa99887766554433221100";

// Records the events the commands send to the page.
class EventApp final : public host::AppHandle {
  public:
    // An upload reaches the page through here, not through a command's answer, so the list is
    // locked and the waiting test is woken.
    Result<void, std::string> emit(std::string_view event, std::string payload) override {
        std::lock_guard l(m);
        events.emplace_back(std::string(event), std::move(payload));
        cv.notify_all();
        return {};
    }
    // Running the task at once means a command has answered by the time invoke_handler returns;
    // call() counts on that.
    void spawn(std::function<void()> task) override { task(); }
    void run_on_main(std::function<void()> fn) override { fn(); }
    Result<void, std::string> open_path(const std::filesystem::path&) override { return {}; }

    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<std::string, std::string>> events;
};

struct Companion {
    Companion() {
        state = std::make_shared<companion::TavoState>(kToken);
        // With 0 here no test may assume a port number; the real one is read out of the start
        // answer.
        state->preferred_port = 0;
        // Commands look this state up by its type. Without it they answer with the "no registered
        // state" text checked in the last test.
        app.manage<companion::TavoState>(state);
        add_core_commands(table);
    }
    host::Answer call(const std::string& cmd, const std::string& args = "{}") {
        host::Answer got;
        host::Call c;
        c.cmd = cmd;
        c.args_json = args;
        // The callback writes into a local by reference, which holds only because no task outlives
        // this function.
        c.reply = host::Reply([&](host::Answer a) { got = std::move(a); }, cmd);
        EXPECT_TRUE(table.invoke_handler(c, app)) << cmd;
        return got;
    }
    EventApp app;
    std::shared_ptr<companion::TavoState> state;
    CommandTable table;
};

const std::string kSession =
    R"({"session":{"planId":"2026-01-02T03:04:05Z","title":"Lager","pages":[{"id":"p1","name":"EG",)"
    R"("svg":"<svg/>","widthMm":420,"heightMm":297}],"findings":[{"id":"f","number":1}]}})";

TEST(CompanionCommands, PhoneServerLifecycleAndUploadEvent) {
    Companion c;
    // Before a start, status, stop and new findings all answer null instead of failing.
    host::Answer off = c.call("tavo_status");
    EXPECT_EQ(off.kind, host::Answer::Kind::Json);
    EXPECT_EQ(off.json, "null");
    EXPECT_EQ(c.call("tavo_stop").json, "null");
    EXPECT_EQ(c.call("tavo_set_findings", R"({"findings":[1]})").json, "null");

    host::Answer started = c.call("tavo_start", kSession);
    ASSERT_EQ(started.kind, host::Answer::Kind::Json) << started.json;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(started.json, m,
                         std::regex(R"(\{"url":"http://[0-9.]+:(\d+)/#t=ffeeddccbbaa99887766554433221100",)"
                                    R"("port":(\d+),"qrSvg":"<svg .*</svg>"\})")))
        << started.json.substr(0, 200);
    // The first group is the port inside the URL, the second the separate port field; a phone and
    // the page must get the same one.
    EXPECT_EQ(m[1].str(), m[2].str());
    auto port = static_cast<std::uint16_t>(std::stoi(m[2].str()));
    EXPECT_EQ(c.call("tavo_status").json, started.json);  // same address while the network stays

    // The finding leaves out most fields on purpose. The event further down shows them filled in:
    // number 0, empty texts, no photos, and y sent as 2 comes out as 2.0.
    std::string body =
        R"({"planId":"2026-01-02T03:04:05Z","findings":[{"id":"n","pageId":"p1","x":1.25,"y":2}]})";
    std::string reply = companion::test::exchange(
        port, "POST /api/findings HTTP/1.1\r\nX-Skarvell-Token: " + std::string(kToken) +
                  "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(reply.ends_with("{\"received\":1}")) << reply;
    {
        std::unique_lock l(c.app.m);
        // The event may come before or after the HTTP reply. The condition is checked before
        // sleeping, so an event that is already there is not missed.
        c.app.cv.wait(l, [&] { return !c.app.events.empty(); });
        EXPECT_EQ(c.app.events[0].first, "tavo-upload");
        EXPECT_EQ(c.app.events[0].second,
                  R"({"planId":"2026-01-02T03:04:05Z","findings":[{"id":"n","pageId":"p1","x":1.25,"y":2.0,)"
                  R"("number":0,"title":"","note":"","status":"","created":"","author":"","photos":[]}]})");
    }

    // Findings may be any JSON shape here, an array above and an object now. The keys go in as z,
    // a and come back from the server as a, z.
    EXPECT_EQ(c.call("tavo_set_findings", R"({"findings":{"z":1,"a":2}})").json, "null");
    std::string summary =
        companion::test::exchange(port, "GET /api/session?t=" + std::string(kToken) + " HTTP/1.1\r\n\r\n");
    EXPECT_NE(summary.find(R"({"findings":{"a":2,"z":1},"findingsComplete":true,"pages":)"), std::string::npos) << summary;

    EXPECT_EQ(c.call("tavo_stop").json, "null");
    EXPECT_EQ(c.call("tavo_status").json, "null");
}

// The port a phone's page was loaded from outlives the run: the settings keep it, and the next run's
// server listens there again although another program holds the preferred port.
TEST(CompanionCommands, TheNextRunServesPhonesOnTheSamePort) {
    test::TempDir dir;
    const auto settings = dir.path() / "settings.json";
    // Holds the preferred port for the whole test, so both runs have to listen elsewhere.
    companion::test::StandInServer other;
    auto start = [&](test::Program& run) {
        // Each run gets a new state, so only the settings file can carry the port from the first
        // run to the second.
        auto state = std::make_shared<companion::TavoState>(kToken);
        state->preferred_port = other.port();
        run.app.manage<companion::TavoState>(state);
        std::string info = run.ok("tavo_start", kSession);
        std::smatch m;
        EXPECT_TRUE(std::regex_search(info, m, std::regex(R"("port":(\d+))"))) << info.substr(0, 200);
        // A failed EXPECT does not end the lambda, so a missing port gives 0 instead of reading an
        // empty match.
        return m.empty() ? 0 : std::stoi(m[1].str());
    };
    int port = 0;
    {
        // The inner scope ends the first program before the second opens the same settings file.
        test::Program first(settings);
        port = start(first);
        EXPECT_NE(port, other.port());
        EXPECT_NE(test::read_text(settings).find("\"tavoPort\": " + std::to_string(port)), std::string::npos);
        first.ok("tavo_stop");
    }
    test::Program second(settings);
    EXPECT_EQ(start(second), port);
    second.ok("tavo_stop");
}

TEST(CompanionCommands, ArgumentsStateAndWalkErrors) {
    Companion c;
    host::Answer no_pages = c.call("tavo_start", R"({"session":{"planId":"p","title":"t"}})");
    EXPECT_EQ(no_pages.kind, host::Answer::Kind::Reject);
    EXPECT_EQ(no_pages.json, "\"invalid args `session` for command `tavo_start`: missing field `pages`\"");

    host::Answer info = c.call("walk_info", R"({"server":"https://w.example//","id":5,"token":"abc"})");
    ASSERT_EQ(info.kind, host::Answer::Kind::Json);
    EXPECT_TRUE(info.json.starts_with(
        R"({"server":"https://w.example//","id":5,"token":"abc","url":"https://w.example/tavo/#t=abc","qrSvg":"<svg)"))
        << info.json.substr(0, 160);

    ::unsetenv("SKARVELL_SERVER");
    // With the environment variable removed, the fetch is refused even though its arguments name a
    // server.
    host::Answer fetch = c.call("walk_fetch", R"({"server":"https://w.example","id":5,"since":0})");
    EXPECT_EQ(fetch.kind, host::Answer::Kind::Reject);
    EXPECT_TRUE(fetch.json.starts_with(R"({"code":"walk","message":"Kein Skarvell-Server eingerichtet.)"))
        << fetch.json;
    // An id of 1.5 already fails while the arguments are read, so the answer is a plain text and
    // not an object with a code.
    host::Answer fractional = c.call("walk_end", R"({"server":"https://w.example","id":1.5})");
    EXPECT_EQ(fractional.kind, host::Answer::Kind::Reject);
    EXPECT_TRUE(fractional.json.starts_with("\"invalid args `id` for command `walk_end`")) << fractional.json;

    // This table has the commands but the app manages no state; the call must still answer, with
    // the reason.
    CommandTable bare;
    add_core_commands(bare);
    EventApp empty;
    host::Answer got;
    host::Call call;
    call.cmd = "tavo_status";
    call.reply = host::Reply([&](host::Answer a) { got = std::move(a); }, "tavo_status");
    ASSERT_TRUE(bare.invoke_handler(call, empty));
    EXPECT_EQ(got.json, "\"command tavo_status has no registered state for its parameter state\"");
}

}  // namespace
}  // namespace sk::cmd
