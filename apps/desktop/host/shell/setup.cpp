#include "shell/app_parts.hpp"
#include "shell/session_token.hpp"

namespace sk::host {

Result<void, std::string> setup_app(AppHandle& app, StartupAction action, const StateSetup& setup_state) {
    auto data_dir = app.app_data_dir();
    if (!data_dir) return Err{std::move(data_dir).error()};
    SetupInputs inputs;
    inputs.settings_path = *data_dir / "settings.json";
    inputs.action = std::move(action);
    // Without a resource folder there is simply no bundled converter; the start goes on.
    if (auto res = app.resource_dir()) inputs.resource_converter = *res / "libredwg" / "dwg2dxf";
    auto token = new_session_token();
    if (!token) return Err{std::move(token).error()};
    inputs.session_token = std::move(token).value();
    if (!setup_state) return {};
    return setup_state(app, std::move(inputs));
}

}  // namespace sk::host
