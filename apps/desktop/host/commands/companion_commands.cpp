/*
 * Puts the commands for the phone server and for walks into the command table. The tavo_ commands
 * work on the application's shared TavoState and run on the thread that delivered the call;
 * starting also reads and updates the port kept in the settings. The walk commands that publish,
 * fetch or end a walk run on worker threads and take their configuration from the environment on
 * each call. Arguments are read before the companion function is called, so a bad one ends the
 * command with nothing started or sent.
 */
#include "commands/companion_commands.hpp"

#include <memory>

#include "commands/command_table.hpp"
#include "commands/service_state.hpp"
#include "companion/tavo_state.hpp"
#include "companion/walk_client.hpp"
#include "model/document/record_json.hpp"

namespace sk::cmd {

// Expects a CommandCall named call in scope and a body that returns an Outcome. The shared pointer
// it declares keeps the state alive until the body ends, so var must not be used beyond that.
#define SK_TAVO(var)                                                                                   \
    std::shared_ptr<companion::TavoState> var##_held = call.app.state<companion::TavoState>();         \
    if (!var##_held)                                                                                   \
        return Rejection{"command " + call.name + " has no registered state for its parameter state"}; \
    companion::TavoState& var = *var##_held

namespace {

// The walk error keeps its own code, unlike a failed phone server start, which is answered with
// the fixed code "tavo".
CommandError walk_command_error(companion::WalkError e) {
    return command_error(e.code, std::move(e.message));
}

// The event goes out from the phone server's connection threads; the shell hands it to the page.
// The application handle outlives every server: the state that owns them is the application's.
companion::UploadNotifier emit_tavo_upload(host::AppHandle& app) {
    host::AppHandle* handle = &app;
    return [handle](doc::TavoUpload upload) {
        auto json = doc::reply_json(upload);
        // An upload that cannot be written as JSON is dropped without an event.
        if (!json) return;
        (void)handle->emit("tavo-upload", std::move(json).value());
    };
}

}  // namespace

void add_companion_commands(CommandTable& t) {
    t.add("tavo_start", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_TAVO(state);
        SK_ARG(session, call.args.record<doc::TavoSession>("session"));
        // The service state is optional here: without it the server still starts, but no port is
        // remembered or saved.
        std::shared_ptr<ServiceState> svc = call.app.state<ServiceState>();
        std::optional<std::uint16_t> remembered;
        if (svc) {
            // The lock covers only the reading of the port and is released before the server
            // starts, so other users of the settings do not wait for the start.
            std::lock_guard g(svc->settings_mutex);
            remembered = svc->settings.record.tavo_port;
        }
        auto info = companion::tavo_start(state, std::move(session), emit_tavo_upload(call.app), remembered);
        if (!info) return command_error("tavo", std::move(info).error());
        // An empty optional differs from every port, so the first start saves its port. With 5000
        // remembered, a start on 5000 writes nothing, while one on 5001 replaces it.
        if (svc && info->port != remembered) {
            // Comes along with the start: a failed write is a "[skarvell] " line, the start stands.
            std::lock_guard g(svc->settings_mutex);
            svc->settings.record.tavo_port = info->port;
            save_settings_logged(svc->settings_path, svc->settings);
        }
        return reply_of(*info);
    });
    t.add("tavo_stop", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_TAVO(state);
        companion::tavo_stop(state);
        return JsonResult{"null"};
    });
    t.add("tavo_status", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_TAVO(state);
        auto info = companion::tavo_status(state);
        // No info is a normal answer, sent as null rather than as an error.
        if (!info) return JsonResult{"null"};
        return reply_of(*info);
    });
    t.add("tavo_set_findings", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_TAVO(state);
        // Any JSON value is accepted and passed on unread, even null; only a missing key is
        // rejected.
        SK_ARG(findings, call.args.any("findings"));
        companion::tavo_set_findings(state, std::move(findings));
        return JsonResult{"null"};
    });

    t.add("walk_publish", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(session, call.args.any("session"));
        // A missing id and a null one both arrive as none.
        SK_ARG(id, call.args.optional_integer("id"));
        // Read after the arguments, so a call with a wrong argument gets its rejection even when
        // the configuration fails too.
        auto config = companion::walk_config_from_environment();
        if (!config) return walk_command_error(std::move(config).error());
        auto info = companion::walk_publish(*config, session, id);
        if (!info) return walk_command_error(std::move(info).error());
        return reply_of(*info);
    });
    t.add("walk_fetch", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(server, call.args.text("server"));
        SK_ARG(id, call.args.integer("id"));
        SK_ARG(since, call.args.integer("since"));
        auto config = companion::walk_config_from_environment();
        if (!config) return walk_command_error(std::move(config).error());
        auto value = companion::walk_fetch(*config, server, id, since);
        if (!value) return walk_command_error(std::move(value).error());
        return reply_of(*value);
    });
    t.add("walk_end", Runs::Task, [](CommandCall& call) -> Outcome {
        SK_ARG(server, call.args.text("server"));
        SK_ARG(id, call.args.integer("id"));
        auto config = companion::walk_config_from_environment();
        if (!config) return walk_command_error(std::move(config).error());
        auto done = companion::walk_end(*config, server, id);
        if (!done) return walk_command_error(std::move(done).error());
        return JsonResult{"null"};
    });
    // Needs no configuration from the environment: the answer is built from the three arguments
    // alone, and there is no failure to pass on.
    t.add("walk_info", Runs::EventLoop, [](CommandCall& call) -> Outcome {
        SK_ARG(server, call.args.text("server"));
        SK_ARG(id, call.args.integer("id"));
        SK_ARG(token, call.args.text("token"));
        return reply_of(companion::walk_info(server, id, std::move(token)));
    });
}

}  // namespace sk::cmd
