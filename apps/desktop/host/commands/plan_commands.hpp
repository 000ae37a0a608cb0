#pragma once
// Opening and saving plans and projects: the file extension, the guard against overwriting a plan
// that someone else holds or has changed, the stamps of the document, the remembered file stamps and
// the recent files around the plan and project file services.

#include <optional>
#include <string>

#include "base/result.hpp"
#include "commands/command_error.hpp"
#include "commands/plan_identity.hpp"
#include "commands/plan_prefetch.hpp"
#include "commands/service_state.hpp"
#include "model/document/command_records.hpp"
#include "model/document/document.hpp"
#include "model/files/project.hpp"

namespace sk::cmd {

// The reply of save_plan: the path written, then the document as saved.
using doc::SavedPlan;

// The notice of a save that gave a file of several names (hard links) a new content under one.
std::string split_links_notice(const std::string& file_name, unsigned names);

// The program version stamped into every saved plan.
std::string_view program_version();

// An opened plan, with its reply to the page when it was written ahead.
using OpenedPlan = PreparedPlan;

Result<OpenedPlan, CommandError> open_plan(ServiceState& svc, const PlanFile& plan);
Result<doc::Document, CommandError> read_plan_command(ServiceState& svc, const std::string& path);
// The plan as saved_plan_file makes it of the page's path.
Result<SavedPlan, CommandError> save_plan(ServiceState& svc, const PlanFile& plan, doc::Document document,
                                          bool force);
Result<files::Project, CommandError> open_project(ServiceState& svc, const std::string& path);
Result<std::string, CommandError> save_project(ServiceState& svc, const std::string& path,
                                               const files::Project& project);

}  // namespace sk::cmd
