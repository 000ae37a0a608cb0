/*
 * Validates and repairs UTF-8, picks environment values, formats UTC times and works on path names
 * for the command bodies. Both UTF-8 functions walk the text through one sequence decoder, so they
 * agree on what is well formed. The extension rule rests on the last path component, so dots in
 * directory names have no effect. The functions keep no state between calls.
 */
#include "commands/text.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace sk::cmd {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is ill-formed.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    // Bytes are read as unsigned because a plain char may be negative, which would break the range
    // tests below. The caller guarantees i < s.size().
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t n;
    // Only the second byte has a range that depends on the first. After E0 it starts at A0 and
    // after F0 at 90, which shuts out overlong forms; after F4 it ends at 8F, so nothing exceeds
    // U+10FFFF. C0 and C1 could only begin overlong forms and match no branch.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    unsigned char second = byte(i + 1);
    if (second < lo || second > hi) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return n;
}

bool is_blank(std::string_view s) {
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
    }
    return true;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = utf8_sequence(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string lossy_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = utf8_sequence(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moving on by one byte retries at the next one, so E2 82 followed by "A" gives two
            // replacements and then the "A".
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string env_var_or(const char* a, const char* b) {
    for (const char* name : {a, b}) {
        const char* v = std::getenv(name);
        if (v == nullptr) continue;
        std::string_view value(v);
        if (!is_valid_utf8(value) || is_blank(value)) continue;
        return std::string(value);
    }
    return {};
}

std::string rfc3339(long long seconds, long nanos) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The range checks also protect the buffers below: the year stays within four digits and the
    // nanoseconds within nine.
    if (gmtime_r(&t, &tm) == nullptr || tm.tm_year + 1900 < 0 || tm.tm_year + 1900 > 9999 || nanos < 0 ||
        nanos >= 1000000000L) {
        return "1970-01-01T00:00:00Z";
    }
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string out(buf, static_cast<std::size_t>(n));
    if (nanos != 0) {
        char frac[16];
        // Padding to nine digits comes before the zeros are cut: 500000000 becomes "5", while
        // 1234500 becomes "001234500" and then "0012345".
        std::snprintf(frac, sizeof frac, "%09ld", nanos);
        std::string f(frac);
        while (!f.empty() && f.back() == '0') f.pop_back();
        out += '.';
        out += f;
    }
    out += 'Z';
    return out;
}

std::string now_rfc3339() {
    std::timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return "1970-01-01T00:00:00Z";
    // Whole 100-nanosecond steps, as the times of plan files written elsewhere carry them: at most
    // seven digits of fraction.
    return rfc3339(static_cast<long long>(ts.tv_sec), ts.tv_nsec - ts.tv_nsec % 100);
}

std::string_view last_component(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // Trailing slashes are gone by now, so "/a/b/" gives "b" and "/" gives an empty name. The
    // result is a view into the caller's path and must not outlive it.
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") return {};
    return name;
}

std::string ensure_extension(std::string_view path, std::string_view extension) {
    std::string_view name = last_component(path);
    std::size_t dot = name.rfind('.');
    // A dot at position 0 marks a hidden file's name and not an extension, so ".skplan" still gets
    // one appended.
    if (dot != std::string_view::npos && dot != 0) {
        std::string_view have = name.substr(dot + 1);
        // Equal lengths are required first, which also keeps extension[i] in range in the loop.
        if (have.size() == extension.size()) {
            bool same = true;
            for (std::size_t i = 0; i < have.size() && same; ++i) {
                auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
                same = lower(have[i]) == lower(extension[i]);
            }
            if (same) return std::string(path);
        }
    }
    std::string out(path);
    out += '.';
    out += extension;
    return out;
}

std::string ensure_export_extension(std::string_view path, std::string_view extension) {
    return ensure_extension(path, extension);
}

}  // namespace sk::cmd
