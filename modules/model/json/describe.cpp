/*
 * Builds message texts from fixed pieces and the caller's strings, keeping no state between calls.
 * A value goes through describe(), which picks the describer for its kind; the result can then
 * serve as the found text of invalid_type or invalid_value. Only describe_string escapes anything:
 * keys, variant names, found and expected texts are inserted exactly as given. The variant
 * messages share variant_list, so their wording changes in one place.
 */
#include "model/json/describe.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>

#include "model/json/number_text.hpp"

namespace sk::json {

namespace {

// The combining mark test has to come first: such marks belong to categories that the switch below
// lets through, and printed they would attach to the character before them.
bool prints(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return false;
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return false;
        case U_SPACE_SEPARATOR:
            return c == ' ';
        default:
            return true;
    }
}

void append_hex_escape(std::string& out, std::uint32_t c) {
    // Eight characters hold any 32-bit value in hexadecimal, so to_chars cannot run out of room.
    // It writes no terminator, which is why the append stops at r.ptr.
    char b[8];
    auto r = std::to_chars(b, b + sizeof b, c, 16);
    out += "\\u{";
    out.append(b, r.ptr);
    out += '}';
}

}  // namespace

std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string describe_uint(std::uint64_t value) {
    char b[kNumberTextMax];
    // The digits are written into b while the constructor's arguments are evaluated, so they are
    // there when the string copies them.
    return "integer `" + std::string(b, format_u64(value, b)) + "`";
}

std::string describe_negint(std::int64_t value) {
    char b[kNumberTextMax];
    return "integer `" + std::string(b, format_i64(value, b)) + "`";
}

// f64_text gives a whole number its ".0", so 2.0 reads as `2.0` and stays distinct from the
// integer `2`.
std::string describe_float(double value) { return "floating point `" + f64_text(value) + "`"; }

std::string describe_string(std::string_view text) {
    std::string out = "string \"";
    // Room for the text, the eight characters of the opening and the closing quotation mark;
    // escapes may still make the string grow.
    out.reserve(text.size() + 10);
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t n = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < n) {
        std::uint8_t b = s[i];
        if (b >= 0x20 && b < 0x7F) {
            if (b == '"' || b == '\\') out += '\\';
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // U8_NEXT moves i past the sequence, so its beginning is kept for copying the original
        // bytes when the character prints.
        std::int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        // U8_NEXT reports an ill-formed sequence as a negative value but has still advanced i, so
        // the loop makes progress on broken input.
        if (c < 0) {
            out += "\xEF\xBF\xBD";  // not UTF-8: shown as the replacement character
            continue;
        }
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case 0:
                out += "\\0";
                break;
            default:
                if (prints(c))
                    out.append(text.data() + start, static_cast<std::size_t>(i - start));
                else
                    append_hex_escape(out, static_cast<std::uint32_t>(c));
        }
    }
    out += '"';
    return out;
}

std::string describe(const Value& value) {
    switch (value.kind()) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return describe_bool(value.as_bool());
        case Kind::UInt:
            return describe_uint(value.as_uint());
        case Kind::NegInt:
            return describe_negint(value.as_negint());
        case Kind::Float:
            return describe_float(value.as_float());
        case Kind::String:
            return describe_string(value.as_string());
        case Kind::Array:
            return "sequence";
        case Kind::Object:
            return "map";
    }
    // Reached only when kind() returns none of the listed values.
    return "map";
}

std::string missing_field(std::string_view key) {
    std::string s = "missing field `";
    s += key;
    s += '`';
    return s;
}

std::string duplicate_field(std::string_view key) {
    std::string s = "duplicate field `";
    s += key;
    s += '`';
    return s;
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    std::string s = "invalid type: ";
    s += found;
    s += ", expected ";
    s += expected;
    return s;
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    std::string s = "invalid value: ";
    s += found;
    s += ", expected ";
    s += expected;
    return s;
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    std::string s = "invalid length ";
    s += std::to_string(length);
    s += ", expected ";
    s += expected;
    return s;
}

// The wording depends on the count: none gives a fixed sentence, one gives `a`, two give `a` or
// `b`, and three give "one of `a`, `b`, `c`".
std::string variant_list(std::span<const std::string_view> variants) {
    std::string s;
    auto quoted = [&s](std::string_view v) {
        s += '`';
        s += v;
        s += '`';
    };
    if (variants.size() == 1) {
        quoted(variants[0]);
    } else if (variants.size() == 2) {
        quoted(variants[0]);
        s += " or ";
        quoted(variants[1]);
    } else if (variants.size() > 2) {
        s = "one of ";
        for (std::size_t i = 0; i < variants.size(); ++i) {
            if (i) s += ", ";
            quoted(variants[i]);
        }
    } else {
        s = "there are no variants";
    }
    return s;
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
    std::string s = "unknown variant `";
    s += name;
    s += "`, expected ";
    s += variant_list(variants);
    return s;
}

std::string unknown_variant(std::string_view name, std::initializer_list<std::string_view> variants) {
    // The span only borrows the list's array, which is enough because the names are copied into
    // the message before the call returns.
    return unknown_variant(name, std::span<const std::string_view>(variants.begin(), variants.size()));
}

std::string elements_in_sequence(std::size_t count) {
    if (count == 1) return "1 element in sequence";
    return std::to_string(count) + " elements in sequence";
}

std::string at_position(std::string_view message, Position position) {
    std::string s(message);
    s += " at line ";
    s += std::to_string(position.line);
    s += " column ";
    s += std::to_string(position.column);
    return s;
}

}  // namespace sk::json
