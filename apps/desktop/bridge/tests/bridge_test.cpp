/*
 * Exercises the bridge by passing hand-built requests straight to Bridge::handle, without a socket
 * or a browser. The fixture gives each test a fresh bridge over a temporary folder with one page
 * and one asset, and a small command table stands in for the host's. Most expectations compare
 * whole response bodies, so key order and the German error texts are part of what is checked.
 * Events, queued dialog answers and window state live in the bridge, so the steps within a test
 * depend on their order, while the tests do not depend on each other.
 */
#include "bridge/bridge.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bridge/json_view.hpp"
#include "shell/call.hpp"

namespace sk::bridge {
namespace {

namespace fs = std::filesystem;

// The tests also put this token into query strings as it stands, so it should keep to characters
// that need no percent-encoding.
const std::string kToken = "test-token-0123456789";

// A table of three made-up commands, enough to see how answers of every kind travel.
class FakeTable final : public sk::host::CommandHandler {
  public:
    // The return value says whether the name was known, not whether the command succeeded: "fail"
    // rejects its reply and still returns true.
    bool invoke_handler(sk::host::Call& call, sk::host::AppHandle& app) override {
        if (call.cmd == "echo") {
            // Byte payloads are answered with their length as a JSON string, so three bytes give
            // "bytes:3". JSON arguments go back as the text that came in, which shows any
            // re-encoding on the way.
            call.reply.resolve_json(call.bytes_payload ? "\"bytes:" + std::to_string(call.bytes.size()) + "\""
                                                       : call.args_json);
            return true;
        }
        if (call.cmd == "pdf") {
            // The zero byte and 0xff would expose an answer that is cut at a terminator or treated
            // as UTF-8 text.
            call.reply.resolve_bytes({'%', 'P', 'D', 'F', 0, 0xff});
            return true;
        }
        if (call.cmd == "fail") {
            call.reply.reject_json(R"({"code":"io","message":"Datei fehlt"})");
            return true;
        }
        if (call.cmd == "later") {
            // The task's own copy of the reply keeps the call open after invoke_handler has
            // returned. The event is emitted before the reply is resolved, so a caller that has
            // the answer can rely on the event being there; the event test counts on that. The
            // handle is captured by reference and must outlive the task.
            app.spawn([reply = call.reply, &app]() mutable {
                (void)app.emit("done", "{\"n\":1}");
                reply.resolve_json("7");
            });
            return true;
        }
        if (call.cmd == "forget") return true;  // keeps nothing: the dropped reply must still answer
        // An unknown name is left to the bridge, which answers it with "Command … not found".
        return false;
    }
};

class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/bridge-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The unnamed stream closes at the end of the statement, so the page is complete on disk
        // before StaticFiles opens the folder.
        std::ofstream(dir_ / "index.html") << "<html><head><title>x</title></head><body></body></html>";
        fs::create_directories(dir_ / "assets");
        std::ofstream(dir_ / "assets/app.js") << "1";
        auto files = StaticFiles::open(dir_.string());
        ASSERT_TRUE(files.ok());
        BridgeConfig config;
        config.token = kToken;
        // The limits are small so that the size tests can pass them by a single byte, with bodies
        // of 4097 and 257.
        config.limits.max_body = 4096;
        config.max_test_body = 256;
        // Several polls expect an empty batch; a short wait keeps them from slowing the run.
        config.event_wait = std::chrono::milliseconds(50);
        bridge_ = std::make_unique<Bridge>(std::move(config), std::move(files).value(),
                                           std::make_unique<FakeTable>());
        // No socket is opened. The number only has to agree with the host header that request()
        // writes, because requests for another port are refused.
        bridge_->set_port(4711);
    }
    void TearDown() override {
        // The bridge goes first, so the folder is not removed while the bridge may still be using
        // it.
        bridge_.reset();
        fs::remove_all(dir_);
    }

