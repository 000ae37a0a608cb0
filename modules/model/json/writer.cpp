/*
 * Turns values and single tokens into JSON text, indented or compact, and hands the bytes to a
 * sink. Text collects in one buffer, which put_slow passes on when it is full and finish empties
 * at the end. The first fault sets failed_ and stays in error_; after it the sink gets no more
 * bytes, and finish reports it. depth_, has_value_ and after_key_ carry the layout from call to
 * call, so open, key and close must come in the order of the text. write_value drives either
 * writer over a whole tree.
 */
#include "model/json/writer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/json/number_text.hpp"

namespace sk::json {

Result<void, SinkError> StringSink::write(std::string_view bytes) {
    out_.append(bytes);
    return {};
}

Result<void, SinkError> FdSink::write(std::string_view bytes) {
    // The system may take fewer bytes than offered, so the loop goes on with the rest: if 4 of 10
    // are taken, the next call offers 6. An empty view makes no system call.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // offered again.
            if (errno == EINTR) continue;
            // errno is saved first because strerror may change it.
            int e = errno;
            return Err{SinkError{e, std::strerror(e)}};
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Sizes below 64 are raised to 64. buf_ and cap_ use the same expression and must stay in step, as
// put_slow fills the buffer right up to cap_.
WriterBase::WriterBase(ByteSink& sink, WriterOptions options)
    : sink_(sink),
      options_(options),
      buf_(new char[options.buffer_size < 64 ? 64 : options.buffer_size]),
      cap_(options.buffer_size < 64 ? 64 : options.buffer_size) {}

void WriterBase::flush_buffer() {
    // After a fault the buffer is not handed over any more, so the sink never gets bytes that
    // follow a gap. An empty buffer causes no call.
    if (failed_ || pos_ == 0) return;
    auto r = sink_.write(std::string_view(buf_.get(), pos_));
    // The buffer counts as empty whether or not the sink took it; on a fault its bytes are given
    // up.
    pos_ = 0;
    if (!r.ok()) {
        failed_ = true;
        error_ = WriteError{WriteFault::Sink, std::move(r).error()};
    }
}

// Takes a run that does not fit in the free room. It must be at least that long, as the first copy
// fills the room without checking. With cap_ 64, pos_ 60 and a run of 10 bytes, 4 complete the
// buffer, 64 go to the sink and 6 start the next buffer.
void WriterBase::put_slow(std::string_view s) {
    if (failed_) return;
    // Fill the buffer, hand it over, and pass a long run straight through.
    std::size_t room = cap_ - pos_;
    std::memcpy(buf_.get() + pos_, s.data(), room);
    pos_ += room;
    s.remove_prefix(room);
    flush_buffer();
    if (failed_) return;
    // The buffer is empty at this point, so writing past it keeps the bytes in order.
    if (s.size() >= cap_) {
        auto r = sink_.write(s);
        if (!r.ok()) {
            failed_ = true;
            error_ = WriteError{WriteFault::Sink, std::move(r).error()};
        }
        return;
    }
    std::memcpy(buf_.get(), s.data(), s.size());
    pos_ = s.size();
}

// Hands over what is still buffered, then reports the first fault, which may stem from a much
// earlier call. error_ is kept, so asking again gives the same answer.
Result<void, WriteError> WriterBase::finish() {
    flush_buffer();
    if (failed_) return Err{error_};
    return {};
}

namespace {

// Copies a short run without a library call: two overlapping moves of a fixed width cover every
// length up to twice that width. Long runs go to memcpy.
inline void copy_short(char* to, const char* from, std::size_t n) noexcept {
    // From 16 to 64 bytes, whole blocks are followed by one that ends exactly at n: 20 bytes go as
    // 0 to 15 and 4 to 19. No byte beyond n is read or written.
    if (n >= 16) {
        if (n > 64) {
            std::memcpy(to, from, n);
            return;
        }
        for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        // 11 bytes are covered by 0 to 7 and 3 to 10.
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        // The three indexes are 0, 0, 0 for one byte, 0, 1, 1 for two and 0, 1, 2 for three.
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// 1 for the bytes that a JSON string must escape: the quotation mark, the backslash and
// U+0000 to U+001F. Everything else, slash, DEL and all of UTF-8 included, passes unchanged.
constexpr auto kEscape = [] {
    // Must be indexed by unsigned char: where char is signed, bytes from 0x80 up would give a
    // negative index.
    struct T {
        bool v[256] = {};
    } t;
    for (int c = 0; c < 0x20; ++c) t.v[c] = true;
    t.v[static_cast<unsigned char>('"')] = true;
    t.v[static_cast<unsigned char>('\\')] = true;
    return t;
}();

}  // namespace

// Whether one of eight bytes is a quotation mark, a backslash or below U+0020 (the exact
// zero-byte and less-than tests on a machine word).
static inline bool has_escape(std::uint64_t w) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    // Subtracting 1 sets the top bit of a zero byte, and ~v drops bytes that had it set before. A
    // borrow can also mark a byte above a real match, but never without one, so the yes or no is
    // exact while the place is not.
    auto has_zero = [](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    // A line feed, 0x0A, becomes 0xEA and is seen; 0x41 becomes 0x21 and is not; 0xC3 is masked
    // out by ~w.
    const bool below_space = ((w - ones * 0x20) & ~w & highs) != 0;
    // The exclusive or turns the character looked for into a zero byte.
    return below_space || has_zero(w ^ (ones * '"')) || has_zero(w ^ (ones * '\\'));
}

// The escape of a character that JSON strings cannot hold as it is; `u` holds a "\u00xx" form.
static std::string_view escape_of(unsigned char c, char (&u)[6]) {
    // The result may point into u, so it must be used while u is alive.
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            u[0] = '\\';
            u[1] = 'u';
            u[2] = '0';
            u[3] = '0';
            u[4] = kHex[c >> 4];
            u[5] = kHex[c & 15];
            return std::string_view(u, 6);
        }
    }
}

void append_quoted(std::string& out, std::string_view s) {
    // Enough for a text without escapes; with escapes out may grow again. s must not point into
    // out, as growing can move the bytes.
    out.reserve(out.size() + s.size() + 2);
    out += '"';
    // run is the start of the stretch not yet copied. In a"b the quotation mark at 1 sends out a
    // and then the escape, run becomes 2, and b follows after the loop.
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!kEscape.v[c]) continue;
        out.append(s.substr(run, i - run));
        char u[6];
        out += escape_of(c, u);
        run = i + 1;
    }
    out.append(s.substr(run));
    out += '"';
}

