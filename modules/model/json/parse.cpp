/*
 * Turns JSON text into a Value tree in one forward pass, without recursion: open containers sit on
 * an explicit stack, so nesting depth costs heap and not call stack. Scalars and finished
 * containers meet at one point in run(), which hands each to the innermost open container or
 * returns it as the result. Elements and members wait on two work stacks shared by all nesting
 * levels until their closing bracket moves them into an array or object. The first error stops the
 * parse and is kept with its line and byte column.
 */
#include "model/json/parse.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace sk::json {

const char* parse_error_message(ParseErrorCode code) noexcept {
    switch (code) {
        case ParseErrorCode::EofWhileParsingList:
            return "EOF while parsing a list";
        case ParseErrorCode::EofWhileParsingObject:
            return "EOF while parsing an object";
        case ParseErrorCode::EofWhileParsingString:
            return "EOF while parsing a string";
        case ParseErrorCode::EofWhileParsingValue:
            return "EOF while parsing a value";
        case ParseErrorCode::ExpectedColon:
            return "expected `:`";
        case ParseErrorCode::ExpectedListCommaOrEnd:
            return "expected `,` or `]`";
        case ParseErrorCode::ExpectedObjectCommaOrEnd:
            return "expected `,` or `}`";
        case ParseErrorCode::ExpectedSomeIdent:
            return "expected ident";
        case ParseErrorCode::ExpectedSomeValue:
            return "expected value";
        case ParseErrorCode::InvalidEscape:
            return "invalid escape";
        case ParseErrorCode::InvalidNumber:
            return "invalid number";
        case ParseErrorCode::NumberOutOfRange:
            return "number out of range";
        case ParseErrorCode::InvalidUnicodeCodePoint:
            return "invalid unicode code point";
        case ParseErrorCode::ControlCharacterWhileParsingString:
            return "control character (\\u0000-\\u001F) found while parsing a string";
        case ParseErrorCode::KeyMustBeAString:
            return "key must be a string";
        case ParseErrorCode::LoneLeadingSurrogateInHexEscape:
            return "lone leading surrogate in hex escape";
        case ParseErrorCode::TrailingComma:
            return "trailing comma";
        case ParseErrorCode::TrailingCharacters:
            return "trailing characters";
        case ParseErrorCode::RecursionLimitExceeded:
            return "recursion limit exceeded";
    }
    // Reached only for a code outside the enumerators listed above.
    return "invalid JSON";
}

// The same layout as at_position() gives, so both kinds of message end alike.
std::string ParseError::text() const {
    std::string s = message();
    s += " at line ";
    s += std::to_string(position.line);
    s += " column ";
    s += std::to_string(position.column);
    return s;
}

