/*
 * Turns the bytes of a text or binary DXF file into a DxfDrawing: its unit code, its block
 * definitions and the entities of its ENTITIES section. A TagSource splits the bytes into
 * code/value groups, and Reader walks them section by section, holding one group at a time and
 * converting numbers and strings as it goes. HEADER is expected before the sections with texts,
 * because its version decides how later strings are decoded. Data that ends too early is not an
 * error: the half-read object is dropped and the drawing comes back without being marked complete.
 * Malformed numbers or group codes, exceeded limits and cancellation end the reading with a
 * message.
 */
#include "io-import/dxf_reader.hpp"

#include <charconv>
#include <cstring>
#include <limits>

namespace sk::imp {

namespace {

// The explicit length keeps the closing zero byte in the view; built from the literal alone, the
// view would stop in front of it and the first group would be looked for one byte too early.
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
// Counts the stored groups of the whole file, block contents included, which bounds memory even
// when a few entities carry huge group lists.
constexpr std::size_t kDxfMaxTags = 30'000'000;

// The value of a decimal number that from_chars found out of range, which leaves its result
// untouched: a coordinate of 1e999 must not turn into 0 and put its object where it never was.
// Out of range means a magnitude above the largest double (infinite) or below the smallest (zero),
// so the decimal exponent of the first significant digit tells which.
double out_of_range_value(std::string_view s) {
    // Expects text that from_chars consumed whole, so the scan below checks no syntax. Comparing
    // with 0 is enough to tell the cases apart, since an out-of-range value lies hundreds of
    // decimal places to either side: 123e-400 gives 2 - 400 = -398 and so zero, 0.001e400 gives -3
    // + 400 = 397 and so infinity.
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    std::size_t i = 0;
    long long lead = 0;  // exponent of the first significant digit before any "e"
    bool significant = false;
    std::size_t int_start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    for (std::size_t k = int_start; k < i; ++k)
        if (s[k] != '0') {
            // Leading zeros do not count: in 0123 the first nonzero digit is at k = 1 with i = 4,
            // giving exponent 2.
            lead = static_cast<long long>(i - k) - 1;
            significant = true;
            break;
        }
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (long long j = 1; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++j)
            if (!significant && s[i] != '0') {
                // The j-th digit after the point stands for 10^-j, so 0.001 gives -3. A nonzero
                // digit before the point has already set the exponent and wins.
                lead = -j;
                significant = true;
            }
    }
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool down = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        // Further digits are consumed but no longer added once the exponent reaches a million, so
        // a long run of digits cannot overflow it; the sign of the sum is settled long before
        // that.
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            if (exponent < 1'000'000) exponent = exponent * 10 + (s[i] - '0');
        if (down) exponent = -exponent;
    }
    double magnitude = significant && lead + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// Decides how a kept group is stored: as a number for these codes, as decoded text for the others.
// Of the kept codes only 1, 2 and 3 are text.
bool is_numeric_code(int c) {
    return (c >= 10 && c <= 99) || (c >= 110 && c <= 149) || (c >= 160 && c <= 179) ||
           (c >= 210 && c <= 239) || (c >= 270 && c <= 299) || (c >= 370 && c <= 389) ||
           (c >= 400 && c <= 409) || (c >= 420 && c <= 469) || (c >= 1010 && c <= 1071);
}

// The groups the conversion reads; every other group is dropped while reading.
bool is_kept_code(int c) {
    // A code added here is stored as text unless is_numeric_code covers it too. The layer (8) and
    // the paper space flag (67) are missing on purpose, as groups() takes them into fields of the
    // entity before it asks here.
    switch (c) {
        case 1:
        case 2:
        case 3:
        case 10:
        case 11:
        case 12:
        case 13:
        case 20:
        case 21:
        case 22:
        case 23:
        case 40:
        case 41:
        case 42:
        case 44:
        case 45:
        case 50:
        case 51:
        case 70:
        case 71:
            return true;
        default:
            return false;
    }
}

// Returns a view into the same bytes, so it lives no longer than its argument. Blanks inside the
// text stay.
std::string_view trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n' || s[b] == '\f')) ++b;
    while (e > b &&
           (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n' || s[e - 1] == '\f'))
        --e;
    return s.substr(b, e - b);
}

// Encodes one code point in one to four bytes, for example U+20AC as E2 82 AC. It does not check
// the value, so callers must keep surrogates out, as decode_unicode_escapes does.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One group as it comes from the file: text DXF gives the value line, binary DXF a parsed number or
// the string's bytes.
struct RawTag {
    // The string is a view into the file's bytes, which must stay in place while the tag is used.
    // In text DXF it is the untrimmed line, since blanks around a text may belong to it; whoever
    // needs a name or number trims it.
    int code = 0;
    std::string_view str;
    double num = 0.0;
    bool is_num = false;
    std::size_t where = 0;  // line of the value (text) or byte offset (binary)
};

// Splits the data into groups in file order without judging their meaning. It moves forward only,
// so a group that has been read past cannot be fetched again.
class TagSource {
  public:
    TagSource(std::string_view data, bool binary) : data_(data), binary_(binary) {
        if (binary_) {
            // With two-byte codes the bytes after the sentinel are 00 00 53, with one-byte codes
            // 00 53, so the second byte tells the two forms apart. The choice holds for the whole
            // file.
            pos_ = kBinarySentinel.size();
            // The first group is (0, "SECTION"): a one-byte code puts the "S" right behind it.
            one_byte_codes_ = data_.size() > pos_ + 1 && data_[pos_ + 1] == 'S';
        } else if (data_.substr(0, 3) == "\xEF\xBB\xBF") {
            // Skips a UTF-8 byte order mark, which would otherwise stick to the first group code
            // and make it unreadable as a number.
            pos_ = 3;
        }
    }

    // False at the end of the data.
    Result<bool, std::string> next(RawTag& tag) { return binary_ ? next_binary(tag) : next_text(tag); }
    bool binary() const { return binary_; }
    // Tells that the bytes are used up, not that the reading is over: the last group may still
    // wait in the reader's current tag.
    bool at_end() const { return pos_ >= data_.size(); }
    std::size_t position() const { return pos_; }
    std::size_t size() const { return data_.size(); }

  private:
    // Takes the next line without its LF or CRLF. A last line without a line break still counts,
    // and line_ then holds the 1-based number of the line just returned, as used in error
    // messages.
    bool line(std::string_view& out) {
        if (pos_ >= data_.size()) return false;
        std::size_t nl = data_.find('\n', pos_);
        std::size_t end = nl == std::string_view::npos ? data_.size() : nl;
        out = data_.substr(pos_, end - pos_);
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        pos_ = nl == std::string_view::npos ? data_.size() : nl + 1;
        ++line_;
        return true;
    }

    // A group is two lines, the code and then the value. Losing step by a single line would turn
    // values into codes, so a code line that is not wholly an integer fails instead of being
    // skipped.
    Result<bool, std::string> next_text(RawTag& tag) {
        std::string_view code_line;
        if (!line(code_line)) return false;
        std::string_view c = trim(code_line);
        // A blank code line is accepted only when nothing but white space follows it; in the
        // middle of the data it fails below.
        if (c.empty() && trim(data_.substr(pos_)).empty()) return false;  // blank lines at the end
        int code = 0;
        auto [p, ec] = std::from_chars(c.data(), c.data() + c.size(), code);
        if (ec != std::errc{} || p != c.data() + c.size() || c.empty())
            return Err{"Ungültiger Gruppencode in Zeile " + std::to_string(line_)};
        std::string_view value;
        if (!line(value)) return false;  // cut between a group's code and its value
        tag = RawTag{code, value, 0.0, false, line_};
        return true;
    }

    // Binary groups carry no length except for raw chunks, so the code alone decides how many
    // bytes the value takes. A wrong width in one of the ranges below would shift every group
    // after it.
    Result<bool, std::string> next_binary(RawTag& tag) {
        if (pos_ >= data_.size()) return false;
        std::size_t start = pos_;
        // A group cut short can only be the last one: the data ends there.
        auto truncated = [&]() -> Result<bool, std::string> {
            // Moving to the end makes at_end() true and lets later calls report the end as well,
            // instead of reading the leftover bytes as a new group.
            pos_ = data_.size();
            return false;
        };
        int code = 0;
        if (one_byte_codes_) {
            code = static_cast<unsigned char>(data_[pos_++]);
            // In the one-byte form 255 announces a two-byte code, low byte first: FF E8 03 is code
            // 1000.
            if (code == 255) {
                if (data_.size() - pos_ < 2) return truncated();
                code = static_cast<unsigned char>(data_[pos_]) |
                       (static_cast<unsigned char>(data_[pos_ + 1]) << 8);
                pos_ += 2;
            }
        } else {
            if (data_.size() - pos_ < 2) return truncated();
            code =
                static_cast<unsigned char>(data_[pos_]) | (static_cast<unsigned char>(data_[pos_ + 1]) << 8);
            pos_ += 2;
        }
        // Resets the whole tag, so nothing of the previous group's value shows through when this
        // one is a chunk or a string.
        tag = RawTag{code, {}, 0.0, false, start};
        // Hands out the next n bytes and moves past them, or returns null and stays put when fewer
        // are left.
        auto take = [&](std::size_t n) -> const char* {
            if (data_.size() - pos_ < n) return nullptr;
            const char* p = data_.data() + pos_;
            pos_ += n;
            return p;
        };
        // Raw chunks hold a length byte and that many bytes. They are stepped over and yield a tag
        // with neither number nor string.
        if ((code >= 310 && code <= 319) || code == 1004) {
            const char* n = take(1);
            if (!n || !take(static_cast<unsigned char>(*n))) return truncated();
            return true;
        }
        // Puts the bytes together from the highest down, so the result does not depend on the byte
        // order of the machine. The casts at the callers restore the sign: FF FF gives 65535 and,
        // as a 16-bit integer, -1.
        auto little = [](const char* p, int n) {
            std::uint64_t v = 0;
            for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
            return v;
        };
        if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
            (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070)) {
            const char* p = take(2);
            if (!p) return truncated();
            tag.num = static_cast<std::int16_t>(little(p, 2));
        } else if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
                   (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
                   (code >= 1010 && code <= 1059)) {
            const char* p = take(8);
            if (!p) return truncated();
            std::uint64_t bits = little(p, 8);
            // The eight bytes are the bit pattern of a double, so they are copied over and not
            // converted as an integer would be.
            std::memcpy(&tag.num, &bits, 8);
        } else if ((code >= 90 && code <= 99) || (code >= 420 && code <= 459) || code == 1071) {
            const char* p = take(4);
            if (!p) return truncated();
            tag.num = static_cast<std::int32_t>(little(p, 4));
        } else if (code >= 160 && code <= 169) {
            const char* p = take(8);
            if (!p) return truncated();
            tag.num = static_cast<double>(static_cast<std::int64_t>(little(p, 8)));
        } else if (code >= 290 && code <= 299) {
            const char* p = take(1);
            if (!p) return truncated();
            tag.num = static_cast<unsigned char>(*p);
        } else {
            // All remaining codes hold a string ended by a zero byte, which is stepped over but
            // left out of the view. The early return keeps is_num false, so number() would parse
            // such a value as text.
            std::size_t z = data_.find('\0', pos_);
            if (z == std::string_view::npos) return truncated();
            tag.str = data_.substr(pos_, z - pos_);
            pos_ = z + 1;
            return true;
        }
        tag.is_num = true;
        return true;
    }

    std::string_view data_;
    bool binary_;
    bool one_byte_codes_ = false;
    std::size_t pos_ = 0;
    std::size_t line_ = 0;
};

// Recursive descent over the groups with one group of lookahead. Each method starts from the group
// in cur_ and leaves there the first one it did not use, so its caller must look at cur_ before
// advancing, or a group gets lost. The data and the progress object are only referred to and must
// outlive the reader.
class Reader {
  public:
    Reader(std::string_view bytes, const Progress& progress)
        : src_(bytes, bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel), progress_(progress) {}

