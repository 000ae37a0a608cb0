#pragma once
// The plan file services as the command bodies use them.

#include <filesystem>

#include "base/result.hpp"
#include "model/document/document.hpp"
#include "model/files/plan_file_error.hpp"

namespace sk::cmd {

Result<doc::Document, files::PlanFileError> read_plan(const std::filesystem::path& path);
Result<void, files::PlanFileError> write_plan(const doc::Document& document,
                                              const std::filesystem::path& path);

// An input or output failure for a text that can name no file.
files::PlanFileError unnamable(const std::filesystem::path& path);

}  // namespace sk::cmd
