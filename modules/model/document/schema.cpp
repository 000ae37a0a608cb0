// The one engine over the record tables: reading a value by its codec, writing it back.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "model/document/messages.hpp"
#include "model/document/record_json.hpp"
#include "model/json/describe.hpp"

namespace sk::doc::schema {

namespace {

using json::Member;
using json::Object;
using json::Value;

// Keys that an object walk passes over: the tag of a union that is being read, and the members
// of the record whose flattened union is being read.
struct Skip {
    // Null when no record's keys have to be passed over.
    const RecordTable* own = nullptr;
    std::string_view tag{};
    // A flag of its own, since the empty text is a possible JSON key and an empty tag could not
    // stand for "no tag".
    bool has_tag = false;

    bool operator()(std::string_view key) const noexcept;
};

// Walks a JSON value and its codec side by side and fills the object behind out, which must have
// the type that the codec describes. A false result means that error is set and reading stopped
// there; what was read until then stays in out and the consumed parts of the value are gone, so
// callers drop both.
class Reader {
  public:
    ReadError error;

    // Returns false in every case, so a caller can record the error and leave in one statement.
    bool fail(std::string message, json::Position at) {
        error.message = std::move(message);
        error.position = at;
        return false;
    }
    bool type_error(const Value& v, std::string_view expected) {
        return fail(msg::invalid_type(v, expected), v.position());
    }
    bool value_error(const Value& v, std::string_view expected) {
        return fail(msg::invalid_value(v, expected), v.position());
    }

    // depth arrives by value: each call counts the containers on its own path, and siblings do not
    // add up.
    bool read(const Codec& codec, Value& v, void* out, Source src, std::uint32_t depth);