    // Groups between sections are passed over. The drawing is marked complete only when an EOF
    // group is met, here or in step_past_endsec(); running out of bytes ends the loop with the
    // mark unset.
    Result<DxfDrawing, std::string> run() {
        auto have = advance();
        if (!have) return Err{std::move(have).error()};
        if (!*have) return Err{std::string("Die Datei enthält keine DXF-Daten")};
        while (*have) {
            if (cur_.code == 0 && value_is("EOF")) {
                drawing_.complete = true;
                break;
            }
            if (cur_.code == 0 && value_is("SECTION")) {
                auto r = section();
                if (!r) return Err{std::move(r).error()};
                have = true;
                if (done_) break;
                continue;  // the section left its ENDSEC (or the tag after it) in cur_
            }
            have = advance();
            if (!have) return Err{std::move(have).error()};
        }
        return std::move(drawing_);
    }

  private:
    // Running out of data is a normal result, false with done_ set, while cur_ may still hold the
    // group before. Loops therefore have to test done_ before they look at cur_ again.
    Result<bool, std::string> advance() {
        auto r = src_.next(cur_);
        if (!r) return r;
        if (!*r) done_ = true;
        return r;
    }

    // Text DXF may pad its values with blanks, so names are compared trimmed; binary strings are
    // compared byte for byte.
    bool value_is(std::string_view v) const { return src_.binary() ? cur_.str == v : trim(cur_.str) == v; }

