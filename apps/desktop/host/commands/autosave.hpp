#pragma once
// Crash-recovery copies: per key a plan copy "{key}.skplan", an information file "{key}.json" and a
// lock file "{key}.lock" in the folder "autosave" beside the settings. A running program holds the
// keys it writes through a lock on the key's lock file, so the list offers only copies left behind.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "commands/command_error.hpp"
#include "commands/service_state.hpp"
#include "model/document/command_records.hpp"
#include "model/document/document.hpp"

namespace sk::cmd {

// An information file is a few short texts; a larger one is not ours.
inline constexpr std::size_t kAutosaveInfoLimit = 1u << 20;

// The model's record: the information file, the list reply and the reader share its table.
using doc::AutosaveInfo;

// 1 to 64 characters, each an ASCII letter, digit, "-" or "_".
bool is_valid_autosave_key(std::string_view key);
Result<void, CommandError> check_autosave_key(std::string_view key);

// The information file's text: two-space indentation, no final line feed; the plan file's stamp,
// where there is one, follows the record's members as "planFile".
std::string autosave_info_file_text(const AutosaveInfo& info,
                                    const std::optional<FileStamp>& plan_file = std::nullopt);
// The stamp an information file keeps of its plan file; none in copies written before it was kept.
std::optional<FileStamp> autosave_plan_stamp(std::string_view text);
// The information file read as a JSON text of its own; the error is the reader's message.
Result<AutosaveInfo, std::string> parse_autosave_info(std::string_view text);

std::filesystem::path autosave_dir(const ServiceState& svc);

// Answers the copy's time stamp.
Result<std::string, CommandError> write_autosave(ServiceState& svc, const std::string& key,
                                                 const std::optional<std::string>& original_path,
                                                 const doc::Document& document);
// The copies no running program holds, newest first. Never fails.
std::vector<AutosaveInfo> list_autosaves(ServiceState& svc);
Result<doc::Document, CommandError> load_autosave(ServiceState& svc, const std::string& key);
Result<void, CommandError> delete_autosave(ServiceState& svc, const std::string& key);

}  // namespace sk::cmd
