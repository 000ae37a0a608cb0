#pragma once
// The host's list of title-block templates: the built-in ones, then the user's own, one JSON file
// each in the folder "templates" beside "settings.json". The folder is read once at start; saving
// and deleting change the list and the folder together. The functions lock nothing: the command
// layer holds the list behind its own lock.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "templates/template.hpp"

namespace sk::tpl {

// A user-template file holds one small template; a file beyond this is not one of ours, and a
// template whose file would exceed it is not saved, so that every saved file loads again.
inline constexpr std::size_t kTemplateFileLimit = 1u << 20;

struct TemplateLoad {
    std::vector<Template> templates;    // built-in first, then the user files in path order
    std::vector<std::string> warnings;  // "{path}: {reason}", one per skipped file
};

// Fails only when a built-in template is faulty. A folder that cannot be listed gives the
// built-in list and no warnings; a faulty user file becomes a warning and is skipped.
Result<TemplateLoad, TemplateError> load_templates(const std::filesystem::path& dir);

// The first template with exactly that id (case counts), else UnknownTemplate.
Result<const Template*, TemplateError> find_template(std::span<const Template> list, std::string_view id);
// The first template of the plan type in list order, else NoTemplateForPlanType.
Result<const Template*, TemplateError> template_for_plan_type(std::span<const Template> list,
                                                              doc::PlanType plan_type);

// The file text: two-space indentation, keys in record order, lengths as floats (180.0).
Result<std::string, std::string> template_file_text(const Template& t);

// Checks the id (BuiltinReadOnly) and the template (Invalid), writes "{id}.json" in the folder
// through a temporary file and only then replaces the entry of that id in place or appends it.
// A failure (SaveFailed) changes neither the list nor the existing file and leaves no
// temporary file behind.
Result<void, TemplateError> save_user_template(std::vector<Template>& list, const std::filesystem::path& dir,
                                               Template t);

// Checks the id (BuiltinReadOnly) and that the list holds it (UnknownTemplate), removes
// "{id}.json" (a file already gone is no error) and then every entry of that id. When the file
// cannot be removed (SaveFailed) the entry stays, so that list and folder keep agreeing.
Result<void, TemplateError> delete_user_template(std::vector<Template>& list,
                                                 const std::filesystem::path& dir, std::string_view id);

}  // namespace sk::tpl
