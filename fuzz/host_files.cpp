// The files of the application data folder and the plan lock files on shared folders, which other
// programs and other machines write: any bytes must give a record or an error, never a crash, and
// what is accepted must be written back in a form that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/autosave.hpp"
#include "commands/plan_lock.hpp"
#include "commands/settings.hpp"
#include "commands/symbol_library.hpp"

using namespace sk::cmd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    (void)parse_lock_owner(text, "PC-17");

    if (auto s = parse_settings(text)) {
        auto written = settings_text(*s);
        if (written) {
            auto back = parse_settings(*written);
            if (!back || back->recent_files != s->recent_files || back->update_url != s->update_url ||
                back->dwg_converter != s->dwg_converter || back->last_draft != s->last_draft) {
                std::abort();
            }
        }
    }

    if (auto info = parse_autosave_info(text)) {
        auto back = parse_autosave_info(autosave_info_file_text(*info));
        if (!back || !(*back == *info)) std::abort();
    }

    if (auto lib = parse_symbol_library(text)) {
        if (auto written = symbol_library_json(*lib)) {
            auto back = parse_symbol_library(*written);
            if (!back || !(*back == *lib)) std::abort();
        }
    }
    return 0;
}
