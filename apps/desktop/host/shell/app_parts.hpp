#pragma once
// How the program is put together: the shell's setup hook and what the command layer adds to it.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "shell/call.hpp"
#include "shell/command_line.hpp"

namespace sk::host {

// What the setup hook has resolved for the command layer's shared state.
struct SetupInputs {
    std::filesystem::path settings_path;  // <application data folder>/settings.json, folder not created
    StartupAction action;                 // from the command line, unchanged
    // <resource folder>/libredwg/dwg2dxf; none when the resource folder is unknown. Not tested here.
    std::optional<std::filesystem::path> resource_converter;
    std::string session_token;  // the companion's token for this run
};

// The command layer's part of the setup hook: creates its shared state from the inputs and registers
// it with app.manage (the service state first, the companion state second). An error text ends the
// start before any command is handled.
using StateSetup = std::function<Result<void, std::string>(AppHandle& app, SetupInputs inputs)>;

struct AppParts {
    StateSetup setup_state;
    std::unique_ptr<CommandHandler> handler;
};

// Supplied by the command layer: its state setup and its command table. Work that the start-up
// action will ask for may begin here, before the configuration and the window.
AppParts make_app_parts(const StartupAction& action);

// The setup hook, run once on the main thread after the window "main" exists and before the page is
// loaded: resolves the application data folder (its failure is the hook's error), the settings path
// and the resource-folder converter, makes the session token and hands everything to setup_state.
Result<void, std::string> setup_app(AppHandle& app, StartupAction action, const StateSetup& setup_state);

}  // namespace sk::host
