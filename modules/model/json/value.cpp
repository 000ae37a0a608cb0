#include "model/json/value.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sk::json {

namespace {

bool has_nested(const Value& v) noexcept {
    auto deep = [](const Value& c) {
        return (c.is_array() && !c.as_array().empty()) || (c.is_object() && !c.as_object().empty());
    };
    if (v.is_array()) {
        for (const Value& c : v.as_array())
            if (deep(c)) return true;
    } else if (v.is_object()) {
        for (const Member& m : v.as_object())
            if (deep(m.value)) return true;
    }
    return false;
}

// Moves every non-empty container below v into pending, leaving v with shallow children.
void take_nested(Value& v, std::vector<Value>& pending) {
    auto take = [&](Value& c) {
        if ((c.is_array() && !c.as_array().empty()) || (c.is_object() && !c.as_object().empty()))
            pending.push_back(std::move(c));
    };
    if (v.is_array()) {
        for (Value& c : v.as_array()) take(c);
    } else if (v.is_object()) {
        for (Member& m : v.as_object()) take(m.value);
    }
}

}  // namespace

void Value::destroy() noexcept {
    switch (kind_) {
        case Kind::String:
            s_.~basic_string();
            break;
        case Kind::Array:
        case Kind::Object:
            // Deep trees are taken apart level by level on the heap, so that destroying a value
            // never recurses deeper than one level, however deep the value.
            if (has_nested(*this)) {
                std::vector<Value> pending;
                take_nested(*this, pending);
                while (!pending.empty()) {
                    Value v = std::move(pending.back());
                    pending.pop_back();
                    take_nested(v, pending);
                }
            }
            if (kind_ == Kind::Array)
                a_.~Container<Array>();
            else
                o_.~Container<Object>();
            break;
        default:
            break;
    }
    kind_ = Kind::Null;
}

void Value::move_from(Value& o) noexcept {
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

// *this is null. Copies o level by level with an explicit list of jobs instead of recursion.
void Value::copy_from(const Value& o) {
    struct Job {
        const Value* src;
        Value* dst;
    };
    std::vector<Job> jobs;
    auto shallow = [&jobs](const Value& src, Value& dst) {
        dst.pos_ = src.pos_;
        switch (src.kind_) {
            case Kind::String:
                new (&dst.s_) std::string(src.s_);
                break;
            case Kind::Array: {
                new (&dst.a_) Container<Array>{Array(src.a_.items.size()), src.a_.end};
                dst.kind_ = Kind::Array;
                for (std::size_t i = 0; i < src.a_.items.size(); ++i)
                    jobs.push_back({&src.a_.items[i], &dst.a_.items[i]});
                return;
            }
            case Kind::Object: {
                new (&dst.o_) Container<Object>{Object(src.o_.items.size()), src.o_.end};
                dst.kind_ = Kind::Object;
                for (std::size_t i = 0; i < src.o_.items.size(); ++i) {
                    const Member& sm = src.o_.items[i];
                    Member& dm = dst.o_.items[i];
                    dm.key = sm.key;
                    dm.key_position = sm.key_position;
                    jobs.push_back({&sm.value, &dm.value});
                }
                return;
            }
            default:
                dst.u_ = src.u_;
                break;
        }
        dst.kind_ = src.kind_;
    };
    shallow(o, *this);
    while (!jobs.empty()) {
        Job j = jobs.back();
        jobs.pop_back();
        shallow(*j.src, *j.dst);
    }
}

Value::Value(const Value& o) : kind_(Kind::Null) {
    try {
        copy_from(o);
    } catch (...) {
        destroy();
        throw;
    }
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        Value copy(o);
        destroy();
        move_from(copy);
    }
    return *this;
}

const Value* Value::find(std::string_view key) const noexcept {
    if (kind_ != Kind::Object) return nullptr;
    const Object& m = o_.items;
    for (auto it = m.rbegin(); it != m.rend(); ++it)
        if (it->key == key) return &it->value;
    return nullptr;
}

Value* Value::find(std::string_view key) noexcept {
    return const_cast<Value*>(static_cast<const Value&>(*this).find(key));
}

