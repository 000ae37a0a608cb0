#pragma once
// The bodies of the commands around the recent files, the start-up action and the plan lock. Only
// lock_plan fails, for a plan that can only be read; otherwise what goes wrong is answered as
// nothing, or logged.

#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "commands/command_error.hpp"
#include "commands/plan_lock.hpp"
#include "commands/service_state.hpp"
#include "model/document/command_records.hpp"

namespace sk::cmd {

// The recent files whose file can still be examined; writes the settings when that dropped any.
std::vector<std::string> recent_files(ServiceState& svc);
// The command line's request, once, as the reply's record; "lastSession" is resolved here to the
// most recent file, so it is never answered.
doc::StartupAction take_startup_action(ServiceState& svc);

// Who else holds the plan's lock; this process's own lock counts as nobody.
std::optional<LockOwner> lock_holder(ServiceState& svc, const std::string& path);
// Takes the plan's lock: none when this process holds it now (or taking it failed for a reason that
// is only logged), else the other holder. A plan in a folder where no lock file may be made (a
// read-only share, a folder without the right to write) is refused with code "readonly": nobody could
// see that it is being edited, and no save could replace it.
Result<std::optional<LockOwner>, CommandError> lock_plan(ServiceState& svc, const std::string& path);
void unlock_plan(ServiceState& svc);

}  // namespace sk::cmd
