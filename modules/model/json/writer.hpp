#pragma once
// JSON writers over a byte sink: the pretty form of texts people read (two-space indent, one
// member per line, no final line feed) and the compact form of command replies and of the
// documents in plan files (no blanks at all).
// Both have the same member functions, so record writers can be templates over the writer.
//
// The writers keep their first failure: once the sink has failed (or a refused value came) every
// further call writes nothing and returns false; finish() flushes and returns that failure.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/json/value.hpp"

namespace sk::json {

struct SinkError {
    int code = 0;         // errno where the sink has one
    std::string message;  // the sink's own description
};

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual Result<void, SinkError> write(std::string_view bytes) = 0;
};

// Appends `s` to `out` as a JSON string: quoted, with the escapes every writer here uses ("\"",
// "\\", the short forms of the usual controls, "\u00xx" for the others). The bytes go as given.
void append_quoted(std::string& out, std::string_view s);
std::string quoted(std::string_view s);

// Appends to a string that the caller owns.
class StringSink final : public ByteSink {
  public:
    explicit StringSink(std::string& out) : out_(out) {}
    Result<void, SinkError> write(std::string_view bytes) override;

  private:
    std::string& out_;
};

// Writes to an open file descriptor (not closed here); short writes and EINTR are retried.
class FdSink final : public ByteSink {
  public:
    explicit FdSink(int fd) : fd_(fd) {}
    Result<void, SinkError> write(std::string_view bytes) override;

  private:
    int fd_;
};

enum class WriteFault : std::uint8_t {
    Sink,       // the sink failed; `sink` holds its error
    NonFinite,  // f64 got NaN or an infinity while the writer refuses them
};

struct WriteError {
    WriteFault fault = WriteFault::Sink;
    SinkError sink;
};

struct WriterOptions {
    // When set, f64 of a non-finite value fails with WriteFault::NonFinite instead of writing
    // null: a document whose reader refuses null floats must never be saved with one.
    bool refuse_non_finite = false;
    std::size_t buffer_size = 64 * 1024;
};

// The buffering and the scalar forms shared by both layouts.
class WriterBase {
  public:
    WriterBase(const WriterBase&) = delete;
    WriterBase& operator=(const WriterBase&) = delete;

    bool ok() const noexcept { return !failed_; }
    // Objects and arrays open at this moment.
    std::uint32_t depth() const noexcept { return depth_; }
    // Hands everything buffered to the sink; returns the first failure, if any.
    Result<void, WriteError> finish();
    const WriteError* error() const noexcept { return failed_ ? &error_ : nullptr; }

  protected:
    WriterBase(ByteSink& sink, WriterOptions options);
    ~WriterBase() = default;

    void put(char c) {
        if (pos_ == cap_) flush_buffer();
        if (!failed_) buf_[pos_++] = c;
    }
    void put(std::string_view s) {
        if (s.size() <= cap_ - pos_) {
            std::memcpy(buf_.get() + pos_, s.data(), s.size());
            pos_ += s.size();
        } else {
            put_slow(s);
        }
    }
    void put_slow(std::string_view s);
    void flush_buffer();
    // Whether n more bytes fit into the buffer as it is. The fast paths write in place when they
    // do; otherwise the bytes go through put(), so the sink always gets whole buffers.
    bool fits(std::size_t n) const noexcept { return n <= cap_ - pos_; }
    void put_string(std::string_view s);  // quoted and escaped
    void put_f64(double v);
    void put_u64(std::uint64_t v);
    void put_i64(std::int64_t v);

    ByteSink& sink_;
    WriterOptions options_;
    std::unique_ptr<char[]> buf_;
    std::size_t cap_;
    std::size_t pos_ = 0;
    bool failed_ = false;
    WriteError error_;
    std::uint32_t depth_ = 0;
    bool has_value_ = false;  // a member or element of the innermost container is complete
    bool after_key_ = false;  // a key was written and its value is to come
};