    // Builds a request in already parsed form, with header names in lower case. "/events?after=0"
    // becomes the path "/events" and the query "after=0"; without a question mark the whole target
    // is the path and the query is empty. An empty type leaves the content-type header out.
    static HttpRequest request(std::string method, std::string target, std::string body = "",
                               std::string type = "application/json", bool token = true) {
        HttpRequest r;
        r.method = std::move(method);
        r.target = target;
        auto q = target.find('?');
        r.path = target.substr(0, q);
        r.query = q == std::string::npos ? "" : target.substr(q + 1);
        // The host header must stay first: the host name test overwrites headers[0].
        r.headers.emplace_back("host", "127.0.0.1:4711");
        if (token) r.headers.emplace_back("x-bridge-token", kToken);
        if (!type.empty()) r.headers.emplace_back("content-type", type);
        r.body = std::move(body);
        return r;
    }
    // The command name is quoted here, but args is pasted in as it stands and must be valid JSON.
    // call("fail") sends {"cmd":"fail","args":{}}.
    HttpResponse call(std::string cmd, std::string args = "{}") {
        return bridge_->handle(
            request("POST", "/ipc", "{\"cmd\":" + json_quote_text(cmd) + ",\"args\":" + args + "}"));
    }

    fs::path dir_;
    std::unique_ptr<Bridge> bridge_;
};

TEST_F(BridgeTest, AnswersCommandsInTheEnvelope) {
    // Some literals below are split because a hex escape takes in all hex digits that follow it,
    // and the f of "forget" would be read as one.
    struct Case {
        const char* cmd;
        const char* args;
        const char* body;
    } cases[] = {
        {"echo", R"({"path":"/a","force":null})", R"({"ok":{"path":"/a","force":null}})"},
        {"fail", "{}", R"({"err":{"code":"io","message":"Datei fehlt"}})"},
        {"later", "{}", R"({"ok":7})"},
        {"forget", "{}",
         "{\"err\":\"Befehl \xe2\x80\x9e"
         "forget\xe2\x80\x9c wurde ohne Antwort beendet\"}"},
        {"recent_files", "{}", R"({"err":"Command recent_files not found"})"},
        {"Echo", "{}", R"({"err":"Command Echo not found"})"},
        {"shell:app.version", "{}", R"({"ok":"0.11.0"})"},
        {"shell:window.close", "{}",
         "{\"err\":\"Die Operation \xe2\x80\x9eshell:window.close\xe2\x80\x9c ist der Seite nicht "
         "erlaubt\"}"},
    };
    for (const auto& c : cases) {
        auto r = call(c.cmd, c.args);
        // A rejected, unknown or forbidden command still counts as a delivered call: the status
        // stays 200 and the failure travels under "err". "Echo" is not found because names are
        // matched with their case.
        EXPECT_EQ(r.status, 200) << c.cmd;
        EXPECT_EQ(r.content_type, "application/json") << c.cmd;
        EXPECT_EQ(r.body, c.body) << c.cmd;
    }
    // Arguments left out travel as the empty object.
    auto r = bridge_->handle(request("POST", "/ipc", R"({"cmd":"echo"})"));
    // "echo" returns its arguments, so the empty object seen here is what the handler was given.
    EXPECT_EQ(r.body, R"({"ok":{}})");
}

TEST_F(BridgeTest, SendsBytesBothWays) {
    auto r = call("pdf");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, "application/octet-stream");
    // The length is given because building the string from the literal alone would stop at the
    // zero byte. The same holds for the upload below.
    EXPECT_EQ(r.body, std::string("%PDF\0\xff", 6));

    auto up = request("POST", "/ipc", std::string("\0\1\2", 3), "application/octet-stream");
    // The body is raw bytes and has no room for an envelope, so the command name travels in a
    // header.
    up.headers.emplace_back("x-bridge-cmd", "echo");
    EXPECT_EQ(bridge_->handle(up).body, R"({"ok":"bytes:3"})");
}

