#pragma once
// The one JSON text parser. It gives either the document view (members sorted by key, the last
// of repeated keys kept) or the text view (members in text order, repeated keys kept) that the
// readers of JSON text need to report repeated keys and positions.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/json/value.hpp"

namespace sk::json {

enum class MemberOrder : std::uint8_t {
    Sorted,  // ascending byte order of the keys; of repeated keys the last one wins
    Text,    // as they stand in the text, repeated keys included
};

struct ParseOptions {
    MemberOrder order = MemberOrder::Sorted;
    // Arrays and objects nested this deep (the outermost counting as 1) are refused with
    // "recursion limit exceeded": with 128, 127 levels are read and the 128th fails.
    std::uint32_t depth_limit = 128;
};

enum class ParseErrorCode : std::uint8_t {
    EofWhileParsingList,
    EofWhileParsingObject,
    EofWhileParsingString,
    EofWhileParsingValue,
    ExpectedColon,
    ExpectedListCommaOrEnd,
    ExpectedObjectCommaOrEnd,
    ExpectedSomeIdent,
    ExpectedSomeValue,
    InvalidEscape,
    InvalidNumber,
    NumberOutOfRange,
    InvalidUnicodeCodePoint,
    ControlCharacterWhileParsingString,
    KeyMustBeAString,
    LoneLeadingSurrogateInHexEscape,
    TrailingComma,
    TrailingCharacters,
    RecursionLimitExceeded,
};

// The fault's message without position, e.g. "expected `,` or `]`".
const char* parse_error_message(ParseErrorCode code) noexcept;

struct ParseError {
    ParseErrorCode code{};
    Position position{};  // where the fault was found; past the last byte at the end of the text
    std::string message() const { return parse_error_message(code); }
    // "{message} at line {line} column {column}", the form readers of JSON text report.
    std::string text() const;
};

// Parses a whole text: one value, surrounded by nothing but blanks (space, tab, line feed,
// carriage return). Strings must be valid UTF-8 (no byte-order mark either). Integers beyond
// the unsigned and negative 64-bit ranges become floats; a float beyond the double range fails
// with "number out of range", one too small to hold becomes zero. Never recurses, so no input
// can exhaust the stack.
Result<Value, ParseError> parse(std::string_view text, ParseOptions options = {});

// A JSON text as read from a file: without the UTF-8 byte-order mark that Windows editors put in
// front of what they save. The mark is no part of the text, so positions count from after it; we
// never write one.
inline std::string_view without_byte_order_mark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

}  // namespace sk::json
