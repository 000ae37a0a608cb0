/*
 * Turns the SVG reader's English error into one German sentence that names the place in the file.
 * svg_parser_message sorts the trimmed text into three kinds: an XML parse error, a wrong root
 * element, or anything else. For the first kind number_after picks code, line and column out of
 * the text and xml_fault words the code. What remains of the English goes into parentheses at the
 * end.
 */
#include "base/svg_message.hpp"

#include <charconv>

namespace sk {

namespace {

// The number after `key` in the text, or -1.
long number_after(std::string_view text, std::string_view key) {
    // The first occurrence of key decides; later ones are not tried.
    std::size_t at = text.find(key);
    if (at == std::string_view::npos) return -1;
    const char* begin = text.data() + at + key.size();
    long v = -1;
    auto [p, ec] = std::from_chars(begin, text.data() + text.size(), v);
    return ec == std::errc{} && p != begin ? v : -1;
}

// The XML parser's error codes (libxml2's xmlParserErrors) that a damaged or hand-edited SVG meets.
const char* xml_fault(long code) {
    switch (code) {
        case 2:
            return "nicht genug Arbeitsspeicher zum Lesen";
        case 3:
        case 4:
            return "am Anfang der Datei steht kein XML-Element";
        case 5:
            return "nach dem Ende des Dokuments folgt weiterer Inhalt";
        case 6:
        case 7:
        case 8:
        case 9:
            return "die Datei enthält ein ungültiges Zeichen";
        case 23:
        case 26:
        case 27:
            return "ein Verweis mit „&“ nennt nichts Bekanntes";
        case 31:
        case 32:
            return "die Zeichenkodierung der Datei wird nicht unterstützt";
        case 38:
        case 39:
        case 40:
        case 41:
            return "ein Attribut ist nicht richtig geschrieben";
        case 42:
            return "ein Attribut steht doppelt in einem Element";
        case 68:
            return "ein Name fehlt, wo die Datei einen erwartet";
        case 73:
        case 74:
            return "ein Element-Tag ist nicht geschlossen";
        case 76:
            return "ein Element wird mit einem anderen Namen geschlossen, als es geöffnet wurde";
        case 77:
            return "die Datei endet mitten in einem Element";
        case 89:
            return "Verweise mit „&“ verweisen im Kreis";
        case 201:
            return "ein Namensraum-Präfix ist nicht erklärt";
        default:
            return "die Datei ist kein wohlgeformtes XML";
    }
}

// Shortens the view and copies nothing, so the result lives only as long as the text behind it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n')) s.remove_prefix(1);
    return s;
}

}  // namespace

std::string svg_parser_message(std::string_view raw) {
    raw = trimmed(raw);
    std::string out;
    std::string_view detail = raw;
    constexpr std::string_view kXml = "XML parse error: ";
    // rfind from position 0 tests the prefix alone and does not search the rest of the text.
    if (raw.rfind(kXml, 0) == 0) {
        std::string_view rest = raw.substr(kXml.size());
        long code = number_after(rest, "Error domain 1 code ");
        if (code < 0) {
            out = rest.find("too short") != std::string_view::npos ? "die Datei ist leer oder zu kurz"
                                                                   : "die Datei ist kein wohlgeformtes XML";
        } else {
            out = xml_fault(code);
        }
        long line = number_after(rest, " on line ");
        long column = number_after(rest, " column ");
        // A missing number arrives as -1 and is left out, as is 0. A column is given only together
        // with a line.
        if (line > 0) out += ", Zeile " + std::to_string(line);
        if (line > 0 && column > 0) out += ", Spalte " + std::to_string(column);
        // The place is said already; the parser's own description of the fault is what is left.
        constexpr std::string_view kData = " of data: ";
        std::size_t at = rest.find(kData);
        detail = at == std::string_view::npos ? rest : rest.substr(at + kData.size());
    } else if (raw.find("<svg> root") != std::string_view::npos) {
        out = "die Datei ist keine SVG-Grafik (ihr äußerstes Element ist nicht <svg>)";
        // The German sentence says everything here, so an empty detail suppresses the parentheses.
        detail = {};
    } else {
        out = "der SVG-Leser kann die Datei nicht verarbeiten";
    }
    detail = trimmed(detail);
    if (!detail.empty()) out += " (" + std::string(detail) + ")";
    return out;
}

}  // namespace sk