bool operator==(const Value& a, const Value& b) noexcept {
    // Pairs still to compare; containers push their children instead of recursing.
    std::vector<std::pair<const Value*, const Value*>> todo;
    todo.emplace_back(&a, &b);
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        if (x->kind_ != y->kind_) return false;
        switch (x->kind_) {
            case Kind::Null:
                break;
            case Kind::Bool:
                if (x->b_ != y->b_) return false;
                break;
            case Kind::UInt:
                if (x->u_ != y->u_) return false;
                break;
            case Kind::NegInt:
                if (x->i_ != y->i_) return false;
                break;
            case Kind::Float:
                if (std::memcmp(&x->f_, &y->f_, sizeof(double)) != 0) return false;
                break;
            case Kind::String:
                if (x->s_ != y->s_) return false;
                break;
            case Kind::Array: {
                const Array& xa = x->a_.items;
                const Array& ya = y->a_.items;
                if (xa.size() != ya.size()) return false;
                for (std::size_t i = 0; i < xa.size(); ++i) todo.emplace_back(&xa[i], &ya[i]);
                break;
            }
            case Kind::Object: {
                const Object& xo = x->o_.items;
                const Object& yo = y->o_.items;
                if (xo.size() != yo.size()) return false;
                for (std::size_t i = 0; i < xo.size(); ++i) {
                    if (xo[i].key != yo[i].key) return false;
                    todo.emplace_back(&xo[i].value, &yo[i].value);
                }
                break;
            }
        }
    }
    return true;
}

namespace {
// Byte order of keys, as std::string compares them; most keys already differ in their first
// byte, which is tested before the library comparison.
inline bool key_less(const std::string& a, const std::string& b) noexcept {
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    return a < b;
}
}  // namespace

void sort_members(Object& members) {
    std::size_t n = members.size();
    bool in_order = true;
    for (std::size_t i = 1; i < n && in_order; ++i) in_order = key_less(members[i - 1].key, members[i].key);
    if (in_order) return;
    if (n <= 32) {
        // Most objects are small records: sort their positions, which are one byte each, and
        // then move each member once into its place, instead of a stable sort that takes a
        // buffer from the heap for every object.
        std::uint8_t order[32];
        for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint8_t>(i);
        for (std::size_t i = 1; i < n; ++i) {
            const std::uint8_t t = order[i];
            std::size_t j = i;
            for (; j > 0 && key_less(members[t].key, members[order[j - 1]].key); --j) order[j] = order[j - 1];
            order[j] = t;
        }
        bool placed[32] = {};
        for (std::size_t k = 0; k < n; ++k) {
            if (placed[k] || order[k] == k) continue;
            Member held = std::move(members[k]);
            std::size_t j = k;
            while (true) {
                placed[j] = true;
                const std::size_t from = order[j];
                if (from == k) {
                    members[j] = std::move(held);
                    break;
                }
                members[j] = std::move(members[from]);
                j = from;
            }
        }
    } else {
        std::stable_sort(members.begin(), members.end(),
                         [](const Member& x, const Member& y) { return x.key < y.key; });
    }
    // Of each run of equal keys the last one (the last in the text) stays.
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 1 < n && members[i].key == members[i + 1].key) continue;
        if (out != i) members[out] = std::move(members[i]);
        ++out;
    }
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(out), members.end());
}

void sort_all_members(Value& root) {
    std::vector<Value*> todo{&root};
    while (!todo.empty()) {
        Value* v = todo.back();
        todo.pop_back();
        if (v->is_object()) {
            sort_members(v->as_object());
            for (Member& m : v->as_object()) todo.push_back(&m.value);
        } else if (v->is_array()) {
            for (Value& c : v->as_array()) todo.push_back(&c);
        }
    }
}

const char* kind_name(Kind k) noexcept {
    switch (k) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "bool";
        case Kind::UInt:
            return "uint";
        case Kind::NegInt:
            return "negint";
        case Kind::Float:
            return "float";
        case Kind::String:
            return "string";
        case Kind::Array:
            return "array";
        case Kind::Object:
            return "object";
    }
    return "?";
}

}  // namespace sk::json
