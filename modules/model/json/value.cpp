/*
 * Does the heavier work of a JSON value: destroying and copying containers, deep comparison,
 * lookup by key and the sorting of object members. Trees are walked with a list of pending work on
 * the heap, so a deep value costs memory and not stack. kind_ decides which union member is alive;
 * copying sets it only once that member exists, so a copy that throws halfway can still be
 * destroyed. Sorting works out the order on positions before it moves a member, and
 * sort_all_members and sort_members both end in append_sorted_members.
 */
#include "model/json/value.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sk::json {

namespace {

// True when a direct child is itself a non-empty container, the case in which plain destruction
// would go more than one level down. [[], 1] gives false and [[1]] gives true, so flat values
// never need the list in destroy_container.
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
    // A child that is moved out keeps its kind, but its vector is left empty. It is still a valid
    // array or object, and destroying it later goes no deeper.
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

void Value::destroy_container() noexcept {
    // Deep trees are taken apart level by level on the heap, so that destroying a value never
    // recurses deeper than one level, however deep the value.
    if (has_nested(*this)) {
        std::vector<Value> pending;
        take_nested(*this, pending);
        while (!pending.empty()) {
            // v leaves the list before its own children are added, since push_back may move the
            // list's storage. For [[[1]]] the middle array is taken first, then [1] out of it, and
            // each one is shallow by the time v goes out of scope.
            Value v = std::move(pending.back());
            pending.pop_back();
            take_nested(v, pending);
        }
    }
    // The children are now scalars, strings or empty containers, so this ends one level down.
    // kind_ is not touched here; destroy sets it to null afterwards.
    if (kind_ == Kind::Array)
        a_.~Container<Array>();
    else
        o_.~Container<Object>();
}

// *this is null. Copies o level by level with an explicit list of jobs instead of recursion.
void Value::copy_from(const Value& o) {
    // dst is an already built null value inside its parent's vector. That vector has its final
    // size from the start, so the pointer stays good until the job is done.
    struct Job {
        const Value* src;
        Value* dst;
    };
    std::vector<Job> jobs;
    auto shallow = [&jobs](const Value& src, Value& dst) {
        dst.pos_ = src.pos_;
        switch (src.kind_) {
            case Kind::String:
                // dst is still null while the string is allocated, because kind_ changes only
                // after the switch. A throw here leaves nothing in dst to destroy.
                new (&dst.s_) std::string(src.s_);
                break;
            case Kind::Array: {
                // The array is built at full length with null elements and kind_ follows at once.
                // If a later job throws, the half-filled copy is a valid value that destroy can
                // take apart.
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
    // Children are copied last to first, which does not show in the result because each job writes
    // only to its own dst.
    while (!jobs.empty()) {
        Job j = jobs.back();
        jobs.pop_back();
        shallow(*j.src, *j.dst);
    }
}

Value::Value(const Value& o) : kind_(Kind::Null) {
    // The destructor does not run for an object whose constructor throws, so the partly copied
    // tree is released here before the exception goes on.
    try {
        copy_from(o);
    } catch (...) {
        destroy();
        throw;
    }
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // The copy is complete before the old content goes, so a throw leaves *this unchanged. It
        // also makes it possible to assign a part of this value to itself, as in v =
        // v.as_array()[0], since the source is no longer needed when destroy runs.
        Value copy(o);
        destroy();
        move_from(copy);
    }
    return *this;
}

const Value* Value::find(std::string_view key) const noexcept {
    if (kind_ != Kind::Object) return nullptr;
    const Object& m = o_.items;
    // Searching from the back finds the last of repeated keys, the one a sorted object keeps. The
    // cost is linear, sorted or not.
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
        // Kinds are compared before contents: an unsigned 1 and a float 1.0 are different values
        // here.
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
                // By bits, a NaN equals another NaN with the same bits, which == on doubles would
                // deny.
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
                // Members are compared place by place, so the same members in another order make
                // the objects unequal.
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
    // The casts put bytes from 0x80 up behind ASCII even where char is signed, which agrees with
    // std::string. Empty keys are left to the library comparison.
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    return a < b;
}
inline bool same_key(const std::string& a, const std::string& b) noexcept {
    return a.size() == b.size() &&
           (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}
}  // namespace

void append_sorted_members(Member* first, std::size_t n, Object& out) {
    bool in_order = true;
    // The test is strict, so two equal neighbours count as out of order and no repeated key gets
    // through the short path. With n of 0 or 1 the loop does not run.
    for (std::size_t i = 1; i < n && in_order; ++i) in_order = key_less(first[i - 1].key, first[i].key);
    if (in_order) {
        out.reserve(out.size() + n);
        for (std::size_t i = 0; i < n; ++i) out.push_back(std::move(first[i]));
        return;
    }
    // The order is worked out on positions, and each member then moves once, straight to its
    // place. Most objects are small records, whose positions fit in a byte each on the stack;
    // equal keys keep their order in the text.
    std::uint8_t small[32];
    std::vector<std::uint32_t> large;
    auto place = [&](auto* order) {
        // Of each run of equal keys the last one (the last in the text) stays.
        std::size_t kept = 0;
        // Equal keys are neighbours in the order, so one look ahead is enough. Keys b, a, b have
        // the order 1, 0, 2: a stays, the b at 0 gives way to the b at 2, and kept is 2.
        for (std::size_t k = 0; k < n; ++k)
            if (k + 1 == n || !same_key(first[order[k]].key, first[order[k + 1]].key)) ++kept;
        out.reserve(out.size() + kept);
        for (std::size_t k = 0; k < n; ++k)
            if (k + 1 == n || !same_key(first[order[k]].key, first[order[k + 1]].key))
                out.push_back(std::move(first[order[k]]));
    };
    if (n <= 32) {
        for (std::size_t i = 0; i < n; ++i) small[i] = static_cast<std::uint8_t>(i);
        // Insertion sort on the positions. The strict comparison stops at an equal key, which
        // keeps repeated keys in text order as place needs. Keys c, a, b take the positions from 0
        // 1 2 to 1 0 2 and then to 1 2 0.
        for (std::size_t i = 1; i < n; ++i) {
            const std::uint8_t t = small[i];
            std::size_t j = i;
            for (; j > 0 && key_less(first[t].key, first[small[j - 1]].key); --j) small[j] = small[j - 1];
            small[j] = t;
        }
        place(small);
    } else {
        large.resize(n);
        for (std::size_t i = 0; i < n; ++i) large[i] = static_cast<std::uint32_t>(i);
        // The sort has to be stable: if equal keys changed places, place would keep the wrong one.
        std::stable_sort(large.begin(), large.end(),
                         [&](std::uint32_t x, std::uint32_t y) { return first[x].key < first[y].key; });
        place(large.data());
    }
}

void sort_members(Object& members) {
    // The members end up in a new vector, so pointers and references to them from before the call
    // are no longer valid.
    Object sorted;
    append_sorted_members(members.data(), members.size(), sorted);
    members = std::move(sorted);
}

void sort_all_members(Value& root) {
    std::vector<Value*> todo{&root};
    while (!todo.empty()) {
        Value* v = todo.back();
        todo.pop_back();
        if (v->is_object()) {
            // Sorting comes before the children are listed, because it moves the members to new
            // storage and pointers taken earlier would dangle.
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
