#pragma once
// How long work tells the one who asked for it how far it has come, and learns that it is no longer
// wanted. Both halves are optional: a default Progress reports nowhere and is never cancelled, so
// code that runs without a watcher (tests, the fuzz targets) pays nothing.

#include <cstdint>
#include <functional>
#include <string_view>

namespace sk {

struct Progress {
    // stage names what runs ("read", "convert", "pages"); total 0 when it is not known.
    std::function<void(std::string_view stage, std::uint64_t done, std::uint64_t total)> report;
    std::function<bool()> cancelled;

    void step(std::string_view stage, std::uint64_t done, std::uint64_t total) const {
        if (report) report(stage, done, total);
    }
    bool stopped() const { return cancelled && cancelled(); }
};

}  // namespace sk
