#pragma once
// Reading a call's arguments by their keys. Every failure is already the whole rejection text of the
// call ("invalid args `key` for command `cmd`: reason"), so a command reads its arguments in order
// and stops at the first failure with nothing locked, written or recorded. The values themselves are
// read by the record engine under the argument rules, like every record of the command channel.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/document/record_json.hpp"
#include "model/json/value.hpp"
#include "shell/call.hpp"

namespace sk::cmd {

// A rejection text of the command table (sent to the page as a JSON string).
using ArgError = std::string;

class Args {
  public:
    explicit Args(const host::Call& call) : call_(call) {}

    // A required argument of any described type (a text, a number, a record, a list of records).
    template <class T>
    Result<T, ArgError> record(std::string_view key) {
        auto v = take(key);
        if (!v) return Err{std::move(v).error()};
        auto r = doc::read_argument<T>(**v);
        if (!r) return Err{reject(key, r.error().message)};
        return std::move(r).value();
    }
    // An argument that may be missing or null: both give none.
    template <class T>
    Result<std::optional<T>, ArgError> optional(std::string_view key) {
        auto v = find(key);
        if (!v) return Err{std::move(v).error()};
        if (*v == nullptr) return std::optional<T>();
        auto r = doc::read_argument<std::optional<T>>(**v);
        if (!r) return Err{reject(key, r.error().message)};
        return std::move(r).value();
    }

    Result<std::string, ArgError> text(std::string_view key) { return record<std::string>(key); }
    Result<std::optional<std::string>, ArgError> optional_text(std::string_view key) {
        return optional<std::string>(key);
    }
    Result<std::optional<bool>, ArgError> optional_flag(std::string_view key) { return optional<bool>(key); }
    Result<std::optional<double>, ArgError> optional_number(std::string_view key) {
        return optional<double>(key);
    }
    Result<float, ArgError> single_number(std::string_view key) { return record<float>(key); }
    Result<std::int64_t, ArgError> integer(std::string_view key) { return record<std::int64_t>(key); }
    Result<std::optional<std::int64_t>, ArgError> optional_integer(std::string_view key) {
        return optional<std::int64_t>(key);
    }
    // Any JSON value, null included, handed on unread.
    Result<json::Value, ArgError> any(std::string_view key) { return record<json::Value>(key); }

    // "invalid args `{key}` for command `{cmd}`: {reason}"
    std::string reject(std::string_view key, std::string_view reason) const;

  private:
    // The argument's value in place; absent is the missing-key failure.
    Result<json::Value*, ArgError> take(std::string_view key);
    // The argument's value in place, or nullptr when absent.
    Result<json::Value*, ArgError> find(std::string_view key);

    const host::Call& call_;
    bool parsed_ = false;
    json::Value root_;
    std::string parse_failure_;
};

}  // namespace sk::cmd
