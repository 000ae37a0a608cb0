#pragma once
// Reading a call's arguments by their keys and kinds. Every failure is already the whole rejection
// text of the call ("invalid args `key` for command `cmd`: reason"), so a command reads its
// arguments in order and stops at the first failure with nothing locked, written or recorded.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/json/value.hpp"
#include "shell/call.hpp"

namespace sk::cmd {

// A rejection text of the command table (sent to the page as a JSON string).
using ArgError = std::string;

class Args {
  public:
    explicit Args(const host::Call& call) : call_(call) {}

    Result<std::string, ArgError> text(std::string_view key);
    Result<std::optional<std::string>, ArgError> optional_text(std::string_view key);
    Result<std::optional<bool>, ArgError> optional_flag(std::string_view key);
    Result<std::optional<double>, ArgError> optional_number(std::string_view key);
    Result<float, ArgError> single_number(std::string_view key);
    Result<std::int64_t, ArgError> integer(std::string_view key);
    Result<std::optional<std::int64_t>, ArgError> optional_integer(std::string_view key);
    // Any JSON value, null included, handed on unread.
    Result<json::Value, ArgError> any(std::string_view key);

    // A record read by its reader from the argument's value; the reader's failure is its message.
    template <class T>
    Result<T, ArgError> record(std::string_view key,
                               const std::function<Result<T, std::string>(json::Value)>& reader) {
        auto v = take(key);
        if (!v) return Err{std::move(v).error()};
        auto r = reader(std::move(*v));
        if (!r) return Err{reject(key, r.error())};
        return std::move(r).value();
    }

    // "invalid args `{key}` for command `{cmd}`: {reason}"
    std::string reject(std::string_view key, std::string_view reason) const;

  private:
    // The argument's value, moved out of the arguments; absent is the missing-key failure.
    Result<json::Value, ArgError> take(std::string_view key);
    // The argument's value in place, or nullptr when absent.
    Result<json::Value*, ArgError> find(std::string_view key);

    const host::Call& call_;
    bool parsed_ = false;
    json::Value root_;
    std::string parse_failure_;
};

}  // namespace sk::cmd
