#pragma once
// The title-block template and new-plan commands: listing, reading, saving and deleting templates,
// the default and the last draft, and creating a plan from a draft.

#include "commands/command_error.hpp"
#include "templates/new_plan.hpp"

namespace sk::cmd {

class CommandTable;

// An invalid draft is code "invalid" with "Eingaben ungültig" and its issues in validation order;
// a template error is code "template" with its own text and no issues.
CommandError create_plan_error(const tpl::CreatePlanError& error);

void add_template_commands(CommandTable& table);

}  // namespace sk::cmd