// Each case breaks one rule of the request form. The two oversized bodies consist of blanks, which
// would be malformed JSON as well; the expected 413 shows that size is judged before content.
TEST_F(BridgeTest, RefusesWhatIsNotACall) {
    struct Case {
        HttpRequest req;
        int status;
    } cases[] = {
        {request("POST", "/ipc", "{\"cmd\":1}"), 400},
        {request("POST", "/ipc", "{\"args\":{}}"), 400},
        {request("POST", "/ipc", "[\"echo\"]"), 400},
        {request("POST", "/ipc", "{\"cmd\":\"echo\",\"cmd\":\"pdf\"}"), 400},
        {request("POST", "/ipc", "{\"cmd\":\"echo\""), 400},
        {request("POST", "/ipc", "{}", "text/plain"), 415},
        {request("POST", "/ipc", "x", "application/octet-stream"), 400},  // no X-Bridge-Cmd
        {request("GET", "/ipc"), 405},
        {request("POST", "/ipc", std::string(4097, ' ')), 413},
        {request("POST", "/test/dialogs", std::string(257, ' ')), 413},
        {request("DELETE", "/"), 405},
        {request("GET", "/missing.js"), 404},
    };
    for (auto& c : cases)
        EXPECT_EQ(bridge_->handle(c.req).status, c.status) << c.req.target << " " << c.req.body;
}

TEST_F(BridgeTest, EverythingButTheStaticFilesNeedsTheToken) {
    // These are all asked with GET, although "/ipc" answers GET with 405 when the token is right.
    // Expecting 403 here pins the token check before the method check.
    const char* targets[] = {"/ipc", "/events?after=0", "/test/state", "/test/dialogs", "/test/close", "/"};
    for (const char* t : targets) {
        auto without = request("GET", t, "", "", false);
        EXPECT_EQ(bridge_->handle(without).status, 403) << t;
        auto wrong = without;
        // The wrong token is the right one with a character added, so a comparison of the
        // beginning alone would not pass the test.
        wrong.headers.emplace_back("x-bridge-token", kToken + "x");
        EXPECT_EQ(bridge_->handle(wrong).status, 403) << t;
    }
    // Opening a page in the browser cannot set a header of its own, so the page also takes the
    // token from the query.
    EXPECT_EQ(bridge_->handle(request("GET", "/?token=" + kToken, "", "", false)).status, 200);
    EXPECT_EQ(bridge_->handle(request("GET", "/?token=nope", "", "", false)).status, 403);
    EXPECT_EQ(bridge_->handle(request("GET", "/assets/app.js", "", "", false)).status, 200);
}

TEST_F(BridgeTest, AnswersOnlyItsOwnHostNames) {
    const char* hosts[] = {"127.0.0.1:4711",    "localhost:4711", "127.0.0.1:4712",
                           "evil.example:4711", "127.0.0.1",      ""};
    // Entries pair up with hosts by index. The port is part of the name: the right address with
    // port 4712, or with no port, is refused with 421 just like a foreign name.
    const int status[] = {200, 200, 421, 421, 421, 421};
    for (int i = 0; i < 6; ++i) {
        auto r = request("GET", "/assets/app.js");
        r.headers[0].second = hosts[i];
        EXPECT_EQ(bridge_->handle(r).status, status[i]) << hosts[i];
    }
}

