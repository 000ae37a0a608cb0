/*
 * Numbers events, keeps a bounded queue of them and hands them to waiting threads. append and
 * close change the state under the mutex and notify after releasing it; wait_after copies its
 * batch out under the same mutex, so batch_json needs no lock.
 */
#include "events.hpp"

#include "json_view.hpp"

namespace sk::bridge {

std::uint64_t EventLog::append(std::string_view event, std::string payload_json) {
    std::uint64_t seq;
    {
        std::lock_guard lock(mutex_);
        seq = ++last_;
        events_.push_back({seq, std::string(event), std::move(payload_json)});
        while (events_.size() > keep_) events_.pop_front();
    }
    changed_.notify_all();
    return seq;
}

std::uint64_t EventLog::last() const {
    std::lock_guard lock(mutex_);
    return last_;
}

EventLog::Batch EventLog::wait_after(std::uint64_t after, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // Only an exact match waits. With last_ at 5, an after of 5 sleeps, 3 answers events 4 and 5,
    // and 9 answers an empty batch whose last is 5.
    if (after == last_) changed_.wait_for(lock, wait, [&] { return closed_ || last_ > after; });
    Batch b;
    b.last = last_;
    for (const auto& e : events_)
        if (e.seq > after) b.events.push_back(e);
    return b;
}

void EventLog::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

std::string EventLog::batch_json(const Batch& batch) {
    std::string out = "{\"last\":" + std::to_string(batch.last) + ",\"events\":[";
    for (std::size_t i = 0; i < batch.events.size(); ++i) {
        if (i) out += ',';
        // The payload goes in verbatim, so it must already be valid JSON; only the name is quoted
        // here.
        out += "{\"event\":" + json_quote_text(batch.events[i].event) +
               ",\"payload\":" + batch.events[i].payload_json + "}";
    }
    out += "]}";
    return out;
}

}  // namespace sk::bridge
