#pragma once
// Reads entries of a zip archive by their exact names, with a size cap on every read and a
// budget for everything one reader inflates, so that a small crafted file cannot demand more
// memory than its limits allow.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/files/plan_file_error.hpp"

namespace sk::files {

class ZipReader {
  public:
    struct Entry {
        std::uint64_t index = 0;
        std::uint64_t declared_size = 0;  // uncompressed, from the central directory
        std::uint64_t compressed_size = 0;
        bool deflated = false;
    };

    // Io when the file cannot be opened, Invalid with the zip reader's description otherwise.
    static Result<std::unique_ptr<ZipReader>, PlanFileError> open_file(const std::filesystem::path& path);
    // The bytes must outlive the reader.
    static Result<std::unique_ptr<ZipReader>, PlanFileError> open_bytes(std::string_view bytes);
    ~ZipReader();

    // A stored or deflated, unencrypted entry of exactly this name; nothing otherwise.
    std::optional<Entry> find(std::string_view name) const;

    // At most `cap` bytes of the entry (the rest is not inflated). An entry that yields more bytes
    // than it declares, or a damaged one, fails with Io. Every byte read counts against the
    // budget; a read beyond it fails with Io as well.
    Result<std::string, PlanFileError> read(const Entry& entry, std::uint64_t cap);

    void set_budget(std::uint64_t bytes) { budget_ = bytes; }
    // The size of the whole archive in bytes.
    std::uint64_t archive_size() const { return archive_size_; }

  private:
    ZipReader() = default;
    void* zip_ = nullptr;
    std::uint64_t archive_size_ = 0;
    std::uint64_t budget_ = UINT64_MAX;
};

}  // namespace sk::files
