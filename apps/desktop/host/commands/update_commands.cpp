/*
 * Adds the commands that show, change and use the update location. Showing and changing it run on
 * the event loop, while checking and installing run as tasks. The handlers share one constant copy
 * of the settings and read the stored address from the service state on each call, so a changed
 * address takes effect without a restart. Whether the build has a key is decided once, when the
 * commands are added.
 */
#include "commands/update_commands.hpp"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "commands/service_state.hpp"
#include "platform/restart.hpp"
#include "shell/host_config.hpp"
#include "update/build_settings.hpp"
#include "update/update_flow.hpp"

namespace sk::cmd {
namespace {

CommandError update_command_error(std::string message) { return command_error("update", std::move(message)); }

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// Gathers what the update flow needs for one run. The record of refused updates is placed beside
// the settings file, so it follows wherever the settings live.
update::UpdateContext context_of(ServiceState& svc, const UpdateCommandSettings& settings,
                                 std::string_view version) {
    update::UpdateContext c;
    c.setting = read_update_url(svc);
    c.builtin_default = settings.builtin_location;
    c.updater.pubkey = settings.pubkey;
    c.updater.current_version = std::string(version);
    c.refused_record = svc.settings_path.parent_path() / "refused-update.txt";
    return c;
}

}  // namespace

UpdateCommandSettings built_in_update_command_settings() {
    UpdateCommandSettings s;
    s.builtin_location = std::string(update::built_in_update_location());
    s.pubkey = std::string(host::built_in_update_pubkey());
    s.restart = [](host::AppHandle& app) {
        // The hand-over is queued for the main thread, since the command that calls it runs as a
        // task.
        app.run_on_main([] {
            // A failed start is only logged and the process still ends, because the program on
            // disk is no longer the one running. _Exit runs no destructors or exit handlers, so
            // anything that must be kept has to be written before this point.
            if (auto started = platform::start_new_instance(); !started) {
                std::cerr << "[skarvell] " << started.error() << std::endl;
            }
            // The installation has replaced the program; the page asked to save before it began.
            std::_Exit(0);
        });
    };
    return s;
}

// With neither a setting nor a usable built-in location, url and source both stay unset and are
// answered as null.
doc::UpdateConfig update_config(std::string_view current_version, const std::optional<std::string>& setting,
                                std::string_view builtin_location) {
    doc::UpdateConfig c;
    c.current_version = std::string(current_version);
    if (setting) {
        c.url = *setting;
        c.source = doc::UpdateSource::Custom;
    } else if (!blank(builtin_location)) {
        c.url = std::string(builtin_location);
        c.source = doc::UpdateSource::BuiltIn;
    }
    return c;
}

void add_update_commands(CommandTable& t, UpdateCommandSettings settings) {
    // The handlers outlive this call, so they hold the settings through a shared pointer and not
    // by reference.
    auto shared = std::make_shared<const UpdateCommandSettings>(std::move(settings));
    // A build without an update key shows no address, so nothing checks at start or offers anything.
    const bool offered = update::updates_offered(shared->pubkey);
    auto config_of = [shared, offered](std::string_view version, ServiceState& svc) {
        if (!offered) return update_config(version, std::nullopt, "");
        return update_config(version, read_update_url(svc), shared->builtin_location);
    };
    t.add("update_config", Runs::EventLoop, [config_of](CommandCall& call) -> Outcome {
        SK_ARG(svc, call.svc());
        return reply_of(config_of(call.app.version(), *svc));
    });
    t.add("set_update_url", Runs::EventLoop, [shared, offered, config_of](CommandCall& call) -> Outcome {
        SK_ARG(url, call.args.optional_text("url"));
        SK_ARG(svc, call.svc());
        if (!offered) return update_command_error(std::string(update::kNoUpdateKey));
        // Stays empty for null, blank or quoted-blank input, and storing the empty value removes
        // the custom address.
        std::optional<std::string> stored;
        if (url) {
            std::string cleaned = update::clean_update_text(*url);
            if (!cleaned.empty()) {
                // Parsing serves only as a check here: the cleaned text is stored, not the parsed
                // location. A refusal returns before the store, so the old address survives.
                auto parsed = update::parse_update_location(cleaned, shared->builtin_location);
                if (!parsed) return update_command_error(std::move(parsed).error());
                stored = std::move(cleaned);
            }
        }
        // The layer takes a change back when the settings file cannot be written, so memory and file agree.
        if (auto kept = store_update_url(*svc, std::move(stored)); !kept)
            return update_command_error(kept.error().text());
        return reply_of(config_of(call.app.version(), *svc));
    });
    t.add("check_update", Runs::Task, [shared](CommandCall& call) -> Outcome {
        SK_ARG(svc, call.svc());
        auto checked = update::check_for_update(context_of(*svc, *shared, call.app.version()));
        if (!checked) return update_command_error(std::move(checked).error());
        // No newer version is a successful answer of null, distinct from the error given when the
        // check itself fails.
        if (!checked->update) return JsonResult{"null"};
        const update::Update& u = *checked->update;
        return reply_of(doc::AvailableUpdate{u.version, u.current_version, u.notes, u.date});
    });
    t.add("install_update", Runs::Task, [shared](CommandCall& call) -> Outcome {
        SK_ARG(svc, call.svc());
        auto installed = update::install_update(context_of(*svc, *shared, call.app.version()));
        if (!installed) return update_command_error(std::move(installed).error());
        // Reached only after a successful installation. An empty callback is allowed and simply
        // leaves the program running.
        if (shared->restart) shared->restart(call.app);
        return JsonResult{"null"};
    });
}

}  // namespace sk::cmd
