/*
 * Takes, describes and probes the lock file that lies beside a plan's real file. create_lock_file
 * acquires the system lock first and writes the owner record afterwards, so the lock itself
 * decides who holds the plan and the record only tells others whom to name. The resulting
 * HeldPlanLock owns the descriptor and gives up lock and file together when it is destroyed or
 * assigned over. Paths are built from the resolved plan path, so different spellings of one plan
 * meet the same lock.
 */
#include "commands/plan_lock.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "base/atomic_file.hpp"
#include "commands/text.hpp"
#include "model/document/record_json.hpp"
#include "model/json/writer.hpp"

namespace sk::cmd {

namespace fs = std::filesystem;

std::string lock_user() { return env_var_or("USERNAME", "USER"); }

std::string lock_computer() {
    std::string name = env_var_or("COMPUTERNAME", "HOSTNAME");
    if (!name.empty()) return name;
    // Linux shells rarely export HOSTNAME; the system's own name stands in.
    char buf[HOST_NAME_MAX + 1] = {};
    // One byte less than the zeroed buffer is offered, so the name stays terminated even when it
    // is cut short.
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    std::string host(buf);
    // The name goes into a JSON text, so one that is not UTF-8 is dropped.
    return is_valid_utf8(host) ? host : std::string();
}

std::string lock_owner_file_text(const LockOwner& owner) {
    std::string out;
    json::StringSink sink(out);
    json::PrettyJsonWriter w(sink);
    // Texts and a boolean: nothing the writer refuses, and a string sink does not fail.
    (void)doc::write_json(w, owner);
    (void)w.finish();
    return out;
}

LockOwner parse_lock_owner(std::string_view text, std::string_view this_computer) {
    auto read = doc::read_json_text<LockOwner>(text);
    LockOwner owner = read ? std::move(read).value() : LockOwner{};
    // An unknown computer name never counts as the same one, even when the record's name is empty
    // too.
    owner.same_computer = !this_computer.empty() && owner.computer == this_computer;
    return owner;
}

LockOwner read_lock_owner(const fs::path& lock_path) {
    platform::ReadOutcome r = platform::read_regular_file(lock_path, kLockFileLimit, platform::Links::Refuse);
    // "-" is not valid JSON, so a file that cannot be read ends like a damaged one, with empty
    // owner texts.
    return parse_lock_owner(r.ok ? std::string_view(r.bytes) : std::string_view("-"), lock_computer());
}

std::string lock_file_path(std::string_view plan_path) {
    std::string_view name = last_component(plan_path);
    std::string lock_name = "~$" + lossy_utf8(name.empty() ? std::string_view("Plan") : name) + ".sklock";
    if (name.empty()) {
        std::string out(plan_path);
        if (!out.empty() && out.back() != '/') out += '/';
        return out + lock_name;
    }
    // Trailing separators belong to the last component and go with it.
    std::string_view trimmed = plan_path;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
    // "/a/Haus.skplan" gives "/a/~$Haus.skplan.sklock".
    return std::string(trimmed.substr(0, trimmed.size() - name.size())) + lock_name;
}

HeldPlanLock::HeldPlanLock(platform::OwnedFd fd, PlanFile plan, fs::path lock_path)
    : fd_(std::move(fd)), plan_(std::move(plan)), lock_path_(std::move(lock_path)) {}

HeldPlanLock& HeldPlanLock::operator=(HeldPlanLock&& o) noexcept {
    // Without this check, assigning a lock to itself would release it.
    if (this != &o) {
        // Must come before the moves, while fd_ and lock_path_ still name the old lock.
        release();
        fd_ = std::move(o.fd_);
        plan_ = std::move(o.plan_);
        lock_path_ = std::move(o.lock_path_);
    }
    return *this;
}

HeldPlanLock::~HeldPlanLock() { release(); }

void HeldPlanLock::release() { platform::release_and_unlink(fd_, lock_path_); }

LockAttempt create_lock_file(const PlanFile& plan, const LockOwner& owner) {
    if (!names_a_file(plan.path))
        return Failed{describe_errno(EINVAL) + " (" + lock_file_path(plan.path) + ")", EINVAL};
    fs::path lock_path = lock_file_path(plan.real);
    remove_stale_temporary_files(lock_path.parent_path().empty() ? fs::path(".") : lock_path.parent_path());
    platform::LockAcquire got = platform::acquire_file_lock(lock_path);
    switch (got.kind) {
        case platform::LockAcquire::Kind::Busy:
            // The holder locks before it writes its record, so the owner read here can still have
            // empty texts.
            return HeldBy{read_lock_owner(lock_path)};
        case platform::LockAcquire::Kind::Failed:
            return Failed{describe_errno(got.error) + " (" + lock_path.string() + ")", got.error};
        case platform::LockAcquire::Kind::Acquired:
            break;
    }
    // Only borrowed: got.fd stays the owner until it moves into the HeldPlanLock below.
    int fd = got.fd.get();
    // A lock file left behind by a holder that died is taken over with its old content gone.
    if (::ftruncate(fd, 0) != 0) {
        int e = errno;
        return Failed{describe_errno(e) + " (" + lock_path.string() + ")", e};
    }
    // The owner record is a courtesy to other users: the lock holds even when it cannot be written.
    std::string text = lock_owner_file_text(owner);
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // pwrite may write less than asked, so the offset follows what is left: with 30 of 100
        // bytes written, left is 70 and the next write starts at 30.
        ssize_t n = ::pwrite(fd, p, left, static_cast<off_t>(text.size() - left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return Acquired{HeldPlanLock(std::move(got.fd), plan, std::move(lock_path))};
}

std::optional<LockOwner> find_lock_holder(const PlanFile& plan) {
    if (!names_a_file(plan.path)) return std::nullopt;
    fs::path lock_path = lock_file_path(plan.real);
    switch (platform::probe_file_lock(lock_path)) {
        case platform::LockProbe::Held:
            // An unreadable record still gives an owner, with empty texts, so the caller learns
            // that the plan is held.
            return read_lock_owner(lock_path);
        case platform::LockProbe::NoFile:
        case platform::LockProbe::Free:
        case platform::LockProbe::Unusable:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace sk::cmd
