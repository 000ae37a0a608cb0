#pragma once
// The error of the plan and project files. The command layer shows only its display text.

#include <cstdint>
#include <string>

namespace sk::files {

struct PlanFileError {
    // TooLarge: a document whose text would pass the reader's limit, refused by the writer.
    enum class Kind : std::uint8_t { Io, Invalid, Json, TooNew, TooLarge };

    Kind kind = Kind::Io;
    std::string message;          // Io, Invalid, Json: the description after the German prefix
    std::uint64_t found = 0;      // TooNew: the version in the file (may exceed 32 bits)
    std::uint32_t supported = 0;  // TooNew: the highest version this program reads

    static PlanFileError io(std::string m) { return {Kind::Io, std::move(m), 0, 0}; }
    static PlanFileError invalid(std::string m) { return {Kind::Invalid, std::move(m), 0, 0}; }
    static PlanFileError json(std::string m) { return {Kind::Json, std::move(m), 0, 0}; }
    static PlanFileError too_large() { return {Kind::TooLarge, {}, 0, 0}; }
    static PlanFileError too_new(std::uint64_t found, std::uint32_t supported) {
        return {Kind::TooNew, {}, found, supported};
    }

    // "Datei konnte nicht gelesen/geschrieben werden: …", "Keine gültige Skarvell-Datei: …",
    // "Dokument beschädigt: …", "Die Datei wurde mit einer neueren Skarvell-Version erstellt
    // (Schema …, unterstützt bis …)", and for TooLarge the whole sentence that says why a plan
    // cannot be saved and what to do.
    std::string display_text() const;
};

}  // namespace sk::files
