#pragma once
// The shortest of several runs of a piece of work, in seconds: what the machine can do with it
// when nothing else gets in the way.

#include <algorithm>
#include <chrono>

namespace sk::bench {

template <class F>
double best_seconds(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        best = std::min(best, dt.count());
    }
    return best;
}

}  // namespace sk::bench