namespace {

// This is 0x0101010101010101: multiplying it by a byte value repeats that byte in all eight
// positions of a word.
constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
constexpr std::uint64_t kHighs = kOnes * 0x80;

// Non-zero when any byte of w is a quotation mark, a backslash, a control character or not
// ASCII; the lowest flagged byte is always a true hit.
inline std::uint64_t string_stop_mask(std::uint64_t w) noexcept {
    // The XOR turns each byte equal to the wanted character into zero, and (x - kOnes) & ~x sets
    // the top bit of a zero byte. Borrows run upwards only, so a false hit can appear only above a
    // true one: with a quotation mark followed by '#', the '#' gives 0x01, loses the borrow as
    // well and is flagged too. Callers must therefore use the lowest flag alone.
    std::uint64_t q = w ^ (kOnes * '"');
    std::uint64_t b = w ^ (kOnes * '\\');
    std::uint64_t hit = ((q - kOnes) & ~q) | ((b - kOnes) & ~b) | ((w - kOnes * 0x20) & ~w) | w;
    return hit & kHighs;
}

// Characters below '0' wrap around to large unsigned values, '/' to 255 for instance, so one
// comparison checks both ends of the range.
inline bool is_digit(char c) noexcept { return static_cast<unsigned char>(c - '0') < 10; }

inline int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which the escape code ensures before
// calling. U+20AC, for example, takes the three-byte branch and becomes E2 82 AC.
inline void append_utf8(std::string& out, std::uint32_t cp) {
    char b[4];
    std::size_t n;
    if (cp < 0x80) {
        b[0] = char(cp);
        n = 1;
    } else if (cp < 0x800) {
        b[0] = char(0xC0 | (cp >> 6));
        b[1] = char(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = char(0xE0 | (cp >> 12));
        b[1] = char(0x80 | ((cp >> 6) & 0x3F));
        b[2] = char(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = char(0xF0 | (cp >> 18));
        b[1] = char(0x80 | ((cp >> 12) & 0x3F));
        b[2] = char(0x80 | ((cp >> 6) & 0x3F));
        b[3] = char(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.append(b, n);
}

// One open container. Its start is an index and not a pointer because the work stacks may
// reallocate while nested values are read.
struct Frame {
    bool is_object;
    std::size_t start;  // first element or member of this container on the work stacks
    Position pos;
};

// Reads one text once: p_ only moves forward and the stacks are not reset, so each parse needs a
// new object. The text is borrowed and has to outlive the parser. The bool methods return false
// after storing the error in err_, and run() passes that on.
class Parser {
  public:
    Parser(std::string_view text, ParseOptions opt)
        : p_(text.data()), end_(text.data() + text.size()), line_start_(text.data()), opt_(opt) {}

    Result<Value, ParseError> run();

  private:
    using Code = ParseErrorCode;

    // Lines and columns count from 1, and columns count bytes, so a two-byte character moves the
    // column by two.
    Position here() const noexcept { return {line_, static_cast<std::uint32_t>(p_ - line_start_ + 1)}; }
    // Correct only while q lies on the current line. That holds inside tokens, since a raw line
    // feed in a string is an error and no other token contains one.
    Position at(const char* q) const noexcept {
        return {line_, static_cast<std::uint32_t>(q - line_start_ + 1)};
    }
    // Returns false in every case, so that a parsing method can record the error and leave in one
    // statement.
    bool fail(Code c, Position pos) {
        err_ = ParseError{c, pos};
        return false;
    }
    bool fail(Code c) { return fail(c, here()); }

    // The only place where lines are counted, so line feeds must be passed here and nowhere else.
    // A carriage return is an ordinary blank: CR LF counts as one line, and a lone CR starts none.
    void skip_ws() noexcept {
        while (p_ < end_) {
            char c = *p_;
            if (c == ' ') {
                // Pretty text is mostly indentation: runs of blanks are passed eight at a time,
                // and the word where the run ends tells how many of its bytes are still blanks.
                ++p_;
                for (std::uint64_t w; end_ - p_ >= 8; p_ += 8) {
                    std::memcpy(&w, p_, 8);
                    if (const std::uint64_t other = w ^ (kOnes * ' ')) {
                        // After the XOR blanks are zero bytes, so the lowest set bit lies in the
                        // first byte that is something else: five blanks and a letter give index
                        // 5. This relies on the first byte in memory being the lowest of the word.
                        // With fewer than eight bytes left, the outer loop goes on one at a time.
                        p_ += __builtin_ctzll(other) >> 3;
                        break;
                    }
                }
            } else if (c == '\t' || c == '\r')
                ++p_;
            else if (c == '\n') {
                ++p_;
                ++line_;
                line_start_ = p_;
            } else
                break;
        }
    }

    bool parse_string(std::string& out);
    bool parse_string_slow(std::string& out, const char* run_start);
    bool check_utf8(const char*& q);
    bool parse_number(Value& out);
    bool parse_literal(const char* word, std::size_t n);
    bool open(bool is_object);
    void close_array(Value& out);
    void close_object(Value& out);

    const char* p_;
    const char* end_;
    std::uint32_t line_ = 1;
    const char* line_start_;
    ParseOptions opt_;
    ParseError err_;
    std::vector<Frame> frames_;
    // Finished elements of all open arrays, those of the innermost on top.
    std::vector<Value> vals_;
    // Members of all open objects; the last one of an object may still be waiting for its value.
    std::vector<Member> mems_;
};

// Validates one multi-byte UTF-8 sequence at q (whose lead byte is >= 0x80) and steps over it.
bool Parser::check_utf8(const char*& q) {
    auto u = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(q[i]); };
    unsigned char c = u(0);
    std::ptrdiff_t avail = end_ - q;
    // Tests the bound before reading the byte, so a sequence at the end of the text is never read
    // beyond it. The optional limits narrow the second byte where the lead byte alone allows too
    // much.
    auto cont = [&](std::ptrdiff_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return i < avail && u(i) >= lo && u(i) <= hi;
    };
    int n;
    bool ok;
    // C0 and C1 are missing here because they could only begin overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        ok = cont(1);
    } else if (c == 0xE0) {
        n = 3;
        // A second byte below A0 would encode a value under U+0800, which has a shorter form.
        ok = cont(1, 0xA0) && cont(2);
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        n = 3;
        ok = cont(1) && cont(2);
    } else if (c == 0xED) {
        n = 3;
        // A second byte above 9F would encode a surrogate, U+D800 to U+DFFF.
        ok = cont(1, 0x80, 0x9F) && cont(2);
    } else if (c == 0xF0) {
        n = 4;
        // A second byte below 90 would encode a value under U+10000, which fits in three bytes.
        ok = cont(1, 0x90) && cont(2) && cont(3);
    } else if (c >= 0xF1 && c <= 0xF3) {
        n = 4;
        ok = cont(1) && cont(2) && cont(3);
    } else if (c == 0xF4) {
        n = 4;
        // A second byte above 8F would go beyond U+10FFFF, the last code point.
        ok = cont(1, 0x80, 0x8F) && cont(2) && cont(3);
    } else {
        // A stray continuation byte, C0, C1, or F5 and above: none of them can begin a sequence.
        n = 1;
        ok = false;
    }
    if (!ok) {
        // A sequence cut short by the end of the text is an unfinished string.
        bool cut = n > 1 && avail < n;
        // All bytes left must be continuation bytes for the sequence to count as cut. E2 82 at the
        // end of the text is an unfinished string, while E2 41 is an invalid code point.
        for (std::ptrdiff_t i = 1; cut && i < avail; ++i)
            if ((u(i) & 0xC0) != 0x80) cut = false;
        return fail(cut ? Code::EofWhileParsingString : Code::InvalidUnicodeCodePoint, at(q));
    }
    q += n;
    return true;
}

// p_ stands on the opening quotation mark.
bool Parser::parse_string(std::string& out) {
    const char* q = p_ + 1;
    const char* start = q;
    for (;;) {
        // Plain ASCII is passed eight bytes at a time. The words are loaded with memcpy because q
        // may have any alignment, and the loop below handles the last bytes, which do not fill a
        // word.
        while (end_ - q >= 8) {
            std::uint64_t w;
            std::memcpy(&w, q, 8);
            std::uint64_t m = string_stop_mask(w);
            if (m == 0) {
                q += 8;
                continue;
            }
            q += __builtin_ctzll(m) >> 3;
            goto stop;
        }
        while (q < end_) {
            unsigned char c = static_cast<unsigned char>(*q);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) goto stop;
            ++q;
        }
        p_ = q;
        return fail(Code::EofWhileParsingString);
    stop:
        unsigned char c = static_cast<unsigned char>(*q);
        if (c == '"') {
            // Without escapes the raw bytes are already the value, so the whole string is copied
            // at once.
            out.assign(start, static_cast<std::size_t>(q - start));
            p_ = q + 1;
            return true;
        }
        if (c >= 0x80) {
            // check_utf8 has moved q past the sequence, so the scan resumes in words. The sequence
            // stays part of the run that begins at start.
            if (!check_utf8(q)) return false;
            continue;
        }
        if (c < 0x20) return fail(Code::ControlCharacterWhileParsingString, at(q));
        // A backslash: the rest goes through the unescaping loop.
        p_ = q;
        return parse_string_slow(out, start);
    }
}

// p_ stands on the first backslash; [run_start, p_) needs no unescaping.
bool Parser::parse_string_slow(std::string& out, const char* run_start) {
    // From here on, [run, q) holds raw bytes that are checked but not yet copied. They are
    // appended before an escape and at the closing quotation mark, so plain stretches are copied
    // in blocks.
    out.clear();
    out.reserve(static_cast<std::size_t>(p_ - run_start) + 16);
    out.append(run_start, static_cast<std::size_t>(p_ - run_start));
    const char* q = p_;
    const char* run = q;
    while (q < end_) {
        unsigned char c = static_cast<unsigned char>(*q);
        if (c == '"') {
            out.append(run, static_cast<std::size_t>(q - run));
            p_ = q + 1;
            return true;
        }
        if (c >= 0x80) {
            if (!check_utf8(q)) return false;
            continue;
        }
        if (c < 0x20) return fail(Code::ControlCharacterWhileParsingString, at(q));
        if (c != '\\') {
            ++q;
            continue;
        }
        out.append(run, static_cast<std::size_t>(q - run));
        ++q;
        if (q == end_) {
            p_ = q;
            return fail(Code::EofWhileParsingString);
        }
        char e = *q++;
        switch (e) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                // Reads exactly four hexadecimal digits and leaves q behind them. The text ending
                // among them is an unfinished string, any other character an invalid escape at
                // that character.
                auto hex4 = [&](std::uint32_t& v) {
                    v = 0;
                    for (int i = 0; i < 4; ++i) {
                        if (q == end_) {
                            p_ = q;
                            return fail(Code::EofWhileParsingString);
                        }
                        int h = hex_value(*q);
                        if (h < 0) return fail(Code::InvalidEscape, at(q));
                        v = v * 16 + std::uint32_t(h);
                        ++q;
                    }
                    return true;
                };
                // q stands behind the 'u', so two back is the backslash, where an error about the
                // whole escape is reported.
                const char* esc = q - 2;
                std::uint32_t cp;
                if (!hex4(cp)) return false;
                // A trailing surrogate is legal only as the second half of a pair, which is
                // consumed below, so one met here has no partner.
                if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(Code::InvalidUnicodeCodePoint, at(esc));
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (end_ - q < 2) {
                        p_ = end_;
                        // Nothing more, or a single backslash, could still have become the second
                        // half, so the string counts as unfinished. Any other character proves
                        // that the surrogate stands alone.
                        if (q == end_ || *q == '\\') return fail(Code::EofWhileParsingString);
                        return fail(Code::LoneLeadingSurrogateInHexEscape, at(q));
                    }
                    if (q[0] != '\\' || q[1] != 'u')
                        return fail(Code::LoneLeadingSurrogateInHexEscape, at(q));
                    const char* second = q;
                    q += 2;
                    std::uint32_t lo;
                    if (!hex4(lo)) return false;
                    if (lo < 0xDC00 || lo > 0xDFFF)
                        return fail(Code::LoneLeadingSurrogateInHexEscape, at(second));
                    // Each half carries ten bits above 0x10000. For D83D DE00 that is 0x10000 +
                    // 0xF400 + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default:
                return fail(Code::InvalidEscape, at(q - 1));
        }
        // The next raw run begins behind the escape, so the escape's own source text is not
        // copied.
        run = q;
    }
    p_ = q;
    return fail(Code::EofWhileParsingString);
}

// Needs p_ on a minus sign or a digit. One scan checks the grammar and gathers the digits in mag;
// then the cheapest exact route is chosen: integer, a single division, or the full conversion of
// the text.
bool Parser::parse_number(Value& out) {
    const char* start = p_;
    const char* q = p_;
    bool neg = false;
    if (*q == '-') {
        neg = true;
        ++q;
    }
    if (q == end_) {
        p_ = q;
        return fail(Code::InvalidNumber);
    }
    std::uint64_t mag = 0;
    bool overflow = false;
    if (*q == '0') {
        ++q;
        // A zero may not be followed by more digits: 01 fails at the 1.
        if (q < end_ && is_digit(*q)) return fail(Code::InvalidNumber, at(q));
    } else if (is_digit(*q)) {
        do {
            unsigned d = unsigned(*q - '0');
            // Once the digits exceed 64 bits mag is meaningless and is left alone, but the scan
            // goes on to find the end of the number. 18446744073709551616, one above the largest
            // value, gets here and becomes a float.
            if (!overflow && (__builtin_mul_overflow(mag, 10u, &mag) || __builtin_add_overflow(mag, d, &mag)))
                overflow = true;
            ++q;
        } while (q < end_ && is_digit(*q));
    } else {
        return fail(Code::InvalidNumber, at(q));
    }
    bool is_float = false;
    // The digits after the point go on into mag, as far as it holds them.
    std::ptrdiff_t places = 0;
    if (q < end_ && *q == '.') {
        ++q;
        if (q == end_ || !is_digit(*q)) {
            p_ = q;
            return fail(Code::InvalidNumber, at(q));
        }
        const char* first = q;
        do {
            unsigned d = unsigned(*q - '0');
            if (!overflow && (__builtin_mul_overflow(mag, 10u, &mag) || __builtin_add_overflow(mag, d, &mag)))
                overflow = true;
            ++q;
        } while (q < end_ && is_digit(*q));
        // For 1.25 mag is now 125 and places is 2.
        places = q - first;
        is_float = true;
    }
    bool has_exponent = false;
    if (q < end_ && (*q == 'e' || *q == 'E')) {
        has_exponent = true;
        ++q;
        if (q < end_ && (*q == '+' || *q == '-')) ++q;
        if (q == end_ || !is_digit(*q)) {
            p_ = q;
            return fail(Code::InvalidNumber, at(q));
        }
        while (q < end_ && is_digit(*q)) ++q;
        is_float = true;
    }
    p_ = q;
    if (!is_float && !overflow) {
        if (!neg) {
            out = Value::uint(mag);
            return true;
        }
        if (mag == 0) {
            // An integer cannot carry the sign of -0, so it becomes a float.
            out = Value::floating(-0.0);
            return true;
        }
        // The limit admits the smallest signed value, -2^63. Subtracting from zero in unsigned
        // arithmetic avoids the overflow that negating it as a signed number would cause. Anything
        // lower falls through and becomes a float.
        if (mag <= std::uint64_t{1} << 63) {
            out = Value::integer(static_cast<std::int64_t>(0 - mag));
            return true;
        }
    }
    // Digits worth at most 2^53 and at most 22 places: both the digits and the power of ten are
    // exact doubles, and one division rounds correctly, to the double the full conversion gives.
    if (!has_exponent && !overflow && mag <= (std::uint64_t{1} << 53) && places <= 22) {
        // The table ends at 1e22 because that is the last power of ten a double holds exactly.
        // 1.25 is computed as 125 / 100.
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double d = static_cast<double>(mag) / kPow10[places];
        out = Value::floating(neg ? -d : d);
        return true;
    }
    double d;
    // from_chars accepts the leading minus and ignores the locale. It leaves d unset when the
    // result is out of range, so the branch below must either fail or assign it.
    auto r = std::from_chars(start, q, d);
    if (r.ec == std::errc::result_out_of_range) {
        // Tell an overflow from an underflow by the decimal magnitude of the text.
        const char* s = start + (neg ? 1 : 0);
        // Counts digits before the point from the first non-zero one, or, negatively, the zeros
        // directly after the point. 1e400 gives 1 + 400, an overflow; 0.001e-400 gives -2 - 400,
        // an underflow.
        long long magnitude = 0;  // position of the first significant digit relative to the point
        bool seen = false;
        const char* t = s;
        for (; t < q && is_digit(*t); ++t) {
            if (*t != '0') seen = true;
            if (seen) ++magnitude;
        }
        if (t < q && *t == '.') {
            for (++t; t < q && is_digit(*t); ++t) {
                if (seen) continue;
                if (*t != '0') {
                    seen = true;
                    break;
                }
                --magnitude;
            }
            while (t < q && is_digit(*t)) ++t;
        }
        long long exp = 0;
        if (t < q && (*t == 'e' || *t == 'E')) {
            ++t;
            bool eneg = false;
            if (*t == '+' || *t == '-') {
                eneg = *t == '-';
                ++t;
            }
            for (; t < q; ++t) {
                // Further exponent digits are dropped once exp reaches 100000000, which keeps it
                // below a billion however long the text is.
                if (exp < 100000000) exp = exp * 10 + (*t - '0');
            }
            if (eneg) exp = -exp;
        }
        // Only an overflow is an error; a number too small for a double becomes zero with its sign
        // kept.
        if (magnitude + exp > 0) return fail(Code::NumberOutOfRange, at(start));
        d = neg ? -0.0 : 0.0;
    }
    out = Value::floating(d);
    return true;
}

// Compares byte by byte so the error lands where the word goes wrong: "tru" ends too early, "trux"
// fails at the x. What follows a complete word is left to the caller.
bool Parser::parse_literal(const char* word, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (p_ + i == end_) {
            p_ = end_;
            return fail(Code::EofWhileParsingValue);
        }
        if (p_[i] != word[i]) return fail(Code::ExpectedSomeIdent, at(p_ + i));
    }
    p_ += n;
    return true;
}

