#include "shell/task_pool.hpp"

#include <exception>

#include "shell/diag.hpp"

namespace sk::host {

TaskPool::TaskPool(size_t threads) {
    if (threads == 0) threads = 1;
    workers_.reserve(threads);
    for (size_t i = 0; i < threads; ++i) {
        workers_.emplace_back([this](std::stop_token stop) { work(stop); });
    }
}

TaskPool::~TaskPool() {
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

void TaskPool::work(std::stop_token stop) {
    while (!stop.stop_requested()) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            if (!ready_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
            task = std::move(queue_.front());
            queue_.pop_front();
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
    }
}

}  // namespace sk::host
