#include "model/files/zip_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "base/atomic_file.hpp"

namespace sk::files {

namespace {

zip_t* Z(void* p) { return static_cast<zip_t*>(p); }

std::string describe_zip_error(zip_error_t* e) {
    switch (zip_error_code_zip(e)) {
        case ZIP_ER_NOZIP:
            return "kein Zip-Archiv";
        case ZIP_ER_INCONS:
            return "Zip-Archiv ist in sich widersprüchlich";
        case ZIP_ER_CRC:
            return "Prüfsumme stimmt nicht";
        case ZIP_ER_EOF:
            return "Zip-Archiv endet vorzeitig";
        case ZIP_ER_MEMORY:
            return "nicht genug Arbeitsspeicher";
        case ZIP_ER_COMPNOTSUPP:
            return "Kompressionsverfahren wird nicht unterstützt";
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
            return "verschlüsselter Eintrag";
        case ZIP_ER_ZLIB:
            return "Daten sind beschädigt";
        case ZIP_ER_READ:
        case ZIP_ER_SEEK: {
            int sys = zip_error_code_system(e);
            return sys ? "Lesefehler: " + describe_errno(sys) : "Lesefehler";
        }
        default:
            return std::string("Fehler im Zip-Archiv (") + zip_error_strerror(e) + ")";
    }
}

Result<std::unique_ptr<ZipReader>, PlanFileError> fail_open(zip_error_t* e) {
    PlanFileError err = PlanFileError::invalid(describe_zip_error(e));
    zip_error_fini(e);
    return Err{std::move(err)};
}

// Entries are found by name, so an archive that holds one name twice could show one reader the
// first and another reader the second: such a file is refused rather than read either way.
Result<void, PlanFileError> check_names_unique(zip_t* za) {
    const zip_int64_t n = zip_get_num_entries(za, 0);
    std::unordered_set<std::string_view> seen;
    seen.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!name) continue;  // no readable name: no lookup can reach it either
        if (!seen.insert(name).second) {
            return Err{PlanFileError::invalid("der Eintrag \u201e" + std::string(name) +
                                              "\u201c kommt mehrfach vor")};
        }
    }
    return {};
}

}  // namespace

Result<std::unique_ptr<ZipReader>, PlanFileError> ZipReader::open_file(const std::filesystem::path& path) {
    // Read-only and without any lock, so other programs may keep reading, writing or deleting it.
    // O_NONBLOCK keeps a named pipe in place of the file from blocking the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Err{PlanFileError::io(io_error(errno, path).message)};
    struct stat st {};
    const bool stat_failed = ::fstat(fd, &st) != 0;
    if (stat_failed || !S_ISREG(st.st_mode)) {
        IoError e = stat_failed           ? io_error(errno, path)
                    : S_ISDIR(st.st_mode) ? io_error(EISDIR, path)
                                          : not_regular_file_error(path);
        ::close(fd);
        return Err{PlanFileError::io(std::move(e.message))};
    }
    FILE* fp = ::fdopen(fd, "rb");
    if (!fp) {
        int code = errno;
        ::close(fd);
        return Err{PlanFileError::io(io_error(code, path).message)};
    }
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_filep_create(fp, 0, -1, &err);
    if (!src) {
        std::fclose(fp);
        return fail_open(&err);
    }
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!za) {
        zip_source_free(src);  // closes the file
        return fail_open(&err);
    }
    zip_error_fini(&err);
    if (auto unique = check_names_unique(za); !unique) {
        zip_discard(za);
        return Err{std::move(unique).error()};
    }
    std::unique_ptr<ZipReader> r(new ZipReader());
    r->zip_ = za;
    r->archive_size_ = static_cast<std::uint64_t>(st.st_size);
    return r;
}

Result<std::unique_ptr<ZipReader>, PlanFileError> ZipReader::open_bytes(std::string_view bytes) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (!src) return fail_open(&err);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!za) {
        zip_source_free(src);
        return fail_open(&err);
    }
    zip_error_fini(&err);
    if (auto unique = check_names_unique(za); !unique) {
        zip_discard(za);
        return Err{std::move(unique).error()};
    }
    std::unique_ptr<ZipReader> r(new ZipReader());
    r->zip_ = za;
    r->archive_size_ = bytes.size();
    return r;
}

ZipReader::~ZipReader() {
    if (zip_) zip_discard(Z(zip_));
}

std::optional<ZipReader::Entry> ZipReader::find(std::string_view name) const {
    const std::string n(name);
    if (n.size() != name.size()) return std::nullopt;  // an embedded NUL never names an entry
    zip_int64_t idx = zip_name_locate(Z(zip_), n.c_str(), ZIP_FL_ENC_RAW);
    if (idx < 0) return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(Z(zip_), static_cast<zip_uint64_t>(idx), ZIP_FL_ENC_RAW, &st) != 0) {
        return std::nullopt;
    }
    const zip_uint64_t need = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((st.valid & need) != need) return std::nullopt;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        return std::nullopt;
    }
    // Only the two methods plan files use; other decompressors stay out of reach of crafted files.
    if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) return std::nullopt;
    return Entry{static_cast<std::uint64_t>(idx), st.size, st.comp_size, st.comp_method == ZIP_CM_DEFLATE};
}

Result<std::string, PlanFileError> ZipReader::read(const Entry& entry, std::uint64_t cap) {
    zip_file_t* f = zip_fopen_index(Z(zip_), entry.index, 0);
    if (!f) {
        zip_error_t* e = zip_get_error(Z(zip_));
        std::string msg = describe_zip_error(e);
        zip_error_clear(Z(zip_));
        return Err{PlanFileError::io(msg)};
    }
    const std::uint64_t want = std::min(entry.declared_size, cap);
    // Reserve once for the declared size, but never more than the compressed data can give:
    // deflate expands by at most about 1032:1, and a stored entry not at all.
    std::uint64_t plausible = entry.deflated ? entry.compressed_size * 1032 + 65536 : entry.compressed_size;
    std::string out;
    out.reserve(static_cast<std::size_t>(std::min({want, plausible, budget_})));
    char buf[65536];
    PlanFileError fault = PlanFileError::io("");
    bool failed = false;
    for (;;) {
        // One byte past what is wanted tells an entry that is longer than it declares.
        std::uint64_t room = want - out.size() + (want < cap && out.size() <= want ? 1 : 0);
        if (room == 0) break;
        zip_int64_t n = zip_fread(f, buf, std::min<std::uint64_t>(sizeof buf, room));
        if (n < 0) {
            fault = PlanFileError::io(describe_zip_error(zip_file_get_error(f)));
            failed = true;
            break;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::uint64_t>(n) > want) {
            fault = PlanFileError::io("Eintrag ist länger als angegeben");
            failed = true;
            break;
        }
        if (static_cast<std::uint64_t>(n) > budget_) {
            fault = PlanFileError::io("Datei entpackt mehr Daten als erlaubt");
            failed = true;
            break;
        }
        budget_ -= static_cast<std::uint64_t>(n);
        out.append(buf, static_cast<std::size_t>(n));
    }
    zip_fclose(f);
    if (failed) return Err{std::move(fault)};
    if (out.size() < want) return Err{PlanFileError::io("Eintrag ist kürzer als angegeben")};
    return out;
}

}  // namespace sk::files
