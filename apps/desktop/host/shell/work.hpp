#pragma once
// Long work that the page follows and may call off. The page names such a call with an id of its
// own beside the call (never among the command's arguments, so every command stays as it is); the
// work reports through the event "skarvell-progress" and looks at its stop mark, which the page's
// cancel request sets.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/progress.hpp"

namespace sk::host {

inline constexpr std::string_view kProgressEvent = "skarvell-progress";

// An id the page may give: 1 to 64 letters, digits, '-' or '_'.
bool valid_work_id(std::string_view id);

class Work {
  public:
    // Hands one event payload (JSON text) to the page; called from whichever thread reports.
    using Emit = std::function<void(std::string payload_json)>;

    Work(std::string id, Emit emit);

    const std::string& id() const { return id_; }

    // Sends {"work", "stage", "done", "total"}: the first report of a stage and its last (done equal
    // to total) always, the ones between at most every kReportGap, so a fast loop floods nothing.
    void report(std::string_view stage, std::uint64_t done, std::uint64_t total);

    void cancel() { stop_.request_stop(); }
    bool cancelled() const { return stop_.stop_requested(); }
    std::stop_token stop_token() const { return stop_.get_token(); }

    // The view that the modules take; valid while this work lives.
    Progress progress();

    static constexpr std::chrono::milliseconds kReportGap{100};

  private:
    std::string id_;
    Emit emit_;
    std::stop_source stop_;
    std::mutex mutex_;
    std::string stage_;
    std::chrono::steady_clock::time_point last_{};
};

// The works under way by their ids. A cancel may overtake its call (the call's body still on its
// way to the host): the id is kept for a while, and the work opened under it starts cancelled.
class WorkRegistry {
  public:
    std::shared_ptr<Work> open(std::string id, Work::Emit emit);
    // False when no work of that id is under way (it may still come).
    bool cancel(std::string_view id);

    static constexpr std::size_t kKeptCancels = 64;

  private:
    std::mutex mutex_;
    std::map<std::string, std::weak_ptr<Work>, std::less<>> works_;
    std::deque<std::string> early_;
};

}  // namespace sk::host
