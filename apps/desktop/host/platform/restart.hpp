#pragma once
// Starting the program anew after an installation: the installed executable with the arguments this
// process was started with, detached from this process, which then ends.

#include <string>

#include "base/result.hpp"

namespace sk::platform {

// Starts the new instance in a session of its own; fails, starting nothing, when the executable or
// the arguments cannot be found.
Result<void, std::string> start_new_instance();

}  // namespace sk::platform
