#include "commands/command_error.hpp"

#include "model/document/record_json.hpp"

namespace sk::cmd {

CommandError io_command_error(const IoError& error) {
    std::string message = error.message;
    if (error.code != 0) message += " (os error " + std::to_string(error.code) + ")";
    return command_error("io", std::move(message));
}

std::string serialize_command_error(const CommandError& error) {
    // Texts and lists of texts only: the compact writer into a string has nothing to refuse.
    auto json = doc::reply_json(error);
    return json ? std::move(json).value() : std::string();
}

}  // namespace sk::cmd
