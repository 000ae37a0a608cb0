#pragma once
// A plan document saved as a ".skplan" file (also the format of crash-recovery copies): the
// document's JSON text and its assets in the zip container of plan_container.hpp.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "model/document/document.hpp"
#include "model/files/plan_container.hpp"
#include "model/files/plan_file_error.hpp"
#include "model/json/value.hpp"

namespace sk::files {

// Writes the document, leaving out the assets that nothing in it references, through a flushed
// temporary file renamed over the target. Refuses, before anything is created on disk, a kept
// asset with a bad id, bad base64 or above the reader's limit; a document text above the
// reader's limit ends the write with the target untouched. The document is not changed.
Result<void, PlanFileError> write_plan_file(const doc::Document& document, const std::filesystem::path& path);

// Reads a plan file: container, limits, schema version, document, and the data of every listed
// asset as padded base64. Changes nothing on disk.
Result<doc::Document, PlanFileError> read_plan_file(const std::filesystem::path& path);
// The same from the bytes of a file in memory.
Result<doc::Document, PlanFileError> read_plan_bytes(std::string_view bytes);

// The JSON value to read a document of this schema version from: version 1 as it is; version 0
// is refused. Called with 0 or 1 only.
Result<json::Value, PlanFileError> migrate_document(json::Value value, std::uint32_t version);

}  // namespace sk::files