// The values, written alike in both layouts; `Layout` says what goes before a value (separator,
// line feed, indentation) and how containers open and close.
template <class Layout>
class ValueWriter : public WriterBase {
  public:
    bool begin_object() { return layout().open('{'); }
    bool end_object() { return layout().close('}'); }
    bool begin_array() { return layout().open('['); }
    bool end_array() { return layout().close(']'); }
    bool string(std::string_view s) {
        layout().before_value();
        put_string(s);
        return done();
    }
    bool write_json_string(std::string_view s) { return string(s); }
    bool boolean(bool b) {
        layout().before_value();
        put(b ? std::string_view("true") : "false");
        return done();
    }
    bool null() {
        layout().before_value();
        put(std::string_view("null"));
        return done();
    }
    bool u32(std::uint32_t v) {
        layout().before_value();
        put_u64(v);
        return done();
    }
    bool u64(std::uint64_t v) {
        layout().before_value();
        put_u64(v);
        return done();
    }
    bool i64(std::int64_t v) {
        layout().before_value();
        put_i64(v);
        return done();
    }
    bool f64(double v) {
        layout().before_value();
        put_f64(v);
        return done();
    }

  protected:
    using WriterBase::WriterBase;
    bool done() {
        has_value_ = true;
        return !failed_;
    }

  private:
    Layout& layout() { return static_cast<Layout&>(*this); }
};

// The readable form: each member and element on a line of its own, indented two spaces per
// level; "{}" and "[]" when empty; ": " after a key; nothing after the last closing bracket.
class PrettyJsonWriter final : public ValueWriter<PrettyJsonWriter> {
  public:
    explicit PrettyJsonWriter(ByteSink& sink, WriterOptions options = {}) : ValueWriter(sink, options) {}

    bool key(std::string_view k);
    // A key without anything to escape (the key of a record's table): written in one piece.
    bool plain_key(std::string_view k);

  private:
    friend class ValueWriter<PrettyJsonWriter>;
    void newline_indent();
    // The separator, line feed and indentation before a member or element.
    void next_line();
    void before_value() {
        if (after_key_)
            after_key_ = false;
        else if (depth_ > 0)
            next_line();
    }
    bool open(char c);
    bool close(char c);
};

// The form of replies and plan files: no blanks; "," between members and elements, ":" after a key.
class CompactJsonWriter final : public ValueWriter<CompactJsonWriter> {
  public:
    explicit CompactJsonWriter(ByteSink& sink, WriterOptions options = {}) : ValueWriter(sink, options) {}

    bool key(std::string_view k);
    bool plain_key(std::string_view k);

  private:
    friend class ValueWriter<CompactJsonWriter>;
    void before_value() {
        if (after_key_)
            after_key_ = false;
        else if (has_value_ && depth_ > 0)
            put(',');
    }
    bool open(char c);
    bool close(char c);
};

// One member: the key, then the value in its written form. Each text overload exists so that a
// string literal never decays to the boolean overload; an int literal is ambiguous on purpose
// (say which width is meant).
template <class W>
bool json_pretty_field(W& w, std::string_view k, std::string_view v) {
    return w.key(k) && w.string(v);
}
template <class W>
bool json_pretty_field(W& w, std::string_view k, const std::string& v) {
    return w.key(k) && w.string(v);
}
template <class W>
bool json_pretty_field(W& w, std::string_view k, const char* v) {
    return w.key(k) && w.string(v);
}
template <class W>
bool json_pretty_field(W& w, std::string_view k, bool v) {
    return w.key(k) && w.boolean(v);
}
template <class W>
bool json_pretty_field(W& w, std::string_view k, std::uint32_t v) {
    return w.key(k) && w.u32(v);
}
template <class W>
bool json_pretty_field(W& w, std::string_view k, std::int64_t v) {
    return w.key(k) && w.i64(v);
}
template <class W>
bool json_pretty_field(W& w, std::string_view k, double v) {
    return w.key(k) && w.f64(v);
}
template <class W>
bool json_pretty_field(W& w, std::string_view k, std::nullptr_t) {
    return w.key(k) && w.null();
}

// Writes a parsed (or built) value with its members in the order it holds them. Works without
// recursion, so any depth is safe. Returns w.ok().
template <class W>
bool write_value(W& w, const Value& value);
extern template bool write_value<PrettyJsonWriter>(PrettyJsonWriter&, const Value&);
extern template bool write_value<CompactJsonWriter>(CompactJsonWriter&, const Value&);

// Whole texts into a string (a string sink cannot fail; non-finite floats become null).
std::string to_compact_text(const Value& value);
std::string to_pretty_text(const Value& value);

}  // namespace sk::json