TEST_F(BridgeTest, ServesThePageWithTheScriptAndItsNonce) {
    auto r = bridge_->handle(request("GET", "/?token=" + kToken, "", "", false));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, "text/html; charset=utf-8");
    auto nonce_at = r.body.find("<head><script nonce=\"");
    ASSERT_NE(nonce_at, std::string::npos);
    // The searched text is 21 characters long, so the nonce starts right behind its opening quote;
    // 32 is the nonce's length.
    std::string nonce = r.body.substr(nonce_at + 21, 32);
    std::string csp;
    for (const auto& [k, v] : r.headers)
        if (k == "Content-Security-Policy") csp = v;
    // The browser runs the inline script only if the policy names the same nonce as the element.
    EXPECT_NE(csp.find("'nonce-" + nonce + "'"), std::string::npos);
    EXPECT_NE(r.body.find("window.__SKARVELL__"), std::string::npos);
    // The old content of the head follows the script directly, so the script comes first and
    // nothing of the page was lost.
    EXPECT_NE(r.body.find("</script><title>x</title>"), std::string::npos);
    // A fresh nonce for every page.
    auto again = bridge_->handle(request("GET", "/index.html?token=" + kToken, "", "", false));
    EXPECT_EQ(again.body.find(nonce), std::string::npos);
}

TEST_F(BridgeTest, DeliversEventsAfterTheLastSeen) {
    auto poll = [&](const char* after) {
        return bridge_->handle(request("GET", std::string("/events?after=") + after)).body;
    };
    EXPECT_EQ(poll("0"), R"({"last":0,"events":[]})");
    // This command emits "done" before it answers, so event 1 is stored when the call returns and
    // the next one must get number 2.
    EXPECT_EQ(call("later").body, R"({"ok":7})");
    auto emitted =
        bridge_->handle(request("POST", "/test/emit", R"({"event":"tavo-upload","payload":[1,2]})"));
    EXPECT_EQ(emitted.body, R"({"seq":2})");
    EXPECT_EQ(
        poll("0"),
        R"({"last":2,"events":[{"event":"done","payload":{"n":1}},{"event":"tavo-upload","payload":[1,2]}]})");
    // The number in the query is the last event already seen and is itself excluded: after 1 only
    // event 2 comes, after 2 none.
    EXPECT_EQ(poll("1"), R"({"last":2,"events":[{"event":"tavo-upload","payload":[1,2]}]})");
    EXPECT_EQ(poll("2"), R"({"last":2,"events":[]})");
    // The page script takes over "last" from each batch, so the 2 in this answer brings a page
    // that asked with 99 back into step.
    EXPECT_EQ(poll("99"), R"({"last":2,"events":[]})");  // a page from an earlier run starts over
    // A negative or absent number is refused rather than read as 0.
    EXPECT_EQ(bridge_->handle(request("GET", "/events?after=-1")).status, 400);
    EXPECT_EQ(bridge_->handle(request("GET", "/events")).status, 400);
    EXPECT_EQ(bridge_->handle(request("POST", "/test/emit", R"({"event":1})")).status, 400);
}