bool Parser::open(bool is_object) {
    // A limit of 3 allows two open containers and refuses the third. The test comes before p_
    // moves, so the error points at the bracket that went too deep.
    if (frames_.size() + 1 >= opt_.depth_limit) return fail(Code::RecursionLimitExceeded);
    Frame& f = frames_.emplace_back();
    f.is_object = is_object;
    f.start = is_object ? mems_.size() : vals_.size();
    // Must be taken before the step over the bracket, since it becomes the position of the
    // finished container.
    f.pos = here();
    ++p_;
    return true;
}

// Needs p_ on the closing bracket, whose position becomes the end position; the caller steps over
// it afterwards. The elements above start are moved out and erased, which leaves the enclosing
// array's elements on top again. The frame is popped last because f refers to it.
void Parser::close_array(Value& out) {
    Frame& f = frames_.back();
    auto first = vals_.begin() + static_cast<std::ptrdiff_t>(f.start);
    Array items(std::make_move_iterator(first), std::make_move_iterator(vals_.end()));
    vals_.erase(first, vals_.end());
    out = Value(std::move(items));
    out.set_position(f.pos);
    out.set_end_position(here());
    frames_.pop_back();
}

void Parser::close_object(Value& out) {
    Frame& f = frames_.back();
    auto first = mems_.begin() + static_cast<std::ptrdiff_t>(f.start);
    Object items;
    // Without sorting, members keep the order of the text, and equal keys are neither detected nor
    // merged here.
    if (opt_.order == MemberOrder::Sorted)
        append_sorted_members(mems_.data() + f.start, mems_.size() - f.start, items);
    else
        items.assign(std::make_move_iterator(first), std::make_move_iterator(mems_.end()));
    mems_.erase(first, mems_.end());
    out = Value(std::move(items));
    out.set_position(f.pos);
    out.set_end_position(here());
    frames_.pop_back();
}

