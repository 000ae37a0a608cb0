#pragma once
// Writing a parsed JSON value back out as it was read (members in their stored order). Values come
// from a parse that bounds the nesting, so the recursion is bounded too.

#include "model/json/value.hpp"
#include "model/json/writer.hpp"

namespace sk::companion {

template <class W>
bool write_parsed(W& w, const json::Value& v) {
    switch (v.kind()) {
        case json::Kind::Null:
            return w.null();
        case json::Kind::Bool:
            return w.boolean(v.as_bool());
        case json::Kind::UInt:
            return w.u64(v.as_uint());
        case json::Kind::NegInt:
            return w.i64(v.as_negint());
        case json::Kind::Float:
            return w.f64(v.as_float());
        case json::Kind::String:
            return w.string(v.as_string());
        case json::Kind::Array:
            w.begin_array();
            for (const json::Value& e : v.as_array()) write_parsed(w, e);
            return w.end_array();
        case json::Kind::Object:
            w.begin_object();
            for (const json::Member& m : v.as_object()) {
                w.key(m.key);
                write_parsed(w, m.value);
            }
            return w.end_object();
    }
    return w.ok();
}

}  // namespace sk::companion
