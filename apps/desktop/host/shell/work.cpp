#include "shell/work.hpp"

#include <algorithm>
#include <utility>

#include "shell/call.hpp"

namespace sk::host {

bool valid_work_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

Work::Work(std::string id, Emit emit) : id_(std::move(id)), emit_(std::move(emit)) {}

void Work::report(std::string_view stage, std::uint64_t done, std::uint64_t total) {
    if (!emit_) return;
    auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        bool fresh = stage != stage_;
        bool last = total > 0 && done >= total;
        if (!fresh && !last && now - last_ < kReportGap) return;
        stage_ = std::string(stage);
        last_ = now;
    }
    // The id and the stage are our own words (the id checked on arrival), quoted all the same.
    emit_("{\"work\":" + json_quote(id_) + ",\"stage\":" + json_quote(stage) +
          ",\"done\":" + std::to_string(done) + ",\"total\":" + std::to_string(total) + "}");
}

Progress Work::progress() {
    Progress p;
    p.report = [this](std::string_view stage, std::uint64_t done, std::uint64_t total) {
        report(stage, done, total);
    };
    p.cancelled = [token = stop_.get_token()] { return token.stop_requested(); };
    return p;
}

std::shared_ptr<Work> WorkRegistry::open(std::string id, Work::Emit emit) {
    auto work = std::make_shared<Work>(id, std::move(emit));
    std::lock_guard lock(mutex_);
    std::erase_if(works_, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = std::find(early_.begin(), early_.end(), id); it != early_.end()) {
        early_.erase(it);
        work->cancel();
    }
    works_[std::move(id)] = work;
    return work;
}

bool WorkRegistry::cancel(std::string_view id) {
    std::shared_ptr<Work> work;
    {
        std::lock_guard lock(mutex_);
        if (auto it = works_.find(id); it != works_.end()) work = it->second.lock();
        if (!work) {
            early_.emplace_back(id);
            if (early_.size() > kKeptCancels) early_.pop_front();
            return false;
        }
    }
    work->cancel();
    return true;
}

}  // namespace sk::host
