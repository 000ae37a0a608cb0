#pragma once
// The declarative JSON form of records. Every record is described once by a table of its members
// (key, member, value type, presence, write rule) and one engine walks these tables: to read a
// record from the object form or the array form of a JSON value, and to write it. Defaults are the
// initial values of the record's members, so a default-constructed record holds every default.
//
// A value type is described by a Codec. Codecs of scalars, enumerations, optionals, lists, maps,
// records and tagged unions come from ValueType<T>; records name their table in Schema<T>, tagged
// unions (a struct holding `Variant v`) in UnionSchema<T>, untagged unions (a struct holding
// `Untagged v`: the first alternative that accepts the value wins) in UntaggedSchema<T>,
// enumerations their texts in EnumNames<E>. A json::Value member is taken over unread. Tables of this module
// are defined in tables.cpp; other modules may describe their own records the same way.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "model/json/value.hpp"

namespace sk::doc::schema {

enum class Kind : std::uint8_t {
    F64,
    F32,  // held as float; a number beyond the float range is refused, not made infinite
    U16,  // a port
    U32,
    U64,  // a machine-word count: its messages name "usize"
    I64,
    Bool,
    Text,
    Enum,
    Optional,
    List,
    Map,
    Record,
    Union,
    Untagged,
    Any,  // a json::Value passed on as it came
};

// What a missing member means.
enum class Presence : std::uint8_t {
    Required,  // missing fails with "missing field `{}`"; the array form needs its element
    Default,   // missing keeps the member's initial value (absent for an optional), in both forms
    Optional,  // missing in an object is absent; the array form still needs its element (null)
    Flatten,   // a tagged union whose tag and members stand in the record's own object
    // Written only: reading skips its key like one outside the record, and the array form ends
    // before it. Such fields stand last in their table.
    WriteOnly,
};

enum class WriteRule : std::uint8_t {
    Always,     // an absent optional is written as null
    OmitEmpty,  // left out when absent, when an empty list or map, or when false
};

struct Codec;
struct RecordTable;
struct UnionTable;
struct UntaggedTable;
struct EnumTable;

struct Field {
    std::string_view key;
    const Codec* codec;
    Presence presence;
    WriteRule write;
    void* (*at)(void* record);
    const void* (*at_const)(const void* record);
    bool plain_key = false;  // the key has no byte that JSON escapes (derived)
};

struct RecordTable {
    std::string_view name;  // "Point", "Entity::Wall"
    bool variant = false;   // a variant of a tagged union: "struct variant Entity::Wall"
    std::span<const Field> fields;
    bool array_form = true;      // false: an array is refused as an invalid type
    std::uint32_t required = 0;  // bit i: field i is required (derived)
    bool flattens = false;       // a field is a flattened union (derived)

    constexpr RecordTable(std::string_view name_, bool variant_, std::span<const Field> fields_,
                          bool array_form_ = true)
        : name(name_), variant(variant_), fields(fields_), array_form(array_form_) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].presence == Presence::Required) required |= std::uint32_t{1} << i;
            if (fields[i].presence == Presence::Flatten) flattens = true;
        }
    }
};

struct VariantEntry {
    std::string_view tag;
    const RecordTable* record;  // a variant without members has a table without fields
};

struct UnionTable {
    std::string_view name;     // "Entity"
    std::string_view tag_key;  // "type"
    std::span<const VariantEntry> variants;
};

struct UntaggedTable {
    std::string_view name;                       // "Cell"
    std::span<const Codec* const> alternatives;  // tried in this order; scalars only
};

struct EnumTable {
    std::span<const std::string_view> names;  // in declared order
};

using MapVisit = bool (*)(void* state, std::string_view key, const void* value);

// One value type. Only the operations of its kind are set.
struct Codec {
    Kind kind;
    const Codec* inner = nullptr;  // Optional, List, Map: the element's type
    const RecordTable* record = nullptr;
    const UnionTable* tagged = nullptr;
    const EnumTable* names = nullptr;
    const UntaggedTable* untagged = nullptr;

