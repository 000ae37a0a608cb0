#pragma once
// Plan locks: the process that edits a plan keeps "~$<plan file name>.sklock" open and locked beside
// it, holding its owner record; every other process sees the lock taken and reads who holds it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "commands/plan_identity.hpp"
#include "model/document/command_records.hpp"
#include "platform/file_lock.hpp"

namespace sk::cmd {

// Lock files lie in shared folders and are written by other machines: anything larger is no owner
// record of ours and counts as an unreadable holder.
inline constexpr std::size_t kLockFileLimit = 64 * 1024;

// The model's record: its file form and its reply form are written from one table.
using doc::LockOwner;

// The names a lock owner carries: USERNAME then USER; COMPUTERNAME then HOSTNAME, then the system's
// host name. Blank values count as unset.
std::string lock_user();
std::string lock_computer();

// The owner as it stands in the lock file: indented by two blanks, no final line feed.
std::string lock_owner_file_text(const LockOwner& owner);
// Reads an owner from lock-file text, a JSON text of its own; anything unreadable gives empty
// texts. sameComputer is never read: it is set from this computer's name.
LockOwner parse_lock_owner(std::string_view text, std::string_view this_computer);
// Reads the owner from a lock file (at most kLockFileLimit bytes).
LockOwner read_lock_owner(const std::filesystem::path& lock_path);

// The lock file's path: the plan path with its last component replaced by "~$<name>.sklock"
// ("Plan" standing in for a path without a file name).
std::string lock_file_path(std::string_view plan_path);

// The lock this process holds. Destroying it removes the lock file and gives up the lock.
class HeldPlanLock {
  public:
    HeldPlanLock(platform::OwnedFd fd, PlanFile plan, std::filesystem::path lock_path);
    HeldPlanLock(HeldPlanLock&&) noexcept = default;
    HeldPlanLock& operator=(HeldPlanLock&& o) noexcept;
    ~HeldPlanLock();

    // Whether this lock guards that plan file.
    bool guards(const PlanFile& plan) const { return plan.key == plan_.key; }

  private:
    void release();
    platform::OwnedFd fd_;
    PlanFile plan_;
    std::filesystem::path lock_path_;
};

// What taking a plan's lock file gives: the lock, the owner of the process that holds it, or the
// system's text of the failure.
struct Acquired {
    HeldPlanLock lock;
};
struct HeldBy {
    LockOwner owner;
};
struct Failed {
    std::string text;
    int error = 0;  // errno of the failure, 0 when it has none
};
using LockAttempt = std::variant<Acquired, HeldBy, Failed>;

// Takes the plan's lock file beside the real plan file and writes the owner into it (a failed write
// still holds the lock). Stale temporary files of killed saves in that folder go first.
LockAttempt create_lock_file(const PlanFile& plan, const LockOwner& owner);
// The owner of a lock that another process holds on the plan, or none (no lock file, one that nobody
// holds, or one that cannot be examined).
std::optional<LockOwner> find_lock_holder(const PlanFile& plan);

}  // namespace sk::cmd
