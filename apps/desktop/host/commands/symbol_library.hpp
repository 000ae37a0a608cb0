#pragma once
// The user's own symbol library, shared by all plans: "symbols.json" beside the settings, read and
// replaced whole. The host neither merges nor checks its content beyond the record's form.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "commands/command_error.hpp"
#include "commands/service_state.hpp"
#include "model/document/document.hpp"
#include "model/json/value.hpp"

namespace sk::cmd {

// The library holds the images of its symbols as base64; as large as a plan's document text may be.
inline constexpr std::size_t kSymbolLibraryLimit = 256u << 20;

struct SymbolLibrary {
    std::vector<doc::CustomSymbol> symbols;
    std::map<std::string, doc::Asset, std::less<>> assets;  // written in ascending order of the ids
    friend bool operator==(const SymbolLibrary&, const SymbolLibrary&) = default;
};

// From a parsed value in the document view (members sorted, each key once): a command argument.
Result<SymbolLibrary, std::string> symbol_library_from_value(json::Value value);
// From the file's text: a repeated key anywhere is refused, and messages end with their position.
Result<SymbolLibrary, std::string> parse_symbol_library(std::string_view text);
// The compact form: "symbols" first, "assets" second, both always present.
Result<std::string, std::string> symbol_library_json(const SymbolLibrary& library);

std::filesystem::path symbol_library_path(const ServiceState& svc);

Result<SymbolLibrary, CommandError> load_symbol_library(ServiceState& svc);
Result<void, CommandError> save_symbol_library(ServiceState& svc, const SymbolLibrary& library);

}  // namespace sk::cmd
