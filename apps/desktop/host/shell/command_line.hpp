#pragma once
// The one request the host takes from its command line.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace sk::host {

struct StartupAction {
    enum class Kind { None, New, Open, LastSession };
    Kind kind = Kind::None;
    std::string path;  // only for Kind::Open; the argument exactly as typed

    static StartupAction none() { return {}; }
    static StartupAction make_new() { return {Kind::New, {}}; }
    static StartupAction open(std::string p) { return {Kind::Open, std::move(p)}; }
    static StartupAction last_session() { return {Kind::LastSession, {}}; }
    bool operator==(const StartupAction&) const = default;
};

// The text of the tag: "none", "new", "open", "lastSession".
std::string_view startup_kind_name(StartupAction::Kind kind);

// Reads the arguments after the program path. The error is one of the German messages shown on stderr.
Result<StartupAction, std::string> parse_command_line(const std::vector<std::string>& args);

// The stderr line for a wrong command line, without the prefix: "{} – starte mit Startseite".
std::string command_line_error_line(std::string_view error);

}  // namespace sk::host
