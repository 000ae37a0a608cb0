#include <memory>

#include "commands/command_table.hpp"
#include "commands/json_out.hpp"
#include "commands/plan_lock.hpp"
#include "commands/service_state.hpp"
#include "commands/session_commands.hpp"
#include "commands/symbol_library.hpp"

namespace sk::cmd {

// Binds the value of a Result to `var`, or ends the command with the failure as its outcome.
#define SK_ARG(var, expr)                                             \
    auto var##_read = (expr);                                         \
    if (!var##_read) return Rejection{std::move(var##_read).error()}; \
    auto var = std::move(var##_read).value()

#define SK_SVC(var)                                        \
    auto var##_read = call.svc();                          \
    if (!var##_read) return std::move(var##_read).error(); \
    ServiceState& var = *var##_read.value()

namespace {

std::string owner_or_null(const std::optional<LockOwner>& owner) {
    return owner ? lock_owner_json(*owner) : std::string("null");
}

void add_session_commands(CommandTable& t) {
    t.add("take_startup_action", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        return JsonResult{startup_action_json(take_startup_action(svc))};
    });
    t.add("recent_files", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        return JsonResult{text_list_json(recent_files(svc))};
    });
    t.add("lock_holder", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        return JsonResult{owner_or_null(lock_holder(svc, path))};
    });
    t.add("lock_plan", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        return JsonResult{owner_or_null(lock_plan(svc, path))};
    });
    t.add("unlock_plan", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        unlock_plan(svc);
        return JsonResult{"null"};
    });
}

const std::function<Result<SymbolLibrary, std::string>(json::Value)> kLibraryReader =
    symbol_library_from_value;

void add_library_commands(CommandTable& t) {
    t.add("load_symbol_library", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        auto r = load_symbol_library(svc);
        if (!r) return std::move(r).error();
        auto json = symbol_library_json(*r);
        if (!json) return Rejection{std::move(json).error()};
        return JsonResult{std::move(json).value()};
    });
    t.add("save_symbol_library", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(library, call.args.record("library", kLibraryReader));
        auto r = save_symbol_library(svc, library);
        if (!r) return std::move(r).error();
        return JsonResult{"null"};
    });
}

}  // namespace

void add_core_commands(CommandTable& table) {
    add_session_commands(table);
    add_library_commands(table);
}

}  // namespace sk::cmd
