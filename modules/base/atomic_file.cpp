#include "base/atomic_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
        case EBUSY:
        case ETXTBSY: return "Datei wird gerade verwendet";
        case EXDEV: return "Ziel liegt auf einem anderen Dateisystem";
        case EFBIG: return "Datei ist zu groß";
        // Our own checks give EINVAL for a path that names no file or no ordinary one; the system
        // gives it for names a file system cannot hold (a colon on a memory stick) and for
        // operations a file does not allow.
        case EINVAL: return "ungültiger Dateiname oder keine gewöhnliche Datei";
        case ENXIO:
        case ENODEV: return "Gerät nicht vorhanden";
        case ENOMEM: return "nicht genug Arbeitsspeicher";
        case EAGAIN: return "Datei ist vorübergehend nicht verfügbar";
        case EINTR: return "Vorgang wurde unterbrochen";
        case EOPNOTSUPP: return "Vorgang wird vom Dateisystem nicht unterstützt";
        case ENOTEMPTY: return "Ordner ist nicht leer";
        case EMLINK: return "zu viele Verknüpfungen";
        case EOVERFLOW: return "Datei ist für das System zu groß";
        case ESTALE: return "Netzwerkdatei ist nicht mehr gültig (Freigabe neu verbinden)";
        case ETIMEDOUT: return "Zeitüberschreitung";
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ENETUNREACH: return "Netzwerk oder Server nicht erreichbar";
        case ECONNREFUSED: return "Verbindung abgelehnt";
        case ECONNRESET:
        case ECONNABORTED:
        case EPIPE: return "Verbindung wurde unterbrochen";
        case ENOLCK: return "keine Dateisperren verfügbar";
        case ECANCELED: return "Vorgang wurde abgebrochen";
        case 0: return "unbekannter Fehler";
        // Anything rarer keeps the system's own words, behind German ones.
        default: return "Systemfehler " + std::to_string(code) + " (" + std::strerror(code) + ")";
    }
}

IoError not_regular_file_error(const fs::path& path) {
    return IoError{EINVAL, false, "ist keine gewöhnliche Datei (" + path.string() + ")"};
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

// A temporary file's writer holds an open-file-description lock on it from creation until the
// file has been renamed into place. Locks of this kind end with the process that holds them, so an
// unlocked temporary file of our name pattern was left by a writer that was killed. The cleaner
// takes the same lock before it unlinks, so a writer and a cleaner can never both have the file.
bool lock_whole_file(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file a save replaces. A link stays a link: the file it leads to gets the new content. A link
// that another user made is followed only to a file that is not ours, so that a link planted in a
// shared folder cannot turn a save into the overwriting of the saver's own files elsewhere.
Result<fs::path, IoError> write_target(const fs::path& target) {
    fs::path at = target;
    bool foreign_link = false;
    for (int hop = 0;; ++hop) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hop == 40) return Err{io_error(ELOOP, target)};
        if (st.st_uid != ::geteuid()) foreign_link = true;
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
        if (n < 0) return Err{io_error(errno, at)};
        if (static_cast<std::size_t>(n) >= to.size()) return Err{io_error(ENAMETOOLONG, at)};
        to.resize(static_cast<std::size_t>(n));
        fs::path next(to);
        at = next.is_absolute() ? next : folder_of(at) / next;
    }
    if (foreign_link) {
        struct stat st;
        if (::stat(at.c_str(), &st) != 0 || st.st_uid == ::geteuid()) return Err{io_error(ELOOP, target)};
    }
    return at;
}

// "<name>.<12 lower-case hex digits>.tmp": the names AtomicFile gives its temporary files.
bool is_our_temporary_name(std::string_view name) {
    constexpr std::string_view kExt = ".tmp";
    constexpr std::size_t kDigits = 12;
    if (name.size() < 1 + 1 + kDigits + kExt.size()) return false;
    if (name.substr(name.size() - kExt.size()) != kExt) return false;
    std::string_view digits = name.substr(name.size() - kExt.size() - kDigits, kDigits);
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return name[name.size() - kExt.size() - kDigits - 1] == '.';
}

// The list of extended attribute names of a file, or the value of one: the size is asked first and
// asked again when the attribute grew meanwhile (the kernel caps both at 64 KiB).
template <class Read>
Result<std::string, int> read_sized(Read read) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        ssize_t n = read(nullptr, 0);
        if (n < 0) return Err{errno};
        std::string buf(static_cast<std::size_t>(n), '\0');
        if (n == 0) return buf;
        ssize_t got = read(buf.data(), buf.size());
        if (got >= 0) {
            buf.resize(static_cast<std::size_t>(got));
            return buf;
        }
        if (errno != ERANGE) return Err{errno};
    }
    return Err{ERANGE};
}

// What a file server sets on a plan besides its mode and group: the POSIX ACL (stored as the
// attribute "system.posix_acl_access") and the users' own attributes ("user.*"). The other name
// spaces belong to the system (security labels are given anew) or to the administrator.
bool carried_attribute(std::string_view name) {
    return name.substr(0, 5) == "user." || name == "system.posix_acl_access";
}

