#pragma once
// Child processes without a window: started directly (never through a shell) from an absolute path
// and an argument list, with standard input and output on /dev/null, in a process group of their own
// so that a time-out ends the child together with everything it started.

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace sk::platform {

struct ChildOptions {
    std::chrono::milliseconds timeout{180000};
    std::optional<std::filesystem::path> working_dir;
    std::stop_token stop;  // a stop request ends the child like a time-out
};

struct ChildEnd {
    enum class How { Exited, Signalled, TimedOut, Stopped };
    How how = How::Exited;
    int code = 0;  // exit code, or the signal number
    bool success() const { return how == How::Exited && code == 0; }
};

// args are the arguments after the program (argument 0 is the program's path). Fails, without
// starting anything, for a relative path or a file that is not an executable regular file, and when
// the system cannot start the child.
Result<ChildEnd, std::string> run_child(const std::filesystem::path& program,
                                        const std::vector<std::string>& args,
                                        const ChildOptions& options = {});

// Whether a path names a regular file this user may execute.
bool is_executable_file(const std::filesystem::path& path);

}  // namespace sk::platform
