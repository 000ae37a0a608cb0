#pragma once
// The worker threads that run the commands which wait on the network, on a child process or on the
// disk. A fixed number of threads take tasks in the order they were given; several tasks run side by
// side. The shell keeps two pools: one for long work (imports, updates) and one for the user's files
// (saves, crash copies, opening), so that a save never queues behind an import.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sk::host {

// What becomes of the tasks still queued when the pool is taken down.
enum class AtShutdown {
    Drop,    // dropped unrun; whatever they own (a call's reply in particular) is released, which
             // rejects an unanswered call
    Finish,  // run to their end first: a save the user asked for is written, even when the
             // program is told to end while it waits
};

class TaskPool {
  public:
    explicit TaskPool(size_t threads, AtShutdown at_shutdown = AtShutdown::Drop);
    // Tasks already started run to their end; queued tasks are dropped or finished as chosen.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void spawn(std::function<void()> task);
    size_t threads() const { return workers_.size(); }
    // Tasks given and not yet ended, running ones included.
    size_t pending() const;

  private:
    void work(std::stop_token stop);

    AtShutdown at_shutdown_;
    mutable std::mutex mutex_;
    std::condition_variable_any ready_;
    std::condition_variable drained_;
    std::deque<std::function<void()>> queue_;
    size_t running_ = 0;
    std::vector<std::jthread> workers_;
};

}  // namespace sk::host
