/*
 * Builds the host's state at start and gives commands locked access to its settings, plan lock and
 * file stamps. Settings changes are made in memory first and then written through write_settings,
 * which deals with a damaged file before saving. change_settings undoes a change that could not be
 * written, while push_recent_file keeps it and logs the failure. write_settings and
 * save_settings_logged take no lock themselves, so their caller must hold settings_mutex.
 */
#include "commands/service_state.hpp"

#include "base/atomic_file.hpp"
#include "commands/keep_aside.hpp"
#include "shell/diag.hpp"
#include "templates/store.hpp"

namespace sk::cmd {

namespace fs = std::filesystem;

namespace {

// "/a/settings.json" with "templates" gives "/a/templates"; a bare "settings.json" gives the
// relative "templates".
fs::path folder_joined(const fs::path& settings_path, const char* name) {
    fs::path dir = settings_path.parent_path();
    return dir.empty() ? fs::path(name) : dir / name;
}

}  // namespace

// Members are initialised in the order of their declaration: settings_path must stay declared
// before templates_dir, which is derived from the member because the parameter has been moved from
// by then.
ServiceState::ServiceState(fs::path path, host::StartupAction action, SettingsLoad loaded)
    : settings_path(std::move(path)),
      templates_dir(folder_joined(settings_path, "templates")),
      settings{std::move(loaded.settings), loaded.keep_existing_file},
      startup_action(std::move(action)) {}

Result<std::shared_ptr<ServiceState>, std::string> create_service_state(fs::path settings_path,
                                                                        host::StartupAction action) {
    // Loaded before the path is moved into the state; a warning is only logged and does not stop
    // the start, whereas a template error below does.
    SettingsLoad loaded = load_settings(settings_path);
    if (loaded.warning) host::diag(*loaded.warning);
    auto svc = std::make_shared<ServiceState>(std::move(settings_path), std::move(action), std::move(loaded));
    auto templates = tpl::load_templates(svc->templates_dir);
    if (!templates) return Err{templates.error().text()};
    for (const std::string& w : templates->warnings) host::diag("Vorlage übersprungen: " + w);
    // No template_mutex is needed yet, since the state has not been handed to anyone.
    svc->template_list = std::move(templates->templates);
    // Saves that were killed in an earlier run may have left their temporary files here.
    for (const fs::path& dir : {folder_joined(svc->settings_path, "."), folder_joined(svc->settings_path, "autosave"),
                                svc->templates_dir})
        remove_stale_temporary_files(dir);
    return svc;
}

void set_resource_dwg_converter(ServiceState& svc, fs::path path) {
    std::lock_guard g(svc.converter_mutex);
    svc.resource_dwg_converter = std::move(path);
}

std::optional<std::string> read_update_url(ServiceState& svc) {
    std::lock_guard g(svc.settings_mutex);
    return svc.settings.record.update_url;
}

// The callback runs with settings_mutex held, so it must not call anything that takes that mutex
// again, such as read_update_url or push_recent_file; std::mutex is not recursive.
Result<void, SettingsError> change_settings(ServiceState& svc, const std::function<void(Settings&)>& change) {
    std::lock_guard g(svc.settings_mutex);
    Settings before = svc.settings.record;
    change(svc.settings.record);
    auto written = write_settings(svc.settings_path, svc.settings);
    // Only the record is restored. If the damaged file was already moved aside, keep_existing_file
    // stays false and the next attempt does not move it again.
    if (!written) svc.settings.record = std::move(before);
    return written;
}

Result<void, SettingsError> store_update_url(ServiceState& svc, std::optional<std::string> url) {
    return change_settings(svc, [&](Settings& s) { s.update_url = std::move(url); });
}

void push_recent_file(ServiceState& svc, std::string path) {
    std::lock_guard g(svc.settings_mutex);
    push_recent_path(svc.settings.record, std::move(path));
    // The result is ignored: after a failed write the path stays in memory and goes out with the
    // next successful one, because the whole record is saved.
    save_settings_logged(svc.settings_path, svc.settings);
}

Result<void, SettingsError> write_settings(const fs::path& path, SettingsSlot& slot) {
    if (slot.keep_existing_file) {
        auto kept = keep_damaged_file(path);
        // Writing now would destroy the only copy of what the user had: the write waits until the
        // damaged file is safe.
        if (!kept) {
            return Err{
                SettingsError{SettingsError::Kind::Write,
                              "die beschädigte Datei konnte nicht aufbewahrt werden: " + kept.error()}};
        }
        // Cleared as soon as the old file is kept, before the save, so that a failing save does
        // not lead to a second move.
        slot.keep_existing_file = false;
        if (!kept->empty()) host::diag("beschädigte settings.json aufbewahrt als " + kept->string());
    }
    return save_settings(path, slot.record);
}

bool save_settings_logged(const fs::path& path, SettingsSlot& slot) {
    auto written = write_settings(path, slot);
    if (!written) host::diag(written.error().text());
    return written.ok();
}

bool holds_plan_lock(ServiceState& svc, const PlanFile& plan) {
    // Takes plan_lock_mutex itself, so code already holding it, like lock_plan, has to ask
    // held_plan_lock directly.
    std::lock_guard g(svc.plan_lock_mutex);
    return svc.held_plan_lock && svc.held_plan_lock->guards(plan);
}

void record_file_stamp(ServiceState& svc, const PlanFile& plan) {
    std::lock_guard g(svc.stamps_mutex);
    // Without a stamp the entry is erased, after which changed_since_recorded answers false for
    // this plan.
    if (auto stamp = plan.stamp())
        svc.known_file_stamps[plan.key] = *stamp;
    else
        svc.known_file_stamps.erase(plan.key);
}

std::optional<FileStamp> recorded_file_stamp(ServiceState& svc, const PlanFile& plan) {
    std::lock_guard g(svc.stamps_mutex);
    auto it = svc.known_file_stamps.find(plan.key);
    if (it == svc.known_file_stamps.end()) return std::nullopt;
    // Returned as a copy, since another thread may change or erase the entry once the lock is
    // released.
    return it->second;
}

void set_recorded_file_stamp(ServiceState& svc, const PlanFile& plan, const FileStamp& stamp) {
    std::lock_guard g(svc.stamps_mutex);
    // Stores the stamp it is given without looking at the file, so a file that already differs
    // from it counts as changed.
    svc.known_file_stamps[plan.key] = stamp;
}

bool changed_since_recorded(ServiceState& svc, const PlanFile& plan) {
    // The mutex is released again when this returns, so the file's present stamp is read outside
    // it.
    auto recorded = recorded_file_stamp(svc, plan);
    if (!recorded) return false;
    auto now = plan.stamp();
    return now && !(*now == *recorded);
}

void remember_plan_file(ServiceState& svc, const PlanFile& plan) {
    // stamps_mutex is released before push_recent_file takes settings_mutex, so the two are never
    // nested here.
    record_file_stamp(svc, plan);
    push_recent_file(svc, plan.path);
}

}  // namespace sk::cmd
