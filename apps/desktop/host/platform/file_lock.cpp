#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sk::platform {

namespace fs = std::filesystem;

OwnedFd& OwnedFd::operator=(OwnedFd&& o) noexcept {
    if (this != &o) {
        reset();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

void OwnedFd::reset() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

namespace {

struct flock whole_file(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // to the end, however far the file grows
    fl.l_pid = 0;  // required by the OFD commands
    return fl;
}

bool same_file(int fd, const fs::path& path) {
    struct stat a, b;
    if (::fstat(fd, &a) != 0 || ::lstat(path.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A regular file only: opening a FIFO or a device found in a shared folder must neither block nor
// touch the device. O_NONBLOCK is dropped again once the type is known.
int open_regular(const fs::path& path, int flags, int& error) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return -1;
    }
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

}  // namespace

LockAcquire acquire_file_lock(const fs::path& path) {
    LockAcquire out;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int error = 0;
        int fd = open_regular(path, O_RDWR | O_CREAT | O_NOFOLLOW, error);
        if (fd < 0) {
            out.kind = LockAcquire::Kind::Failed;
            out.error = error;
            return out;
        }
        OwnedFd owned(fd);
        struct flock fl = whole_file(F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            int e = errno;
            if (e == EAGAIN || e == EACCES) {
                out.kind = LockAcquire::Kind::Busy;
                return out;
            }
            out.kind = LockAcquire::Kind::Failed;
            out.error = e;
            return out;
        }
        if (same_file(fd, path)) {
            out.kind = LockAcquire::Kind::Acquired;
            out.fd = std::move(owned);
            return out;
        }
        // The former holder removed the file between our open and our lock: try the new one.
    }
    out.kind = LockAcquire::Kind::Busy;
    return out;
}

LockProbe probe_file_lock(const fs::path& path) {
    int error = 0;
    int fd = open_regular(path, O_RDONLY | O_NOFOLLOW, error);
    if (fd < 0) return error == ENOENT ? LockProbe::NoFile : LockProbe::Unusable;
    OwnedFd owned(fd);
    struct flock fl = whole_file(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return LockProbe::Held;
    return fl.l_type == F_UNLCK ? LockProbe::Free : LockProbe::Held;
}

void release_and_unlink(OwnedFd& fd, const fs::path& path) {
    if (!fd) return;
    if (same_file(fd.get(), path)) ::unlink(path.c_str());
    fd.reset();
}

ReadOutcome read_regular_file(const fs::path& path, std::size_t limit, Links links) {
    ReadOutcome out;
    int error = 0;
    int fd = open_regular(path, O_RDONLY | (links == Links::Refuse ? O_NOFOLLOW : 0), error);
    if (fd < 0) {
        out.error = error;
        return out;
    }
    OwnedFd owned(fd);
    // Read straight into the answer in large pieces, room made once for what the file holds now
    // (within the limit): a plan of tens of megabytes in small pieces, copied each time the answer
    // grows, takes several times as long.
    std::string& bytes = out.bytes;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), limit) + 1);
    constexpr std::size_t kPiece = 1u << 20;
    for (;;) {
        const std::size_t at = bytes.size();
        // Within the room made while there is some; one byte beyond the limit is asked for too: it
        // tells a file that is larger.
        std::size_t want = bytes.capacity() > at ? std::min(kPiece, bytes.capacity() - at) : kPiece;
        if (limit - at < want) want = limit - at + 1;
        bytes.resize(at + want);
        ssize_t n = ::read(fd, bytes.data() + at, want);
        if (n < 0) {
            bytes.resize(at);
            if (errno == EINTR) continue;
            out.error = errno;
            bytes.clear();
            return out;
        }
        bytes.resize(at + static_cast<std::size_t>(n));
        if (n == 0) break;
        if (bytes.size() > limit) {
            out.error = EFBIG;
            bytes.clear();
            return out;
        }
    }
    out.ok = true;
    return out;
}

}  // namespace sk::platform
