#pragma once
// The desktop window: the window "main" with its web view, the embedded page, the command channel and
// the native dialogs. The only door to the GUI toolkit; nothing outside platform/ sees its headers.

#include <filesystem>
#include <string>
#include <string_view>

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

// Opens a file with the default program of its type. A failure answers why, in German.
Result<void, std::string> open_with_default_program(const std::filesystem::path& path);

// Why the system could not open a file with its default program.
enum class OpenFailure {
    NoProgram,      // no program is registered for the file's type
    NotFound,       // the file is gone
    Denied,         // the file may not be read
    ProgramFailed,  // the registered program could not be started
    Other,
};
// The German reason, with the system's own words (English on most systems) in parentheses.
std::string open_failure_text(OpenFailure kind, std::string_view system_text);

}  // namespace sk::platform
