#include "shell/task_pool.hpp"

#include <exception>

#include "shell/diag.hpp"

namespace sk::host {

TaskPool::TaskPool(size_t threads, AtShutdown at_shutdown) : at_shutdown_(at_shutdown) {
    if (threads == 0) threads = 1;
    workers_.reserve(threads);
    for (size_t i = 0; i < threads; ++i) {
        workers_.emplace_back([this](std::stop_token stop) { work(stop); });
    }
}

TaskPool::~TaskPool() {
    if (at_shutdown_ == AtShutdown::Finish) {
        // The workers empty the queue before they see the stop; a task may still queue more work
        // meanwhile, and that is finished too.
        std::unique_lock lock(mutex_);
        drained_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
    }
    for (auto& w : workers_) w.request_stop();
    ready_.notify_all();
    workers_.clear();  // joins
    std::deque<std::function<void()>> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(queue_);
    }
}

void TaskPool::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    ready_.notify_one();
}

size_t TaskPool::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + running_;
}

void TaskPool::work(std::stop_token stop) {
    while (!stop.stop_requested()) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            if (!ready_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
            task = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
        }
        // A task that throws must not take the program down with it; its reply, released with the
        // task, still rejects the call.
        try {
            task();
        } catch (const std::exception& e) {
            diag(std::string("Hintergrundaufgabe abgebrochen: ") + e.what());
        } catch (...) {
            diag("Hintergrundaufgabe abgebrochen");
        }
        // Released before the count drops, so that a finished pool owns nothing of its tasks.
        task = nullptr;
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        drained_.notify_all();
    }
}

}  // namespace sk::host
