#include "commands/session_commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "commands/text.hpp"
#include "shell/diag.hpp"

namespace sk::cmd {

std::vector<std::string> recent_files(ServiceState& svc) {
    std::lock_guard g(svc.settings_mutex);
    Settings& s = svc.settings.record;
    std::size_t before = s.recent_files.size();
    prune_missing_recent_files(s);
    if (s.recent_files.size() != before) save_settings_logged(svc.settings_path, svc.settings);
    std::vector<std::string> out;
    out.reserve(s.recent_files.size());
    for (const std::string& p : s.recent_files) out.push_back(lossy_utf8(p));
    return out;
}

namespace {

doc::StartupAction reply_record(const host::StartupAction& action) {
    switch (action.kind) {
        case host::StartupAction::Kind::New:
            return {doc::startup::New{}};
        case host::StartupAction::Kind::Open:
            return {doc::startup::Open{action.path}};
        case host::StartupAction::Kind::LastSession:
            return {doc::startup::LastSession{}};
        case host::StartupAction::Kind::None:
            break;
    }
    return {doc::startup::None{}};
}

}  // namespace

doc::StartupAction take_startup_action(ServiceState& svc) {
    std::optional<host::StartupAction> taken;
    {
        std::lock_guard g(svc.startup_mutex);
        taken.swap(svc.startup_action);
    }
    if (!taken) return {doc::startup::None{}};
    if (taken->kind != host::StartupAction::Kind::LastSession) return reply_record(*taken);
    std::lock_guard g(svc.settings_mutex);
    Settings& s = svc.settings.record;
    prune_missing_recent_files(s);
    // The pruned list reaches the file with the next write of the settings.
    if (s.recent_files.empty()) return {doc::startup::None{}};
    return {doc::startup::Open{lossy_utf8(s.recent_files.front())}};
}

std::optional<LockOwner> lock_holder(ServiceState& svc, const std::string& path) {
    const PlanFile plan = saved_plan_file(path);
    if (holds_plan_lock(svc, plan)) return std::nullopt;
    return find_lock_holder(plan);
}

namespace {

// Whether a lock file failed because the plan's folder takes no new files from this user: a
// read-only file system, or a folder without the right to write. A folder that takes files but
// refuses this one lock file (a stale foreign lock file, say) is not read-only.
bool folder_is_read_only(const PlanFile& plan, int error) {
    if (error == EROFS) return true;
    if (error != EACCES && error != EPERM) return false;
    return ::faccessat(AT_FDCWD, plan.folder().c_str(), W_OK, AT_EACCESS) != 0;
}

}  // namespace

Result<std::optional<LockOwner>, CommandError> lock_plan(ServiceState& svc, const std::string& path) {
    const PlanFile plan = saved_plan_file(path);
    std::lock_guard g(svc.plan_lock_mutex);
    if (svc.held_plan_lock) {
        if (svc.held_plan_lock->guards(plan)) return std::optional<LockOwner>();
        // Released before the new one is tried: a failed attempt leaves no lock at all.
        svc.held_plan_lock.reset();
    }
    LockOwner owner{lock_user(), lock_computer(), now_rfc3339(), true};
    LockAttempt attempt = create_lock_file(plan, owner);
    if (auto* got = std::get_if<Acquired>(&attempt)) {
        svc.held_plan_lock.emplace(std::move(got->lock));
        return std::optional<LockOwner>();
    }
    if (auto* held = std::get_if<HeldBy>(&attempt)) return std::optional<LockOwner>(held->owner);
    const Failed& failed = std::get<Failed>(attempt);
    host::diag("Sperre für " + lossy_utf8(plan.path) + " nicht möglich: " + failed.text);
    if (folder_is_read_only(plan, failed.error)) {
        return Err{command_error(
            "readonly",
            "\u201e" + plan.name +
                "\u201c liegt in einem schreibgeschützten Ordner: Der Plan kann nur "
                "schreibgeschützt geöffnet werden. Eigene Änderungen mit \u201eSpeichern unter\u201c "
                "als neue Datei sichern.")};
    }
    return std::optional<LockOwner>();
}

void unlock_plan(ServiceState& svc) {
    std::lock_guard g(svc.plan_lock_mutex);
    svc.held_plan_lock.reset();
}

}  // namespace sk::cmd
