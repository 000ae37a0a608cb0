#pragma once
// The table of named commands: matches a call's name byte for byte, reads its arguments, hands in the
// shared state, runs the body and answers exactly once. A command joins the table when its body
// exists; a name that is not in it is left to the shell, which answers "Command … not found".

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/args.hpp"
#include "commands/command_error.hpp"
#include "commands/file_turns.hpp"
#include "commands/plan_identity.hpp"
#include "model/document/record_json.hpp"
#include "shell/call.hpp"

namespace sk::cmd {

struct ServiceState;

// What a command answers: compact JSON text, raw bytes, its CommandError, or a rejection text of the
// table (a failed argument, a missing shared object, a result that cannot be written).
struct JsonResult {
    std::string json;
};
struct BytesResult {
    std::vector<std::uint8_t> bytes;
};
struct Rejection {
    std::string text;
};
using Outcome = std::variant<JsonResult, BytesResult, CommandError, Rejection>;

// A described record (a list, a text, an optional: null when absent) as the command's result, in the
// compact form of every reply; a value the writer refuses becomes the rejection text.
template <class T>
Outcome reply_of(const T& value) {
    auto json = doc::reply_json(value);
    if (!json) return Rejection{doc::write_error_text(json.error())};
    return JsonResult{std::move(json).value()};
}

// What a command sees of its call.
struct CommandCall {
    const std::string& name;
    Args& args;
    host::AppHandle& app;
    host::Work* work = nullptr;  // set when the page follows this call

    // How far the body has come, for the page; reports nowhere when nobody follows the call.
    Progress progress() const { return work ? work->progress() : Progress{}; }
    // True once the page has called the work off; the body then stops where it can.
    bool cancelled() const { return work && work->cancelled(); }

    // The registered service state, or the rejection naming the parameter and the command.
    Result<ServiceState*, Rejection> svc() const;

    // The call's turn among the calls of the user's files (Runs::File); none for other calls.
    FileTurns::Ticket* turn = nullptr;
    // Waits until the earlier calls of that plan file have ended (nothing for other calls): two
    // spellings of one plan, a link to it included, share their turns.
    void wait_turn(const PlanFile& plan) const {
        if (turn) turn->wait_for(plan.key);
    }
    // The same for a file that the command names itself, by a key of its own.
    void wait_turn_named(const std::string& key) const {
        if (turn) turn->wait_for(key);
    }
};

// In a command's body: binds the value of a Result to `var`, or ends the command with the failed
// argument as its rejection.
#define SK_ARG(var, expr)                                             \
    auto var##_read = (expr);                                         \
    if (!var##_read) return Rejection{std::move(var##_read).error()}; \
    auto var = std::move(var##_read).value()

// In a command's body: the registered service state as `var`, or the end of the command.
#define SK_SVC(var)                                        \
    auto var##_read = call.svc();                          \
    if (!var##_read) return std::move(var##_read).error(); \
    ServiceState& var = *var##_read.value()

using CommandFn = std::function<Outcome(CommandCall&)>;

enum class Runs {
    EventLoop,  // on the thread that delivered the call
    Task,       // moved with its reply onto a worker thread
    File,       // the user's files: onto the file workers, which no long import holds up, and in
                // call order for each file (CommandCall::wait_turn)
};

class CommandTable final : public host::CommandHandler {
  public:
    // Adds a command; a name added twice keeps the first body.
    void add(std::string name, Runs runs, CommandFn fn);
    bool has(std::string_view name) const { return entries_.find(name) != entries_.end(); }
    std::vector<std::string> names() const;

    bool invoke_handler(host::Call& call, host::AppHandle& app) override;

  private:
    struct Entry {
        Runs runs;
        CommandFn fn;
    };
    std::map<std::string, Entry, std::less<>> entries_;
    // Tickets are handed out and their tasks queued under one lock, so the workers meet them in
    // ticket order even when calls arrive on several threads.
    std::mutex file_mutex_;
    FileTurns turns_;
};

// The answer of a body that stopped because the page called its work off; the page has already
// let go of the call, so the text is for the log.
CommandError cancelled_error();

// Answers a call with an outcome.
void answer(const host::Reply& reply, Outcome outcome);

// Adds the commands whose bodies live in this library: recent files and start-up action, plan locks,
// plans and projects, autosaves, the symbol library, title-block templates and new plans, and the
// companion's phone server and walks.
void add_core_commands(CommandTable& table);

}  // namespace sk::cmd
