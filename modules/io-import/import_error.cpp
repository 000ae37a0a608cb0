/*
 * Puts German words for the kind before an import error's stored text; a Message is already whole
 * and passes through unchanged.
 */
#include "io-import/import_error.hpp"

namespace sk::imp {

std::string ImportError::display() const {
    switch (kind) {
        case Kind::Io:
            return "Datei konnte nicht gelesen werden: " + text;
        case Kind::Dxf:
            return "DXF-Datei ist ungültig: " + text;
        case Kind::Image:
            return "Bild konnte nicht gelesen werden: " + text;
        case Kind::Message:
            break;
    }
    return text;
}

}  // namespace sk::imp
