#include "commands/args.hpp"

#include <cmath>
#include <limits>

#include "model/json/describe.hpp"
#include "model/json/parse.hpp"

namespace sk::cmd {

namespace {

std::string invalid_type(const json::Value& v, std::string_view expected) {
    return json::invalid_type(json::describe(v), expected);
}

}  // namespace

std::string Args::reject(std::string_view key, std::string_view reason) const {
    std::string out = "invalid args `";
    out += key;
    out += "` for command `";
    out += call_.cmd;
    out += "`: ";
    out += reason;
    return out;
}

Result<json::Value*, ArgError> Args::find(std::string_view key) {
    if (call_.bytes_payload) {
        return Err{reject(key, "command " + call_.cmd + " expected a value for key " + std::string(key) +
                                   " but the IPC call used a bytes payload")};
    }
    if (!parsed_) {
        parsed_ = true;
        // Of a key given twice the last one counts, as in any JSON object read into a map.
        auto r = json::parse(call_.args_json, {json::MemberOrder::Sorted, 128});
        if (r)
            root_ = std::move(r).value();
        else
            parse_failure_ = r.error().text();
    }
    if (!parse_failure_.empty()) return Err{reject(key, parse_failure_)};
    return root_.is_object() ? root_.find(key) : nullptr;
}

Result<json::Value, ArgError> Args::take(std::string_view key) {
    auto v = find(key);
    if (!v) return Err{std::move(v).error()};
    if (*v == nullptr) {
        return Err{reject(key, "command " + call_.cmd + " missing required key " + std::string(key))};
    }
    return std::move(**v);
}

Result<std::string, ArgError> Args::text(std::string_view key) {
    auto v = take(key);
    if (!v) return Err{std::move(v).error()};
    if (!v->is_string()) return Err{reject(key, invalid_type(*v, "a string"))};
    return std::move(v->as_string());
}

Result<std::optional<std::string>, ArgError> Args::optional_text(std::string_view key) {
    auto v = find(key);
    if (!v) return Err{std::move(v).error()};
    if (*v == nullptr || (*v)->is_null()) return std::optional<std::string>();
    if (!(*v)->is_string()) return Err{reject(key, invalid_type(**v, "a string"))};
    return std::optional<std::string>(std::move((*v)->as_string()));
}

Result<std::optional<bool>, ArgError> Args::optional_flag(std::string_view key) {
    auto v = find(key);
    if (!v) return Err{std::move(v).error()};
    if (*v == nullptr || (*v)->is_null()) return std::optional<bool>();
    if (!(*v)->is_bool()) return Err{reject(key, invalid_type(**v, "a boolean"))};
    return std::optional<bool>((*v)->as_bool());
}

Result<std::optional<double>, ArgError> Args::optional_number(std::string_view key) {
    auto v = find(key);
    if (!v) return Err{std::move(v).error()};
    if (*v == nullptr || (*v)->is_null()) return std::optional<double>();
    if (!(*v)->is_number()) return Err{reject(key, invalid_type(**v, "f64"))};
    return std::optional<double>((*v)->to_double());
}

Result<float, ArgError> Args::single_number(std::string_view key) {
    auto v = take(key);
    if (!v) return Err{std::move(v).error()};
    if (!v->is_number()) return Err{reject(key, invalid_type(*v, "f32"))};
    return static_cast<float>(v->to_double());
}

namespace {

Result<std::int64_t, std::string> read_i64(const json::Value& v) {
    if (v.is_negint()) return v.as_negint();
    if (v.is_uint()) {
        if (v.as_uint() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return Err{json::invalid_value(json::describe(v), "i64")};
        }
        return static_cast<std::int64_t>(v.as_uint());
    }
    return Err{invalid_type(v, "i64")};
}

}  // namespace

Result<std::int64_t, ArgError> Args::integer(std::string_view key) {
    auto v = take(key);
    if (!v) return Err{std::move(v).error()};
    auto i = read_i64(*v);
    if (!i) return Err{reject(key, i.error())};
    return *i;
}

Result<std::optional<std::int64_t>, ArgError> Args::optional_integer(std::string_view key) {
    auto v = find(key);
    if (!v) return Err{std::move(v).error()};
    if (*v == nullptr || (*v)->is_null()) return std::optional<std::int64_t>();
    auto i = read_i64(**v);
    if (!i) return Err{reject(key, i.error())};
    return std::optional<std::int64_t>(*i);
}

Result<json::Value, ArgError> Args::any(std::string_view key) { return take(key); }

}  // namespace sk::cmd
