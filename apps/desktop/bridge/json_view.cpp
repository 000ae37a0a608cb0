/*
 * Checks JSON text and reads it in place, without building a tree. json_check runs the Checker
 * over a whole text; json_members, json_elements and json_string then walk it again with value_end
 * and skip_blanks and test little themselves, so they must be given only values from a text that
 * passed. The views they hand out point into the caller's buffer, which has to outlive them.
 * json_quote_text goes the other way, from plain text to a JSON string.
 */
#include "json_view.hpp"

#include <cstdint>
#include <cstdio>

#include "model/json/writer.hpp"

namespace sk::bridge {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Length of the UTF-8 sequence at s[i], or 0 when it is not a valid, shortest-form sequence of a
// scalar value.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n;
    std::uint32_t cp;
    // The lead bytes 0xc0 and 0xc1 could only spell values below 0x80 in a longer form, and 0xf5
    // upwards would exceed U+10FFFF. Both fall through to 0, as does a continuation byte in first
    // place.
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
        cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
        cp = (cp << 6) | (b(i + k) & 0x3f);
    }
    // Rejects longer forms than needed, such as e0 80 80 for 0. Two-byte sequences need no test,
    // because their lead byte starts at 0xc2.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff))) return 0;
    // Surrogates are no scalar values: ed a0 80 would give 0xd800.
    if (cp >= 0xd800 && cp <= 0xdfff) return 0;
    return n;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A recursive descent over the text with one position, i_, that only moves forward. Each parsing
// method returns true with i_ just past its item, or false with msg_ set. The first message is
// kept and i_ stays where parsing stopped, which yields the offset in the error.
class Checker {
  public:
    explicit Checker(std::string_view t) : t_(t) {}

    Result<std::string_view, std::string> run() {
        skip();
        std::size_t start = i_;
        if (!value(0)) return Err{error()};
        std::size_t end = i_;
        skip();
        if (i_ != t_.size()) return Err{fail("unexpected text after the value")};
        // The answer is the value without the blanks around it: for " 12 " it is "12".
        return t_.substr(start, end - start);
    }

  private:
    std::string_view t_;
    std::size_t i_ = 0;
    std::string msg_;

    std::string error() const { return msg_ + " at offset " + std::to_string(i_); }
    std::string fail(const char* m) {
        if (msg_.empty()) msg_ = m;
        return error();
    }
    bool bad(const char* m) {
        if (msg_.empty()) msg_ = m;
        return false;
    }
    void skip() {
        while (i_ < t_.size() && is_blank(t_[i_])) ++i_;
    }
    bool literal(std::string_view word) {
        // substr shortens at the end of the text, so "tru" simply differs. "truex" passes here,
        // and whoever called value then stumbles over the 'x'.
        if (t_.substr(i_, word.size()) != word) return bad("invalid literal");
        i_ += word.size();
        return true;
    }

    bool value(int depth) {
        if (i_ >= t_.size()) return bad("unexpected end of text");
        switch (t_[i_]) {
            case '{':
                return object(depth + 1);
            case '[':
                return array(depth + 1);
            case '"':
                return string();
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return number();
        }
    }

