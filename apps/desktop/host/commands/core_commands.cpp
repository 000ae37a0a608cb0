#include <memory>

#include "commands/autosave.hpp"
#include "commands/command_table.hpp"
#include "commands/companion_commands.hpp"
#include "commands/export_commands.hpp"
#include "commands/plan_commands.hpp"
#include "commands/plan_io.hpp"
#include "commands/plan_lock.hpp"
#include "commands/plan_pictures.hpp"
#include "commands/service_state.hpp"
#include "commands/session_commands.hpp"
#include "commands/symbol_library.hpp"
#include "commands/template_commands.hpp"
#include "model/document/document_schema.hpp"
#include "model/files/project.hpp"

namespace sk::cmd {

namespace {

// A crash copy's turn is that of its key: the autosave folder is the same for every call, and may not
// exist yet when the first copy is asked for. A key that names no copy is refused by the command.
void wait_autosave_turn(CommandCall& call, const std::string& key) {
    if (is_valid_autosave_key(key)) call.wait_turn_named("autosave:" + key);
}

void add_session_commands(CommandTable& t) {
    t.add("take_startup_action", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        return reply_of(take_startup_action(svc));
    });
    t.add("recent_files", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        return reply_of(recent_files(svc));
    });
    t.add("lock_holder", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        return reply_of(lock_holder(svc, path));
    });
    t.add("lock_plan", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        auto r = lock_plan(svc, path);
        if (!r) return std::move(r).error();
        return reply_of(*r);
    });
    t.add("unlock_plan", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        unlock_plan(svc);
        return JsonResult{"null"};
    });
}

// Freeing a document of 100,000 objects takes tens of milliseconds: once its answer is written, a
// task of its own frees it, and the answer leaves without waiting for that.
void free_later(CommandCall& call, doc::Document document) {
    call.app.spawn([held = std::make_shared<doc::Document>(std::move(document))]() mutable { held.reset(); });
}

// A picture of the plan just opened with its pictures apart, as `give` hands it out by the open's key.
Outcome picture_answer(CommandCall& call,
                       std::optional<std::vector<std::uint8_t>> (*give)(ServiceState&, std::string_view,
                                                                        std::string_view)) {
    SK_SVC(svc);
    SK_ARG(key, call.args.text("pictures"));
    SK_ARG(id, call.args.text("id"));
    auto bytes = give(svc, key, id);
    if (!bytes)
        return command_error("io",
                             "Das Bild \u201e" + id + "\u201c des geöffneten Plans liegt nicht mehr bereit.");
    return BytesResult{std::move(*bytes)};
}

// Reading and writing plan files runs on the file workers: a plan of tens of thousands of objects or
// tens of MB of images takes far longer than a frame, and the window answers meanwhile; no import
// holds them up. Calls of one plan file take their turns in call order, so the last save asked for
// is the one on disk. Their service state is guarded part by part, as for every other task.
void add_plan_commands(CommandTable& t) {
    t.add("open_plan", Runs::File, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        SK_ARG(apart, call.args.optional_flag("picturesApart"));
        const PlanFile plan = PlanFile::at(std::move(path));
        call.wait_turn(plan);
        auto r = open_plan(svc, plan);
        if (!r) return std::move(r).error();
        if (apart.value_or(false)) {
            if (!r->apart) {
                auto split = pictures_apart(r->document);
                if (!split) return command_error("io", std::move(split).error());
                r->apart = std::move(split).value();
            }
            std::string key = shelve_plan_pictures(svc, std::move(r->apart->pictures));
            Outcome out = JsonResult{pictures_apart_reply(std::move(r->apart->reply), key)};
            free_later(call, std::move(r->document));
            return out;
        }
        Outcome out = r->reply ? Outcome{JsonResult{std::move(*r->reply)}} : reply_of(r->document);
        free_later(call, std::move(r->document));
        return out;
    });
    // One picture of the plan just opened with its pictures apart, as raw bytes; see plan_pictures.hpp.
    t.add("plan_picture", Runs::EventLoop,
          [](CommandCall& call) -> Outcome { return picture_answer(call, take_plan_picture); });
    // The same picture reduced, decoded on a worker while the bytes travel; see plan_pictures.hpp.
    t.add("plan_picture_reduced", Runs::Task,
          [](CommandCall& call) -> Outcome { return picture_answer(call, reduced_plan_picture); });
    t.add("read_plan", Runs::File, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        const PlanFile plan = PlanFile::at(std::move(path));
        call.wait_turn(plan);
        auto r = read_plan_command(svc, plan.path);
        if (!r) return std::move(r).error();
        auto out = reply_of(*r);
        free_later(call, std::move(r).value());
        return out;
    });
    t.add("save_plan", Runs::File, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        SK_ARG(document, call.args.record<doc::Document>("document"));
        SK_ARG(force, call.args.optional_flag("force"));
        const PlanFile plan = saved_plan_file(path);
        // The lock and change tests belong to the turn too: an earlier save of this process is no
        // foreign change.
        call.wait_turn(plan);
        auto r = save_plan(svc, plan, std::move(document), force.value_or(false));
        if (!r) return std::move(r).error();
        return reply_of(*r);
    });
    t.add("open_project", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        auto r = open_project(svc, path);
        if (!r) return std::move(r).error();
        return reply_of(*r);
    });
    t.add("save_project", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(path, call.args.text("path"));
        SK_ARG(project, call.args.record<files::Project>("project"));
        auto r = save_project(svc, path, project);
        if (!r) return std::move(r).error();
        return reply_of(*r);
    });
}

// Autosave copies are whole documents too: written and read on the file workers, each copy's calls
// in call order.
void add_autosave_commands(CommandTable& t) {
    t.add("write_autosave", Runs::File, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(key, call.args.text("key"));
        SK_ARG(original_path, call.args.optional_text("originalPath"));
        SK_ARG(document, call.args.record<doc::Document>("document"));
        wait_autosave_turn(call, key);
        auto r = write_autosave(svc, key, original_path, document);
        if (!r) return std::move(r).error();
        return reply_of(*r);
    });
    t.add("list_autosaves", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        return reply_of(list_autosaves(svc));
    });
    t.add("load_autosave", Runs::File, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(key, call.args.text("key"));
        wait_autosave_turn(call, key);
        auto r = load_autosave(svc, key);
        if (!r) return std::move(r).error();
        return reply_of(*r);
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
        return reply_of(*r);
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