    // Binary values arrive parsed, text is parsed here. A leading plus is removed because
    // from_chars does not accept one, and the whole value must be used up: "12abc" is an error,
    // not 12.
    Result<double, std::string> number() const {
        if (cur_.is_num) return cur_.num;
        std::string_view s = trim(cur_.str);
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        double v = 0.0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        bool whole = p == s.data() + s.size() && !s.empty();
        if (ec == std::errc::result_out_of_range && whole) return out_of_range_value(s);
        if (ec != std::errc{} || !whole) return Err{"Ungültige Zahl in Zeile " + std::to_string(cur_.where)};
        return v;
    }

    // The character set is converted first and the \U+ escapes second. Escapes are plain ASCII and
    // pass through either conversion unchanged, and the characters they produce are then already
    // UTF-8 and must not be converted again.
    std::string text() const {
        std::string_view raw = cur_.str;
        std::string s = utf8_ ? sanitize_utf8(raw) : cp1252_to_utf8(raw);
        if (s.find("\\U+") != std::string::npos) s = decode_unicode_escapes(s);
        return s;
    }

    // Reads the section whose SECTION group is in cur_; ends with cur_ at the group after ENDSEC or
    // at the end of the data.
    Result<void, std::string> section() {
        auto r = advance();
        if (!r) return Err{std::move(r).error()};
        if (done_) return {};
        // A section without a name group right after its start gets an empty name and falls
        // through to the skipping loop.
        std::string name = cur_.code == 2 ? std::string(trim(cur_.str)) : std::string();
        if (name == "HEADER") return header();
        if (name == "BLOCKS") return blocks();
        if (name == "ENTITIES") {
            auto r = entities(drawing_.entities);
            if (!r) return Err{std::move(r).error()};
            return {};
        }
        // Any other section is passed over whole.
        while (true) {
            auto a = advance();
            if (!a) return Err{std::move(a).error()};
            if (done_) return {};
            if (cur_.code == 0 && (value_is("ENDSEC") || value_is("EOF"))) return step_past_endsec();
        }
    }

