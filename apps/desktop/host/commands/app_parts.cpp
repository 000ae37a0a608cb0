// The command layer's part of the program: its shared state, created by the setup hook, and its table.

#include "shell/app_parts.hpp"

#include "commands/command_table.hpp"
#include "commands/dwg_commands.hpp"
#include "commands/import_commands.hpp"
#include "commands/plan_prefetch.hpp"
#include "commands/service_state.hpp"
#include "commands/update_commands.hpp"
#include "companion/tavo_state.hpp"

namespace sk::host {

AppParts make_app_parts(const StartupAction& action) {
    AppParts parts;
    // Started before the configuration, the window and the page: the page asks to open the plan
    // only once it runs, a good part of a second from now.
    std::shared_ptr<cmd::PlanPrefetch> prefetch = cmd::prefetch_startup_plan(action);
    parts.setup_state = [prefetch](AppHandle& app, SetupInputs inputs) mutable -> Result<void, std::string> {
        auto svc = cmd::create_service_state(std::move(inputs.settings_path), std::move(inputs.action));
        if (!svc) return Err{std::move(svc).error()};
        if (inputs.resource_converter) cmd::set_resource_dwg_converter(**svc, *inputs.resource_converter);
        cmd::keep_plan_prefetch(**svc, std::move(prefetch));
        app.manage<cmd::ServiceState>(std::move(svc).value());
        app.manage<companion::TavoState>(
            std::make_shared<companion::TavoState>(std::move(inputs.session_token)));
        return {};
    };
    auto table = std::make_unique<cmd::CommandTable>();
    cmd::add_core_commands(*table);
    cmd::add_import_commands(*table);
    cmd::add_update_commands(*table);
    cmd::add_dwg_commands(*table);
    parts.handler = std::move(table);
    return parts;
}

}  // namespace sk::host
