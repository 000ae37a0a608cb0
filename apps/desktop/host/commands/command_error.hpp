#pragma once
// The one error every failed command body answers with. The code is fixed and never translated; the
// message is the complete German text the user interface shows as it comes.

#include <string>
#include <string_view>
#include <vector>

#include "base/atomic_file.hpp"

namespace sk::cmd {

// One finding of the new-plan validation: the draft member's path and its German message.
struct DraftIssue {
    std::string field;
    std::string message;
};

struct CommandError {
    std::string code;
    std::string message;
    std::vector<DraftIssue> issues;  // only code "invalid" carries any
};

inline CommandError command_error(std::string_view code, std::string message) {
    return CommandError{std::string(code), std::move(message), {}};
}

// Code "io" for a failed file access made by a body itself: the description, then " (os error N)"
// when the system gave a number.
CommandError io_command_error(const IoError& error);

// {"code":…,"message":…} with "issues" added only when there are any.
std::string serialize_command_error(const CommandError& error);
// {"field":…,"message":…}
std::string serialize_draft_issue(const DraftIssue& issue);

}  // namespace sk::cmd