    // At the code-0 group that ends a section: steps past ENDSEC; EOF ends the reading; any other
    // group (a SECTION of a file that left out ENDSEC) stays for the caller.
    Result<void, std::string> step_past_endsec() {
        if (value_is("EOF")) {
            drawing_.complete = true;
            done_ = true;
            return {};
        }
        if (!value_is("ENDSEC")) return {};
        auto a = advance();
        if (!a) return Err{std::move(a).error()};
        return {};
    }

    Result<void, std::string> header() {
        // Holds the name of the latest variable (code 9); the value groups after it belong to that
        // variable until the next name comes.
        std::string var;
        while (true) {
            auto a = advance();
            if (!a) return Err{std::move(a).error()};
            if (done_) return {};
            if (cur_.code == 0) return step_past_endsec();
            if (cur_.code == 9) {
                var = std::string(trim(cur_.str));
            } else if (var == "$INSUNITS" && cur_.code == 70) {
                auto n = number();
                if (!n) return Err{std::move(n).error()};
                // The range test comes before the cast because converting a double that does not
                // fit an integer is undefined. NaN and infinity fail it as well, and the unit code
                // then stays as it was.
                if (*n >= -1e9 && *n <= 1e9) drawing_.insunits = static_cast<std::int64_t>(*n);
            } else if (var == "$ACADVER" && cur_.code == 1) {
                // From AutoCAD 2007 on texts are UTF-8; older files use the Windows code page.
                utf8_ = trim(cur_.str) >= std::string_view("AC1021");
            }
        }
    }

