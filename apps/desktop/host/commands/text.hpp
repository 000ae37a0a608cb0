#pragma once
// Small text and path helpers shared by the command bodies.

#include <string>
#include <string_view>

namespace sk::cmd {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view s);
// The bytes as UTF-8 text, every ill-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view s);

// Whether a text can name a file at all: a NUL byte would cut the name short at the system call,
// so such a text names no file.
inline bool names_a_file(std::string_view path) { return path.find('\0') == std::string_view::npos; }

// The value of environment variable a if it is set, valid UTF-8 and not only white space; otherwise
// the same test on b; otherwise the empty text. The value is returned untrimmed.
std::string env_var_or(const char* a, const char* b);

// The current UTC time as RFC 3339 to 100 nanoseconds: seconds always, a fraction only when it is
// not zero (trailing zeros dropped, so at most seven digits), then "Z".
std::string now_rfc3339();
// The same form for a given time (seconds since 1970 and nanoseconds); a year outside 0..9999 gives
// "1970-01-01T00:00:00Z".
std::string rfc3339(long long seconds, long nanos);

// The path with "." and the extension appended unless its last component already ends in that
// extension (ASCII letter case ignored). A name whose only "." is its first character has none.
std::string ensure_extension(std::string_view path, std::string_view extension);
// Every export applies the same rule with the extension of its format, so "plan.png" exported as
// PDF becomes "plan.png.pdf".
std::string ensure_export_extension(std::string_view path, std::string_view extension);

// The last component of a path ("/" and "\" both separate), or empty when there is none.
std::string_view last_component(std::string_view path);

}  // namespace sk::cmd
