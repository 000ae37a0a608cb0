#pragma once
// A parsed JSON value. Numbers keep their kind (unsigned, negative, float) because the record
// readers judge integers and floats differently; every value and member key remembers where it
// stood in the text so that readers of JSON text can say where they stopped.

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sk::json {

enum class Kind : std::uint8_t { Null, Bool, UInt, NegInt, Float, String, Array, Object };

// Line and column count from 1; the column counts bytes. {0, 0} means "not from a text".
struct Position {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

class Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;

class Value {
  public:
    Value() noexcept : kind_(Kind::Null) { u_ = 0; }
    explicit Value(bool b) noexcept : kind_(Kind::Bool) { b_ = b; }
    explicit Value(std::string s) noexcept : kind_(Kind::String) { new (&s_) std::string(std::move(s)); }
    // Without these a string literal would pick the boolean constructor.
    explicit Value(const char* s) : Value(std::string(s)) {}
    explicit Value(std::string_view s) : Value(std::string(s)) {}
    explicit Value(Array a) noexcept;
    explicit Value(Object o) noexcept;

    static Value null() noexcept { return Value(); }
    static Value boolean(bool b) noexcept { return Value(b); }
    static Value uint(std::uint64_t u) noexcept {
        Value v;
        v.kind_ = Kind::UInt;
        v.u_ = u;
        return v;
    }
    // A non-negative argument gives an unsigned value, so equal numbers always have one kind.
    static Value integer(std::int64_t i) noexcept {
        if (i >= 0) return uint(static_cast<std::uint64_t>(i));
        Value v;
        v.kind_ = Kind::NegInt;
        v.i_ = i;
        return v;
    }
    static Value floating(double d) noexcept {
        Value v;
        v.kind_ = Kind::Float;
        v.f_ = d;
        return v;
    }
    static Value string(std::string s) noexcept { return Value(std::move(s)); }
    static Value array() noexcept;
    static Value array(Array a) noexcept;
    static Value object() noexcept;
    static Value object(Object o) noexcept;

    Value(Value&& o) noexcept { move_from(o); }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            destroy();
            move_from(o);
        }
        return *this;
    }
    Value(const Value& o);
    Value& operator=(const Value& o);
    ~Value() { destroy(); }

    Kind kind() const noexcept { return kind_; }
    bool is_null() const noexcept { return kind_ == Kind::Null; }
    bool is_bool() const noexcept { return kind_ == Kind::Bool; }
    bool is_uint() const noexcept { return kind_ == Kind::UInt; }
    bool is_negint() const noexcept { return kind_ == Kind::NegInt; }
    bool is_integer() const noexcept { return kind_ == Kind::UInt || kind_ == Kind::NegInt; }
    bool is_float() const noexcept { return kind_ == Kind::Float; }
    bool is_number() const noexcept { return is_integer() || is_float(); }
    bool is_string() const noexcept { return kind_ == Kind::String; }
    bool is_array() const noexcept { return kind_ == Kind::Array; }
    bool is_object() const noexcept { return kind_ == Kind::Object; }

    // The accessors require the matching kind.
    bool as_bool() const noexcept { return b_; }
    std::uint64_t as_uint() const noexcept { return u_; }
    std::int64_t as_negint() const noexcept { return i_; }
    double as_float() const noexcept { return f_; }
    // Any number as the nearest double (what a float member of a record accepts).
    double to_double() const noexcept {
        return kind_ == Kind::UInt     ? static_cast<double>(u_)
               : kind_ == Kind::NegInt ? static_cast<double>(i_)
                                       : f_;
    }
    const std::string& as_string() const noexcept { return s_; }
    std::string& as_string() noexcept { return s_; }
    const Array& as_array() const noexcept { return a_.items; }
    Array& as_array() noexcept { return a_.items; }
    const Object& as_object() const noexcept { return o_.items; }
    Object& as_object() noexcept { return o_.items; }

    // Where the value began in the text (its first character).
    Position position() const noexcept { return pos_; }
    void set_position(Position p) noexcept { pos_ = p; }
    // For arrays and objects: where the closing bracket stood; {0, 0} otherwise.
    Position end_position() const noexcept {
        return kind_ == Kind::Array ? a_.end : kind_ == Kind::Object ? o_.end : Position{};
    }
    void set_end_position(Position p) noexcept {
        if (kind_ == Kind::Array)
            a_.end = p;
        else if (kind_ == Kind::Object)
            o_.end = p;
    }

    // The value of the last member with this key, or nullptr (also when this is no object).
    const Value* find(std::string_view key) const noexcept;
    Value* find(std::string_view key) noexcept;

    // Deep equality of kinds and contents; positions do not take part. Floats compare by bits,
    // so -0.0 differs from 0.0.
    friend bool operator==(const Value& a, const Value& b) noexcept;

  private:
    template <class C>
    struct Container {
        C items;
        Position end;
    };
    // Values are moved and dropped millions of times while a document is parsed and read: the
    // scalars and texts are handled here, containers out of line.
    void destroy() noexcept {
        if (kind_ == Kind::String)
            s_.~basic_string();
        else if (kind_ == Kind::Array || kind_ == Kind::Object)
            destroy_container();
        kind_ = Kind::Null;
    }
    void destroy_container() noexcept;
    inline void move_from(Value& o) noexcept;
    void copy_from(const Value& o);

    Kind kind_;
    Position pos_{};
    union {
        bool b_;
        std::uint64_t u_;
        std::int64_t i_;
        double f_;
        std::string s_;
        Container<Array> a_;
        Container<Object> o_;
    };
};

struct Member {
    std::string key;
    Value value;
    Position key_position{};  // where the key's opening quotation mark stood
    friend bool operator==(const Member& a, const Member& b) noexcept {
        return a.key == b.key && a.value == b.value;
    }
};

inline void Value::move_from(Value& o) noexcept {
    kind_ = o.kind_;
    pos_ = o.pos_;
    switch (kind_) {
        case Kind::String:
            new (&s_) std::string(std::move(o.s_));
            break;
        case Kind::Array:
            new (&a_) Container<Array>(std::move(o.a_));
            break;
        case Kind::Object:
            new (&o_) Container<Object>(std::move(o.o_));
            break;
        default:
            u_ = o.u_;
            break;
    }
}

inline Value::Value(Array a) noexcept : kind_(Kind::Array) { new (&a_) Container<Array>{std::move(a), {}}; }
inline Value::Value(Object o) noexcept : kind_(Kind::Object) {
    new (&o_) Container<Object>{std::move(o), {}};
}
inline Value Value::array() noexcept { return Value(Array{}); }
inline Value Value::object() noexcept { return Value(Object{}); }
inline Value Value::array(Array a) noexcept { return Value(std::move(a)); }
inline Value Value::object(Object o) noexcept { return Value(std::move(o)); }

inline bool operator!=(const Value& a, const Value& b) noexcept { return !(a == b); }

// Puts an object's members into ascending byte order of their keys, keeping only the last of
// each repeated key: what a parse in text order would have given in sorted order.
void sort_members(Object& members);
// The same for every object inside the value, at any depth (without recursion).
void sort_all_members(Value& value);
// Moves the n members from first on to the end of out, in the order sort_members gives them;
// what is left at first is moved-from.
void append_sorted_members(Member* first, std::size_t n, Object& out);

// The kind's name for diagnostics in tests and logs ("null", "bool", "uint", ...).
const char* kind_name(Kind k) noexcept;

}  // namespace sk::json
