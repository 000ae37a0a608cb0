// The texts of a failed "open with the default program". They are kept apart from the GUI toolkit so
// that they can be tested without a display.

#include "platform/desktop.hpp"

namespace sk::platform {

std::string open_failure_text(OpenFailure kind, std::string_view system_text) {
    std::string reason;
    switch (kind) {
        case OpenFailure::NoProgram:
            reason = "auf diesem Rechner ist kein Programm für diesen Dateityp eingerichtet";
            break;
        case OpenFailure::NotFound:
            reason = "die Datei ist nicht mehr vorhanden";
            break;
        case OpenFailure::Denied:
            reason = "Zugriff verweigert";
            break;
        case OpenFailure::ProgramFailed:
            reason = "das zuständige Programm ließ sich nicht starten";
            break;
        case OpenFailure::Other:
            reason = "das System konnte die Datei nicht öffnen";
            break;
    }
    while (!system_text.empty() &&
           (system_text.back() == ' ' || system_text.back() == '\n' || system_text.back() == '.'))
        system_text.remove_suffix(1);
    if (!system_text.empty()) reason += " (" + std::string(system_text) + ")";
    return reason;
}

}  // namespace sk::platform
