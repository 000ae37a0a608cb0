/*
 * Reads single members of a script object into C++ values. The typed readers all go through
 * property, which gives them a reference of their own; they test the kind, copy the content out
 * and drop that reference before they return. A member of the wrong kind yields an empty optional
 * and is not converted, so a number is not read as text.
 */
#include "platform/gtk/js.hpp"

namespace sk::platform::js {

JSCValue* property(JSCValue* object, const char* name) {
    // Folds a null object, a non-object and a missing member into one result, so the readers need
    // only a single null test.
    if (!object || !jsc_value_is_object(object) || !jsc_value_object_has_property(object, name))
        return nullptr;
    JSCValue* v = jsc_value_object_get_property(object, name);
    if (v && jsc_value_is_undefined(v)) {
        g_object_unref(v);
        return nullptr;
    }
    return v;
}

std::optional<std::string> string_property(JSCValue* object, const char* name) {
    JSCValue* v = property(object, name);
    if (!v) return std::nullopt;
    std::optional<std::string> out;
    if (jsc_value_is_string(v)) {
        char* s = jsc_value_to_string(v);
        out = s ? std::string(s) : std::string();
        g_free(s);
    }
    g_object_unref(v);
    return out;
}

std::optional<std::optional<std::string>> optional_string_property(JSCValue* object, const char* name) {
    JSCValue* v = property(object, name);
    // Returns a filled outer optional around an empty inner one: absent reads like null, while the
    // number 5 leaves the outer one empty.
    if (!v) return std::optional<std::string>{};
    std::optional<std::optional<std::string>> out;
    if (jsc_value_is_null(v)) {
        out = std::optional<std::string>{};
    } else if (jsc_value_is_string(v)) {
        char* s = jsc_value_to_string(v);
        out = std::optional<std::string>(s ? std::string(s) : std::string());
        g_free(s);
    }
    g_object_unref(v);
    return out;
}

std::optional<bool> bool_property(JSCValue* object, const char* name) {
    JSCValue* v = property(object, name);
    if (!v) return std::nullopt;
    std::optional<bool> out;
    if (jsc_value_is_boolean(v)) out = jsc_value_to_boolean(v);
    g_object_unref(v);
    return out;
}

std::optional<std::vector<uint8_t>> byte_array_property(JSCValue* object, const char* name) {
    JSCValue* v = property(object, name);
    if (!v) return std::nullopt;
    std::optional<std::vector<uint8_t>> out;
    if (jsc_value_is_array(v)) {
        JSCValue* len = jsc_value_object_get_property(v, "length");
        int32_t n = len ? jsc_value_to_int32(len) : 0;
        if (len) g_object_unref(len);
        std::vector<uint8_t> bytes;
        bytes.reserve(n > 0 ? static_cast<size_t>(n) : 0);
        bool good = n >= 0;
        for (int32_t i = 0; good && i < n; ++i) {
            JSCValue* e = jsc_value_object_get_property_at_index(v, static_cast<guint>(i));
            if (!e || !jsc_value_is_number(e)) {
                good = false;
            } else {
                double d = jsc_value_to_double(e);
                // The range test comes first, so 256 and -1 fail before the cast; 3.5 fails
                // because the cast gives 3.
                if (d < 0 || d > 255 || d != static_cast<double>(static_cast<int>(d)))
                    good = false;
                else
                    bytes.push_back(static_cast<uint8_t>(d));
            }
            if (e) g_object_unref(e);
        }
        // One bad element drops the whole array; an empty array still gives an empty vector, not
        // none.
        if (good) out = std::move(bytes);
    }
    g_object_unref(v);
    return out;
}

}  // namespace sk::platform::js
