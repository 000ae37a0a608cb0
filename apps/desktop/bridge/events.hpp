#pragma once
// Host events on their way to the page. The page fetches them by long poll: events are numbered
// from 1 on, and the page asks for everything after the last number it has seen.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sk::bridge {

struct HostEvent {
    std::uint64_t seq = 0;
    std::string event;
    std::string payload_json;
};

class EventLog {
  public:
    // Only the newest events are kept; a page that falls further behind gets the oldest kept ones.
    explicit EventLog(std::size_t keep = 1024) : keep_(keep) {}

    // Appends an event and wakes every waiting page. Answers its number.
    std::uint64_t append(std::string_view event, std::string payload_json);

    // The number of the newest event, 0 before the first: a page served now starts after it.
    std::uint64_t last() const;

    struct Batch {
        std::uint64_t last = 0;  // what the page passes as "after" next time
        std::vector<HostEvent> events;
    };

    // The events numbered above `after`; waits up to `wait` while there are none. An `after`
    // beyond the newest number (a page left from an earlier run of the bridge) answers at once.
    Batch wait_after(std::uint64_t after, std::chrono::milliseconds wait);

    // Wakes every waiting page with whatever there is; later waits return at once.
    void close();

    // {"last":N,"events":[{"event":…,"payload":…},…]}
    static std::string batch_json(const Batch& batch);

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<HostEvent> events_;
    std::uint64_t last_ = 0;
    std::size_t keep_;
    bool closed_ = false;
};

}  // namespace sk::bridge
