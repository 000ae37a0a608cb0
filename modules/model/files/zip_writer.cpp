/*
 * Builds a zip archive through minizip in the temporary file of an AtomicFile. Opening hands the
 * library a table of callbacks that share one Sink; entries then follow one at a time, either
 * stored whole in a single call or deflated piece by piece between begin and end. Finishing writes
 * the central directory but does not commit the file. The members in_entry_ and zip_ enforce this
 * order, and the first I/O fault kept in the sink stops later writes and seeks and takes
 * precedence over the library's own codes.
 */
#include "model/files/zip_writer.hpp"

#include <minizip/zip.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

namespace sk::files {

// The zip library writes and seeks through these functions on the AtomicFile's descriptor, so
// the archive goes into the temporary file that AtomicFile created, and the first I/O fault is
// kept with its German description.
struct ZipWriter::Sink {
    // Borrowed, not owned; used for writing, seeking and naming the file in errors.
    AtomicFile* file = nullptr;
    std::optional<IoError> failure;

    void fail(int code) {
        // Later faults are mostly consequences of the first, so they do not replace it.
        if (!failure) failure = io_error(code, file->named());
    }
};

namespace {

using Sink = ZipWriter::Sink;

// Opens nothing: the opaque pointer, which is the Sink, becomes the stream passed to the other
// callbacks. A null return would mean a failed open.
voidpf sink_open(voidpf opaque, const void*, int) { return opaque; }

// An archive created from scratch is never read back, so this only fills the slot in the table.
uLong sink_read(voidpf, voidpf, void*, uLong) { return 0; }

uLong sink_write(voidpf, voidpf stream, const void* buf, uLong size) {
    auto* s = static_cast<Sink*>(stream);
    // A count below the requested size is how the library learns of a failed write.
    if (s->failure) return 0;
    auto r = s->file->write(buf, size);
    if (!r) {
        s->failure = std::move(r).error();
        return 0;
    }
    return size;
}

ZPOS64_T sink_tell(voidpf, voidpf stream) {
    auto* s = static_cast<Sink*>(stream);
    if (s->failure) return static_cast<ZPOS64_T>(-1);
    // Asks the descriptor itself, so the position is right only while AtomicFile::write passes
    // bytes straight on without buffering them.
    off_t pos = ::lseek(s->file->fd(), 0, SEEK_CUR);
    if (pos < 0) {
        s->fail(errno);
        return static_cast<ZPOS64_T>(-1);
    }
    return static_cast<ZPOS64_T>(pos);
}

long sink_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<Sink*>(stream);
    if (s->failure) return -1;
    int whence = origin == ZLIB_FILEFUNC_SEEK_SET   ? SEEK_SET
                 : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                    : SEEK_CUR;
    // Needed because closing an entry goes back to its local header to fill in the checksum and
    // sizes, then returns to the end.
    if (::lseek(s->file->fd(), static_cast<off_t>(offset), whence) < 0) {
        s->fail(errno);
        return -1;
    }
    return 0;
}

// The descriptor belongs to the AtomicFile, which closes it when it commits or gives up.
int sink_close(voidpf, voidpf) { return 0; }

int sink_error(voidpf, voidpf stream) { return static_cast<Sink*>(stream)->failure ? 1 : 0; }

// The same date for every entry keeps the archive's bytes independent of when it is saved. It must
// not be 0, as the library would then build the date from the empty tmz_date instead.
zip_fileinfo fixed_date_info() {
    zip_fileinfo info{};
    // DOS date 0x0021 (1980-01-01) in the high half, DOS time 0x0000 in the low half.
    info.dosDate = 0x00210000UL;
    // A plain file with mode 0644 for readers that honour Unix attributes.
    info.external_fa = 0100644UL << 16;
    return info;
}

// "Made by" Unix, format version 2.0.
constexpr uLong kVersionMadeBy = (3u << 8) | 20u;

const char* describe_zip_code(int code) {
    switch (code) {
        case ZIP_ERRNO:
            return "Schreibfehler";
        case ZIP_PARAMERROR:
            return "ungültiger Parameter";
        case ZIP_BADZIPFILE:
            return "Archiv beschädigt";
        case ZIP_INTERNALERROR:
            return "interner Fehler";
        default:
            return "unbekannter Fehler";
    }
}

}  // namespace

Result<std::unique_ptr<ZipWriter>, PlanFileError> ZipWriter::open(AtomicFile& file) {
    std::unique_ptr<ZipWriter> w(new ZipWriter());
    // On the heap because the library keeps this pointer until zipClose.
    w->sink_ = std::make_unique<Sink>();
    w->sink_->file = &file;
    zlib_filefunc64_def funcs{};
    funcs.zopen64_file = sink_open;
    funcs.zread_file = sink_read;
    funcs.zwrite_file = sink_write;
    funcs.ztell64_file = sink_tell;
    funcs.zseek64_file = sink_seek;
    funcs.zclose_file = sink_close;
    funcs.zerror_file = sink_error;
    funcs.opaque = w->sink_.get();
    // The path is passed on to sink_open, which ignores it, so no second file is opened.
    w->zip_ = zipOpen2_64(file.temp_path().c_str(), APPEND_STATUS_CREATE, nullptr, &funcs);
    if (!w->zip_) {
        if (w->sink_->failure) return Err{PlanFileError::io(w->sink_->failure->message)};
        return Err{PlanFileError::invalid("Zip-Archiv konnte nicht begonnen werden")};
    }
    return w;
}

