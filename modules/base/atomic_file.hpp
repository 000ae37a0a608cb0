#pragma once
// Files on disk are replaced in one step: the bytes go to a temporary file of a unique name ending
// ".tmp" in the target's folder, are flushed, and the temporary file is renamed over the target.
// A failure at any point removes the temporary file and leaves the target as it was. The
// replacement keeps the mode, group, POSIX ACL and user attributes ("user.*") of the file it
// replaces, and a target that is a symbolic link keeps being one: the file it leads to is replaced.
// Further hard links of the old file keep the old content. A writer keeps its temporary file locked
// until the rename, so the temporary files that killed writers leave behind can be told apart and
// are removed the next time something is written into their folder.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sk {

// An input or output failure with a complete German description (cause and path).
struct IoError {
    int code = 0;             // errno, 0 when the failure has no system cause
    bool too_large = false;   // set by read_file_limited when the file exceeds its limit
    std::string message;
};

// German description of an errno value ("Zugriff verweigert", ...).
std::string describe_errno(int code);
// "<description> (<path>)".
IoError io_error(int code, const std::filesystem::path& path);
// A path that names a device, a pipe or a socket where a file was wanted (code EINVAL).
IoError not_regular_file_error(const std::filesystem::path& path);

// A temporary file that either becomes the target (commit) or disappears (destructor, abandon).
// Only one thread uses one AtomicFile.
class AtomicFile {
public:
    // Creates "<target name>.<12 hex digits>.tmp" beside the target with O_CREAT|O_EXCL|O_NOFOLLOW,
    // the target being the file that a link in its place leads to. Stale temporary files in that
    // folder are removed first.
    static Result<AtomicFile, IoError> create(const std::filesystem::path& target);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Appends bytes at the current position.
    Result<void, IoError> write(std::string_view bytes);
    Result<void, IoError> write(const void* data, std::size_t size);

    // The open descriptor, for writers that also seek (the zip writer patches local headers).
    int fd() const { return fd_; }
    const std::filesystem::path& temp_path() const { return temp_; }
    // The file that commit replaces (a link's destination where the path named a link).
    const std::filesystem::path& target() const { return target_; }
    // The path as the caller named the file: what failures name, since the temporary file is
    // nothing the user knows.
    const std::filesystem::path& named() const { return named_; }

    // Flushes the data to the disk, closes, renames over the target and flushes the folder.
    // On failure the temporary file is removed and the target is untouched.
    Result<void, IoError> commit();
    // Closes and removes the temporary file; the target is untouched.
    void abandon();

private:
    AtomicFile(int fd, std::filesystem::path temp, std::filesystem::path target, std::filesystem::path named)
        : fd_(fd), temp_(std::move(temp)), target_(std::move(target)), named_(std::move(named)) {}
    int fd_ = -1;
    std::filesystem::path temp_;
    std::filesystem::path target_;
    std::filesystem::path named_;
};

// Removes the temporary files of our name pattern in the folder that no writer holds any more:
// those of writers that were killed. Best effort; never fails.
void remove_stale_temporary_files(const std::filesystem::path& dir);

// Replaces the target with these bytes through an AtomicFile.
Result<void, IoError> write_file_atomic(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole regular file of at most `limit` bytes. The size is judged before reading and the
// read itself stops after limit + 1 bytes, so a file that grows meanwhile cannot exceed it.
// A file above the limit fails with too_large set.
Result<std::string, IoError> read_file_limited(const std::filesystem::path& path, std::size_t limit);

}  // namespace sk
