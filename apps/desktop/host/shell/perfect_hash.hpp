#pragma once
// The asset table's lookup: hash and displace. A first hash picks a bucket; the bucket's displacement
// seeds a second hash that picks the slot. The build chooses the displacements so that every path of
// the bundle gets a slot of its own, so a lookup is two hashes, one slot and one comparison.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sk::host {

inline uint32_t asset_path_hash(std::string_view path, uint32_t seed) {
    uint32_t h = 2166136261u ^ (seed * 0x9E3779B1u);
    for (unsigned char c : path) {
        h ^= c;
        h *= 16777619u;
    }
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    h *= 0x297a2d39U;
    h ^= h >> 15;
    return h;
}

inline constexpr uint32_t kBucketSeed = 0x5bd1e995u;

struct PerfectHash {
    std::vector<uint32_t> displacements;  // one per bucket, a power of two many
    std::vector<uint32_t> slots;          // entry index + 1; 0 marks an empty slot; a power of two many
};

inline uint32_t perfect_hash_slot(std::string_view path, const uint32_t* displacements, size_t buckets,
                                  size_t slots) {
    uint32_t d = displacements[asset_path_hash(path, kBucketSeed) & (buckets - 1)];
    return asset_path_hash(path, d) & static_cast<uint32_t>(slots - 1);
}

// The paths must be distinct.
inline std::optional<PerfectHash> find_perfect_hash(const std::vector<std::string_view>& paths) {
    size_t m = 2, b = 1;
    while (m < 2 * paths.size()) m <<= 1;
    while (b < paths.size()) b <<= 1;
    std::vector<std::vector<uint32_t>> buckets(b);
    for (uint32_t i = 0; i < paths.size(); ++i)
        buckets[asset_path_hash(paths[i], kBucketSeed) & (b - 1)].push_back(i);
    std::vector<uint32_t> order(b);
    for (uint32_t i = 0; i < b; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t x, uint32_t y) { return buckets[x].size() > buckets[y].size(); });
    PerfectHash ph{std::vector<uint32_t>(b, 0), std::vector<uint32_t>(m, 0)};
    std::vector<uint32_t> taken;
    for (uint32_t bucket : order) {
        if (buckets[bucket].empty()) break;
        bool placed = false;
        for (uint32_t d = 1; d < 1000000 && !placed; ++d) {
            taken.clear();
            bool clash = false;
            for (uint32_t i : buckets[bucket]) {
                uint32_t s = asset_path_hash(paths[i], d) & static_cast<uint32_t>(m - 1);
                if (ph.slots[s] != 0 || std::find(taken.begin(), taken.end(), s) != taken.end()) {
                    clash = true;
                    break;
                }
                taken.push_back(s);
            }
            if (clash) continue;
            for (size_t k = 0; k < taken.size(); ++k) ph.slots[taken[k]] = buckets[bucket][k] + 1;
            ph.displacements[bucket] = d;
            placed = true;
        }
        if (!placed) return std::nullopt;
    }
    return ph;
}

}  // namespace sk::host
