#pragma once
// The user's own symbol library, shared by all plans: "symbols.json" beside the settings, read and
// replaced whole. The host neither merges nor checks its content beyond the record's form.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/command_error.hpp"
#include "commands/service_state.hpp"
#include "model/document/command_records.hpp"

namespace sk::cmd {

// The library holds the images of its symbols as base64; as large as a plan's document text may be.
inline constexpr std::size_t kSymbolLibraryLimit = 256u << 20;

using doc::SymbolLibrary;

// From the file's text by the rules of a JSON text of its own: a repeated key is refused, and
// messages end with their position.
Result<SymbolLibrary, std::string> parse_symbol_library(std::string_view text);
// The compact form, the file's and the reply's: "symbols" first, "assets" second (in ascending
// order of their ids), both always present. A float that is not finite fails the write, since the
// file could not be read again.
Result<std::string, std::string> symbol_library_json(const SymbolLibrary& library);

std::filesystem::path symbol_library_path(const ServiceState& svc);

Result<SymbolLibrary, CommandError> load_symbol_library(ServiceState& svc);
Result<void, CommandError> save_symbol_library(ServiceState& svc, const SymbolLibrary& library);

}  // namespace sk::cmd
