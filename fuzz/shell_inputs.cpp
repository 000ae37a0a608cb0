// What reaches the shell from outside: command-line arguments (NUL-separated here) and the addresses
// the web view asks for or navigates to. Every input must give an answer and keep the invariants:
// only app addresses load, and an asset path always begins with "/" and holds no control character.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_line.hpp"
#include "shell/page_policy.hpp"

using namespace sk::host;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\0') {
            args.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    auto action = parse_command_line(args);
    if (action.ok() && action->kind != StartupAction::Kind::Open && !action->path.empty()) std::abort();

    for (bool gesture : {false, true}) {
        Navigation n = decide_navigation({text, gesture});
        if (n == Navigation::Allow && !is_app_uri(text)) std::abort();
    }
    if (auto path = app_asset_path(text)) {
        if (path->empty() || (*path)[0] != '/') std::abort();
        for (unsigned char c : *path) {
            if (c < 0x20 || c == 0x7f) std::abort();
        }
    }
    return 0;
}
