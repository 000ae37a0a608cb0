#pragma once
// A file of ours that could not be read is never silently replaced: before the first write over it
// it is moved aside under a name with the time, where the user can still find it.

#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace sk::cmd {

// "<name>.damaged-YYYYMMDDTHHMMSSZ" beside the file (with "-2", "-3", … when that is taken). Returns
// the new path; a file that has gone meanwhile gives an empty path. Never replaces another file.
Result<std::filesystem::path, std::string> keep_damaged_file(const std::filesystem::path& path);

}  // namespace sk::cmd
