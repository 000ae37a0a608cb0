#pragma once
// Where the program's files live on this system: the per-user application data folder, the folder of
// the running program, a private temporary folder, and the names of the user and the computer.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sk::platform {

// $XDG_DATA_HOME/<identifier>, else $HOME/.local/share/<identifier>. Relative values are ignored, as
// the XDG rules ask; with neither variable naming an absolute folder there is no such folder. Nothing
// is created.
Result<std::filesystem::path, std::string> app_data_dir(std::string_view identifier);

// The folder of the running executable.
Result<std::filesystem::path, std::string> resource_dir();

// A new folder only this user can enter (mode 0700), below $TMPDIR (when absolute) or /tmp, whose
// name begins with prefix. Never a fixed shared name, so no other user can prepare it in advance.
Result<std::filesystem::path, std::string> make_private_temp_dir(std::string_view prefix);

// USERNAME, then USER; empty when neither is set.
std::string user_name();
// COMPUTERNAME, then HOSTNAME, then the system's host name; empty when none is known.
std::string computer_name();

}  // namespace sk::platform