std::string quoted(std::string_view s) {
    std::string out;
    append_quoted(out, s);
    return out;
}

void WriterBase::put_string(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    // The common case, a text without anything to escape, goes into the buffer in one piece.
    const char* q = p;
    // Words are read only while eight bytes remain, so nothing past the end is touched. The
    // bytewise loop that follows finds the exact place in the word that stopped this one, or
    // checks the last seven bytes at most.
    for (std::uint64_t w; end - q >= 8; q += 8) {
        std::memcpy(&w, q, 8);
        if (has_escape(w)) break;
    }
    while (q < end && !kEscape.v[static_cast<unsigned char>(*q)]) ++q;
    // The 2 stands for the quotation marks. A text without escapes that does not fit goes the
    // longer way below, where put can split it between buffers.
    if (q == end && fits(s.size() + 2)) {
        char* out = buf_.get() + pos_;
        out[0] = '"';
        copy_short(out + 1, p, s.size());
        out[s.size() + 1] = '"';
        pos_ += s.size() + 2;
        return;
    }
    put('"');
    const char* run = p;
    // The bytes before q need no escape, so the search goes on at q while run still starts at the
    // first byte.
    for (p = q; p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!kEscape.v[c]) continue;
        if (p > run) put(std::string_view(run, static_cast<std::size_t>(p - run)));
        char u[6];
        put(escape_of(c, u));
        run = p + 1;
    }
    if (p > run) put(std::string_view(run, static_cast<std::size_t>(p - run)));
    put('"');
}

void WriterBase::put_f64(double v) {
    if (!std::isfinite(v)) {
        if (options_.refuse_non_finite) {
            if (!failed_) {
                // The text before the number is handed over first. If the sink fails on it, that
                // fault is kept and NonFinite is not recorded.
                flush_buffer();
                if (!failed_) {
                    failed_ = true;
                    error_ = WriteError{WriteFault::NonFinite, {}};
                }
            }
            return;
        }
        // JSON has no form for infinity or NaN, so null takes their place.
        put(std::string_view("null"));
        return;
    }
    // Numbers are formed in the buffer itself while it has room for the longest one.
    if (fits(kNumberTextMax)) {
        // The formatter returns the length it wrote, and pos_ grows by that and not by the room
        // asked for.
        pos_ += format_f64(v, buf_.get() + pos_);
        return;
    }
    // Near the end of the buffer the number is formed aside, and put may split it between two
    // buffers.
    char b[kNumberTextMax];
    put(std::string_view(b, format_f64(v, b)));
}

void WriterBase::put_u64(std::uint64_t v) {
    if (fits(kNumberTextMax)) {
        pos_ += format_u64(v, buf_.get() + pos_);
        return;
    }
    char b[kNumberTextMax];
    put(std::string_view(b, format_u64(v, b)));
}