ZipWriter::~ZipWriter() {
    // An unfinished archive is only released here: its temporary file is removed by its owner,
    // which may already be gone, so the sink refuses every further write and seek.
    if (zip_) {
        if (!sink_->failure) sink_->failure = IoError{ECANCELED, false, "abgebrochen"};
        zipClose(static_cast<zipFile>(zip_), nullptr);
    }
}

// A sink fault gives Io with its own text; otherwise the library's code gives Invalid, prefixed
// with the step that failed.
PlanFileError ZipWriter::fault(const char* what, int code) const {
    if (sink_->failure) return PlanFileError::io(sink_->failure->message);
    return PlanFileError::invalid(std::string(what) + ": " + describe_zip_code(code));
}

Result<void, PlanFileError> ZipWriter::add_stored(std::string_view name, std::string_view bytes) {
    if (in_entry_ || !zip_) return Err{PlanFileError::invalid("Zip-Eintrag ist noch offen")};
    // The library needs a terminated name, which a string_view does not promise.
    const std::string entry(name);
    zip_fileinfo info = fixed_date_info();
    // Room for 64-bit sizes must be requested before the data is written. The limit value itself
    // is included because 0xFFFFFFFF in a 32-bit size field marks a zip64 entry.
    const int zip64 = bytes.size() >= 0xFFFFFFFFULL ? 1 : 0;
    int rc = zipOpenNewFileInZip4_64(static_cast<zipFile>(zip_), entry.c_str(), &info, nullptr, 0, nullptr, 0,
                                     nullptr, 0, 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                     0, kVersionMadeBy, 0, zip64);
    if (rc != ZIP_OK) return Err{fault(("Eintrag '" + entry + "' nicht begonnen").c_str(), rc)};
    // The library takes at most an unsigned int per call.
    constexpr std::size_t kChunk = 1u << 30;
    // 2.5 GiB go out as 1, 1 and 0.5 GiB; empty input skips the loop and still yields an entry of
    // length zero.
    for (std::size_t off = 0; off < bytes.size(); off += kChunk) {
        std::size_t n = std::min(kChunk, bytes.size() - off);
        rc = zipWriteInFileInZip(static_cast<zipFile>(zip_), bytes.data() + off, static_cast<unsigned>(n));
        if (rc != ZIP_OK) {
            if (sink_->failure) return Err{PlanFileError::io(sink_->failure->message)};
            return Err{PlanFileError::io("Eintrag '" + entry + "' nicht geschrieben")};
        }
    }
    rc = zipCloseFileInZip(static_cast<zipFile>(zip_));
    if (rc != ZIP_OK) return Err{fault(("Eintrag '" + entry + "' nicht abgeschlossen").c_str(), rc)};
    return {};
}

Result<void, PlanFileError> ZipWriter::begin_deflated(std::string_view name) {
    if (in_entry_ || !zip_) return Err{PlanFileError::invalid("Zip-Eintrag ist noch offen")};
    const std::string entry(name);
    zip_fileinfo info = fixed_date_info();
    // Negative window bits give raw deflate without a zlib header, as zip requires. The last
    // argument requests no zip64 room, since the size is not yet known, so an entry must stay
    // below 4 GiB.
    int rc = zipOpenNewFileInZip4_64(static_cast<zipFile>(zip_), entry.c_str(), &info, nullptr, 0, nullptr, 0,
                                     nullptr, Z_DEFLATED, 6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                     nullptr, 0, kVersionMadeBy, 0, 0);
    if (rc != ZIP_OK) return Err{fault(("Eintrag '" + entry + "' nicht begonnen").c_str(), rc)};
    // Set only after success, so a failed begin does not let write() through.
    in_entry_ = true;
    return {};
}

Result<void, PlanFileError> ZipWriter::write(const void* data, std::size_t size) {
    if (!in_entry_) return Err{PlanFileError::invalid("kein Zip-Eintrag offen")};
    const char* p = static_cast<const char*>(data);
    constexpr std::size_t kChunk = 1u << 30;
    while (size > 0) {
        std::size_t n = std::min(kChunk, size);
        int rc = zipWriteInFileInZip(static_cast<zipFile>(zip_), p, static_cast<unsigned>(n));
        if (rc != ZIP_OK) {
            if (sink_->failure) return Err{PlanFileError::io(sink_->failure->message)};
            return Err{PlanFileError::io("Komprimieren fehlgeschlagen")};
        }
        p += n;
        size -= n;
    }
    return {};
}

Result<void, PlanFileError> ZipWriter::end_entry() {
    if (!in_entry_) return Err{PlanFileError::invalid("kein Zip-Eintrag offen")};
    // Cleared before the close, so the entry counts as ended even if closing it fails.
    in_entry_ = false;
    int rc = zipCloseFileInZip(static_cast<zipFile>(zip_));
    if (rc != ZIP_OK) return Err{fault("Zip-Eintrag nicht abgeschlossen", rc)};
    return {};
}

Result<void, PlanFileError> ZipWriter::finish() {
    if (in_entry_ || !zip_) return Err{PlanFileError::invalid("Zip-Eintrag ist noch offen")};
    int rc = zipClose(static_cast<zipFile>(zip_), nullptr);
    // zipClose frees the handle even when it fails; clearing it here keeps the destructor from
    // closing it again.
    zip_ = nullptr;
    if (rc != ZIP_OK) return Err{fault("Zip-Verzeichnis nicht geschrieben", rc)};
    // Catches a sink fault even where the library reported success.
    if (sink_->failure) return Err{PlanFileError::io(sink_->failure->message)};
    return {};
}

}  // namespace sk::files
