#pragma once
// The loopback test bridge: the built user interface and the host's command table behind one
// HTTP origin on 127.0.0.1, so that a browser test drives the real host the way the desktop
// window does. Everything but the UI's static files asks for the token.
//
//   GET  /?token=T                the page, with the host script put first into its head
//   GET  /<file>                  the bundle's other files
//   POST /ipc                     {"cmd": NAME, "args": {...}} -> {"ok": RESULT} | {"err": REJECTION},
//                                 a bytes result as application/octet-stream; a byte payload goes
//                                 as application/octet-stream with the name in X-Bridge-Cmd
//   GET  /events?after=N          long poll: {"last": M, "events": [{"event", "payload"}...]}
//   POST /test/dialogs            {"answers": [{"op"?: "dialog.open"|"dialog.save"|"dialog.message",
//                                 "answer": VALUE}...]}: what the next dialogs yield, in order
//   GET  /test/state              the window as the page left it and the dialogs it asked for
//   POST /test/close              the user closes the window -> {"destroyed": bool}
//   POST /test/emit               {"event", "payload"}: a host event to the page
// Token-guarded requests carry X-Bridge-Token: T (the page may show it as ?token=T instead).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "browser_shell.hpp"
#include "events.hpp"
#include "files.hpp"
#include "http.hpp"
#include "main_loop.hpp"
#include "shell/call.hpp"
#include "shell/task_pool.hpp"

namespace sk::bridge {

struct BridgeConfig {
    std::string token;
    HttpLimits limits;
    std::size_t max_test_body = 1024 * 1024;  // the test endpoints' bodies are small
    std::chrono::milliseconds event_wait{20000};
    std::size_t task_threads = 4;
};

class Bridge {
  public:
    // The handler is the command table; none answers every name with the shell's not-found text.
    Bridge(BridgeConfig config, StaticFiles files, std::unique_ptr<sk::host::CommandHandler> handler);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // What command bodies get of the program.
    sk::host::AppHandle& app();

    // The port the listening socket got; only "127.0.0.1:PORT" and "localhost:PORT" are accepted
    // as the request's Host, so a page of another site that a resolver points here is turned away.
    void set_port(std::uint16_t port) { port_ = port; }

    // Refusals known from the head alone, so a refused body is never read: a wrong Host, a missing
    // token, a body over the route's limit.
    std::optional<HttpError> check_head(const HttpRequest& head, std::size_t body_length) const;

    // Answers one complete request. May wait: for a command's answer, or for events.
    HttpResponse handle(const HttpRequest& req);

    // Serves one connected socket: one request, one response, then closes it.
    void serve_connection(int fd);

    // Accepts connections on listen_fd, each served on a thread of its own, until stop_fd turns
    // readable. At most max_connections are served at once; one more is answered 503 and closed.
    void serve(int listen_fd, int stop_fd, int max_connections = 64);

    // Waits up to `wait` for the connections in progress to end; true when none is left, after
    // which the bridge may be destroyed.
    bool wait_idle(std::chrono::milliseconds wait);
    // Saves, crash copies and plan reads given to the file workers and not yet ended.
    std::size_t file_tasks_pending() const { return file_tasks_.pending(); }

    // Ends every wait for events and stops running commands after the one in progress.
    void shut_down();

    BrowserShell& shell() { return shell_; }
    EventLog& events() { return events_; }

  private:
    class App;

    bool token_ok(const HttpRequest& req) const;
    HttpResponse ipc(const HttpRequest& req);
    HttpResponse events_poll(const HttpRequest& req);
    HttpResponse cancel(const HttpRequest& req);
    HttpResponse page(const HttpRequest& req, bool head_only);
    HttpResponse test_endpoint(const HttpRequest& req);

    BridgeConfig config_;
    StaticFiles files_;
    std::atomic<std::uint16_t> port_{0};
    std::mutex idle_mutex_;
    std::condition_variable idle_;
    int active_ = 0;  // connections being served, under idle_mutex_
    EventLog events_;
    BrowserShell shell_;
    std::unique_ptr<App> app_;
    std::unique_ptr<sk::host::CommandHandler> handler_;
    sk::host::TaskPool tasks_;
    // After tasks_: taken down first, finishing the saves it holds while tasks_ still runs.
    sk::host::TaskPool file_tasks_;
    MainLoop loop_;  // last: stopped first, while everything its jobs use still exists
};

// A listening TCP socket on 127.0.0.1 (port 0: a free one). Answers the socket and its port.
Result<std::pair<int, std::uint16_t>, std::string> listen_loopback(std::uint16_t port);

}  // namespace sk::bridge
