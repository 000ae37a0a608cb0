#pragma once
// The user interface compiled into the program: each file brotli-compressed, found by its exact path
// ("/index.html", "/assets/index-….js") and decompressed when the web view asks for it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace sk::host {

struct AssetEntry {
    std::string_view path;  // absolute within the bundle, beginning with "/"
    std::string_view mime;
    const uint8_t* data = nullptr;  // brotli stream
    size_t compressed_size = 0;
    size_t size = 0;  // decompressed
};

// A file as the build hands it over, before compression.
struct AssetSource {
    std::string path;
    std::string content;
};

class EmbeddedAssetSet {
  public:
    EmbeddedAssetSet() = default;
    // Entries point into the set's own storage, so it moves but never copies.
    EmbeddedAssetSet(const EmbeddedAssetSet&) = delete;
    EmbeddedAssetSet& operator=(const EmbeddedAssetSet&) = delete;
    EmbeddedAssetSet(EmbeddedAssetSet&&) = default;
    EmbeddedAssetSet& operator=(EmbeddedAssetSet&&) = default;
    // Over tables that outlive the set (the generated ones).
    EmbeddedAssetSet(std::span<const AssetEntry> entries, std::span<const uint32_t> slots,
                     std::span<const uint32_t> displacements);

    // The bundle the build compiled in: the built user interface, or our stand-in page without one.
    static EmbeddedAssetSet compiled_in();
    // Compresses the given files now; for tests and tools.
    static EmbeddedAssetSet from_sources(const std::vector<AssetSource>& files);

    const AssetEntry* find(std::string_view path) const;
    // The decompressed content; fails only on a damaged stream.
    Result<std::string, std::string> read(const AssetEntry& entry) const;
    size_t size() const { return entries_.size(); }
    std::span<const AssetEntry> entries() const { return entries_; }
    // Hashes of inline scripts that the page policy would have to allow; the bundle has none.
    const std::vector<std::string>& inline_script_hashes() const { return inline_hashes_; }

  private:
    std::span<const AssetEntry> entries_;
    std::span<const uint32_t> slots_;
    std::span<const uint32_t> displacements_;
    std::vector<std::string> inline_hashes_;
    // Storage for sets built at run time.
    std::vector<AssetEntry> own_entries_;
    std::vector<uint32_t> own_slots_;
    std::vector<uint32_t> own_displacements_;
    std::vector<std::string> own_text_;
};

// Brotli helpers shared with the build tool.
std::string brotli_compress(std::string_view data);
Result<std::string, std::string> brotli_decompress(std::span<const uint8_t> stream, size_t expected_size);

// The content type of a bundle file by its name's ending.
std::string_view asset_mime(std::string_view path);

}  // namespace sk::host
