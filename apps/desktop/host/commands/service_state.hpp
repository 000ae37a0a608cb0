#pragma once
// The one object in which the host keeps state from one command to the next. Every part that changes
// after start sits behind a lock of its own; a body takes one of them at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/result.hpp"
#include "commands/plan_lock.hpp"
#include "commands/settings.hpp"
#include "model/document/command_records.hpp"
#include "platform/file_lock.hpp"
#include "shell/command_line.hpp"

namespace sk::cmd {

// The settings record and what the next write must take care of.
struct SettingsSlot {
    Settings record;
    // The file on disk could not be used at start; it is moved aside before the first write.
    bool keep_existing_file = false;
};

class PlanPrefetch;

// A picture kept for the page: its bytes, and which of the two answers of it were given.
struct KeptPicture {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    bool given = false;
    bool reduced_given = false;
};

struct ServiceState {
    ServiceState(std::filesystem::path settings_path, host::StartupAction action, SettingsLoad loaded);
    ServiceState(const ServiceState&) = delete;
    ServiceState& operator=(const ServiceState&) = delete;

    // Fixed at construction.
    const std::filesystem::path settings_path;
    const std::filesystem::path templates_dir;

    // The title-block templates: shared by listing, getting and creating a plan, held exclusively
    // while a save or delete changes the folder and the list. Plan creation holds it while it takes
    // the settings lock; nothing takes it while holding the settings lock.
    std::shared_mutex template_mutex;
    std::vector<doc::Template> template_list;

    std::mutex settings_mutex;
    SettingsSlot settings;

    std::mutex startup_mutex;
    std::optional<host::StartupAction> startup_action;

    // The plan of the start-up action, read ahead until its open takes it (plan_prefetch.hpp).
    std::mutex prefetch_mutex;
    std::shared_ptr<PlanPrefetch> plan_prefetch;

    // The pictures of the last plan opened with its pictures apart, until the page takes them
    // (plan_pictures.hpp); the key names that open.
    std::mutex pictures_mutex;
    std::string plan_pictures_key;
    std::map<std::string, KeptPicture, std::less<>> plan_pictures;

    std::mutex converter_mutex;
    std::optional<std::filesystem::path> resource_dwg_converter;

    // Autosave keys this process holds, each with the open, locked descriptor of its lock file.
    std::mutex autosave_mutex;
    std::map<std::string, platform::OwnedFd, std::less<>> autosave_locks;

    std::mutex plan_lock_mutex;
    std::optional<HeldPlanLock> held_plan_lock;

    // Keyed by PlanFile::key, so that two spellings of one plan, or a link to it, share an entry.
    std::mutex stamps_mutex;
    std::unordered_map<std::string, FileStamp> known_file_stamps;
};

// Reads "settings.json" and the templates (their warnings go to stderr) and builds the state; fails
// only with the text of a faulty built-in template.
Result<std::shared_ptr<ServiceState>, std::string> create_service_state(std::filesystem::path settings_path,
                                                                        host::StartupAction action);

void set_resource_dwg_converter(ServiceState& svc, std::filesystem::path path);
std::optional<std::string> read_update_url(ServiceState& svc);
// Sets or (with none) removes the custom update location and writes the settings. Changing it is the
// whole purpose of its command, so a failed write is that command's error; the change is then taken
// back, so that memory and file keep agreeing.
Result<void, SettingsError> store_update_url(ServiceState& svc, std::optional<std::string> url);
// The same for any change whose command exists to make it (the chosen DWG converter, say).
Result<void, SettingsError> change_settings(ServiceState& svc, const std::function<void(Settings&)>& change);
// Puts the path first in the recent files and writes the settings; never fails.
void push_recent_file(ServiceState& svc, std::string path);
// Writes the settings held under the settings lock, first keeping aside a file that could not be
// read at start.
Result<void, SettingsError> write_settings(const std::filesystem::path& path, SettingsSlot& slot);
// The same for writes that come along with another change (recent files, the last draft): a failure
// becomes a "[skarvell] " line. Returns whether the file was written.
bool save_settings_logged(const std::filesystem::path& path, SettingsSlot& slot);

// Plan lock and stamp bookkeeping, each under its own mutex.
bool holds_plan_lock(ServiceState& svc, const PlanFile& plan);
// Records the plan's stamp as it is now (forgets it for a file that has gone).
void record_file_stamp(ServiceState& svc, const PlanFile& plan);
// Whether the file's stamp differs from the recorded one; a plan never recorded, or gone, has not
// changed.
bool changed_since_recorded(ServiceState& svc, const PlanFile& plan);
// The stamp recorded for a plan, and the stamp a restored crash copy brings back for its plan.
std::optional<FileStamp> recorded_file_stamp(ServiceState& svc, const PlanFile& plan);
void set_recorded_file_stamp(ServiceState& svc, const PlanFile& plan, const FileStamp& stamp);
// A plan just read or written: its stamp recorded, then put first in the recent files.
void remember_plan_file(ServiceState& svc, const PlanFile& plan);

}  // namespace sk::cmd
