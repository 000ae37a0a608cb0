#include "commands/command_table.hpp"

#include <memory>

#include "commands/service_state.hpp"

namespace sk::cmd {

Result<ServiceState*, Rejection> CommandCall::svc() const {
    std::shared_ptr<ServiceState> state = app.state<ServiceState>();
    // The state lives as long as the application, which registered it; the table only borrows it.
    if (!state) return Err{Rejection{"command " + name + " has no registered state for its parameter svc"}};
    return state.get();
}

void CommandTable::add(std::string name, Runs runs, CommandFn fn) {
    entries_.try_emplace(std::move(name), Entry{runs, std::move(fn)});
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
}

CommandError cancelled_error() { return command_error("cancelled", "Abgebrochen"); }

void answer(const host::Reply& reply, Outcome outcome) {
    std::visit(
        [&](auto&& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, JsonResult>)
                reply.resolve_json(std::move(o.json));
            else if constexpr (std::is_same_v<T, BytesResult>)
                reply.resolve_bytes(std::move(o.bytes));
            else if constexpr (std::is_same_v<T, CommandError>)
                reply.reject_json(serialize_command_error(o));
            else
                reply.reject_text(o.text);
        },
        std::move(outcome));
}

namespace {

void run(const CommandFn& fn, host::Call& call, host::AppHandle& app, FileTurns::Ticket* turn = nullptr) {
    Args args(call);
    CommandCall cc{call.cmd, args, app, call.work.get()};
    cc.turn = turn;
    // A call cancelled before its turn on a worker thread does not start its work at all.
    if (cc.cancelled()) return answer(call.reply, cancelled_error());
    Outcome outcome = fn(cc);
    if (cc.cancelled() && !std::holds_alternative<Rejection>(outcome)) outcome = cancelled_error();
    answer(call.reply, std::move(outcome));
}

}  // namespace

bool CommandTable::invoke_handler(host::Call& call, host::AppHandle& app) {
    auto it = entries_.find(std::string_view(call.cmd));
    if (it == entries_.end()) return false;
    const Entry& entry = it->second;
    if (entry.runs == Runs::Task) {
        // The call belongs to the task from here on; its arguments are read there.
        auto moved = std::make_shared<host::Call>(std::move(call));
        CommandFn fn = entry.fn;
        host::AppHandle* a = &app;
        app.spawn([moved, fn, a] { run(fn, *moved, *a); });
        return true;
    }
    if (entry.runs == Runs::File) {
        auto moved = std::make_shared<host::Call>(std::move(call));
        CommandFn fn = entry.fn;
        host::AppHandle* a = &app;
        std::lock_guard lock(file_mutex_);
        // The ticket ends with the task, run or dropped, so later calls of the file never wait for it
        // in vain.
        app.spawn_file_task([moved, fn, a, ticket = turns_.take()] { run(fn, *moved, *a, ticket.get()); });
        return true;
    }
    run(entry.fn, call, app);
    return true;
}

}  // namespace sk::cmd
