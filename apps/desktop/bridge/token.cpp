#include "token.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace sk::bridge {

bool token_equal(std::string_view given, std::string_view expected) {
    // Walk the expected token in full whatever was given, so timing tells nothing about a prefix.
    volatile std::uint8_t diff = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::uint8_t g = i < given.size() ? static_cast<std::uint8_t>(given[i]) : 0;
        diff = diff | static_cast<std::uint8_t>(g ^ static_cast<std::uint8_t>(expected[i]));
    }
    return diff == 0 && !expected.empty();
}

bool token_acceptable(std::string_view token) {
    if (token.size() < 16 || token.size() > 256) return false;
    for (char c : token) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '~' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string random_hex(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    std::size_t got = 0;
    while (got < bytes) {
        ssize_t n = ::getrandom(buf.data() + got, bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        // Without the kernel's random bytes a nonce would be guessable: better no bridge at all.
        if (n < 0) std::abort();
        got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : buf) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

}  // namespace sk::bridge
