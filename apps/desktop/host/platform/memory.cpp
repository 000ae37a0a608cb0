#include "platform/memory.hpp"

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sk::platform {

void keep_plan_buffers_in_heap() {
    // Up to the document text's own limit (256 MiB) a block comes from the heap, not a mapping of
    // its own; all threads share the one heap; up to 512 MiB of freed memory at its end, more than
    // the open of a large plan frees at once, stays for the next allocation.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kQuietTime = std::chrono::milliseconds(1500);

struct Trimmer {
    std::mutex mutex;
    std::condition_variable wake;
    Clock::time_point due{};
    bool pending = false;

    Trimmer() {
        // Lives as long as the process; it sleeps until a large call asks for it.
        std::thread([this] { loop(); }).detach();
    }

    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return pending; });
            while (Clock::now() < due) wake.wait_until(lock, due);
            pending = false;
            lock.unlock();
            malloc_trim(0);
            lock.lock();
        }
    }
};

}  // namespace

void give_back_memory_soon() {
    static Trimmer* trimmer = new Trimmer();  // never destroyed: its thread outlives static teardown
    {
        std::lock_guard lock(trimmer->mutex);
        trimmer->due = Clock::now() + kQuietTime;
        trimmer->pending = true;
    }
    trimmer->wake.notify_one();
}

}  // namespace sk::platform
