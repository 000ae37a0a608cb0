/*
 * Turns the program's arguments into at most one StartupAction. parse_command_line goes through
 * them in order, builds a candidate from an option or a bare path and stops with a German message
 * at the first argument that does not fit. Without arguments the result keeps Kind::None.
 */
#include "shell/command_line.hpp"

#include <cstdint>

namespace sk::host {

namespace {

// Arguments are bytes on Linux; a path that is not UTF-8 could not travel to the page as JSON text.
bool valid_utf8(std::string_view s, std::string& lossy) {
    // lossy is filled even when the text is bad, so that the caller can still show it.
    bool ok = true;
    lossy.clear();
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length, and 0 marks a byte that cannot start
        // one. For C3 A4, n is 2 and the loop below builds (0x03 << 6) | 0x24 = 0xE4.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool good = n != 0 && i + n <= s.size();
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; good && k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) good = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (good) {
            // Smallest code point that needs n bytes. It refuses overlong forms: C0 80 yields 0,
            // which is below 0x80.
            static const uint32_t min_cp[] = {0, 0, 0x80, 0x800, 0x10000};
            good = cp >= min_cp[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (good) {
            lossy.append(s.substr(i, n));
            i += n;
        } else {
            ok = false;
            lossy.append("\uFFFD");
            // Moves on by one byte only, so a good character right after a broken sequence is
            // kept.
            ++i;
        }
    }
    return ok;
}

}  // namespace

std::string_view startup_kind_name(StartupAction::Kind kind) {
    switch (kind) {
        case StartupAction::Kind::None:
            return "none";
        case StartupAction::Kind::New:
            return "new";
        case StartupAction::Kind::Open:
            return "open";
        case StartupAction::Kind::LastSession:
            return "lastSession";
    }
    return "none";
}

Result<StartupAction, std::string> parse_command_line(const std::vector<std::string>& args) {
    StartupAction current;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string shown;
        // shown has U+FFFD in place of the bad bytes, which keeps the message itself valid UTF-8.
        if (!valid_utf8(a, shown)) return Err{"Unbekannte Option: " + shown};
        StartupAction candidate;
        if (a == "-n" || a == "--new") {
            candidate = StartupAction::make_new();
        } else if (a == "-o" || a == "--open") {
            // The next argument is the path whatever it looks like, so "--open -n" opens a file named "-n".
            if (i + 1 >= args.size()) return Err{std::string("--open erwartet einen Dateipfad")};
            candidate = StartupAction::open(args[++i]);
        } else if (a == "--last-session") {
            candidate = StartupAction::last_session();
        } else if (!a.empty() && a[0] == '-') {
            return Err{"Unbekannte Option: " + a};
        } else {
            candidate = StartupAction::open(a);
        }
        // Any second action is an error, even a repeated one such as "-n -n".
        if (current.kind != StartupAction::Kind::None)
            return Err{std::string("Nur eine Startaktion erlaubt")};
        current = std::move(candidate);
    }
    return current;
}

std::string command_line_error_line(std::string_view error) {
    return std::string(error) + " \u2013 starte mit Startseite";
}

}  // namespace sk::host
