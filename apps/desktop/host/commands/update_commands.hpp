#pragma once
// The update commands: the update location setting, the check and the installation.

#include <functional>
#include <string>

#include "base/result.hpp"
#include "commands/command_table.hpp"
#include "model/document/command_records.hpp"

namespace sk::cmd {

struct UpdateCommandSettings {
    std::string builtin_location;  // may be blank
    std::string pubkey;            // base64 of a minisign public key file
    // Runs after a successful installation; by default starts the program anew and ends this process.
    std::function<void(host::AppHandle&)> restart;
};

// The build's settings with the real restart.
UpdateCommandSettings built_in_update_command_settings();

// The location in effect: the setting when there is one, else the built-in location unless blank.
doc::UpdateConfig update_config(std::string_view current_version, const std::optional<std::string>& setting,
                                std::string_view builtin_location);

void add_update_commands(CommandTable& table,
                         UpdateCommandSettings settings = built_in_update_command_settings());

}  // namespace sk::cmd