    // Reads block after block until the section ends. A SECTION group ends it too, so a file
    // without ENDSEC does not lose the section that follows.
    Result<void, std::string> blocks() {
        auto a = advance();
        if (!a) return Err{std::move(a).error()};
        while (!done_) {
            if (cur_.code == 0 && (value_is("ENDSEC") || value_is("EOF") || value_is("SECTION")))
                return step_past_endsec();
            if (cur_.code == 0 && value_is("BLOCK")) {
                DxfBlock block;
                // The groups in front of the first entity describe the block itself; of these the
                // name and base point are kept. The code-0 group that ends them is already the
                // first group of the contents.
                while (true) {
                    auto b = advance();
                    if (!b) return Err{std::move(b).error()};
                    if (done_ || cur_.code == 0) break;
                    if (cur_.code == 2) {
                        block.name = text();
                    } else if (cur_.code == 10 || cur_.code == 20) {
                        auto n = number();
                        if (!n) return Err{std::move(n).error()};
                        (cur_.code == 10 ? block.base_x : block.base_y) = *n;
                    }
                }
                auto r = entities(block.entities);
                if (!r) return Err{std::move(r).error()};
                drawing_.blocks.push_back(std::move(block));
                if (*r) return {};  // the section ended inside the block
                continue;
            }
            auto b = advance();
            if (!b) return Err{std::move(b).error()};
        }
        return {};
    }

