/*
 * Turns export errors, failed file writes and numbers into the text a user reads. The functions
 * share no state and do not call one another; callers put their results into messages.
 */
#include "export/export_error.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>

namespace sk::exports {

std::string display_text(const ExportError& e) {
    switch (e.kind) {
        case ExportError::Kind::Svg:
            return "Seite " + std::to_string(e.page) + ": SVG konnte nicht gelesen werden: " + e.message;
        case ExportError::Kind::Pdf:
            return "PDF konnte nicht erzeugt werden: " + e.message;
        case ExportError::Kind::Image:
            return "Bild konnte nicht erzeugt werden: " + e.message;
        case ExportError::Kind::Dxf:
            return "DXF konnte nicht geschrieben werden: " + e.message;
        case ExportError::Kind::Invalid:
            return "Ungültige Eingabe: " + e.message;
        case ExportError::Kind::Io:
            return "Datei konnte nicht geschrieben werden: " + e.message;
    }
    // Reached only if kind holds a value outside the enumerators; with no default case, compilers
    // can warn when a new Kind lacks its text.
    return e.message;
}

std::string write_failure_text(const IoError& error, const std::filesystem::path& target) {
    std::string reason;
    if (error.code == ENOENT)
        reason = "Ordner nicht gefunden";  // the file itself is being made: its folder is missing
    else if (error.code != 0)
        reason = describe_errno(error.code);
    else
        reason = error.message;
    return reason + " (" + target.string() + ")";
}

namespace {
// Instantiated per type because shortest depends on precision: 0.1f gives "0.1", but widened to
// double first it would give "0.10000000149011612".
template <class F>
std::string shortest(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buf[400];
    // Fixed form of a double needs at most about 330 characters, near the smallest magnitudes, so
    // buf cannot overflow and r.ec goes unchecked.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}
}  // namespace

std::string shortest_text(float value) { return shortest(value); }
std::string shortest_text(double value) { return shortest(value); }

}  // namespace sk::exports