// A state machine of three labels: next_value reads a value into v, value_done stores it in its
// container, and read_key begins the next member. v must hold a finished value at each jump to
// value_done.
Result<Value, ParseError> Parser::run() {
    frames_.reserve(16);
    vals_.reserve(64);
    mems_.reserve(64);
    Value v;

// Each pass reads one value (scalar, or opens a container), then hands it to its container.
next_value:
    skip_ws();
    // Also the result for text that is empty or only whitespace.
    if (p_ == end_) {
        fail(Code::EofWhileParsingValue);
        return Err{err_};
    }
    {
        // Taken before the token is consumed. Containers jump over the set_position below, because
        // their position comes from their frame.
        Position pos = here();
        switch (*p_) {
            case '{':
                if (!open(true)) return Err{err_};
                skip_ws();
                if (p_ == end_) {
                    fail(Code::EofWhileParsingObject);
                    return Err{err_};
                }
                if (*p_ == '}') {
                    close_object(v);
                    ++p_;
                    goto value_done;
                }
                if (*p_ != '"') {
                    fail(Code::KeyMustBeAString);
                    return Err{err_};
                }
                goto read_key;
            case '[':
                if (!open(false)) return Err{err_};
                skip_ws();
                if (p_ == end_) {
                    fail(Code::EofWhileParsingList);
                    return Err{err_};
                }
                if (*p_ == ']') {
                    close_array(v);
                    ++p_;
                    goto value_done;
                }
                // A comma straight after the bracket is caught there as a missing value.
                goto next_value;
            case '"': {
                std::string s;
                if (!parse_string(s)) return Err{err_};
                v = Value(std::move(s));
                break;
            }
            case 't':
                if (!parse_literal("true", 4)) return Err{err_};
                v = Value(true);
                break;
            case 'f':
                if (!parse_literal("false", 5)) return Err{err_};
                v = Value(false);
                break;
            case 'n':
                if (!parse_literal("null", 4)) return Err{err_};
                v = Value();
                break;
            default:
                if (*p_ == '-' || is_digit(*p_)) {
                    if (!parse_number(v)) return Err{err_};
                    break;
                }
                fail(Code::ExpectedSomeValue);
                return Err{err_};
        }
        v.set_position(pos);
    }

value_done:
    // With no container open, v is the whole document and only whitespace may follow it.
    if (frames_.empty()) {
        skip_ws();
        if (p_ != end_) {
            fail(Code::TrailingCharacters);
            return Err{err_};
        }
        return v;
    }
    if (!frames_.back().is_object) {
        vals_.push_back(std::move(v));
        skip_ws();
        if (p_ == end_) {
            fail(Code::EofWhileParsingList);
            return Err{err_};
        }
        if (*p_ == ',') {
            ++p_;
            skip_ws();
            if (p_ == end_) {
                fail(Code::EofWhileParsingValue);
                return Err{err_};
            }
            // Checked here because next_value would report the bracket merely as a missing value.
            if (*p_ == ']') {
                fail(Code::TrailingComma);
                return Err{err_};
            }
            goto next_value;
        }
        if (*p_ == ']') {
            close_array(v);
            ++p_;
            // The closed array is now itself a finished value for the container around it. [[1]]
            // passes value_done three times: for the 1, the inner array and the outer one.
            goto value_done;
        }
        fail(Code::ExpectedListCommaOrEnd);
        return Err{err_};
    } else {
        // The member was placed when its key was read; whatever its value held has been taken
        // off the work stack since, so it is the last one again.
        mems_.back().value = std::move(v);
        skip_ws();
        if (p_ == end_) {
            fail(Code::EofWhileParsingObject);
            return Err{err_};
        }
        if (*p_ == ',') {
            ++p_;
            skip_ws();
            if (p_ == end_) {
                fail(Code::EofWhileParsingValue);
                return Err{err_};
            }
            if (*p_ == '}') {
                fail(Code::TrailingComma);
                return Err{err_};
            }
            if (*p_ != '"') {
                fail(Code::KeyMustBeAString);
                return Err{err_};
            }
            goto read_key;
        }
        if (*p_ == '}') {
            close_object(v);
            ++p_;
            goto value_done;
        }
        fail(Code::ExpectedObjectCommaOrEnd);
        return Err{err_};
    }

read_key : {
    // The key is read straight into its member, which takes the value once that is read.
    Member& m = mems_.emplace_back();
    // The position of the opening quotation mark. The reference m stays valid because nothing is
    // added to mems_ before the jump to next_value.
    m.key_position = here();
    if (!parse_string(m.key)) return Err{err_};
    skip_ws();
    if (p_ == end_) {
        fail(Code::EofWhileParsingObject);
        return Err{err_};
    }
    if (*p_ != ':') {
        fail(Code::ExpectedColon);
        return Err{err_};
    }
    ++p_;
    goto next_value;
}
}

}  // namespace

// The text is needed only during the call, since strings and keys are copied out of it.
Result<Value, ParseError> parse(std::string_view text, ParseOptions options) {
    Parser p(text, options);
    return p.run();
}

}  // namespace sk::json