    bool object(int depth) {
        // The depth includes this container, so the outermost one has 1 and at most kMaxJsonDepth
        // - 1 may nest. The limit also bounds the recursion, and with it the stack used.
        if (depth >= kMaxJsonDepth) return bad("recursion limit exceeded");
        ++i_;
        skip();
        if (i_ < t_.size() && t_[i_] == '}') {
            ++i_;
            return true;
        }
        for (;;) {
            skip();
            if (i_ >= t_.size() || t_[i_] != '"') return bad("expected a key");
            if (!string()) return false;
            skip();
            if (i_ >= t_.size() || t_[i_] != ':') return bad("expected ':'");
            ++i_;
            skip();
            if (!value(depth)) return false;
            skip();
            if (i_ >= t_.size()) return bad("unexpected end of text");
            // The next round insists on a key, so the trailing comma in {"a":1,} fails with
            // "expected a key".
            if (t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (t_[i_] == '}') {
                ++i_;
                return true;
            }
            return bad("expected ',' or '}'");
        }
    }

    bool array(int depth) {
        if (depth >= kMaxJsonDepth) return bad("recursion limit exceeded");
        ++i_;
        skip();
        if (i_ < t_.size() && t_[i_] == ']') {
            ++i_;
            return true;
        }
        for (;;) {
            skip();
            if (!value(depth)) return false;
            skip();
            if (i_ >= t_.size()) return bad("unexpected end of text");
            // After a comma a value must follow: "[1,]" reaches number() at the ']' and fails with
            // "unexpected character".
            if (t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (t_[i_] == ']') {
                ++i_;
                return true;
            }
            return bad("expected ',' or ']'");
        }
    }

    bool string() {
        ++i_;
        while (i_ < t_.size()) {
            auto c = static_cast<unsigned char>(t_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return bad("control character in string");
            if (c == '\\') {
                if (i_ + 1 >= t_.size()) break;
                char e = t_[i_ + 1];
                if (e == 'u') {
                    // An escape of this kind takes six characters: the backslash, the 'u' and four
                    // digits. One cut off by the end of the text is reported as an unterminated
                    // string.
                    if (i_ + 6 > t_.size()) break;
                    for (std::size_t k = 2; k < 6; ++k)
                        if (hex_digit(t_[i_ + k]) < 0) return bad("invalid \\u escape");
                    i_ += 6;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos)
                    return bad("invalid escape");
                i_ += 2;
                continue;
            }
            std::size_t n = utf8_length(t_, i_);
            if (n == 0) return bad("invalid UTF-8");
            i_ += n;
        }
        return bad("unterminated string");
    }

    bool number() {
        std::size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        auto digit = [&] { return i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9'; };
        // value() sends every character it does not know here, so a failure on the very first one
        // is named as such and not as a bad number.
        if (!digit()) return bad(i_ == start ? "unexpected character" : "invalid number");
        // A leading 0 ends the integer part: in "012" the number stops after the 0, and the caller
        // then rejects the '1'.
        if (t_[i_] == '0') {
            ++i_;
        } else {
            while (digit()) ++i_;
        }
        if (i_ < t_.size() && t_[i_] == '.') {
            ++i_;
            if (!digit()) return bad("invalid number");
            while (digit()) ++i_;
        }
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            if (!digit()) return bad("invalid number");
            while (digit()) ++i_;
        }
        return true;
    }
};

// The end of the checked value that starts at t[i].
std::size_t value_end(std::string_view t, std::size_t i) {
    char c = t[i];
    if (c == '"') {
        // No bounds test is needed, since a checked string has its closing quote. Skipping the
        // character after a backslash keeps an escaped quote from ending the string.
        for (++i; t[i] != '"'; ++i)
            if (t[i] == '\\') ++i;
        return i + 1;
    }
    if (c == '{' || c == '[') {
        // One counter serves both bracket kinds, because checked text closes them in the right
        // order.
        int depth = 0;
        for (; i < t.size(); ++i) {
            if (t[i] == '"') {
                // Jumps over the string so that brackets inside it are not counted, and stops on
                // its closing quote because the loop adds one more. For {"a":"}"} the depth
                // reaches 0 only at the last brace, and the answer is 9.
                i = value_end(t, i) - 1;
            } else if (t[i] == '{' || t[i] == '[') {
                ++depth;
            } else if (t[i] == '}' || t[i] == ']') {
                if (--depth == 0) return i + 1;
            }
        }
        return t.size();
    }
    while (i < t.size() && !is_blank(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']') ++i;
    return i;
}

std::size_t skip_blanks(std::string_view t, std::size_t i) {
    while (i < t.size() && is_blank(t[i])) ++i;
    return i;
}

// The size of cp picks one to four bytes: 0x20ac becomes e2 82 ac. The caller must have replaced
// surrogates before.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

// All four digits must have been checked; the -1 that hex_digit gives for anything else would
// spoil the sum.
std::uint32_t hex4(std::string_view t, std::size_t i) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v * 16 + static_cast<std::uint32_t>(hex_digit(t[i + k]));
    return v;
}

}  // namespace

Result<std::string_view, std::string> json_check(std::string_view text) { return Checker(text).run(); }

JsonKind json_kind(std::string_view value) {
    // An empty view counts as null.
    switch (value.empty() ? 'n' : value.front()) {
        case '{':
            return JsonKind::Object;
        case '[':
            return JsonKind::Array;
        case '"':
            return JsonKind::String;
        case 't':
        case 'f':
            return JsonKind::Bool;
        case 'n':
            return JsonKind::Null;
        default:
            return JsonKind::Number;
    }
}

Result<std::vector<JsonMember>, std::string> json_members(std::string_view object) {
    std::vector<JsonMember> out;
    // Index 1 is just past the opening brace. In an empty object the '}' comes next and the loop
    // does not run.
    std::size_t i = skip_blanks(object, 1);
    while (i < object.size() && object[i] == '"') {
        std::size_t key_end = value_end(object, i);
        std::string key = json_string(object.substr(i, key_end - i));
        i = skip_blanks(object, key_end);
        i = skip_blanks(object, i + 1);  // the ':'
        std::size_t end = value_end(object, i);
        for (const auto& m : out)
            if (m.key == key) return Err{"duplicate field `" + key + "`"};
        out.push_back({std::move(key), object.substr(i, end - i)});
        i = skip_blanks(object, end);
        if (i < object.size() && object[i] == ',') i = skip_blanks(object, i + 1);
    }
    return out;
}

std::vector<std::string_view> json_elements(std::string_view array) {
    std::vector<std::string_view> out;
    // Nested values stay whole: "[1,[2,3]]" gives "1" and "[2,3]".
    std::size_t i = skip_blanks(array, 1);
    while (i < array.size() && array[i] != ']') {
        std::size_t end = value_end(array, i);
        out.push_back(array.substr(i, end - i));
        i = skip_blanks(array, end);
        if (i < array.size() && array[i] == ',') i = skip_blanks(array, i + 1);
    }
    return out;
}

std::string json_string(std::string_view value) {
    std::string out;
    if (value.size() < 2) return out;
    // Drops the first and last character without looking at them, so the value has to be a string
    // with its quotes.
    std::string_view t = value.substr(1, value.size() - 2);
    // Decoding never lengthens the text: an escape of six characters yields at most three bytes,
    // and a surrogate pair of twelve yields four.
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '\\') {
            out.push_back(t[i]);
            continue;
        }
        char e = t[++i];
        switch (e) {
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
                std::uint32_t cp = hex4(t, i + 1);
                // Leaves i on the last digit, from where the loop's own step moves on.
                i += 4;
                // The size test makes sure that the whole second escape is there before hex4 reads
                // it.
                if (cp >= 0xd800 && cp <= 0xdbff && i + 6 < t.size() && t[i + 1] == '\\' && t[i + 2] == 'u') {
                    std::uint32_t lo = hex4(t, i + 3);
                    if (lo >= 0xdc00 && lo <= 0xdfff) {
                        cp = 0x10000 + ((cp - 0xd800) << 10) + (lo - 0xdc00);
                        i += 6;
                    }
                }
                // What is still a surrogate had no partner, and UTF-8 cannot carry it.
                if (cp >= 0xd800 && cp <= 0xdfff) cp = 0xfffd;
                append_utf8(out, cp);
                break;
            }
            default:
                out.push_back(e);  // '"', '\\', '/'
        }
    }
    return out;
}

// A member that is present with the value null comes back as the view "null", so it differs from a
// missing one.
std::optional<std::string_view> json_find(const std::vector<JsonMember>& members, std::string_view key) {
    for (const auto& m : members)
        if (m.key == key) return m.value;
    return std::nullopt;
}

std::string json_quote_text(std::string_view text) {
    // Bytes that are no UTF-8 become U+FFFD first: the page reads the answer as text.
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : utf8_length(text, i);
        if (n == 0) {
            // One replacement per bad byte, then a fresh start at the next: a text ending in the
            // cut-off sequence e2 82 gets two of them.
            valid += "\xef\xbf\xbd";
            ++i;
        } else {
            valid.append(text.substr(i, n));
            i += n;
        }
    }
    return json::quoted(valid);
}

}  // namespace sk::bridge