    // Optional: make present and return the value; List: append an element and return it;
    // Union, Untagged: hold the variant of the given index and return it.
    void* (*emplace)(void* self, std::size_t index) = nullptr;
    // Optional: the value or nullptr; Union, Untagged: the held variant.
    const void* (*get)(const void* self) = nullptr;
    // List, Map: number of elements; Enum, Union, Untagged: index of the value.
    std::size_t (*count)(const void* self) = nullptr;
    void (*reserve)(void* self, std::size_t n) = nullptr;
    const void* (*element)(const void* self, std::size_t i) = nullptr;    // List
    void* (*insert)(void* self, std::string&& key) = nullptr;             // Map: last key wins
    bool (*visit)(const void* self, MapVisit fn, void* state) = nullptr;  // Map, keys ascending
    void (*set_index)(void* self, std::size_t index) = nullptr;           // Enum
};

// ---- descriptions supplied per type ----

// Each described type defines its table as an explicit specialization of the member, and
// declares that specialization in a header (SK_SCHEMA_* below) before any use.
template <class T>
struct Schema {
    static const RecordTable table;
};

template <class T>
struct UnionSchema {
    static const UnionTable table;
};

template <class T>
struct UntaggedSchema {
    static const UntaggedTable table;
};

template <class E>
struct EnumNames {
    static const EnumTable table;
};

#define SK_SCHEMA_RECORD(T) \
    template <>             \
    const ::sk::doc::schema::RecordTable sk::doc::schema::Schema<T>::table;
#define SK_SCHEMA_UNION(T) \
    template <>            \
    const ::sk::doc::schema::UnionTable sk::doc::schema::UnionSchema<T>::table;
#define SK_SCHEMA_UNTAGGED(T) \
    template <>               \
    const ::sk::doc::schema::UntaggedTable sk::doc::schema::UntaggedSchema<T>::table;
#define SK_SCHEMA_ENUM(E) \
    template <>           \
    const ::sk::doc::schema::EnumTable sk::doc::schema::EnumNames<E>::table;

template <class T>
struct ValueType;

template <class T>
concept TaggedUnion = requires(T t) {
    typename T::Variant;
    t.v;
};

template <class T>
concept UntaggedUnion = requires(T t) {
    typename T::Untagged;
    t.v;
};

// ---- codecs ----

namespace detail {

template <class T>
std::size_t list_count(const void* s) {
    return static_cast<const std::vector<T>*>(s)->size();
}
// The count comes from the input: room for at most 1 MiB of elements is made up front, and a
// longer list grows as its elements arrive.
inline constexpr std::size_t kListReserveBytes = std::size_t{1} << 20;
template <class T>
void list_reserve(void* s, std::size_t n) {
    constexpr std::size_t most = kListReserveBytes / sizeof(T) > 0 ? kListReserveBytes / sizeof(T) : 1;
    static_cast<std::vector<T>*>(s)->reserve(n < most ? n : most);
}
template <class T>
void* list_append(void* s, std::size_t) {
    return &static_cast<std::vector<T>*>(s)->emplace_back();
}
template <class T>
const void* list_element(const void* s, std::size_t i) {
    return &(*static_cast<const std::vector<T>*>(s))[i];
}

template <class T>
void* optional_emplace(void* s, std::size_t) {
    return &static_cast<std::optional<T>*>(s)->emplace();
}
template <class T>
const void* optional_get(const void* s) {
    const auto& o = *static_cast<const std::optional<T>*>(s);
    return o ? &*o : nullptr;
}

template <class T>
using TextMap = std::map<std::string, T, std::less<>>;
template <class T>
std::size_t map_count(const void* s) {
    return static_cast<const TextMap<T>*>(s)->size();
}
template <class T>
void* map_insert(void* s, std::string&& key) {
    auto& m = *static_cast<TextMap<T>*>(s);
    auto it = m.lower_bound(key);
    if (it != m.end() && it->first == key) {
        it->second = T{};
        return &it->second;
    }
    return &m.emplace_hint(it, std::move(key), T{})->second;
}
template <class T>
bool map_visit(const void* s, MapVisit fn, void* state) {
    for (const auto& [k, v] : *static_cast<const TextMap<T>*>(s))
        if (!fn(state, k, &v)) return false;
    return true;
}

template <class E>
std::size_t enum_index(const void* s) {
    return static_cast<std::size_t>(*static_cast<const E*>(s));
}
template <class E>
void enum_set(void* s, std::size_t i) {
    *static_cast<E*>(s) = static_cast<E>(i);
}

template <class U, std::size_t... I>
void* union_emplace_at(U& u, std::size_t i, std::index_sequence<I...>) {
    void* r = nullptr;
    (void)((i == I ? (r = &u.v.template emplace<I>(), true) : false) || ...);
    return r;
}
template <class U>
void* union_emplace(void* s, std::size_t i) {
    auto& u = *static_cast<U*>(s);
    using V = std::remove_cvref_t<decltype(u.v)>;
    return union_emplace_at(u, i, std::make_index_sequence<std::variant_size_v<V>>{});
}
template <class U>
const void* union_get(const void* s) {
    return std::visit([](const auto& a) -> const void* { return &a; }, static_cast<const U*>(s)->v);
}
template <class U>
std::size_t union_index(const void* s) {
    return static_cast<const U*>(s)->v.index();
}

template <auto M>
struct MemberOf;
template <class C, class T, T C::*M>
struct MemberOf<M> {
    using Record = C;
    using Type = T;
    static void* at(void* r) { return &(static_cast<C*>(r)->*M); }
    static const void* at_const(const void* r) { return &(static_cast<const C*>(r)->*M); }
};

}  // namespace detail

