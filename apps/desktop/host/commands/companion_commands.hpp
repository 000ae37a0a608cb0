#pragma once
// The companion's commands: the phone server on this PC (tavo_start, tavo_stop, tavo_status,
// tavo_set_findings) and the walks on the company server (walk_publish, walk_fetch, walk_end,
// walk_info). Their state is the TavoState registered by the setup hook.

namespace sk::cmd {

class CommandTable;

void add_companion_commands(CommandTable& table);

}  // namespace sk::cmd
