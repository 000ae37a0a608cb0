#pragma once
// The one error every failed command body answers with. The code is fixed and never translated; the
// message is the complete German text the user interface shows as it comes. The record is the
// model's, written by the record engine like every reply.

#include <string>
#include <string_view>

#include "base/atomic_file.hpp"
#include "model/document/command_records.hpp"

namespace sk::cmd {

// One finding of the new-plan validation: the draft member's path and its German message.
using doc::DraftIssue;
// Its issues are the validation's findings; only code "invalid" carries any.
using doc::CommandError;

inline CommandError command_error(std::string_view code, std::string message) {
    CommandError e;
    e.code = std::string(code);
    e.message = std::move(message);
    return e;
}

// Code "io" for a failed file access made by a body itself: the description, then " (os error N)"
// when the system gave a number.
CommandError io_command_error(const IoError& error);

// The reply: {"code":…,"message":…,"issues":[…]}, issues only when there are any.
std::string serialize_command_error(const CommandError& error);

}  // namespace sk::cmd
