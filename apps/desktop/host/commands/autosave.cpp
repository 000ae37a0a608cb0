/*
 * Writes, lists, restores and deletes recovery copies of plans by key. A write first takes the
 * key's file lock and keeps it in svc.autosave_locks, then writes the plan copy and after it the
 * information file. Listing goes the other way: it starts from the information files and drops
 * those without a plan copy or with a held key. Restoring puts the plan file's stamp, stored by
 * the write, back into the service state. autosave_mutex guards the map of locks, not the files
 * themselves.
 */
#include "commands/autosave.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

#include "base/atomic_file.hpp"
#include "commands/plan_io.hpp"
#include "commands/plan_prefetch.hpp"
#include "commands/text.hpp"
#include "model/document/record_json.hpp"
#include "model/json/writer.hpp"
#include "platform/file_lock.hpp"

namespace sk::cmd {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInvalidKey = "Ungültiger Name der Sicherungskopie";
constexpr const char* kHeldElsewhere = "Sicherungskopie wird von einem anderen Skarvell-Fenster benutzt";

CommandError autosave_error(const std::string& detail) {
    return command_error("autosave", "Sicherungskopie: " + detail);
}

// An existing folder is no error here, so this can run before every write.
Result<void, CommandError> make_dir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Err{autosave_error(io_error(ec.value(), dir).message)};
    return {};
}

}  // namespace

// Neither a dot nor a slash gets through, so key + ".lock" and the like always name a file
// directly in the autosave folder. "plan_1" passes; "../plan" and a key of 65 characters do not.
bool is_valid_autosave_key(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

Result<void, CommandError> check_autosave_key(std::string_view key) {
    if (!is_valid_autosave_key(key)) return Err{command_error("autosave", kInvalidKey)};
    return {};
}

std::string autosave_info_file_text(const AutosaveInfo& info, const std::optional<FileStamp>& plan_file) {
    std::string out;
    json::StringSink sink(out);
    json::PrettyJsonWriter w(sink);
    // Texts and numbers only: nothing the writer refuses, and a string sink does not fail.
    (void)doc::write_json(w, doc::AutosaveInfoFile{info.key, info.original_path, info.title, info.saved_at,
                                                   plan_file});
    (void)w.finish();
    return out;
}

// Text that cannot be read and a record without a stamp both give none, so a caller cannot tell
// them apart.
std::optional<FileStamp> autosave_plan_stamp(std::string_view text) {
    auto read = doc::read_json_text<doc::AutosaveInfoFile>(text);
    if (!read) return std::nullopt;
    return read->plan_file;
}

Result<AutosaveInfo, std::string> parse_autosave_info(std::string_view text) {
    auto read = doc::read_json_text<AutosaveInfo>(text);
    if (!read) return Err{std::move(read).error().message};
    return std::move(read).value();
}

// A settings path without a folder, such as "settings.json", has an empty parent; the result is
// then "autosave", relative to the working directory.
fs::path autosave_dir(const ServiceState& svc) {
    fs::path dir = svc.settings_path.parent_path();
    return dir.empty() ? fs::path("autosave") : dir / "autosave";
}

// The first write of a key locks it for this program, and later writes find it in the map and go
// straight to the files. A failure after locking leaves the lock held, so the next attempt does
// not have to take it again.
Result<std::string, CommandError> write_autosave(ServiceState& svc, const std::string& key,
                                                 const std::optional<std::string>& original_path,
                                                 const doc::Document& document) {
    // The time is taken once, before any file is written, so the information file and the answer
    // carry the same stamp.
    AutosaveInfo info{key, original_path, document.meta.title, now_rfc3339()};
    // The file as this program last opened or saved it: the state the copied changes build on.
    const std::optional<FileStamp> plan_file =
        original_path ? recorded_file_stamp(svc, PlanFile::at(*original_path)) : std::nullopt;
    fs::path dir = autosave_dir(svc);
    {
        // Held from the lookup to the insertion, so that two writes of a new key cannot both lock.
        std::lock_guard g(svc.autosave_mutex);
        if (svc.autosave_locks.find(key) == svc.autosave_locks.end()) {
            // Checked only for a key not yet in the map: a key gets in there only after passing
            // this check.
            SK_TRY(check_autosave_key(key));
            SK_TRY(make_dir(dir));
            fs::path lock_path = dir / (key + ".lock");
            platform::LockAcquire got = platform::acquire_file_lock(lock_path);
            if (got.kind == platform::LockAcquire::Kind::Busy)
                return Err{command_error("autosave", kHeldElsewhere)};
            if (got.kind == platform::LockAcquire::Kind::Failed) {
                return Err{autosave_error(io_error(got.error, lock_path).message)};
            }
            // The map now owns the descriptor, and the lock lasts as long as this entry;
            // delete_autosave removes it.
            svc.autosave_locks.emplace(key, std::move(got.fd));
        }
    }
    // Needed again although the locking step made the folder: with the key already in the map that
    // step is skipped, and the folder may have been removed since.
    SK_TRY(make_dir(dir));
    // The plan copy goes before the information file, since the list finds copies through the
    // latter: a first write that fails here leaves nothing to offer.
    auto written = write_plan(document, dir / (key + ".skplan"));
    if (!written) return Err{command_error("io", written.error().display_text())};
    auto info_written = write_file_atomic(dir / (key + ".json"), autosave_info_file_text(info, plan_file));
    if (!info_written) return Err{autosave_error(info_written.error().message)};
    return info.saved_at;
}

std::vector<AutosaveInfo> list_autosaves(ServiceState& svc) {
    std::set<std::string, std::less<>> own;
    {
        // The keys are copied out so that the mutex is not held while the folder is scanned and
        // files are read.
        std::lock_guard g(svc.autosave_mutex);
        for (const auto& [key, fd] : svc.autosave_locks) own.insert(key);
    }
    std::vector<AutosaveInfo> out;
    fs::path dir = autosave_dir(svc);
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    // A folder that does not exist yet, as before the first write, gives an empty list.
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A failed step ends the scan, and the copies found so far are still returned.
        if (ec) break;
        const fs::path& entry = it->path();
        std::string name = entry.filename().string();
        // For "a1.json" the last dot is at 2 and the rest is "json", so it is read; a file named
        // just ".json" has its dot at 0 and is passed over.
        std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0 || name.compare(dot + 1, std::string::npos, "json") != 0)
            continue;
        platform::ReadOutcome read =
            platform::read_regular_file(entry, kAutosaveInfoLimit, platform::Links::Follow);
        if (!read.ok) continue;
        auto info = parse_autosave_info(read.bytes);
        // The key comes from the record, not from the file name, and builds paths below, so it
        // must pass the same check as a key from a call.
        if (!info || !is_valid_autosave_key(info->key)) continue;
        std::error_code fe;
        if (!fs::is_regular_file(dir / (info->key + ".skplan"), fe)) continue;
        if (own.count(info->key) != 0) continue;
        if (platform::probe_file_lock(dir / (info->key + ".lock")) == platform::LockProbe::Held) continue;
        out.push_back(std::move(info).value());
    }
    // Time stamps are compared as texts, the later text first; equal ones keep the order in which
    // the folder gave them.
    std::stable_sort(out.begin(), out.end(),
                     [](const AutosaveInfo& a, const AutosaveInfo& b) { return a.saved_at > b.saved_at; });
    return out;
}

