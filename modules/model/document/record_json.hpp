#pragma once
// Reading and writing any described record (schema.hpp) through the one engine.
//
// Records come from three sources, read by the same tables:
//  - "document.json" and command arguments: a parsed value in the document view (members in
//    ascending byte order of their keys, each key once, the last of repeated keys kept);
//  - a JSON text of its own (the symbol library file, a phone's upload, the last draft kept in
//    the settings): members in the order of the text, a repeated key refused, and every message
//    followed by " at line L column C".
// Reading consumes the parsed value: texts are moved into the record, not copied.
// Writing streams the record into a JSON writer; it neither flushes nor finishes the writer.
// Replies to commands are the compact form (reply_json).

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/result.hpp"
#include "model/document/errors.hpp"
#include "model/document/schema.hpp"
#include "model/json/parse.hpp"
#include "model/json/value.hpp"
#include "model/json/writer.hpp"

namespace sk::doc {

namespace schema {

// Where a value comes from; the reading rules differ in a few places between them.
enum class Source : std::uint8_t {
    Value,    // a parsed JSON value handed over whole (a document, a command argument)
    Content,  // members kept aside while a tagged union's tag was sought (inside entities,
              // legend signs): a union tag may be a variant index, an enumeration's single
              // member may hold {}, a surplus array reports "{} elements in sequence"
};

// Nesting of records, lists and maps that a reader follows; deeper values are refused (a parse
// never produces them).
inline constexpr std::uint32_t kReadDepthLimit = 128;

Result<void, ReadError> read_value(const Codec& codec, json::Value& value, void* out, Source source);

// The engine's view of a JSON writer.
class JsonOut {
  public:
    virtual bool begin_object() = 0;
    virtual bool end_object() = 0;
    virtual bool begin_array() = 0;
    virtual bool end_array() = 0;
    virtual bool key(std::string_view k) = 0;
    virtual bool string(std::string_view s) = 0;
    virtual bool boolean(bool b) = 0;
    virtual bool null() = 0;
    virtual bool u32(std::uint32_t v) = 0;
    virtual bool u64(std::uint64_t v) = 0;
    virtual bool i64(std::int64_t v) = 0;
    virtual bool f64(double v) = 0;
    virtual const json::WriteError* error() const = 0;

  protected:
    ~JsonOut() = default;
};

template <class W>
class JsonOutFor final : public JsonOut {
  public:
    explicit JsonOutFor(W& w) : w_(w) {}
    bool begin_object() override { return w_.begin_object(); }
    bool end_object() override { return w_.end_object(); }
    bool begin_array() override { return w_.begin_array(); }
    bool end_array() override { return w_.end_array(); }
    bool key(std::string_view k) override { return w_.key(k); }
    bool string(std::string_view s) override { return w_.string(s); }
    bool boolean(bool b) override { return w_.boolean(b); }
    bool null() override { return w_.null(); }
    bool u32(std::uint32_t v) override { return w_.u32(v); }
    bool u64(std::uint64_t v) override { return w_.u64(v); }
    bool i64(std::int64_t v) override { return w_.i64(v); }
    bool f64(double v) override { return w_.f64(v); }
    const json::WriteError* error() const override { return w_.error(); }

  private:
    W& w_;
};

}  // namespace schema

struct WriteOptions {
    // A 64-bit float member that is not finite fails the write (WriteFault::NonFinite) instead
    // of becoming null, which the document's reader refuses. Optional floats are written as null
    // either way: null reads back as absent.
    bool refuse_non_finite = true;
    // Objects and arrays open at once; one more fails the write (WriteFault::TooDeep). A parse
    // accepts 127 levels.
    std::uint32_t depth_limit = 127;
};

namespace schema {
Result<void, WriteError> write_value(JsonOut& out, const Codec& codec, const void* value,
                                     const WriteOptions& options);
Result<void, WriteError> write_value(json::PrettyJsonWriter& out, const Codec& codec, const void* value,
                                     const WriteOptions& options);
Result<void, WriteError> write_value(json::CompactJsonWriter& out, const Codec& codec, const void* value,
                                     const WriteOptions& options);
// Parses the text in text order (nesting bounded as every parse) and reads the value from it;
// the message of a failure carries the position suffix.
Result<void, ReadError> read_text(const Codec& codec, std::string_view text, void* out);
Result<void, ReadError> read_text_value(const Codec& codec, json::Value& value, void* out);
// The compact text of a value: floats that are not finite become null, as replies write them.
Result<std::string, WriteError> compact_text(const Codec& codec, const void* value);
}  // namespace schema

// The rules a reader follows, by where its JSON comes from.
enum class ReadMode : std::uint8_t {
    Document,  // "document.json" of a plan file
    Argument,  // one argument of a command, parsed by the command channel
    Text,      // a JSON text of its own, parsed here
};

// Reads a record (or list, map, tagged union) from a parsed JSON value, which it consumes.
template <class T>
Result<T, ReadError> read_json_value(json::Value& value) {
    T out{};
    auto r = schema::read_value(schema::ValueType<T>::codec, value, &out, schema::Source::Value);
    if (!r) return Err{std::move(r).error()};
    return out;
}
template <class T>
Result<T, ReadError> read_json_value(json::Value&& value) {
    return read_json_value<T>(value);
}

// One command argument's value (which it consumes). The argument rules are those of
// "document.json": both come as a parsed value in the document view.
template <class T>
Result<T, ReadError> read_argument(json::Value& value) {
    return read_json_value<T>(value);
}
template <class T>
Result<T, ReadError> read_argument(json::Value&& value) {
    return read_json_value<T>(value);
}

// A record from a JSON text of its own: the text must hold one value and nothing but blanks
// after it. Messages end with " at line L column C"; the position is kept beside them.
template <class T>
Result<T, ReadError> read_json_text(std::string_view text) {
    T out{};
    auto r = schema::read_text(schema::ValueType<T>::codec, text, &out);
    if (!r) return Err{std::move(r).error()};
    return out;
}

// A record from a value inside a JSON text of its own, parsed in text order (MemberOrder::Text):
// a member of a file that holds other things too, as the last draft in the settings. The same
// rules and messages as read_json_text.
template <class T>
Result<T, ReadError> read_json_text_value(json::Value& value) {
    T out{};
    auto r = schema::read_text_value(schema::ValueType<T>::codec, value, &out);
    if (!r) return Err{std::move(r).error()};
    return out;
}

// The compact JSON text of a command's result: members in table order, no blanks, floats that
// are not finite as null.
template <class T>
Result<std::string, WriteError> reply_json(const T& value) {
    return schema::compact_text(schema::ValueType<T>::codec, &value);
}

// Writes a record into a pretty or compact writer, member by member.
template <class T, class W>
Result<void, WriteError> write_json(W& writer, const T& value, const WriteOptions& options = {}) {
    if constexpr (std::is_same_v<W, json::PrettyJsonWriter> || std::is_same_v<W, json::CompactJsonWriter>) {
        return schema::write_value(writer, schema::ValueType<T>::codec, &value, options);
    } else {
        schema::JsonOutFor<W> out(writer);
        return schema::write_value(out, schema::ValueType<T>::codec, &value, options);
    }
}

}  // namespace sk::doc