void WriterBase::put_i64(std::int64_t v) {
    if (fits(kNumberTextMax)) {
        pos_ += format_i64(v, buf_.get() + pos_);
        return;
    }
    char b[kNumberTextMax];
    put(std::string_view(b, format_i64(v, b)));
}

// ---- pretty ----

namespace {
// A line feed and the indentation of 127 levels, handed out in one piece per line. It is copied
// in blocks of 16 bytes, so it is padded to whole blocks.
constexpr std::uint32_t kIndentDepth = 127;
constexpr std::size_t kIndentBlock = 16;
struct IndentLine {
    // The line feed and 254 blanks make 255 bytes, rounded up to 16 blocks or 256 bytes.
    char text[(1 + 2 * kIndentDepth + kIndentBlock - 1) / kIndentBlock * kIndentBlock];
    constexpr IndentLine() : text() {
        text[0] = '\n';
        for (std::size_t i = 1; i < sizeof text; ++i) text[i] = ' ';
    }
};
constexpr IndentLine kIndentLine;
constexpr std::size_t kIndentLineLength = 1 + 2 * kIndentDepth;

// Writes the line feed and n - 1 blanks; up to kIndentBlock - 1 bytes after them are clobbered.
inline void copy_indent(char* to, std::size_t n) noexcept {
    // n must not exceed the 256 bytes of text, which the callers ensure by testing depth_. For n
    // of 5 one block is copied and 11 bytes spill over; pos_ does not count them, so later output
    // overwrites them.
    for (std::size_t i = 0; i < n; i += kIndentBlock) std::memcpy(to + i, kIndentLine.text + i, kIndentBlock);
}
}  // namespace

void PrettyJsonWriter::newline_indent() {
    // One line feed and two blanks per level: depth 2 gives 5. The extra block in the test below
    // is room for the spill of copy_indent.
    std::size_t want = 1 + 2 * static_cast<std::size_t>(depth_);
    if (depth_ <= kIndentDepth && fits(want + kIndentBlock)) {
        copy_indent(buf_.get() + pos_, want);
        pos_ += want;
        return;
    }
    if (want <= kIndentLineLength) {
        put(std::string_view(kIndentLine.text, want));
        return;
    }
    put(std::string_view(kIndentLine.text, kIndentLineLength));
    // Both lengths are odd, so the rest is even and steps of two end at exactly 0; an unsigned
    // want would otherwise wrap round. Depth 129 wants 259 bytes, which leaves 4 and so two more
    // puts.
    for (want -= kIndentLineLength; want > 0; want -= 2) put(std::string_view("  "));
}

void PrettyJsonWriter::next_line() {
    const std::size_t want = 1 + 2 * static_cast<std::size_t>(depth_);
    if (depth_ <= kIndentDepth && fits(1 + want + kIndentBlock)) {
        char* out = buf_.get() + pos_;
        *out = ',';
        // has_value_ counts as 0 or 1. Before the first entry out does not advance, and the line
        // feed overwrites the comma just written.
        out += has_value_;
        copy_indent(out, want);
        pos_ = static_cast<std::size_t>(out + want - buf_.get());
        return;
    }
    put(has_value_ ? std::string_view(",") : std::string_view());
    newline_indent();
}

bool PrettyJsonWriter::open(char c) {
    // before_value runs while depth_ and has_value_ still describe the enclosing container; only
    // then are they set for the new one, which starts out empty.
    before_value();
    put(c);
    ++depth_;
    has_value_ = false;
    return !failed_;
}

bool PrettyJsonWriter::close(char c) {
    // The level drops before the line break, so the closing bracket lines up with the line that
    // opened the container.
    if (depth_ > 0) --depth_;
    // If has_value_ is still false from open, nothing was written inside and the bracket follows
    // directly, as [] or {}.
    if (has_value_) newline_indent();
    put(c);
    return done();
}

bool PrettyJsonWriter::key(std::string_view k) {
    next_line();
    put_string(k);
    put(std::string_view(": "));
    after_key_ = true;
    return !failed_;
}

// Copies k without looking for characters to escape, so the caller must pass only keys that need
// none. Where room is short it turns to key, which gives the same text for such keys.
bool PrettyJsonWriter::plain_key(std::string_view k) {
    const std::size_t want = 1 + 2 * static_cast<std::size_t>(depth_);
    // ",", the line, the quoted key and ": ".
    if (depth_ <= kIndentDepth && fits(1 + want + kIndentBlock + k.size() + 4)) {
        char* out = buf_.get() + pos_;
        *out = ',';
        out += has_value_;
        // The indentation must be written before the key, because its spill covers bytes that the
        // key then takes. Behind another member at depth 1, the key id needs 1 + 3 + 1 + 2 + 3 =
        // 10 bytes.
        copy_indent(out, want);
        out += want;
        *out++ = '"';
        copy_short(out, k.data(), k.size());
        out += k.size();
        std::memcpy(out, "\": ", 3);
        pos_ = static_cast<std::size_t>(out + 3 - buf_.get());
        after_key_ = true;
        return !failed_;
    }
    return key(k);
}

