#include "model/json/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace sk::json {

std::size_t format_f64(double value, char* out) noexcept {
    if (std::isnan(value)) {
        std::memcpy(out, "NaN", 3);
        return 3;
    }
    char* p = out;
    if (std::signbit(value)) *p++ = '-';
    if (std::isinf(value)) {
        std::memcpy(p, "inf", 3);
        return std::size_t(p - out) + 3;
    }
    double a = std::fabs(value);
    if (a == 0.0) {
        std::memcpy(p, "0.0", 3);
        return std::size_t(p - out) + 3;
    }
    // Whole numbers below 2^53, which plans are full of, are their own shortest digits: every
    // neighbouring double is another whole number. They come out as the integer with ".0".
    if (a < 9007199254740992.0 && a == std::floor(a)) {
        p = std::to_chars(p, out + kNumberTextMax, static_cast<std::uint64_t>(a)).ptr;
        *p++ = '.';
        *p++ = '0';
        return std::size_t(p - out);
    }

    // Values with at most seven decimals, which drawn coordinates and sizes nearly always are:
    // below 2^26 two neighbouring doubles lie closer than 1e-7, so at most one multiple of 1e-7
    // reads back as this double, and the nearest multiple found by rounding a * 1e7 is that one
    // when there is one (the product is off by far less than half a unit). Every shorter text is
    // a coarser multiple, so the shortest digits are that multiple's without its trailing zeros.
    // From 1e-4 on the layout is the fixed one, as below.
    if (a < 67108864.0 && a >= 1e-4) {
        // Below 2^50 adding one half is exact, so the cut rounds to the nearest whole number.
        const auto units = static_cast<std::uint64_t>(a * 1e7 + 0.5);
        if (static_cast<double>(units) / 1e7 == a && units % 10000000u != 0) {
            const std::uint64_t whole = units / 10000000u;
            std::uint64_t frac = units % 10000000u;
            int places = 7;
            while (frac % 10 == 0) {
                frac /= 10;
                --places;
            }
            p = std::to_chars(p, out + kNumberTextMax, whole).ptr;
            *p++ = '.';
            for (int i = places - 1; i >= 0; --i) {
                p[i] = static_cast<char>('0' + frac % 10);
                frac /= 10;
            }
            return std::size_t(p + places - out);
        }
    }

    // Shortest round-trip digits in scientific form: d[.ddd]e(+|-)XX.
    char sci[kNumberTextMax];
    auto r = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific);
    char* end = r.ptr;
    char digits[20];
    int n = 0;
    char* q = sci;
    for (; q < end && *q != 'e'; ++q)
        if (*q != '.') digits[n++] = *q;
    int e = 0;
    bool neg_exp = false;
    ++q;  // 'e'
    if (*q == '-') neg_exp = true;
    ++q;  // sign
    for (; q < end; ++q) e = e * 10 + (*q - '0');
    if (neg_exp) e = -e;

    if (e >= 0 && e <= 15) {
        if (n <= e + 1) {
            std::memcpy(p, digits, std::size_t(n));
            p += n;
            for (int i = 0; i < e + 1 - n; ++i) *p++ = '0';
            *p++ = '.';
            *p++ = '0';
        } else {
            std::memcpy(p, digits, std::size_t(e + 1));
            p += e + 1;
            *p++ = '.';
            std::memcpy(p, digits + e + 1, std::size_t(n - e - 1));
            p += n - e - 1;
        }
    } else if (e >= -5 && e <= -1) {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -e - 1; ++i) *p++ = '0';
        std::memcpy(p, digits, std::size_t(n));
        p += n;
    } else {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, std::size_t(n - 1));
            p += n - 1;
        }
        *p++ = 'e';
        *p++ = e < 0 ? '-' : '+';
        auto er = std::to_chars(p, out + kNumberTextMax, e < 0 ? -e : e);
        p = er.ptr;
    }
    return std::size_t(p - out);
}

std::size_t format_u64(std::uint64_t value, char* out) noexcept {
    return std::size_t(std::to_chars(out, out + kNumberTextMax, value).ptr - out);
}

std::size_t format_i64(std::int64_t value, char* out) noexcept {
    return std::size_t(std::to_chars(out, out + kNumberTextMax, value).ptr - out);
}

std::string f64_text(double value) {
    char buf[kNumberTextMax];
    return std::string(buf, format_f64(value, buf));
}

std::string f64_plain_text(double value) {
    if (std::isnan(value)) return "NaN";
    std::string out;
    if (std::signbit(value)) out += '-';
    if (std::isinf(value)) return out + "inf";
    double a = std::fabs(value);
    if (a == 0.0) return out + "0";
    char sci[kNumberTextMax];
    auto r = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific);
    std::string digits;
    const char* q = sci;
    for (; q < r.ptr && *q != 'e'; ++q)
        if (*q != '.') digits += *q;
    int e = 0;
    std::from_chars(q + 1 + (q[1] == '+' ? 1 : 0), r.ptr, e);
    int n = static_cast<int>(digits.size());
    if (e >= 0) {
        if (n <= e + 1) {
            out += digits;
            out.append(static_cast<std::size_t>(e + 1 - n), '0');
        } else {
            out.append(digits, 0, static_cast<std::size_t>(e + 1));
            out += '.';
            out.append(digits, static_cast<std::size_t>(e + 1));
        }
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-e - 1), '0');
        out += digits;
    }
    return out;
}

}  // namespace sk::json
