#include "commands/plan_prefetch.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "commands/service_state.hpp"
#include "commands/text.hpp"
#include "model/document/record_json.hpp"
#include "model/files/plan_file.hpp"
#include "platform/file_lock.hpp"
#include "platform/memory.hpp"

namespace sk::cmd {

namespace {

bool is_project_path(std::string_view path) {
    constexpr std::string_view kExt = ".skproj";
    if (path.size() < kExt.size()) return false;
    std::string_view end = path.substr(path.size() - kExt.size());
    for (std::size_t i = 0; i < kExt.size(); ++i) {
        char c = end[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kExt[i]) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<PlanPrefetch> PlanPrefetch::start(std::string path) {
    if (!names_a_file(path)) return nullptr;
    auto prefetch = std::make_shared<PlanPrefetch>(std::move(path));
    try {
        // Detached: the thread owns its share, so that neither a drop nor the end of the program
        // ever waits for a read that nobody needs any more.
        std::thread([prefetch] {
            pthread_setname_np(pthread_self(), "sk-prefetch");
            prefetch->run();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return prefetch;
}

void PlanPrefetch::run() {
    platform::ReadOutcome read =
        platform::read_regular_file(path_, kPrefetchFileLimit, platform::Links::Follow);
    std::unique_lock lock(mutex_);
    if (read.ok) bytes_ = std::move(read.bytes);
    have_bytes_ = read.ok;
    stage_ = read.ok && claim_ != Claim::Finished ? Stage::BytesRead : Stage::Done;
    changed_.notify_all();
    if (!have_bytes_) return;

    if (stage_ == Stage::BytesRead) {
        lock.unlock();
        // The very reader of every open, on the same bytes: the same limits, the same document.
        auto document = files::read_plan_bytes(bytes_);
        // The reply too: writing it is a tenth of the open, and the page waits for it.
        std::optional<PreparedPlan> prepared;
        if (document) {
            auto reply = doc::reply_json(*document);
            prepared.emplace(PreparedPlan{std::move(document).value(), std::nullopt, std::nullopt});
            if (reply) prepared->reply = std::move(reply).value();
            if (!prepared->document.assets.empty())
                if (auto apart = pictures_apart(prepared->document))
                    prepared->apart = std::move(apart).value();
        }
        lock.lock();
        document_ = std::move(prepared);
        stage_ = Stage::Done;
        changed_.notify_all();
    }

    if (!changed_.wait_for(lock, kPrefetchKeep, [this] { return claim_ != Claim::None; })) {
        claim_ = Claim::Finished;
    }
    changed_.wait(lock, [this] { return claim_ == Claim::Finished; });
    const bool unused = document_.has_value() && !handed_out_;
    std::string bytes = std::move(bytes_);
    std::optional<PreparedPlan> document = std::move(document_);
    document_.reset();
    lock.unlock();
    // Freed here, on this thread, not on the window's; a document nobody took leaves the heap as
    // large as an open of it would, and is given back the same way.
    bytes = std::string();
    document.reset();
    if (unused) platform::give_back_memory_soon();
}

bool PlanPrefetch::wait_for_bytes() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stage_ != Stage::Reading; });
    return have_bytes_;
}

std::optional<PreparedPlan> PlanPrefetch::take() {
    std::unique_lock lock(mutex_);
    if (claim_ != Claim::None) return std::nullopt;
    claim_ = Claim::Taking;
    changed_.wait(lock, [this] { return stage_ != Stage::Reading; });
    auto finish = [&](std::optional<PreparedPlan> out) {
        claim_ = Claim::Finished;
        changed_.notify_all();
        return out;
    };
    if (!have_bytes_) return finish(std::nullopt);
    lock.unlock();
    // Read again now, with the same limit as the bytes held: a file that grew fails the read.
    platform::ReadOutcome now = platform::read_regular_file(path_, bytes_.size(), platform::Links::Follow);
    const bool same = now.ok && now.bytes == bytes_;
    lock.lock();
    if (!same) return finish(std::nullopt);
    changed_.wait(lock, [this] { return stage_ == Stage::Done; });
    handed_out_ = document_.has_value();
    return finish(std::move(document_));
}

void PlanPrefetch::drop() {
    std::lock_guard lock(mutex_);
    if (claim_ == Claim::None) claim_ = Claim::Finished;
    changed_.notify_all();
}

std::shared_ptr<PlanPrefetch> prefetch_startup_plan(const host::StartupAction& action) {
    if (action.kind != host::StartupAction::Kind::Open || is_project_path(action.path)) return nullptr;
    return PlanPrefetch::start(action.path);
}

void keep_plan_prefetch(ServiceState& svc, std::shared_ptr<PlanPrefetch> prefetch) {
    std::shared_ptr<PlanPrefetch> before;
    {
        std::lock_guard g(svc.prefetch_mutex);
        before = std::exchange(svc.plan_prefetch, std::move(prefetch));
    }
    if (before) before->drop();
}

std::optional<PreparedPlan> take_prefetched_plan(ServiceState& svc, const std::string& path) {
    std::shared_ptr<PlanPrefetch> prefetch;
    {
        std::lock_guard g(svc.prefetch_mutex);
        prefetch = std::move(svc.plan_prefetch);
        svc.plan_prefetch.reset();
    }
    if (!prefetch) return std::nullopt;
    if (prefetch->path() != path) {
        prefetch->drop();
        return std::nullopt;
    }
    return prefetch->take();
}

void drop_plan_prefetch(ServiceState& svc) {
    std::shared_ptr<PlanPrefetch> prefetch;
    {
        std::lock_guard g(svc.prefetch_mutex);
        prefetch = std::move(svc.plan_prefetch);
        svc.plan_prefetch.reset();
    }
    if (prefetch) prefetch->drop();
}

}  // namespace sk::cmd
