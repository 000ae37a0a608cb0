/*
 * Turns a plan or project file error into one German text: Io, Invalid and Json append the stored
 * message to a prefix, while TooNew and TooLarge leave it unused.
 */
#include "model/files/plan_file_error.hpp"

namespace sk::files {

std::string PlanFileError::display_text() const {
    switch (kind) {
        case Kind::Io:
            return "Datei konnte nicht gelesen/geschrieben werden: " + message;
        case Kind::Invalid:
            return "Keine gültige Skarvell-Datei: " + message;
        case Kind::Json:
            return "Dokument beschädigt: " + message;
        case Kind::TooNew:
            return "Die Datei wurde mit einer neueren Skarvell-Version erstellt (Schema " +
                   std::to_string(found) + ", unterstützt bis " + std::to_string(supported) + ")";
        case Kind::TooLarge:
            return "Der Plan ist zu groß für eine Plandatei: seine Daten ohne Bilder überschreiten 256 MB. "
                   "Bitte importierte Zeichnungen verkleinern, entfernen oder auf mehrere Pläne verteilen.";
    }
    // Reached only by a value outside the enumeration, since each of the five kinds returns above.
    return message;
}

}  // namespace sk::files
