#include "main_loop.hpp"

#include <exception>
#include <string>

#include "shell/diag.hpp"

namespace sk::bridge {

MainLoop::MainLoop() : thread_([this](std::stop_token st) { run(st); }) {}

MainLoop::~MainLoop() { stop(); }

bool MainLoop::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return false;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void MainLoop::stop() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        dropped.swap(jobs_);
    }
    thread_.request_stop();
    ready_.notify_all();
    if (thread_.joinable() && !on_loop_thread()) thread_.join();
    dropped.clear();  // outside the lock: releasing a call answers it
}

void MainLoop::run(std::stop_token stop) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            if (!ready_.wait(lock, stop, [&] { return !jobs_.empty(); })) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // A job that throws must not end the loop; the call it held is released and so rejected.
        try {
            job();
        } catch (const std::exception& e) {
            sk::host::diag(std::string("Befehl abgebrochen: ") + e.what());
        }
    }
}

}  // namespace sk::bridge