    // Entities until ENDSEC (the ENTITIES section) or ENDBLK (a block); cur_ holds the first group.
    // Leaves cur_ after the ENDSEC, or at the group after ENDBLK's own groups. True when the section
    // ended.
    Result<bool, std::string> entities(std::vector<DxfEntity>& out) {
        // The ENTITIES section is entered with its name group still in cur_, a block with its
        // first code-0 group, which must not be skipped.
        if (cur_.code != 0 || value_is("ENTITIES")) {
            auto a = advance();
            if (!a) return Err{std::move(a).error()};
        }
        // Points into out, whose elements move when it grows. It is therefore cleared before any
        // new entity is appended and set again only after a POLYLINE has been read whole.
        DxfEntity* polyline = nullptr;  // collecting the VERTEX entities of this POLYLINE
        while (!done_) {
            if (cur_.code != 0) {
                auto a = advance();  // stray groups before the first entity
                if (!a) return Err{std::move(a).error()};
                continue;
            }
            if (value_is("ENDSEC") || value_is("EOF") || value_is("SECTION")) {
                auto r = step_past_endsec();
                if (!r) return Err{std::move(r).error()};
                return true;
            }
            if (value_is("ENDBLK")) {
                // ENDBLK has groups of its own, such as a layer, which must not be taken for those
                // of the next block.
                do {
                    auto a = advance();
                    if (!a) return Err{std::move(a).error()};
                } while (!done_ && cur_.code != 0);
                return false;
            }
            std::string type(src_.binary() ? cur_.str : trim(cur_.str));
            if (type == "VERTEX" && polyline) {
                DxfVertex v;
                // No entity is passed, so the vertex's groups are not stored as tags; the callback
                // picks out position and bulge, and a value the file leaves out keeps the default
                // of DxfVertex.
                auto r = groups([&](int code, double n) {
                    if (code == 10)
                        v.x = n;
                    else if (code == 20)
                        v.y = n;
                    else if (code == 42)
                        v.bulge = n;
                });
                if (!r) return Err{std::move(r).error()};
                if (done_) break;  // the file ends inside this vertex
                // Counts the vertices of the whole file, not of one polyline, just as
                // entity_count_ counts the entities of all blocks and sections together.
                if (++vertices_ > kDxfMaxVertices)
                    return Err{std::string("Die Datei enthält zu viele Punkte")};
                polyline->vertices.push_back(v);
                continue;
            }
            // Anything but a VERTEX ends the vertex list, so a VERTEX that comes later without a
            // new POLYLINE is dropped below.
            polyline = nullptr;
            if (type == "SEQEND" || type == "ATTRIB" || type == "VERTEX") {
                auto r = groups([](int, double) {});
                if (!r) return Err{std::move(r).error()};
                continue;
            }
            if (++entity_count_ > kDxfMaxEntities)
                return Err{std::string("Die Datei enthält zu viele Objekte")};
            // Asks for cancellation and reports progress only at intervals, so that this costs
            // little per entity. Cancelling travels as an ordinary error whose text is
            // kDxfCancelled.
            if (entity_count_ % kDxfProgressEvery == 0) {
                if (progress_.stopped()) return Err{std::string(kDxfCancelled)};
                progress_.step("read", src_.position(), src_.size());
            }
            out.emplace_back();
            DxfEntity& e = out.back();
            e.type = std::move(type);
            auto r = groups([](int, double) {}, &e);
            if (!r) return Err{std::move(r).error()};
            // Even values that look right may be wrong here: a file that ends within 123.4 can
            // leave a valid 12 behind.
            if (done_) {
                // The file ends inside this entity: what was read of it may be any part of it.
                out.pop_back();
                break;
            }
            if (e.type == "POLYLINE") polyline = &e;
        }
        // A polyline whose vertex list the end of the file cut short is left out as well.
        if (polyline) out.pop_back();
        return true;
    }

    // Reads the groups of the entity whose type is in cur_, up to the next code-0 group.
    template <class OnNumber>
    Result<void, std::string> groups(OnNumber on_number, DxfEntity* e = nullptr) {
        while (true) {
            auto a = advance();
            if (!a) return Err{std::move(a).error()};
            if (done_ || cur_.code == 0) return {};
            int code = cur_.code;
            if (e && code == 8) {
                e->layer = text();
            } else if (e && code == 67) {
                auto n = number();
                if (!n) return Err{std::move(n).error()};
                e->paper_space = *n == 1.0;
            } else if (is_kept_code(code)) {
                DxfTag tag{code, 0.0, {}};
                if (is_numeric_code(code)) {
                    auto n = number();
                    // A number such as "1e" at the very end is taken as the file breaking off, and
                    // done_ makes the caller drop the object. The same text earlier in the file is
                    // an error.
                    if (!n && src_.at_end()) {
                        done_ = true;  // a number cut off by the end of the file
                        return {};
                    }
                    if (!n) return Err{std::move(n).error()};
                    tag.num = *n;
                    on_number(code, *n);
                } else {
                    tag.text = text();
                }
                if (e) {
                    if (++tags_ > kDxfMaxTags)
                        return Err{std::string("Die Datei enthält zu viele Objektdaten")};
                    e->tags.push_back(std::move(tag));
                }
            }
        }
    }

