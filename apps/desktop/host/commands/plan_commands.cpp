#include "commands/plan_commands.hpp"

#include <sys/stat.h>

#include "commands/plan_identity.hpp"
#include "commands/plan_io.hpp"
#include "commands/plan_lock.hpp"
#include "commands/plan_prefetch.hpp"
#include "commands/text.hpp"
#include "shell/host_config.hpp"

namespace sk::cmd {

namespace {

CommandError io(const files::PlanFileError& e) { return command_error("io", e.display_text()); }

// How many names (hard links) the file that a save replaces has; 0 when there is none yet.
unsigned hard_link_count(const std::string& path) {
    struct stat st;
    if (!names_a_file(path) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<unsigned>(st.st_nlink);
}

}  // namespace

// A save replaces the file by a new one, so that a failure at any moment leaves the old one whole;
// further names of the old file keep the old content. Keeping them would mean rewriting the file in
// place, which a crash or a full disk could leave damaged under every name, so the save says so.
std::string split_links_notice(const std::string& file_name, unsigned names) {
    return "\u201e" + file_name + "\u201c hatte " +
           (names == 2 ? std::string("einen weiteren Namen") : std::to_string(names - 1) + " weitere Namen") +
           " (harte Verknüpfung): Der neue Stand steht nur unter diesem Namen, die anderen zeigen weiter "
           "den alten.";
}

std::string_view program_version() { return host::kVersion; }

Result<OpenedPlan, CommandError> open_plan(ServiceState& svc, const PlanFile& plan) {
    OpenedPlan opened;
    if (auto prepared = take_prefetched_plan(svc, plan.path)) {
        opened = std::move(*prepared);
    } else {
        auto read = read_plan(plan.path);
        if (!read) return Err{io(read.error())};
        opened.document = std::move(read).value();
    }
    remember_plan_file(svc, plan.settled());
    return opened;
}

Result<doc::Document, CommandError> read_plan_command(ServiceState&, const std::string& path) {
    auto read = read_plan(path);
    if (!read) return Err{io(read.error())};
    return std::move(read).value();
}

Result<SavedPlan, CommandError> save_plan(ServiceState& svc, const PlanFile& named, doc::Document document,
                                          bool force) {
    // An earlier save in this file's turn may have written it since it was named.
    const PlanFile plan = named.settled();
    if (!force) {
        if (!holds_plan_lock(svc, plan)) {
            if (auto holder = find_lock_holder(plan)) {
                std::string who = holder->user.empty() ? std::string("jemand anderem") : holder->user;
                std::string where = holder->computer.empty() ? std::string() : " auf " + holder->computer;
                return Err{command_error("locked", "\u201e" + plan.name + "\u201c wird gerade von " + who +
                                                       where + " bearbeitet.")};
            }
        }
        if (changed_since_recorded(svc, plan)) {
            return Err{command_error("changed", "\u201e" + plan.name +
                                                    "\u201c wurde inzwischen von jemand anderem geändert und "
                                                    "gespeichert.")};
        }
    }
    document.meta.modified = now_rfc3339();
    document.meta.app_version = std::string(program_version());
    const unsigned names = hard_link_count(plan.path);
    auto written = write_plan(document, plan.path);
    if (!written) return Err{io(written.error())};
    remember_plan_file(svc, plan.settled());
    SavedPlan saved{lossy_utf8(plan.path), std::move(document), std::nullopt};
    if (names > 1) saved.notice = split_links_notice(plan.name, names);
    return saved;
}

Result<files::Project, CommandError> open_project(ServiceState& svc, const std::string& path) {
    drop_plan_prefetch(svc);
    if (!names_a_file(path)) return Err{io(unnamable(path))};
    auto read = files::read_project(path);
    if (!read) return Err{io(read.error())};
    push_recent_file(svc, path);
    return std::move(read).value();
}

Result<std::string, CommandError> save_project(ServiceState& svc, const std::string& path,
                                               const files::Project& project) {
    std::string p = ensure_extension(path, "skproj");
    if (!names_a_file(p)) return Err{io(unnamable(p))};
    auto written = files::write_project(project, p);
    if (!written) return Err{io(written.error())};
    push_recent_file(svc, p);
    return lossy_utf8(p);
}

}  // namespace sk::cmd