// ---- compact ----

bool CompactJsonWriter::open(char c) {
    before_value();
    put(c);
    ++depth_;
    has_value_ = false;
    return !failed_;
}

bool CompactJsonWriter::close(char c) {
    // A close without a matching open leaves depth_ at 0 instead of taking it below.
    if (depth_ > 0) --depth_;
    put(c);
    return done();
}

bool CompactJsonWriter::key(std::string_view k) {
    if (has_value_) put(',');
    put_string(k);
    put(':');
    after_key_ = true;
    return !failed_;
}

bool CompactJsonWriter::plain_key(std::string_view k) {
    // The 4 covers the comma, both quotation marks and the colon. As in the indented writer, k
    // must need no escapes.
    if (fits(k.size() + 4)) {
        char* out = buf_.get() + pos_;
        *out = ',';
        // Without an earlier value the quotation mark lands on the comma and replaces it.
        out += has_value_;
        *out++ = '"';
        copy_short(out, k.data(), k.size());
        out += k.size();
        std::memcpy(out, "\":", 2);
        pos_ = static_cast<std::size_t>(out + 2 - buf_.get());
        after_key_ = true;
        return !failed_;
    }
    return key(k);
}

// ---- values ----

template <class W>
bool write_value(W& w, const Value& root) {
    // An explicit stack instead of recursion: no value, however deep, can exhaust the stack.
    struct Open {
        // An open container and the index of its next child to write.
        const Value* v;
        std::size_t next;
    };
    std::vector<Open> stack;
    // cur is the value to write next; null means going on with the innermost open container.
    // {"a":[1]} runs as begin_object, key, begin_array, u64, end_array, end_object and ends once
    // the stack is empty.
    const Value* cur = &root;
    for (;;) {
        if (cur) {
            switch (cur->kind()) {
                case Kind::Null:
                    w.null();
                    break;
                case Kind::Bool:
                    w.boolean(cur->as_bool());
                    break;
                case Kind::UInt:
                    w.u64(cur->as_uint());
                    break;
                case Kind::NegInt:
                    w.i64(cur->as_negint());
                    break;
                case Kind::Float:
                    w.f64(cur->as_float());
                    break;
                case Kind::String:
                    w.string(cur->as_string());
                    break;
                case Kind::Array:
                    w.begin_array();
                    stack.push_back({cur, 0});
                    break;
                case Kind::Object:
                    w.begin_object();
                    stack.push_back({cur, 0});
                    break;
            }
            if (!w.ok()) return false;
            cur = nullptr;
        }
        if (stack.empty()) return w.ok();
        // Fetched anew in each round, since push_back may have moved the stack's storage.
        Open& top = stack.back();
        if (top.v->is_array()) {
            const Array& a = top.v->as_array();
            if (top.next < a.size()) {
                cur = &a[top.next++];
                continue;
            }
            w.end_array();
        } else {
            const Object& o = top.v->as_object();
            if (top.next < o.size()) {
                // Members go out in their stored order, repeated keys included. The result of key
                // is not looked at here; ok is asked once the member's value has been started or
                // written.
                const Member& m = o[top.next++];
                w.key(m.key);
                cur = &m.value;
                continue;
            }
            w.end_object();
        }
        stack.pop_back();
        if (!w.ok()) return false;
    }
}

// The template's body is visible only here, so another writer type needs its own line beside these
// two.
template bool write_value<PrettyJsonWriter>(PrettyJsonWriter&, const Value&);
template bool write_value<CompactJsonWriter>(CompactJsonWriter&, const Value&);

std::string to_compact_text(const Value& value) {
    std::string out;
    StringSink sink(out);
    CompactJsonWriter w(sink);
    write_value(w, value);
    (void)w.finish();  // a string sink cannot fail
    // out is complete only after finish; until then the end of the text, or all of a short one, is
    // still in the writer's buffer.
    return out;
}

std::string to_pretty_text(const Value& value) {
    std::string out;
    // The sink appends to out itself, so out has to be declared before the sink and the writer and
    // outlive their use.
    StringSink sink(out);
    PrettyJsonWriter w(sink);
    write_value(w, value);
    (void)w.finish();
    return out;
}

}  // namespace sk::json
