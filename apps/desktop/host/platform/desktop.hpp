#pragma once
// The desktop window: the window "main" with its web view, the embedded page, the command channel and
// the native dialogs. The only door to the GUI toolkit; nothing outside platform/ sees its headers.

#include <filesystem>
#include <string>

#include "base/result.hpp"
#include "shell/app_parts.hpp"
#include "shell/command_line.hpp"
#include "shell/host_config.hpp"

namespace sk::platform {

struct DesktopStart {
    host::HostConfiguration config;
    host::AppParts parts;
    host::StartupAction action;
    // Test runs only: logs every call with its answer, runs the page checks after loading and grants
    // the test operations ("shell:test.*").
    bool test_probe = false;
};

// Creates the window "main", runs the setup hook, loads the page and runs the event loop until the
// window is gone. Answers the process exit code.
int run_desktop(DesktopStart start);

// Opens a file with the default program of its type.
Result<void, std::string> open_with_default_program(const std::filesystem::path& path);

}  // namespace sk::platform
