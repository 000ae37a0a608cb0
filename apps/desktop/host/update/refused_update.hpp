#pragma once
// The one update whose installer failed its signature check, remembered beside the settings so that
// later checks stop offering it. A newly signed release of the same version has another signature
// and is offered again.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sk::update {

struct RefusedUpdate {
    std::string version;
    std::string signature_digest;  // hex digest of the manifest's signature text
    std::string reason;            // what the check said, German
};

// The digest that identifies a signature text in the record.
std::string signature_digest(std::string_view signature);

// None when there is no record or it does not read; a broken record only means nothing is refused.
std::optional<RefusedUpdate> read_refused_update(const std::filesystem::path& file);
// A failed write is only logged: the refusal then holds for this run.
void remember_refused_update(const std::filesystem::path& file, const RefusedUpdate& refused);

}  // namespace sk::update