    TagSource src_;
    const Progress& progress_;
    RawTag cur_;
    // Set at the end of the data, at EOF inside a section and at a number cut short; from then on
    // the loops unwind without reading further.
    bool done_ = false;
    // Stays false when the file names no version, so such texts are read as Windows-1252.
    bool utf8_ = false;
    std::size_t entity_count_ = 0;
    std::size_t vertices_ = 0;
    std::size_t tags_ = 0;
    DxfDrawing drawing_;
};

}  // namespace

// Returns the first group with this code. Later ones are reached only by walking the tags, and the
// pointer holds only while the tags stay unchanged.
const DxfTag* DxfEntity::find(int code) const {
    for (const DxfTag& t : tags)
        if (t.code == code) return &t;
    return nullptr;
}

// The fallback stands in for an absent group only. A group that is present but holds text gives 0,
// the value its number was created with.
double DxfEntity::number(int code, double fallback) const {
    const DxfTag* t = find(code);
    return t ? t->num : fallback;
}

// An absent group and an empty text look the same here; use find() to tell them apart. The view
// points into the entity's tag.
std::string_view DxfEntity::text(int code) const {
    const DxfTag* t = find(code);
    return t ? std::string_view(t->text) : std::string_view();
}

Result<DxfDrawing, std::string> read_dxf(std::string_view bytes, const Progress& progress) {
    return Reader(bytes, progress).run();
}

std::string cp1252_to_utf8(std::string_view bytes) {
    // Needed for 0x80 to 0x9F only, where the code page departs from Unicode; from 0xA0 up a byte
    // equals its code point, so FC becomes U+00FC, written as C3 BC. Bytes without a character
    // become U+FFFD.
    static constexpr char16_t kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                           0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else if (b < 0xA0)
            append_utf8(out, kHigh[b - 0x80]);
        else
            append_utf8(out, b);
    }
    return out;
}

// Copies valid sequences and puts U+FFFD in place of each byte that starts none, so the result is
// valid UTF-8 for any input.
std::string sanitize_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += s[i++];
            continue;
        }
        // The length follows from the lead byte; 0 marks bytes that cannot lead, among them C0 and
        // C1, which could only begin overlong forms.
        int len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok && len == 3) {
            auto b1 = static_cast<unsigned char>(s[i + 1]);
            // The second byte rules out what the lead byte alone lets through: overlong forms
            // after E0 and surrogates after ED. Likewise below, F0 could be overlong and F4 could
            // go beyond U+10FFFF.
            ok = !(b == 0xE0 && b1 < 0xA0) && !(b == 0xED && b1 >= 0xA0);
        } else if (ok && len == 4) {
            auto b1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(b == 0xF0 && b1 < 0x90) && !(b == 0xF4 && b1 >= 0x90);
        }
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            // Moves on by one byte only, so a good character behind a broken sequence survives: E2
            // 82 41 gives two replacement characters and then "A".
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string decode_unicode_escapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // An escape is seven characters, the prefix and exactly four hex digits: \U+00B0 becomes
        // the degree sign. With fewer digits, another character among them or a surrogate value,
        // the text stays as written.
        if (s.substr(i, 3) == "\\U+" && i + 7 <= s.size()) {
            unsigned v = 0;
            auto [p, ec] = std::from_chars(s.data() + i + 3, s.data() + i + 7, v, 16);
            if (ec == std::errc{} && p == s.data() + i + 7 && !(v >= 0xD800 && v <= 0xDFFF)) {
                append_utf8(out, v);
                i += 7;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

}  // namespace sk::imp
