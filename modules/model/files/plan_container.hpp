#pragma once
// The zip container of a plan file, below the level of the document: a "mimetype" marker, the
// document's JSON text in "document.json" and one "assets/{id}" entry of raw bytes per asset.
// The document layer (plan_file.hpp) decides what goes into the JSON text; this layer owns the
// layout, the limits and the atomic replacement of the target.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "model/files/plan_file_error.hpp"

namespace sk::files {

class ZipReader;
class ZipWriter;

inline constexpr std::string_view kPlanMimetype = "application/vnd.skarvell.plan+zip";
inline constexpr std::uint64_t kMimetypeReadLimit = 256;
inline constexpr std::uint64_t kDocumentJsonLimit = 268'435'456;  // 256 MiB
inline constexpr std::uint64_t kAssetLimit = 134'217'728;         // 128 MiB
inline constexpr std::uint32_t kCurrentSchemaVersion = 1;

// 1 to 64 bytes, each an ASCII letter, digit, "-" or "_".
bool is_valid_asset_id(std::string_view id);

// An asset entry ready to be written: the id already checked, the bytes decoded.
struct QueuedAsset {
    std::string id;
    std::string bytes;
};

// Checks and decodes the assets that go into a file, in the order given (ascending ids): a bad
// id, an asset above the reader's limit or data that are no canonical base64 fail with Invalid,
// so that nothing is written which the reader would refuse.
Result<std::vector<QueuedAsset>, PlanFileError> queue_assets(
    const std::vector<std::pair<std::string_view, std::string_view>>& id_and_base64);

// Where the document's JSON text goes: straight into the deflating "document.json" entry. A
// text that grows beyond the reader's limit is refused with TooLarge.
class DocumentJsonOut {
  public:
    explicit DocumentJsonOut(ZipWriter& zip) : zip_(zip) {}
    Result<void, PlanFileError> write(std::string_view bytes);
    std::uint64_t written() const { return written_; }

  private:
    ZipWriter& zip_;
    std::uint64_t written_ = 0;
};

// Writes the whole container to a temporary file beside the target, flushes it and renames it
// over the target. `write_document` streams the JSON text; its error ends the write. On any
// failure the temporary file is removed and the target stays as it was.
Result<void, PlanFileError> write_plan_container(
    const std::filesystem::path& target,
    const std::function<Result<void, PlanFileError>(DocumentJsonOut&)>& write_document,
    const std::vector<QueuedAsset>& assets);

// Reads a container: the marker when opened, then the document's text and the assets on demand.
class PlanContainerReader {
  public:
    // Opens the file (Io), the archive (Invalid with the zip reader's description) and checks the
    // "mimetype" marker.
    static Result<PlanContainerReader, PlanFileError> open(const std::filesystem::path& path);
    // The same from bytes in memory (which must outlive the reader).
    static Result<PlanContainerReader, PlanFileError> open_bytes(std::string_view bytes);

    PlanContainerReader(PlanContainerReader&&) noexcept;
    PlanContainerReader& operator=(PlanContainerReader&&) noexcept;
    ~PlanContainerReader();

    // The bytes of "document.json", within the 256 MiB limit.
    Result<std::string, PlanFileError> read_document_json();
    // The bytes of "assets/{id}", within the 128 MiB limit; the id is checked first.
    Result<std::string, PlanFileError> read_asset(std::string_view id);

  private:
    explicit PlanContainerReader(std::unique_ptr<ZipReader> zip);
    static Result<PlanContainerReader, PlanFileError> check_marker(std::unique_ptr<ZipReader> zip);
    std::unique_ptr<ZipReader> zip_;
};

}  // namespace sk::files
