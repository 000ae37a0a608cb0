#pragma once
// Exclusive file locks that end with their holder: open-file-description locks (fcntl F_OFD_SETLK)
// on a lock file. They are not inherited in a way that outlives the holder and two descriptors opened
// apart exclude each other even inside one process, which is what a lock per window needs.

#include <filesystem>
#include <string>

namespace sk::platform {

// An open descriptor that is closed with its owner; closing it gives up any lock taken through it.
class OwnedFd {
  public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(OwnedFd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    OwnedFd& operator=(OwnedFd&& o) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset();

  private:
    int fd_ = -1;
};

struct LockAcquire {
    enum class Kind { Acquired, Busy, Failed };
    Kind kind = Kind::Failed;
    OwnedFd fd;     // Acquired: the open, locked lock file
    int error = 0;  // Failed: errno
};

// Opens the lock file for reading and writing (created when missing, content kept; a link or a file
// that is not a regular file is refused) and takes an exclusive lock over all of it without waiting.
// Busy when another open file description holds a lock on it. A lock won on a file that its holder
// unlinked meanwhile does not count: the open is repeated on the file that the path now names.
LockAcquire acquire_file_lock(const std::filesystem::path& path);

enum class LockProbe { NoFile, Free, Held, Unusable };
// Whether someone holds a lock on the file, tested without creating it and without taking a lock.
LockProbe probe_file_lock(const std::filesystem::path& path);

// Gives up a lock and removes its file: the path is unlinked while the lock is still held (and only
// when it still names the locked file), then the descriptor is closed.
void release_and_unlink(OwnedFd& fd, const std::filesystem::path& path);

// Reads a regular file of at most `limit` bytes, never waiting on a FIFO or device that stands in
// its place. Files in shared folders are read without following a link; the user's own files may
// be links the user made. Fails with errno (EFBIG above the limit).
enum class Links { Follow, Refuse };
struct ReadOutcome {
    bool ok = false;
    int error = 0;
    std::string bytes;
};
ReadOutcome read_regular_file(const std::filesystem::path& path, std::size_t limit, Links links);

}  // namespace sk::platform
