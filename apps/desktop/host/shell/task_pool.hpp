#pragma once
// The worker threads that run the commands which wait on the network or on a child process. A fixed
// number of threads take tasks in the order they were given; several tasks run side by side.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sk::host {

class TaskPool {
  public:
    explicit TaskPool(size_t threads);
    // Tasks already started run to their end; tasks still queued are dropped unrun, and whatever they
    // own (a call's reply in particular) is released, which rejects an unanswered call.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void spawn(std::function<void()> task);
    size_t threads() const { return workers_.size(); }

  private:
    void work(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::jthread> workers_;
};

}  // namespace sk::host
