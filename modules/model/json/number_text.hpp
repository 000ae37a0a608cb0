#pragma once
// The text forms of numbers in written JSON and in reading messages. Locale-free: the digits come
// from std::to_chars, so no locale can change a byte.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sk::json {

// Enough for every finite double ("-2.2250738585072014e-308", 17 digits and a 3-digit exponent)
// and every 64-bit integer with its sign.
inline constexpr std::size_t kNumberTextMax = 32;

// Writes the float form of a finite value into out (at least kNumberTextMax bytes) and returns
// its length: the shortest digits that read back as the same double, laid out as 0.0, -0.0,
// 100.0, 1234.5, 0.00001, 1e+16, 1e-6, 5e-324. Non-finite values give "NaN", "inf" or "-inf",
// which no JSON writer hands out as they are (they write null or refuse).
std::size_t format_f64(double value, char* out) noexcept;
std::size_t format_u64(std::uint64_t value, char* out) noexcept;
std::size_t format_i64(std::int64_t value, char* out) noexcept;

std::string f64_text(double value);

// The shortest digits that read back as the same double, never with an exponent and without a
// fraction when the value is whole: 0.5, 20000, 10000.5, -0, 1e-7 as 0.0000001; non-finite
// values as NaN, inf and -inf. The form of numbers inside user messages.
std::string f64_plain_text(double value);

}  // namespace sk::json
