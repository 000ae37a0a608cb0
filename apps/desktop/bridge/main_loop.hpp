#pragma once
// The bridge's stand-in for the window's event loop: one thread runs the posted jobs one after
// another, so commands never overlap here either.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sk::bridge {

class MainLoop {
  public:
    MainLoop();
    // Runs the job in progress to its end; jobs still queued are dropped unrun, which releases
    // (and so rejects) the calls they hold.
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // False once the loop has stopped: the job is dropped.
    bool post(std::function<void()> job);
    void stop();
    bool on_loop_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopped_ = false;
    std::jthread thread_;
};

}  // namespace sk::bridge
