/*
 * Puts a check in front of the plan file reader and writer: a path that can name no file is
 * answered with an io error before the file services see it. Otherwise their results pass through
 * unchanged.
 */
#include "commands/plan_io.hpp"

#include "commands/text.hpp"
#include "model/files/plan_file.hpp"

namespace sk::cmd {

files::PlanFileError unnamable(const std::filesystem::path& path) {
    return files::PlanFileError::io("Dateiname enthält ein NUL-Zeichen (" + lossy_utf8(path.native()) + ")");
}

Result<doc::Document, files::PlanFileError> read_plan(const std::filesystem::path& path) {
    if (!names_a_file(path.native())) return Err{unnamable(path)};
    return files::read_plan_file(path);
}

Result<void, files::PlanFileError> write_plan(const doc::Document& document,
                                              const std::filesystem::path& path) {
    if (!names_a_file(path.native())) return Err{unnamable(path)};
    return files::write_plan_file(document, path);
}

}  // namespace sk::cmd
