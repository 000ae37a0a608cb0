#include "base/atomic_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sk {

namespace fs = std::filesystem;

std::string describe_errno(int code) {
    switch (code) {
        case ENOENT: return "Datei oder Ordner nicht gefunden";
        case EACCES:
        case EPERM: return "Zugriff verweigert";
        case EEXIST: return "Datei existiert bereits";
        case ENOTDIR: return "ein Teil des Pfads ist kein Ordner";
        case EISDIR: return "ist ein Ordner";
        case ELOOP: return "symbolische Verknüpfung wird nicht verfolgt";
        case ENOSPC: return "kein Speicherplatz mehr auf dem Datenträger";
        case EDQUOT: return "Speicherkontingent erschöpft";
        case EROFS: return "Dateisystem ist schreibgeschützt";
        case EIO: return "Ein-/Ausgabefehler des Datenträgers";
        case ENAMETOOLONG: return "Dateiname ist zu lang";
        case EMFILE:
        case ENFILE: return "zu viele geöffnete Dateien";
        case EBUSY: return "Datei wird gerade verwendet";
        case EXDEV: return "Ziel liegt auf einem anderen Dateisystem";
        case EFBIG: return "Datei ist zu groß";
        case 0: return "unbekannter Fehler";
        default: return std::string("Systemfehler: ") + std::strerror(code);
    }
}

IoError io_error(int code, const fs::path& path) {
    return IoError{code, false, describe_errno(code) + " (" + path.string() + ")"};
}

namespace {

std::string random_suffix() {
    unsigned char bytes[6];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Without entropy the process id and a counter still keep concurrent writers apart.
            static unsigned counter = 0;
            unsigned v = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
            std::memcpy(bytes, &v, sizeof v);
            bytes[4] = static_cast<unsigned char>(counter);
            bytes[5] = static_cast<unsigned char>(counter >> 8);
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

fs::path folder_of(const fs::path& target) {
    fs::path dir = target.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

void flush_folder(const fs::path& dir) {
    // Best effort: the rename has already replaced the target, so a folder that cannot be flushed
    // (some network file systems refuse fsync on folders) must not turn the save into a failure.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    (void)::fsync(dfd);
    ::close(dfd);
}

}  // namespace

Result<AtomicFile, IoError> AtomicFile::create(const fs::path& target) {
    fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..") return Err{io_error(EISDIR, target)};
    fs::path dir = folder_of(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path temp = dir / (name.string() + "." + random_suffix() + ".tmp");
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return AtomicFile(fd, std::move(temp), target);
        if (errno == EINTR || errno == EEXIST) continue;
        return Err{io_error(errno, temp)};
    }
    return Err{io_error(EEXIST, dir / (name.string() + ".tmp"))};
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(other.fd_), temp_(std::move(other.temp_)), target_(std::move(other.target_)) {
    other.fd_ = -1;
    other.temp_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        abandon();
        fd_ = other.fd_;
        temp_ = std::move(other.temp_);
        target_ = std::move(other.target_);
        other.fd_ = -1;
        other.temp_.clear();
    }
    return *this;
}

AtomicFile::~AtomicFile() { abandon(); }

void AtomicFile::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

Result<void, IoError> AtomicFile::write(std::string_view bytes) {
    return write(bytes.data(), bytes.size());
}

Result<void, IoError> AtomicFile::write(const void* data, std::size_t size) {
    if (fd_ < 0) return Err{io_error(EBADF, temp_)};
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err{io_error(errno, temp_)};
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

Result<void, IoError> AtomicFile::commit() {
    if (fd_ < 0 || temp_.empty()) return Err{io_error(EBADF, temp_)};
    if (::fsync(fd_) != 0) {
        IoError e = io_error(errno, temp_);
        abandon();
        return Err{std::move(e)};
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        IoError e = io_error(errno, temp_);
        abandon();
        return Err{std::move(e)};
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        IoError e = io_error(errno, target_);
        abandon();
        return Err{std::move(e)};
    }
    temp_.clear();
    flush_folder(folder_of(target_));
    return {};
}

Result<void, IoError> write_file_atomic(const fs::path& target, std::string_view bytes) {
    auto file = AtomicFile::create(target);
    if (!file) return Err{std::move(file).error()};
    SK_TRY(file->write(bytes));
    return file->commit();
}

Result<std::string, IoError> read_file_limited(const fs::path& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Err{io_error(errno, path)};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        IoError e = io_error(errno, path);
        ::close(fd);
        return Err{std::move(e)};
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Err{io_error(EISDIR, path)};
    }
    auto too_large = [&] {
        ::close(fd);
        return IoError{EFBIG, true, "Datei ist größer als " + std::to_string(limit) + " Bytes (" +
                                        path.string() + ")"};
    };
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > limit) return Err{too_large()};
    std::string out;
    out.reserve(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            IoError e = io_error(errno, path);
            ::close(fd);
            return Err{std::move(e)};
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > limit) return Err{too_large()};
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace sk
