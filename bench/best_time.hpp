#pragma once
// The shortest of several runs of a piece of work, in seconds: what the machine can do with it
// when nothing else gets in the way; and the zip programs' times that a plan file is held to.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// The peers of a plan file's save and open, best of `runs` each: "zip -6" of `entries` (a shell
// word list) from the folder `payload` into dir/peer.zip, and "unzip" of that into dir/out.
struct ZipPeers {
    double zip6 = 0, unzip = 0;
};
inline ZipPeers zip_peers(const std::filesystem::path& dir, const std::filesystem::path& payload,
                          const std::string& entries, int runs) {
    const std::string zip =
        "cd '" + payload.string() + "' && rm -f ../peer.zip && zip -6 -q -X ../peer.zip " + entries;
    const std::string unzip =
        "unzip -q -o '" + (dir / "peer.zip").string() + "' -d '" + (dir / "out").string() + "'";
    ZipPeers peers;
    peers.zip6 = best_seconds(runs, [&] {
        if (std::system(zip.c_str()) != 0) std::abort();
    });
    peers.unzip = best_seconds(runs, [&] {
        if (std::system(unzip.c_str()) != 0) std::abort();
    });
    return peers;
}

}  // namespace sk::bench
