/*
 * Serves bundle files from a table of brotli streams through a perfect hash. find() turns a path
 * into an entry and read() inflates that entry, checking it against the recorded size. The tables
 * are either borrowed spans that must outlive the set or, after from_sources(), spans over the
 * set's own vectors. Lookup and reading change nothing in the set.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>

#include "shell/perfect_hash.hpp"

namespace sk::host {

EmbeddedAssetSet::EmbeddedAssetSet(std::span<const AssetEntry> entries, std::span<const uint32_t> slots,
                                   std::span<const uint32_t> displacements)
    : entries_(entries), slots_(slots), displacements_(displacements) {}

const AssetEntry* EmbeddedAssetSet::find(std::string_view path) const {
    if (slots_.empty() || displacements_.empty()) return nullptr;
    // Slots hold the entry's index plus one, so 0 marks an empty slot and 1 means entries_[0].
    uint32_t slot =
        slots_[perfect_hash_slot(path, displacements_.data(), displacements_.size(), slots_.size())];
    if (slot == 0) return nullptr;
    const AssetEntry& e = entries_[slot - 1];
    // The hash sends unknown paths to some slot as well, so only this comparison tells a hit from
    // a stranger.
    return e.path == path ? &e : nullptr;
}

Result<std::string, std::string> EmbeddedAssetSet::read(const AssetEntry& entry) const {
    return brotli_decompress({entry.data, entry.compressed_size}, entry.size);
}

EmbeddedAssetSet EmbeddedAssetSet::from_sources(const std::vector<AssetSource>& files) {
    EmbeddedAssetSet set;
    // Each file takes two strings: path at 2 * i, compressed content at 2 * i + 1. File 3
    // therefore uses 6 and 7.
    set.own_text_.reserve(files.size() * 2);
    std::vector<std::string_view> paths;
    for (const auto& f : files) {
        set.own_text_.push_back(f.path);
        set.own_text_.push_back(brotli_compress(f.content));
    }
    // A second loop, because the entries hold views into own_text_; taken while it was still
    // growing, they could dangle after a reallocation.
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& path = set.own_text_[2 * i];
        const std::string& packed = set.own_text_[2 * i + 1];
        set.own_entries_.push_back({path, asset_mime(path), reinterpret_cast<const uint8_t*>(packed.data()),
                                    packed.size(), files[i].content.size()});
        paths.push_back(path);
    }
    auto ph = find_perfect_hash(paths);
    // Without a hash the tables stay empty and find() returns null for every path, although
    // entries() still lists the files.
    if (ph) {
        set.own_slots_ = std::move(ph->slots);
        set.own_displacements_ = std::move(ph->displacements);
    }
    // Set last, once the vectors have their final size. Moving the set keeps these spans valid,
    // since a moved vector hands over its buffer.
    set.entries_ = set.own_entries_;
    set.slots_ = set.own_slots_;
    set.displacements_ = set.own_displacements_;
    return set;
}

std::string brotli_compress(std::string_view data) {
    size_t cap = BrotliEncoderMaxCompressedSize(data.size());
    if (cap == 0) cap = data.size() + 1024;
    std::string out(cap, '\0');
    size_t out_size = cap;
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const uint8_t*>(data.data()), &out_size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        // Even empty input compresses to at least one byte, so an empty result means failure, and
        // brotli_decompress rejects it as a stream.
        return {};
    }
    out.resize(out_size);
    return out;
}

Result<std::string, std::string> brotli_decompress(std::span<const uint8_t> stream, size_t expected_size) {
    // The size comes from our own build, never from the stream, so the buffer is bounded by it.
    std::string out(expected_size, '\0');
    // Goes in as the buffer's capacity and comes back as the bytes written. A longer stream fails
    // in the decoder, a shorter one fails the size comparison.
    size_t out_size = expected_size;
    BrotliDecoderResult r = BrotliDecoderDecompress(stream.size(), stream.data(), &out_size,
                                                    reinterpret_cast<uint8_t*>(out.data()));
    if (r != BROTLI_DECODER_RESULT_SUCCESS || out_size != expected_size) {
        return Err{std::string("eingebettete Datei ist beschädigt")};
    }
    return out;
}

std::string_view asset_mime(std::string_view path) {
    struct Row {
        std::string_view ext, mime;
    };
    static constexpr Row rows[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".map", "application/json"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // The dot is part of each ending, so "/a.mjs" does not match ".js", and "/a.js.map" matches
    // only ".map". Case counts: "/A.PNG" gets the fallback type. The returned views point at
    // literals, so entries may keep them.
    for (const Row& r : rows) {
        if (path.size() >= r.ext.size() && path.substr(path.size() - r.ext.size()) == r.ext) return r.mime;
    }
    return "application/octet-stream";
}

}  // namespace sk::host