// Gives the new file the ACL and user attributes of the file it replaces, so that colleagues keep
// their access on a share managed by ACLs. A file system without attributes has none to carry.
Result<void, IoError> carry_attributes(const fs::path& from, int to, const fs::path& named) {
    auto fail = [&](int code) {
        return IoError{code, false,
                       "Zugriffsrechte (ACL) und erweiterte Attribute der bisherigen Datei lassen sich nicht "
                       "übernehmen: " +
                           describe_errno(code) + " (" + named.string() + ")"};
    };
    auto names =
        read_sized([&](char* buf, std::size_t size) { return ::listxattr(from.c_str(), buf, size); });
    if (!names) {
        if (names.error() == ENOTSUP || names.error() == ENOSYS) return {};
        return Err{fail(names.error())};
    }
    std::string_view list = *names;
    while (!list.empty()) {
        std::size_t end = list.find('\0');
        std::string name(list.substr(0, end));
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (!carried_attribute(name)) continue;
        auto value = read_sized(
            [&](char* buf, std::size_t size) { return ::getxattr(from.c_str(), name.c_str(), buf, size); });
        if (!value) {
            if (value.error() == ENODATA) continue;  // removed meanwhile
            return Err{fail(value.error())};
        }
        if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return Err{fail(errno)};
    }
    return {};
}

}  // namespace

void remove_stale_temporary_files(const fs::path& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    DIR* d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return;
    }
    while (struct dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (!is_our_temporary_name(name)) continue;
        // Only regular files are opened: a device or a FIFO of that name is none of ours.
        struct stat before;
        if (::fstatat(dfd, name, &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode)) continue;
        int fd = ::openat(dfd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened;
        if (::fstat(fd, &opened) == 0 && same_inode(before, opened) && lock_whole_file(fd)) {
            struct stat now;
            // Unlinked while the lock is ours, and only while the name still means this file.
            if (::fstatat(dfd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && same_inode(now, opened))
                (void)::unlinkat(dfd, name, 0);
        }
        ::close(fd);
    }
    ::closedir(d);
}

Result<AtomicFile, IoError> AtomicFile::create(const fs::path& requested) {
    fs::path name = requested.filename();
    if (name.empty() || name == "." || name == "..") return Err{io_error(EISDIR, requested)};
    auto resolved = write_target(requested);
    if (!resolved) return Err{std::move(resolved).error()};
    const fs::path target = std::move(resolved).value();
    name = target.filename();
    if (name.empty() || name == "." || name == "..") return Err{io_error(EISDIR, requested)};
    fs::path dir = folder_of(target);
    remove_stale_temporary_files(dir);
    // The replacement keeps what the team set on the file it replaces: its permission bits and,
    // where the user may give it, its group. A new file gets the usual mode under the umask.
    struct stat old {};
    const bool replaces = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path temp = dir / (name.string() + "." + random_suffix() + ".tmp");
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EINTR || errno == EEXIST) continue;
            return Err{io_error(errno, requested)};
        }
        // A cleaner of another process may have taken the brand-new file for a stale one between
        // the open and the lock; then it is gone or going, and another name is tried. A file
        // system without such locks leaves the file unlocked, and the cleaners leave it alone.
        const bool locked = lock_whole_file(fd);
        const bool contested = !locked && (errno == EAGAIN || errno == EACCES);
        struct stat mine, named;
        const bool still_ours = ::fstat(fd, &mine) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
                                same_inode(mine, named);
        if (contested || !still_ours) {
            ::close(fd);
            continue;
        }
        if (replaces) {
            if (old.st_gid != mine.st_gid) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
            (void)::fchmod(fd, old.st_mode & 0777);
            // After the mode: an ACL sets the group bits to its mask.
            if (auto carried = carry_attributes(target, fd, requested); !carried) {
                ::close(fd);
                ::unlink(temp.c_str());
                return Err{std::move(carried).error()};
            }
        }
        return AtomicFile(fd, std::move(temp), target, requested);
    }
    return Err{io_error(EEXIST, requested)};
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(other.fd_),
      temp_(std::move(other.temp_)),
      target_(std::move(other.target_)),
      named_(std::move(other.named_)) {
    other.fd_ = -1;
    other.temp_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        abandon();
        fd_ = other.fd_;
        temp_ = std::move(other.temp_);
        target_ = std::move(other.target_);
        named_ = std::move(other.named_);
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
    if (fd_ < 0) return Err{io_error(EBADF, named_)};
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err{io_error(errno, named_)};
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

Result<void, IoError> AtomicFile::commit() {
    if (fd_ < 0 || temp_.empty()) return Err{io_error(EBADF, named_)};
    if (::fsync(fd_) != 0) {
        IoError e = io_error(errno, named_);
        abandon();
        return Err{std::move(e)};
    }
    // Renamed while still open and locked, so that no cleaner can take it for a stale file; the
    // data are on the disk already, and closing what is now the target cannot lose them.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        IoError e = io_error(errno, named_);
        abandon();
        return Err{std::move(e)};
    }
    temp_.clear();
    ::close(fd_);
    fd_ = -1;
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
    // O_NONBLOCK until the type is known: a named pipe chosen in place of a file would otherwise hold
    // the open, and the worker behind it, until some writer comes along.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Err{io_error(errno, path)};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        IoError e = io_error(errno, path);
        ::close(fd);
        return Err{std::move(e)};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Err{S_ISDIR(st.st_mode) ? io_error(EISDIR, path) : not_regular_file_error(path)};
    }
    if (int fl = ::fcntl(fd, F_GETFL); fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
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
