#include "commands/template_commands.hpp"

#include <mutex>
#include <shared_mutex>

#include "commands/command_table.hpp"
#include "commands/plan_io.hpp"
#include "commands/plan_prefetch.hpp"
#include "commands/service_state.hpp"
#include "commands/text.hpp"
#include "model/document/document_schema.hpp"
#include "model/document/draft_rules.hpp"
#include "model/document/record_json.hpp"
#include "shell/diag.hpp"
#include "shell/host_config.hpp"
#include "templates/store.hpp"

namespace sk::cmd {

namespace {

CommandError template_command_error(const tpl::TemplateError& e) {
    return command_error("template", e.text());
}

// The summaries after a change, under a read lock of their own: the write lock is already released.
Outcome summaries_now(ServiceState& svc) {
    std::shared_lock lock(svc.template_mutex);
    auto json = tpl::summaries_json(svc.template_list);
    if (!json) return Rejection{std::move(json).error()};
    return JsonResult{std::move(json).value()};
}

// Keeps the draft as the last one and writes the settings; called with the template list's read
// lock held, so the order is templates, then settings.
void keep_last_draft(ServiceState& svc, const doc::NewPlanDraft& draft) {
    std::lock_guard g(svc.settings_mutex);
    std::optional<doc::NewPlanDraft> before = std::move(svc.settings.record.last_draft);
    svc.settings.record.last_draft = draft;
    auto written = write_settings(svc.settings_path, svc.settings);
    if (written) return;
    host::diag(written.error().text());
    // A draft that cannot be put into the file at all would make every later write of the
    // settings fail as well; a failed write keeps it, so it reaches the file with the next one.
    if (written.error().kind == SettingsError::Kind::Serialise)
        svc.settings.record.last_draft = std::move(before);
}

Outcome create_plan(ServiceState& svc, const doc::NewPlanDraft& draft) {
    drop_plan_prefetch(svc);
    std::string now = now_rfc3339();
    std::shared_lock lock(svc.template_mutex);
    auto made = tpl::create_plan_from_draft(
        draft, tpl::CreatePlanContext{svc.template_list, std::move(now), std::string(host::kVersion)});
    if (!made) return create_plan_error(made.error());
    Outcome reply = reply_of(*made);
    // Only a plan the page receives makes its draft the last one.
    if (std::holds_alternative<JsonResult>(reply)) keep_last_draft(svc, draft);
    return reply;
}

std::optional<doc::NewPlanDraft> last_draft(ServiceState& svc) {
    std::lock_guard g(svc.settings_mutex);
    return svc.settings.record.last_draft;
}

}  // namespace

CommandError create_plan_error(const tpl::CreatePlanError& error) {
    if (error.kind == tpl::CreatePlanError::Kind::Template) return template_command_error(error.error);
    CommandError e = command_error("invalid", error.text());
    e.issues = error.issues;
    return e;
}

void add_template_commands(CommandTable& t) {
    t.add("list_templates", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        return summaries_now(svc);
    });
    t.add("get_template", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(id, call.args.text("id"));
        std::shared_lock lock(svc.template_mutex);
        auto found = tpl::find_template(svc.template_list, id);
        if (!found) return template_command_error(found.error());
        return reply_of(**found);
    });
    t.add("save_template", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(tpl_arg, call.args.record<doc::Template>("template"));
        {
            std::unique_lock lock(svc.template_mutex);
            auto saved = tpl::save_user_template(svc.template_list, svc.templates_dir, std::move(tpl_arg));
            if (!saved) return template_command_error(saved.error());
        }
        return summaries_now(svc);
    });
    t.add("delete_template", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(id, call.args.text("id"));
        {
            std::unique_lock lock(svc.template_mutex);
            auto deleted = tpl::delete_user_template(svc.template_list, svc.templates_dir, id);
            if (!deleted) return template_command_error(deleted.error());
        }
        return summaries_now(svc);
    });
    t.add("default_draft", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        (void)svc;
        return reply_of(doc::default_new_plan_draft());
    });
    t.add("last_draft", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        return reply_of(last_draft(svc));  // null when none is stored
    });
    t.add("create_plan", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        SK_ARG(draft, call.args.record<doc::NewPlanDraft>("draft"));
        return create_plan(svc, draft);
    });
    t.add("create_plan_with_last_settings", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_SVC(svc);
        // Read and released before create_plan takes its locks.
        doc::NewPlanDraft draft = last_draft(svc).value_or(doc::default_new_plan_draft());
        return create_plan(svc, draft);
    });
}

}  // namespace sk::cmd