TEST_F(BridgeTest, DialogsAnswerFromTheQueueInTheShapeTheDesktopGives) {
    auto queue = [&](const char* body) { return bridge_->handle(request("POST", "/test/dialogs", body)); };
    // Answers are used up in order, one per dialog. An entry with "op" is meant for that dialog
    // only, with or without the "shell:" prefix; an entry without it serves whichever dialog comes
    // next.
    auto q = queue(
        R"({"answers":[{"op":"dialog.open","answer":"/p/Haus.skplan"},{"op":"shell:dialog.save","answer":null},)"
        R"({"answer":["/a","/b"]},{"answer":["/a","/b"]},{"answer":"No"},{"answer":null},{"answer":"Ok"}]})");
    EXPECT_EQ(q.body, R"({"queued":7})");
    struct Case {
        const char* cmd;
        const char* args;
        const char* body;
    } cases[] = {
        {"shell:dialog.open", R"({"filters":[{"name":"Skarvell-Plan","extensions":["skplan"]}]})",
         R"({"ok":"/p/Haus.skplan"})"},
        {"shell:dialog.save", R"({"defaultPath":"Haus.skplan"})", R"({"ok":null})"},
        {"shell:dialog.open", R"({"multiple":true})", R"({"ok":["/a","/b"]})"},
        {"shell:dialog.open", R"({"multiple":false})", R"({"ok":"/a"})"},  // one file asked, one given
        {"shell:dialog.message", R"({"message":"Weiter?","buttons":"YesNo"})", R"({"ok":"No"})"},
        {"shell:dialog.message",
         R"({"message":"Weiter?","buttons":{"yes":"Ja","no":"Nein","cancel":"Zur\u00fcck"}})",
         R"({"ok":"Cancel"})"},  // closed without a button
    };
    for (const auto& c : cases) EXPECT_EQ(call(c.cmd, c.args).body, c.body) << c.cmd << " " << c.args;
    // Six of the seven answers are gone, so this dialog draws "Ok", which is not among the buttons
    // of "YesNo".
    auto unfit = call("shell:dialog.message", R"({"message":"Weiter?","buttons":"YesNo"})").body;
    EXPECT_NE(unfit.find("passt nicht zu"), std::string::npos) << unfit;
    // The queue is empty now, which shows that the unfit answer was used up by the refused call
    // and not kept for the next one.
    EXPECT_EQ(call("shell:dialog.open").body,
              "{\"err\":\"Keine Antwort f\xc3\xbcr den Dialog \xe2\x80\x9eshell:dialog.open\xe2\x80\x9c "
              "vorbereitet\"}");
    queue(R"({"answers":[{"op":"dialog.save","answer":"/x"},{"answer":5}]})");
    // The first entry is meant for the save dialog, so an open dialog fails and names the expected
    // operation. That entry is used up too: the next call already meets the 5, which is no path.
    auto wrong = call("shell:dialog.open");
    EXPECT_NE(wrong.body.find("gilt \xe2\x80\x9eshell:dialog.save\xe2\x80\x9c"), std::string::npos)
        << wrong.body;
    EXPECT_NE(call("shell:dialog.open").body.find("passt nicht zu"), std::string::npos);

    // In turn: not an object, answers not a list, an entry that is not an object, an entry without
    // an answer, an operation that is not a dialog, and broken JSON.
    const char* bad[] = {"[]",
                         R"({"answers":{}})",
                         R"({"answers":[1]})",
                         R"({"answers":[{"op":"dialog.open"}]})",
                         R"({"answers":[{"op":"window.destroy","answer":null}]})",
                         "{"};
    for (const char* b : bad) EXPECT_EQ(queue(b).status, 400) << b;

    auto state = bridge_->handle(request("GET", "/test/state")).body;
    EXPECT_NE(
        state.find(
            R"("dialogs":[{"op":"dialog.open","args":{"filters":[{"name":"Skarvell-Plan","extensions":["skplan"]}]}},)"),
        std::string::npos)
        << state;
    // Zero also shows that none of the refused lists left an entry behind.
    EXPECT_NE(state.find(R"("queuedAnswers":0)"), std::string::npos) << state;
}

