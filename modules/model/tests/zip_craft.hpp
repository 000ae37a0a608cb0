/*
 * Assembles a zip archive in memory from a list of entries. For each entry craft_zip appends a
 * local header and payload to one string and the matching directory record to another, then joins
 * them and adds the end record. The little-endian put helpers write the numbers and raw_deflate
 * compresses payloads on request. The declared size and the encryption flag touch only the
 * headers, so they can contradict the data.
 */
#pragma once
// Builds small zip archives byte by byte for tests, including ones no zip tool would make: a
// central directory may declare any uncompressed size, so size limits are tested without
// gigabyte files.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk::files::testkit {

struct CraftEntry {
    std::string name;
    std::string data;  // uncompressed content
    bool deflate = false;
    // Goes into both headers, while the checksum and payload still come from data. Without
    // zip64_sizes only its low 32 bits are written.
    std::optional<std::uint64_t> declared_size;  // uncompressed size to declare, if not the real one
    bool zip64_sizes = false;                    // declare the sizes in a zip64 extra field
    bool encrypted = false;                      // sets the encryption flag (data stay plain)
};

// Low byte first, as zip requires: 0x04034b50 through put32 becomes 50 4B 03 04. Higher bits of v
// are dropped silently.
inline void put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
inline void put64(std::string& s, std::uint64_t v) {
    put32(s, static_cast<std::uint32_t>(v));
    put32(s, static_cast<std::uint32_t>(v >> 32));
}

inline std::string raw_deflate(std::string_view data) {
    z_stream z{};
    // Negative window bits give a bare deflate stream without zlib header and trailer, which is
    // what a zip entry holds.
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound makes room for the whole output, so one deflate call with Z_FINISH is enough.
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string craft_zip(const std::vector<CraftEntry>& entries) {
    std::string body;
    std::string central;
    for (const CraftEntry& e : entries) {
        const std::string payload = e.deflate ? raw_deflate(e.data) : e.data;
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        const std::uint64_t usize = e.declared_size.value_or(e.data.size());
        const std::uint16_t method = e.deflate ? 8 : 0;
        const std::uint16_t flags = e.encrypted ? 1 : 0;
        // Zip64 field: id 1, then a length of 16 for two 8-byte sizes, the uncompressed one first.
        // The 32-bit sizes are then all ones, which sends a reader here.
        std::string extra;
        if (e.zip64_sizes) {
            put16(extra, 1);
            put16(extra, 16);
            put64(extra, usize);
            put64(extra, payload.size());
        }
        const std::uint32_t usize32 = e.zip64_sizes ? 0xFFFFFFFFu : static_cast<std::uint32_t>(usize);
        const std::uint32_t csize32 =
            e.zip64_sizes ? 0xFFFFFFFFu : static_cast<std::uint32_t>(payload.size());
        // Must be taken before the local header is appended, since the directory record points to
        // the header's start.
        const std::uint32_t offset = static_cast<std::uint32_t>(body.size());

        put32(body, 0x04034b50);
        put16(body, e.zip64_sizes ? 45 : 20);
        put16(body, flags);
        put16(body, method);
        put16(body, 0);
        put16(body, 0x21);
        put32(body, crc);
        put32(body, csize32);
        put32(body, usize32);
        put16(body, static_cast<std::uint32_t>(e.name.size()));
        put16(body, static_cast<std::uint32_t>(extra.size()));
        body += e.name;
        body += extra;
        body += payload;

        put32(central, 0x02014b50);
        // The high byte 3 marks a Unix origin, so the upper half of the external attributes below
        // is read as a file mode.
        put16(central, 0x031E);
        put16(central, e.zip64_sizes ? 45 : 20);
        put16(central, flags);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, csize32);
        put32(central, usize32);
        put16(central, static_cast<std::uint32_t>(e.name.size()));
        put16(central, static_cast<std::uint32_t>(extra.size()));
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0100644u << 16);
        put32(central, offset);
        central += e.name;
        central += extra;
    }
    std::string out = body + central;
    // The directory starts right after the body, so body.size() is its offset. Counts are 16 bits
    // wide.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, static_cast<std::uint32_t>(body.size()));
    put16(out, 0);
    return out;
}

}  // namespace sk::files::testkit
