// Until the command table joins the program: the one command the start needs, so the page can ask for
// its start-up action. Replaced by the command layer's make_app_parts.

#include <memory>
#include <mutex>

#include "shell/app_parts.hpp"

namespace sk::host {

namespace {

struct StartupState {
    std::mutex mutex;
    std::optional<StartupAction> action;
};

std::string startup_action_json(const StartupAction& a) {
    std::string out = "{\"kind\":" + json_quote(startup_kind_name(a.kind));
    if (a.kind == StartupAction::Kind::Open) out += ",\"path\":" + json_quote(a.path);
    return out + "}";
}

class StandinTable : public CommandHandler {
  public:
    bool invoke_handler(Call& call, AppHandle& app) override {
        if (call.cmd != "take_startup_action") return false;
        auto state = app.state<StartupState>();
        StartupAction taken;
        if (state) {
            std::lock_guard lock(state->mutex);
            if (state->action) taken = std::move(*state->action);
            state->action.reset();
        }
        // The last session is resolved by the recent files, which only the command layer keeps.
        if (taken.kind == StartupAction::Kind::LastSession) taken = StartupAction::none();
        call.reply.resolve_json(startup_action_json(taken));
        return true;
    }
};

}  // namespace

AppParts make_app_parts() {
    AppParts parts;
    parts.setup_state = [](AppHandle& app, SetupInputs inputs) -> Result<void, std::string> {
        auto state = std::make_shared<StartupState>();
        state->action = std::move(inputs.action);
        app.manage(state);
        return {};
    };
    parts.handler = std::make_unique<StandinTable>();
    return parts;
}

}  // namespace sk::host