Result<doc::Document, CommandError> load_autosave(ServiceState& svc, const std::string& key) {
    drop_plan_prefetch(svc);
    SK_TRY(check_autosave_key(key));
    const fs::path dir = autosave_dir(svc);
    auto read = read_plan(dir / (key + ".skplan"));
    if (!read) return Err{command_error("io", read.error().display_text())};
    // The restored changes build on the plan file as it was when they were copied: saving them
    // must ask before it replaces what a colleague saved since. Copies from before this was kept
    // carry no stamp and restore as they always did.
    platform::ReadOutcome text = platform::read_regular_file(dir / (key + ".json"), kAutosaveInfoLimit,
                                                             platform::Links::Follow);
    if (text.ok) {
        auto info = parse_autosave_info(text.bytes);
        auto stamp = autosave_plan_stamp(text.bytes);
        // The record must name the key it was loaded under, or the stamp could belong to another
        // copy. If anything here is missing or unreadable, the document is still restored, without
        // a stamp.
        if (info && info->key == key && info->original_path && stamp)
            set_recorded_file_stamp(svc, PlanFile::at(*info->original_path), *stamp);
    }
    return std::move(read).value();
}

Result<void, CommandError> delete_autosave(ServiceState& svc, const std::string& key) {
    {
        std::lock_guard g(svc.autosave_mutex);
        auto it = svc.autosave_locks.find(key);
        if (it != svc.autosave_locks.end()) svc.autosave_locks.erase(it);  // closing gives up the lock
    }
    // Checking after the map lookup loses nothing, as an invalid key is never in the map; it must
    // come before the paths are built.
    SK_TRY(check_autosave_key(key));
    fs::path dir = autosave_dir(svc);
    // The information file goes first: if a later removal fails, the list no longer offers the
    // copy. A file already gone counts as removed, so deleting twice succeeds.
    for (const char* ext : {".json", ".skplan", ".lock"}) {
        fs::path p = dir / (key + ext);
        if (::unlink(p.c_str()) != 0 && errno != ENOENT)
            return Err{autosave_error(io_error(errno, p).message)};
    }
    return {};
}

}  // namespace sk::cmd