  private:
    // Raises the caller's own copy of depth. Starting from 0, the 128th nested container is still
    // read and the 129th is refused.
    bool deeper(const Value& v, std::uint32_t& depth) {
        if (++depth > kReadDepthLimit) return fail("recursion limit exceeded", v.position());
        return true;
    }
    bool read_enum(const Codec& codec, Value& v, void* out, Source src);
    bool read_untagged(const Codec& codec, Value& v, void* out, Source src, std::uint32_t depth);
    bool read_record(const RecordTable& table, Value& v, void* out, Source src, std::uint32_t depth);
    bool read_members(const RecordTable& table, Object& members, json::Position end, Skip skip, void* out,
                      Source src, std::uint32_t depth);
    bool read_elements(const RecordTable& table, Value* elements, std::size_t n, json::Position at, void* out,
                       Source src, std::uint32_t depth);
    bool read_union(const Codec& codec, Value& v, void* out, Source src, std::uint32_t depth);
    bool read_union_members(const Codec& codec, Object& members, json::Position end, Skip skip, void* out,
                            Source src, std::uint32_t depth);
    // Sets index just when it returns true.
    bool judge_tag(const UnionTable& u, const Value& tag, Source src, std::size_t& index);
};

// Keys are short and mostly differ in length or first byte; testing those first keeps the
// comparison out of the library call for almost every field that does not match.
inline bool same_key(std::string_view a, std::string_view b) noexcept {
    // The test for empty comes before a[0] is touched, and two empty keys are equal without a call
    // to memcmp.
    return a.size() == b.size() &&
           (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

// Flatten and WriteOnly fields do not claim their keys here, as find_field does not read them
// either. A member with such a key therefore stays visible to the flattened union.
bool Skip::operator()(std::string_view key) const noexcept {
    if (has_tag && same_key(key, tag)) return true;
    if (own)
        for (const Field& f : own->fields)
            if (f.presence != Presence::Flatten && f.presence != Presence::WriteOnly && same_key(f.key, key))
                return true;
    return false;
}

// The result is an index into the table, which read_members also uses as a bit number, or -1. A
// WriteOnly key that comes back in the input counts as unknown, so it is dropped instead of read.
int find_field(const RecordTable& table, std::string_view key) noexcept {
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const Field& f = table.fields[i];
        if (same_key(f.key, key) && f.presence != Presence::Flatten && f.presence != Presence::WriteOnly)
            return static_cast<int>(i);
    }
    return -1;
}

// A container whose contents were taken over is emptied at once: what is left of it is then
// freed level by level as the reading returns, instead of by one walk over the whole tree.
void consumed(Value& v) noexcept {
    // Called after the contents were read with success; scalars are left alone.
    if (v.is_array())
        v.as_array().clear();
    else if (v.is_object())
        v.as_object().clear();
}

// Exact comparison, including case. The position in the list is the index that the codec stores,
// so the order of the names matters.
int find_name(std::span<const std::string_view> names, std::string_view name) noexcept {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// Scalars are checked and stored here, while the composite kinds call back into this function for
// their parts. A value of the wrong kind is an "invalid type"; one of the right kind but outside
// the range is an "invalid value".
bool Reader::read(const Codec& codec, Value& v, void* out, Source src, std::uint32_t depth) {
    switch (codec.kind) {
        case Kind::F64:
            if (!v.is_number()) return type_error(v, "f64");
            *static_cast<double*>(out) = v.to_double();
            return true;
        case Kind::F32: {
            if (!v.is_number()) return type_error(v, "f32");
            // 1e39 lies beyond the largest float, about 3.4e38, turns infinite here and is refused
            // below. 1e-50 turns into 0 and is accepted.
            const auto f = static_cast<float>(v.to_double());
            // An overflowing size would reach the export as an infinite page.
            if (!std::isfinite(f)) return value_error(v, "f32");
            *static_cast<float*>(out) = f;
            return true;
        }
        case Kind::U64:
            if (v.is_uint()) {
                *static_cast<std::uint64_t*>(out) = v.as_uint();
                return true;
            }
            // -1 is an integer outside the range, so it gets the value message. A float or a text
            // falls through to the type message.
            if (v.is_negint()) return value_error(v, "usize");
            return type_error(v, "usize");
        // The whole tree is moved without a walk, so neither the depth limit nor the check for
        // repeated members reaches inside it.
        case Kind::Any:
            *static_cast<json::Value*>(out) = std::move(v);
            return true;
        case Kind::Untagged:
            return read_untagged(codec, v, out, src, depth);
        case Kind::U16:
            if (v.is_uint()) {
                // Compared at 64 bits before narrowing: 65535 passes, while 65536 would otherwise
                // be stored as 0.
                if (v.as_uint() > std::numeric_limits<std::uint16_t>::max()) return value_error(v, "u16");
                *static_cast<std::uint16_t*>(out) = static_cast<std::uint16_t>(v.as_uint());
                return true;
            }
            if (v.is_negint()) return value_error(v, "u16");
            return type_error(v, "u16");
        case Kind::U32:
            if (v.is_uint()) {
                if (v.as_uint() > std::numeric_limits<std::uint32_t>::max()) return value_error(v, "u32");
                *static_cast<std::uint32_t*>(out) = static_cast<std::uint32_t>(v.as_uint());
                return true;
            }
            if (v.is_negint()) return value_error(v, "u32");
            return type_error(v, "u32");
        case Kind::I64:
            if (v.is_uint()) {
                // Non-negative integers arrive unsigned, so the upper bound is tested here:
                // 9223372036854775807 passes, one more is refused.
                if (v.as_uint() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    return value_error(v, "i64");
                *static_cast<std::int64_t*>(out) = static_cast<std::int64_t>(v.as_uint());
                return true;
            }
            if (v.is_negint()) {
                *static_cast<std::int64_t*>(out) = v.as_negint();
                return true;
            }
            return type_error(v, "i64");
        case Kind::Bool:
            if (!v.is_bool()) return type_error(v, "a boolean");
            *static_cast<bool*>(out) = v.as_bool();
            return true;
        case Kind::Text:
            // The text is moved out, which leaves the parsed value without it.
            if (!v.is_string()) return type_error(v, "a string");
            *static_cast<std::string*>(out) = std::move(v.as_string());
            return true;
        case Kind::Enum:
            return read_enum(codec, v, out, src);
        case Kind::Optional:
            // Every optional member starts absent, so null leaves it as it is.
            if (v.is_null()) return true;
            // The inner value gets its place first and is then filled there. No level is added to
            // depth, since an optional does not nest in the JSON.
            return read(*codec.inner, v, codec.emplace(out, 0), src, depth);
        case Kind::List: {
            if (!v.is_array()) return type_error(v, "a sequence");
            if (!deeper(v, depth)) return false;
            json::Array& items = v.as_array();
            // The number of elements is known, so space is requested once. Each address from
            // emplace is used before the next element is added, so growth of the list cannot
            // invalidate it.
            codec.reserve(out, items.size());
            for (Value& item : items)
                if (!read(*codec.inner, item, codec.emplace(out, 0), src, depth)) return false;
            consumed(v);
            return true;
        }
        case Kind::Map: {
            if (!v.is_object()) return type_error(v, "a map");
            if (!deeper(v, depth)) return false;
            // The key is moved into the map and the value is read straight into the place that
            // insert returns for it.
            for (Member& m : v.as_object())
                if (!read(*codec.inner, m.value, codec.insert(out, std::move(m.key)), src, depth))
                    return false;
            consumed(v);
            return true;
        }
        case Kind::Record:
            return read_record(*codec.record, v, out, src, depth);
        case Kind::Union:
            return read_union(codec, v, out, src, depth);
    }
    // Reached just when kind holds a number outside the cases above.
    return fail("unknown value type", v.position());
}

// Accepts a name as a string, or an object whose single key is the name and whose value is empty,
// as in {"name": null}.
bool Reader::read_enum(const Codec& codec, Value& v, void* out, Source src) {
    const auto names = codec.names->names;
    if (v.is_string()) {
        const int i = find_name(names, v.as_string());
        if (i < 0) return fail(msg::unknown_variant(v.as_string(), names), v.position());
        codec.set_index(out, static_cast<std::size_t>(i));
        return true;
    }
    if (v.is_object()) {
        Object& members = v.as_object();
        // Refuses the empty object as well, which front() below relies on.
        if (members.size() != 1) return value_error(v, "map with a single key");
        const Member& m = members.front();
        const int i = find_name(names, m.key);
        if (i < 0) return fail(msg::unknown_variant(m.key, names), m.key_position);
        // Null counts as empty from either source. {} does so for Content alone; from Value it is
        // reported as an invalid type.
        const bool unit = m.value.is_null() ||
                          (src == Source::Content && m.value.is_object() && m.value.as_object().empty());
        if (!unit) return type_error(m.value, "unit");
        codec.set_index(out, static_cast<std::size_t>(i));
        return true;
    }
    return type_error(v, "string or map");
}

// Tries the alternatives in table order and keeps the first that reads, so their order decides the
// result: with an integer ahead of a float, 3 is stored as the integer and 2.5 goes on to the
// float.
bool Reader::read_untagged(const Codec& codec, Value& v, void* out, Source src, std::uint32_t depth) {
    const UntaggedTable& u = *codec.untagged;
    for (std::size_t i = 0; i < u.alternatives.size(); ++i) {
        // Alternatives are scalars, whose readers take nothing from a value they refuse.
        Reader attempt;
        // The alternative is put in place before its attempt, so after a complete failure out
        // holds the last one. Errors of single attempts vanish with their own reader, and one
        // common message replaces them.
        if (attempt.read(*u.alternatives[i], v, codec.emplace(out, i), src, depth)) return true;
    }
    return fail("data did not match any variant of untagged enum " + std::string(u.name), v.position());
}

bool Reader::read_record(const RecordTable& table, Value& v, void* out, Source src, std::uint32_t depth) {
    if (v.is_object()) {
        if (!deeper(v, depth)) return false;
        // The end position is handed along for a missing field, which has no place of its own to
        // point at.
        if (!read_members(table, v.as_object(), v.end_position(), Skip{}, out, src, depth)) return false;
        consumed(v);
        return true;
    }
    // The array form lists the fields in table order without keys; tables that do not allow it
    // report a type error.
    if (v.is_array() && table.array_form) {
        if (!deeper(v, depth)) return false;
        json::Array& items = v.as_array();
        if (!read_elements(table, items.data(), items.size(), v.position(), out, src, depth)) return false;
        consumed(v);
        return true;
    }
    return type_error(v, msg::record_text(table));
}

// Reads the record's own members first, then checks that the required ones came, then gives the
// remaining members to a flattened union. Errors in own members are thus reported before those of
// the union.
bool Reader::read_members(const RecordTable& table, Object& members, json::Position end, Skip skip, void* out,
                          Source src, std::uint32_t depth) {
    // One bit per field index, so a table can have at most 32 fields.
    std::uint32_t seen = 0;
    for (Member& m : members) {
        if (skip(m.key)) continue;
        const int i = find_field(table, m.key);
        if (i < 0) continue;  // keys outside the record are dropped
        const std::uint32_t bit = 1u << i;
        // The document view has each key once, so this concerns values parsed in text order.
        // Repeated unknown keys were passed over above and raise no error.
        if (seen & bit) return fail(msg::duplicate_field(m.key), m.key_position);
        seen |= bit;
        const Field& f = table.fields[static_cast<std::size_t>(i)];
        if (!read(*f.codec, m.value, f.at(out), src, depth)) return false;
    }
    // One comparison settles the usual case. With fields 0 and 2 required (binary 101) and only
    // field 0 seen (001), the masked result differs from 101, and the loop finds field 2. If
    // several are missing, the first in table order is named.
    if ((seen & table.required) != table.required) {
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            const Field& f = table.fields[i];
            if (f.presence == Presence::Required && !(seen & (1u << i)))
                return fail(msg::missing_field(f.key), end);
        }
    }
    // The second pass over the same members relies on the first having consumed nothing but the
    // record's own values.
    if (!table.flattens) return true;
    for (const Field& f : table.fields) {
        if (f.presence != Presence::Flatten) continue;
        // The members that are not the record's own make up the flattened union.
        Skip rest{&table, skip.tag, skip.has_tag};
        // In a legend entry, label and hidden were read above, and the sign's tag and fields are
        // picked up here. They stand in the same object, so depth is not raised; the source
        // becomes Content whatever it was before.
        if (!read_union_members(*f.codec, members, end, rest, f.at(out), Source::Content, depth))
            return false;
    }
    return true;
}

bool Reader::read_elements(const RecordTable& table, Value* elements, std::size_t n, json::Position at,
                           void* out, Source src, std::uint32_t depth) {
    // WriteOnly fields at the end of the table expect no element, so they are cut off before the
    // lengths are compared.
    std::size_t count = table.fields.size();
    while (count > 0 && table.fields[count - 1].presence == Presence::WriteOnly) --count;
    for (std::size_t i = 0; i < count; ++i) {
        const Field& f = table.fields[i];
        // Element i belongs to field i. Once the array has run out, a Default field keeps its
        // initial value and any other presence fails.
        if (i < n) {
            if (!read(*f.codec, elements[i], f.at(out), src, depth)) return false;
        } else if (f.presence != Presence::Default) {
            // Names the index of the first field that could not be filled. One element for a
            // record whose second field is not Default reports length 1.
            return fail(msg::invalid_length(i, msg::record_array_text(table)), at);
        }
    }
    // Tested after the fields were read, so a bad element is reported ahead of a surplus one. The
    // wording depends on the source.
    if (n > count) {
        const std::string expected = src == Source::Content ? msg::elements_in_sequence(count)
                                                            : std::string("fewer elements in array");
        return fail(msg::invalid_length(n, expected), at);
    }
    return true;
}

// Translates the tag into the variant's position in the table, which codec.emplace then takes.
bool Reader::judge_tag(const UnionTable& u, const Value& tag, Source src, std::size_t& index) {
    if (tag.is_string()) {
        for (std::size_t i = 0; i < u.variants.size(); ++i) {
            if (u.variants[i].tag == tag.as_string()) {
                index = i;
                return true;
            }
        }
        return fail(msg::unknown_variant(tag.as_string(), u), tag.position());
    }
    // Within Content an unsigned number may stand for the tag, counted from 0 in table order: with
    // four variants 0 to 3 are accepted and 4 is an invalid value. From Value the number is a type
    // error.
    if (src == Source::Content && tag.is_uint()) {
        if (tag.as_uint() < u.variants.size()) {
            index = static_cast<std::size_t>(tag.as_uint());
            return true;
        }
        return value_error(tag, "variant index 0 <= i < " + std::to_string(u.variants.size()));
    }
    return type_error(tag, "variant identifier");
}

// The tag is a member of the object, or the first element of the array with the variant's fields
// following in table order.
bool Reader::read_union(const Codec& codec, Value& v, void* out, Source src, std::uint32_t depth) {
    const UnionTable& u = *codec.tagged;
    if (v.is_object()) {
        if (!deeper(v, depth)) return false;
        if (!read_union_members(codec, v.as_object(), v.end_position(), Skip{}, out, src, depth))
            return false;
        consumed(v);
        return true;
    }
    if (v.is_array()) {
        if (!deeper(v, depth)) return false;
        json::Array& items = v.as_array();
        // An empty array has no tag; leaving here also keeps front() below from touching an
        // element that does not exist.
        if (items.empty()) return fail(msg::missing_field(u.tag_key), v.position());
        std::size_t index = 0;
        if (!judge_tag(u, items.front(), src, index)) return false;
        void* variant = codec.emplace(out, index);
        // The tag is left out of the count that messages report: a tag and three values for a
        // variant with two fields give length 3, not 4.
        if (!read_elements(*u.variants[index].record, items.data() + 1, items.size() - 1, v.position(),
                           variant, Source::Content, depth))
            return false;
        consumed(v);
        return true;
    }
    return type_error(v, msg::union_text(u));
}

// Makes one pass for the tag and a second for the fields, so the tag may stand anywhere among the
// members.
bool Reader::read_union_members(const Codec& codec, Object& members, json::Position end, Skip skip, void* out,
                                Source src, std::uint32_t depth) {
    const UnionTable& u = *codec.tagged;
    bool found = false;
    std::size_t index = 0;
    // The tag is judged where it stands; the other members wait until the variant is known.
    for (const Member& m : members) {
        // A key that the enclosing record or union has claimed is not this union's tag, even if it
        // is spelled the same.
        if (!same_key(m.key, u.tag_key) || skip(m.key)) continue;
        if (found) return fail(msg::duplicate_field(u.tag_key), m.key_position);
        if (!judge_tag(u, m.value, src, index)) return false;
        found = true;
    }
    if (!found) return fail(msg::missing_field(u.tag_key), end);
    // The variant is created after the whole tag pass, so a repeated or unknown tag leaves the
    // union in out untouched.
    void* variant = codec.emplace(out, index);
    Skip rest = skip;
    // Hides the tag from the variant's record, which could otherwise read it into a field of the
    // same name. Keys of the enclosing record stay hidden because rest starts as a copy of skip.
    rest.tag = u.tag_key;
    rest.has_tag = true;
    return read_members(*u.variants[index].record, members, end, rest, variant, Source::Content, depth);
}

// ---- writing ----

bool is_empty(const Codec& codec, const void* v);

// Over the engine's writer interface, or straight over one of the two JSON writers, whose calls
// then need no indirection (a document has millions of them).
template <class Out>
class Writer {
  public:
    // Keeps references to both arguments, so they must outlive the writer.
    Writer(Out& out, const WriteOptions& options) : out_(out), options_(options) {}

    // Stops at the first failure and returns false; the cause then stands in fault_ or in the JSON
    // writer, where result() looks for it.
    bool write(const Codec& codec, const void* v);
    // Writes members without the braces around them, so a record, a union variant and a flattened
    // union can share one object.
    bool write_fields(const RecordTable& table, const void* record);

    Result<void, WriteError> result() const {
        // The engine's own refusals come first, because the JSON writer knows nothing of them. Its
        // errors other than NonFinite are passed on as Sink, together with the sink's own error.
        if (fault_) return Err{WriteError{*fault_, {}}};
        if (const json::WriteError* e = out_.error()) {
            WriteError err;
            err.fault = e->fault == json::WriteFault::NonFinite ? WriteFault::NonFinite : WriteFault::Sink;
            err.sink = e->sink;
            return Err{std::move(err)};
        }
        return {};
    }

  private:
    bool field_key(const Field& f) {
        // JsonOut has no plain_key, so for it the test drops out at compile time and the key goes
        // through key().
        if constexpr (requires { out_.plain_key(f.key); }) {
            if (f.plain_key) return out_.plain_key(f.key);
        }
        return out_.key(f.key);
    }
    bool write_any(const json::Value& v);
    bool refuse(WriteFault f) {
        fault_ = f;
        return false;
    }
    bool open(bool object) {
        // Counted before anything is written: with a limit of 127 the 128th open object or array
        // is refused and its bracket never reaches the output. The raised count does not matter
        // after that, since writing ends.
        if (++depth_ > options_.depth_limit) return refuse(WriteFault::TooDeep);
        return object ? out_.begin_object() : out_.begin_array();
    }
    bool close(bool object) {
        --depth_;
        return object ? out_.end_object() : out_.end_array();
    }
    // The tag goes out ahead of the variant's fields. No object is opened here: write() opens one
    // for a union of its own, while a flattened union continues the object of its record.
    bool write_union_content(const Codec& codec, const void* v) {
        const UnionTable& u = *codec.tagged;
        const VariantEntry& entry = u.variants[codec.count(v)];
        return out_.key(u.tag_key) && out_.string(entry.tag) && write_fields(*entry.record, codec.get(v));
    }

    Out& out_;
    const WriteOptions& options_;
    std::uint32_t depth_ = 0;
    std::optional<WriteFault> fault_;
};

// Decides what OmitEmpty leaves out: an absent optional, a list or map without entries, and false.
// Empty texts and zeros are still written, and so is an optional that holds an empty text.
bool is_empty(const Codec& codec, const void* v) {
    switch (codec.kind) {
        case Kind::Optional:
            return codec.get(v) == nullptr;
        case Kind::List:
        case Kind::Map:
            return codec.count(v) == 0;
        case Kind::Bool:
            return !*static_cast<const bool*>(v);
        default:
            return false;
    }
}

// The counterpart of Reader::read, with the same kinds. For enumerations, unions and untagged
// values codec.count gives the index of the current choice; for lists it gives the length.
template <class Out>
bool Writer<Out>::write(const Codec& codec, const void* v) {
    switch (codec.kind) {
        case Kind::F64: {
            const double d = *static_cast<const double*>(v);
            // With the switch off, the value goes on to the JSON writer, which puts null in its
            // place.
            if (!std::isfinite(d) && options_.refuse_non_finite) return refuse(WriteFault::NonFinite);
            return out_.f64(d);
        }
        case Kind::F32: {
            const float f = *static_cast<const float*>(v);
            if (!std::isfinite(f) && options_.refuse_non_finite) return refuse(WriteFault::NonFinite);
            // Every float has an exact double, so widening changes nothing in the value.
            return out_.f64(static_cast<double>(f));
        }
        case Kind::U16:
            return out_.u32(*static_cast<const std::uint16_t*>(v));
        case Kind::U32:
            return out_.u32(*static_cast<const std::uint32_t*>(v));
        case Kind::U64:
            return out_.u64(*static_cast<const std::uint64_t*>(v));
        case Kind::Any:
            return write_any(*static_cast<const json::Value*>(v));
        case Kind::Untagged:
            // Writes the bare value with no mark of its alternative; reading has to find it again
            // by trying them in order.
            return write(*codec.untagged->alternatives[codec.count(v)], codec.get(v));
        case Kind::I64:
            return out_.i64(*static_cast<const std::int64_t*>(v));
        case Kind::Bool:
            return out_.boolean(*static_cast<const bool*>(v));
        case Kind::Text:
            return out_.string(*static_cast<const std::string*>(v));
        case Kind::Enum:
            return out_.string(codec.names->names[codec.count(v)]);
        case Kind::Optional: {
            const void* inner = codec.get(v);
            if (!inner) return out_.null();
            // Tested before the inner write, which would refuse the value when refuse_non_finite
            // is on. Null reads back as absent.
            if (codec.inner->kind == Kind::F64 && !std::isfinite(*static_cast<const double*>(inner)))
                return out_.null();
            return write(*codec.inner, inner);
        }
        case Kind::List: {
            if (!open(false)) return false;
            const std::size_t n = codec.count(v);
            for (std::size_t i = 0; i < n; ++i)
                if (!write(*codec.inner, codec.element(v, i))) return false;
            return close(false);
        }
        case Kind::Map: {
            if (!open(true)) return false;
            // The callback captures nothing, so what it needs, this writer and the codec of the
            // values, travels through the untyped state pointer. The struct lives on the stack and
            // lasts for the call to visit.
            struct State {
                Writer* self;
                const Codec* inner;
            } state{this, codec.inner};
            auto each = [](void* s, std::string_view key, const void* value) {
                auto* st = static_cast<State*>(s);
                return st->self->out_.key(key) && st->self->write(*st->inner, value);
            };
            // A failed key or value makes the callback return false, and the map is then left
            // unclosed like any other container after a failure.
            if (!codec.visit(v, each, &state)) return false;
            return close(true);
        }
        case Kind::Record:
            return open(true) && write_fields(*codec.record, v) && close(true);
        case Kind::Union:
            return open(true) && write_union_content(codec, v) && close(true);
    }
    return false;
}

// A passed-on value came from a parse, whose nesting is bounded; the writer's own depth limit
// bounds the recursion all the same.
template <class Out>
bool Writer<Out>::write_any(const json::Value& v) {
    // Unsigned, negative and floating numbers keep their own kinds, so a large integer such as
    // 9007199254740993 is not rounded by a detour through double.
    switch (v.kind()) {
        case json::Kind::Null:
            return out_.null();
        case json::Kind::Bool:
            return out_.boolean(v.as_bool());
        case json::Kind::UInt:
            return out_.u64(v.as_uint());
        case json::Kind::NegInt:
            return out_.i64(v.as_negint());
        case json::Kind::Float:
            // The same rule as for F64 members, so a passed-on value cannot bring in a number that
            // the options refuse.
            if (!std::isfinite(v.as_float()) && options_.refuse_non_finite)
                return refuse(WriteFault::NonFinite);
            return out_.f64(v.as_float());
        case json::Kind::String:
            return out_.string(v.as_string());
        case json::Kind::Array:
            if (!open(false)) return false;
            for (const json::Value& e : v.as_array())
                if (!write_any(e)) return false;
            return close(false);
        case json::Kind::Object:
            if (!open(true)) return false;
            // Members keep the order in which they are stored, and none is left out.
            for (const json::Member& m : v.as_object())
                if (!out_.key(m.key) || !write_any(m.value)) return false;
            return close(true);
    }
    return false;
}

// Table order is the order of the keys in the output. WriteOnly fields are written like the
// others; it is the reader that passes over them.
template <class Out>
bool Writer<Out>::write_fields(const RecordTable& table, const void* record) {
    for (const Field& f : table.fields) {
        const void* member = f.at_const(record);
        // A flattened union has no key of its own and is written without a test for emptiness,
        // because its tag must be there for reading.
        if (f.presence == Presence::Flatten) {
            if (!write_union_content(*f.codec, member)) return false;
            continue;
        }
        // The key is held back together with the value; a key already written would need a value
        // after it.
        if (f.write == WriteRule::OmitEmpty && is_empty(*f.codec, member)) continue;
        if (!field_key(f) || !write(*f.codec, member)) return false;
    }
    return true;
}

}  // namespace

// The error keeps its position beside the message, without the suffix that read_text_value adds.
// The value is partly consumed even when reading fails.
Result<void, ReadError> read_value(const Codec& codec, json::Value& value, void* out, Source source) {
    Reader reader;
    if (!reader.read(codec, value, out, source, 0)) return Err{std::move(reader.error)};
    return {};
}

namespace {
template <class Out>
Result<void, WriteError> write_with(Out& out, const Codec& codec, const void* value,
                                    const WriteOptions& options) {
    Writer<Out> writer(out, options);
    // The returned flag can be ignored: result() finds the same failure in the refusal noted by
    // the writer or in the error kept by out.
    writer.write(codec, value);
    return writer.result();
}
}  // namespace

// Serves other writers through virtual calls. The two overloads below take the known writers
// directly and produce the same sequence of calls.
Result<void, WriteError> write_value(JsonOut& out, const Codec& codec, const void* value,
                                     const WriteOptions& options) {
    return write_with(out, codec, value, options);
}
Result<void, WriteError> write_value(json::PrettyJsonWriter& out, const Codec& codec, const void* value,
                                     const WriteOptions& options) {
    return write_with(out, codec, value, options);
}
Result<void, WriteError> write_value(json::CompactJsonWriter& out, const Codec& codec, const void* value,
                                     const WriteOptions& options) {
    return write_with(out, codec, value, options);
}

Result<void, ReadError> read_text(const Codec& codec, std::string_view text, void* out) {
    json::ParseOptions options;
    // Text order keeps repeated keys visible, which read_members needs in order to refuse them.
    options.order = json::MemberOrder::Text;
    auto parsed = json::parse(json::without_byte_order_mark(text), options);
    // A parse error keeps the parser's own text; the suffix below is added to errors of the record
    // reader.
    if (!parsed) return Err{ReadError{parsed.error().text(), parsed.error().position}};
    return read_text_value(codec, *parsed, out);
}

Result<void, ReadError> read_text_value(const Codec& codec, json::Value& value, void* out) {
    Reader reader;
    if (!reader.read(codec, value, out, Source::Value, 0)) {
        ReadError e = std::move(reader.error);
        // Added once, at the outermost level, so that errors from nested values do not collect
        // several suffixes.
        e.message = json::at_position(e.message, e.position);
        return Err{std::move(e)};
    }
    return {};
}

Result<std::string, WriteError> compact_text(const Codec& codec, const void* value) {
    std::string text;
    json::StringSink sink(text);
    // The writer puts its output into text through the sink, so text and sink are declared before
    // it and outlive it.
    json::CompactJsonWriter w(sink);
    WriteOptions options;
    options.refuse_non_finite = false;
    SK_TRY(write_value(w, codec, value, options));
    // write_value does not finish the writer, so it is done here before text is returned. A
    // failure at this point can come from the sink even though every member was accepted.
    auto finished = w.finish();
    if (!finished) return Err{WriteError{WriteFault::Sink, std::move(finished).error().sink}};
    return text;
}

}  // namespace sk::doc::schema
