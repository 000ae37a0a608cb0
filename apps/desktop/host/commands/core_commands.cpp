#include <memory>

#include "commands/autosave.hpp"
#include "commands/command_table.hpp"
#include "commands/companion_commands.hpp"
#include "commands/export_commands.hpp"
#include "commands/json_out.hpp"
#include "commands/plan_commands.hpp"
#include "commands/plan_io.hpp"
#include "commands/plan_lock.hpp"
#include "commands/service_state.hpp"
#include "commands/session_commands.hpp"
#include "commands/symbol_library.hpp"
#include "commands/template_commands.hpp"
#include "model/document/document_schema.hpp"
#include "model/files/project.hpp"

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

// A document result, or the writer's text when it cannot be written.
Outcome document_outcome(const doc::Document& document) {
    auto json = document_json(document);
    if (!json) return Rejection{std::move(json).error()};
    return JsonResult{std::move(json).value()};
}

void add_plan_commands(CommandTable& t) {
    t.add("open_plan", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        auto r = open_plan(svc, path);
        if (!r) return std::move(r).error();
        return document_outcome(*r);
    });
    t.add("read_plan", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        auto r = read_plan_command(svc, path);
        if (!r) return std::move(r).error();
        return document_outcome(*r);
    });
    t.add("save_plan", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        SK_ARG(document, call.args.record<doc::Document>("document"));
        SK_ARG(force, call.args.optional_flag("force"));
        auto r = save_plan(svc, path, std::move(document), force.value_or(false));
        if (!r) return std::move(r).error();
        auto json = saved_plan_json(*r);
        if (!json) return Rejection{std::move(json).error()};
        return JsonResult{std::move(json).value()};
    });
    t.add("open_project", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        auto r = open_project(svc, path);
        if (!r) return std::move(r).error();
        return JsonResult{project_json(*r)};
    });
    t.add("save_project", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        SK_ARG(project, call.args.record<files::Project>("project"));
        auto r = save_project(svc, path, project);
        if (!r) return std::move(r).error();
        return JsonResult{json_string(*r)};
    });
}

void add_autosave_commands(CommandTable& t) {
    t.add("write_autosave", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(key, call.args.text("key"));
        SK_ARG(original_path, call.args.optional_text("originalPath"));
        SK_ARG(document, call.args.record<doc::Document>("document"));
        auto r = write_autosave(svc, key, original_path, document);
        if (!r) return std::move(r).error();
        return JsonResult{json_string(*r)};
    });
    t.add("list_autosaves", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        return JsonResult{autosave_list_json(list_autosaves(svc))};
    });
    t.add("load_autosave", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(key, call.args.text("key"));
        auto r = load_autosave(svc, key);
        if (!r) return std::move(r).error();
        return document_outcome(*r);
    });
    t.add("delete_autosave", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(key, call.args.text("key"));
        auto r = delete_autosave(svc, key);
        if (!r) return std::move(r).error();
        return JsonResult{"null"};
    });
}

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
        SK_ARG(library, call.args.record<SymbolLibrary>("library"));
        auto r = save_symbol_library(svc, library);
        if (!r) return std::move(r).error();
        return JsonResult{"null"};
    });
}

}  // namespace

void add_core_commands(CommandTable& table) {
    add_session_commands(table);
    add_plan_commands(table);
    add_autosave_commands(table);
    add_library_commands(table);
    add_export_commands(table);
    add_template_commands(table);
    add_companion_commands(table);
}

}  // namespace sk::cmd
