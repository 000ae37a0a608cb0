#pragma once
// The shell operations ("shell:…") as the page gets them in a browser: the window exists only as
// the state a test can read back, and every native dialog answers from a queue that the test fills
// beforehand.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json_view.hpp"
#include "shell/call.hpp"

namespace sk::bridge {

class EventLog;

struct DialogAnswer {
    std::string op;           // the operation it is meant for ("dialog.open"); empty: any dialog
    std::string answer_json;  // what the dialog yields: a path, a list of paths, null, a button
};

class BrowserShell {
  public:
    explicit BrowserShell(EventLog& events) : events_(events) {}

    // Answers a call whose name begins with "shell:". Runs on the bridge's main thread.
    void handle(sk::host::Call& call, sk::host::AppHandle& app);

    // Queues dialog answers from {"answers":[{"op"?: NAME, "answer": VALUE}, …]}; answers how many
    // are queued now.
    Result<std::size_t, std::string> queue_answers(std::string_view body_json);

    // The user closes the window: with close listening on the page is asked (event
    // "shell:close-requested"), else the window goes. Answers whether it went.
    bool request_close();

    // A path the program asked to open with its default program; the browser only records it.
    void record_opened(std::string path);

    // What a test reads back: {"title", "theme", "closeListening", "destroyed", "queuedAnswers",
    // "dialogs": [{"op", "args"}…], "opened": […]}.
    std::string state_json() const;

  private:
    void dialog(std::string_view op, const std::vector<JsonMember>& args, sk::host::Call& call);

    EventLog& events_;
    mutable std::mutex mutex_;
    std::optional<std::string> title_;
    std::string theme_json_ = "null";
    bool close_listening_ = false;
    bool destroyed_ = false;
    std::deque<DialogAnswer> answers_;
    struct Asked {
        std::string op;
        std::string args_json;
    };
    std::vector<Asked> asked_;  // the newest ones only
    std::vector<std::string> opened_;
};

}  // namespace sk::bridge