TEST_F(BridgeTest, WindowOperationsShowInTheState) {
    EXPECT_EQ(call("shell:window.set_title", R"({"title":"Haus \u2013 Skarvell"})").body, R"({"ok":null})");
    EXPECT_EQ(call("shell:window.set_theme", R"({"theme":"dark"})").body, R"({"ok":null})");
    // The common start of the refusals; the loop adds the command, the closing quotation mark and
    // the reason.
    const std::string bad = "{\"err\":\"Ung\xc3\xbcltige Argumente f\xc3\xbcr \xe2\x80\x9e";
    struct Refused {
        const char* cmd;
        const char* args;
        const char* why;
    } refused[] = {
        {"shell:window.set_title", R"({"title":5})", "title muss ein Text sein"},
        {"shell:window.set_title", "{}", "title muss ein Text sein"},
        {"shell:window.set_title", "[]", "ein Objekt wird erwartet"},
        {"shell:window.set_theme", R"({"theme":"blue"})",
         "theme muss \xe2\x80\x9elight\xe2\x80\x9c, \xe2\x80\x9e"
         "dark\xe2\x80\x9c oder null sein"},
        {"shell:dialog.open", R"({"filters":"skplan"})", "filters muss eine Liste sein"},
        {"shell:dialog.open", R"({"filters":[{"name":"Plan"}]})", "jeder Filter braucht name und extensions"},
        {"shell:dialog.open", R"({"multiple":"ja"})", "multiple muss true oder false sein"},
        {"shell:dialog.save", R"({"defaultPath":1})", "defaultPath muss ein Text sein"},
        {"shell:dialog.message", R"({"title":"x"})", "message muss ein Text sein"},
        {"shell:dialog.message", R"({"message":"x","buttons":"Vielleicht"})",
         "unbekannte Schaltfl\xc3\xa4"
         "chen \xe2\x80\x9eVielleicht\xe2\x80\x9c"},
    };
    // A refused operation must leave the window as it was: the state read further down still has
    // the title and theme set at the top.
    for (const auto& r : refused)
        EXPECT_EQ(call(r.cmd, r.args).body, bad + r.cmd + "\xe2\x80\x9c: " + r.why + "\"}")
            << r.cmd << " " << r.args;
    auto bytes = request("POST", "/ipc", "x", "application/octet-stream");
    // The name arrives percent-encoded, as the page script sends it, and %3A must be decoded to
    // the colon before the operation is recognised. A byte body then fails as arguments that are
    // not an object.
    bytes.headers.emplace_back("x-bridge-cmd", "shell%3Awindow.set_title");
    EXPECT_EQ(bridge_->handle(bytes).body,
              bad + "shell:window.set_title\xe2\x80\x9c: ein Objekt wird erwartet\"}");
    auto state = [&] { return bridge_->handle(request("GET", "/test/state")).body; };
    EXPECT_NE(state().find("{\"title\":\"Haus \xe2\x80\x93 "
                           "Skarvell\",\"theme\":\"dark\",\"closeListening\":false,\"destroyed\":false"),
              std::string::npos)
        << state();

    // Closing while the page listens asks the page; without listening the window goes.
    call("shell:window.listen_close");
    EXPECT_EQ(bridge_->handle(request("POST", "/test/close")).body, R"({"destroyed":false})");
    auto events = bridge_->handle(request("GET", "/events?after=0")).body;
    // The close request has number 1, so the title and theme changes before it emitted no events.
    EXPECT_EQ(events, R"({"last":1,"events":[{"event":"shell:close-requested","payload":null}]})");
    call("shell:window.unlisten_close");
    EXPECT_EQ(bridge_->handle(request("POST", "/test/close")).body, R"({"destroyed":true})");
    call("shell:window.set_theme", R"({"theme":null})");
    // The window state can still be changed after the window is gone: the theme goes back to null
    // while "destroyed" stays true.
    EXPECT_NE(state().find(R"("theme":null,"closeListening":false,"destroyed":true)"), std::string::npos)
        << state();
}

TEST_F(BridgeTest, OpeningAFileIsOnlyRecorded) {
    // Success is reported although the path need not exist; the state lists it under "opened" for
    // a test to read.
    ASSERT_TRUE(bridge_->app().open_path("/tmp/Druck.pdf").ok());
    EXPECT_NE(bridge_->handle(request("GET", "/test/state")).body.find(R"("opened":["/tmp/Druck.pdf"])"),
              std::string::npos);
}

// A call that comes too late still gets a regular envelope with "err", so the page sees a failed
// call and does not wait forever. TearDown then destroys a bridge that is already shut down, so
// that order has to work as well.
TEST_F(BridgeTest, CallsAfterShutDownAreRejectedNotLost) {
    bridge_->shut_down();
    auto r = call("echo");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("\"err\""), std::string::npos) << r.body;
}

}  // namespace
}  // namespace sk::bridge