template <>
struct ValueType<double> {
    static constexpr Codec codec{Kind::F64};
};
template <>
struct ValueType<float> {
    static constexpr Codec codec{Kind::F32};
};
template <>
struct ValueType<std::uint16_t> {
    static constexpr Codec codec{Kind::U16};
};
template <>
struct ValueType<std::uint32_t> {
    static constexpr Codec codec{Kind::U32};
};
template <>
struct ValueType<std::uint64_t> {
    static constexpr Codec codec{Kind::U64};
};
template <>
struct ValueType<json::Value> {
    static constexpr Codec codec{Kind::Any};
};
template <>
struct ValueType<std::int64_t> {
    static constexpr Codec codec{Kind::I64};
};
template <>
struct ValueType<bool> {
    static constexpr Codec codec{Kind::Bool};
};
template <>
struct ValueType<std::string> {
    static constexpr Codec codec{Kind::Text};
};

template <class E>
requires std::is_enum_v<E>
struct ValueType<E> {
    static constexpr Codec codec{.kind = Kind::Enum,
                                 .names = &EnumNames<E>::table,
                                 .count = &detail::enum_index<E>,
                                 .set_index = &detail::enum_set<E>};
};

template <class T>
struct ValueType<std::optional<T>> {
    static constexpr Codec codec{.kind = Kind::Optional,
                                 .inner = &ValueType<T>::codec,
                                 .emplace = &detail::optional_emplace<T>,
                                 .get = &detail::optional_get<T>};
};

template <class T>
struct ValueType<std::vector<T>> {
    static constexpr Codec codec{.kind = Kind::List,
                                 .inner = &ValueType<T>::codec,
                                 .emplace = &detail::list_append<T>,
                                 .count = &detail::list_count<T>,
                                 .reserve = &detail::list_reserve<T>,
                                 .element = &detail::list_element<T>};
};

template <class T>
struct ValueType<std::map<std::string, T, std::less<>>> {
    static constexpr Codec codec{.kind = Kind::Map,
                                 .inner = &ValueType<T>::codec,
                                 .count = &detail::map_count<T>,
                                 .insert = &detail::map_insert<T>,
                                 .visit = &detail::map_visit<T>};
};

template <class T>
requires(std::is_class_v<T> && !TaggedUnion<T> && !UntaggedUnion<T>) struct ValueType<T> {
    static constexpr Codec codec{.kind = Kind::Record, .record = &Schema<T>::table};
};

template <UntaggedUnion T>
struct ValueType<T> {
    static constexpr Codec codec{.kind = Kind::Untagged,
                                 .untagged = &UntaggedSchema<T>::table,
                                 .emplace = &detail::union_emplace<T>,
                                 .get = &detail::union_get<T>,
                                 .count = &detail::union_index<T>};
};

template <TaggedUnion T>
struct ValueType<T> {
    static constexpr Codec codec{.kind = Kind::Union,
                                 .tagged = &UnionSchema<T>::table,
                                 .emplace = &detail::union_emplace<T>,
                                 .get = &detail::union_get<T>,
                                 .count = &detail::union_index<T>};
};

// A table row: field<&Point::x>("x") is a required member written always.
template <auto M>
constexpr Field field(std::string_view key, Presence presence = Presence::Required,
                      WriteRule write = WriteRule::Always) {
    using Of = detail::MemberOf<M>;
    bool plain = true;
    for (char c : key) plain = plain && c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
    return Field{key, &ValueType<typename Of::Type>::codec, presence, write, &Of::at, &Of::at_const, plain};
}

}  // namespace sk::doc::schema
