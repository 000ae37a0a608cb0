/*
 * Keeps a single refused update as a text record of three lines: version, signature digest and
 * reason. Writing replaces the former record, and reading accepts what has this shape and yields
 * none otherwise.
 */
#include "update/refused_update.hpp"

#include <sodium.h>

#include <array>
#include <iostream>

#include "base/atomic_file.hpp"

namespace sk::update {
namespace {

// Three short lines; anything larger is not ours.
constexpr std::size_t kRecordCap = 4096;

bool one_line(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

std::string signature_digest(std::string_view signature) {
    std::array<unsigned char, 32> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(signature.data()),
                       signature.size(), nullptr, 0);
    // 32 digest bytes make 64 hex characters, plus the closing zero that sodium_bin2hex writes.
    // read_refused_update checks for the same 64.
    std::array<char, 65> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return std::string(hex.data());
}

std::optional<RefusedUpdate> read_refused_update(const std::filesystem::path& file) {
    if (file.empty()) return std::nullopt;
    auto text = read_file_limited(file, kRecordCap);
    if (!text) return std::nullopt;
    std::string_view rest = *text;
    std::array<std::string, 3> lines;
    for (auto& line : lines) {
        size_t eol = rest.find('\n');
        // The last line needs its line end too, so a record cut off short is rejected.
        if (eol == std::string_view::npos) return std::nullopt;
        line = std::string(rest.substr(0, eol));
        rest.remove_prefix(eol + 1);
    }
    if (lines[0].empty() || lines[1].size() != 64) return std::nullopt;
    return RefusedUpdate{lines[0], lines[1], lines[2]};
}

void remember_refused_update(const std::filesystem::path& file, const RefusedUpdate& refused) {
    if (file.empty()) return;
    std::string reason = refused.reason;
    for (char& c : reason) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    // A line break in either field would shift the lines that follow, so nothing is written; in
    // the reason, breaks merely become blanks.
    if (!one_line(refused.version) || !one_line(refused.signature_digest)) return;
    std::string text = refused.version + "\n" + refused.signature_digest + "\n" + reason + "\n";
    if (auto written = write_file_atomic(file, text); !written) {
        std::cerr << "[skarvell] " << written.error().message << std::endl;
    }
}

}  // namespace sk::update
