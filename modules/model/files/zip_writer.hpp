#pragma once
// Writes a zip archive into an AtomicFile: entries in the order they are added, each stored or
// deflated, all dated 1980-01-01 00:00, no comments, zip64 only for an entry that needs it. A
// deflated entry is streamed, so its size need not be known in advance.
//
// Built on zlib's minizip rather than libzip: libzip pulls an entry's bytes from a source when the
// archive is closed and gives an entry of unknown size a zip64 extra field, while minizip takes the
// bytes as they are produced and patches the sizes into the local header afterwards, through the
// seekable descriptor of the temporary file.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/atomic_file.hpp"
#include "base/result.hpp"
#include "model/files/plan_file_error.hpp"

namespace sk::files {

class ZipWriter {
  public:
    // The file must stay alive and unused by others until finish().
    static Result<std::unique_ptr<ZipWriter>, PlanFileError> open(AtomicFile& file);
    ~ZipWriter();

    // A whole entry without compression. Faults of the file give Io, of the archive Invalid.
    Result<void, PlanFileError> add_stored(std::string_view name, std::string_view bytes);

    // A deflated entry (level 6) fed by write() and ended by end_entry().
    Result<void, PlanFileError> begin_deflated(std::string_view name);
    // Io with the file's description when the bytes cannot be written.
    Result<void, PlanFileError> write(const void* data, std::size_t size);
    Result<void, PlanFileError> end_entry();

    // Writes the central directory. The file itself is flushed by AtomicFile::commit().
    Result<void, PlanFileError> finish();

    struct Sink;  // the file functions the zip library writes through

  private:
    ZipWriter() = default;
    PlanFileError fault(const char* what, int code) const;
    std::unique_ptr<Sink> sink_;
    void* zip_ = nullptr;
    bool in_entry_ = false;
};

}  // namespace sk::files
