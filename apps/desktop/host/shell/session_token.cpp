#include "shell/session_token.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "base/atomic_file.hpp"

namespace sk::host {

std::string format_uuid_v4_hex(std::array<uint8_t, 16> b) {
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (uint8_t v : b) {
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 0x0F]);
    }
    return out;
}

Result<std::string, std::string> new_session_token() {
    std::array<uint8_t, 16> bytes{};
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err{"Zufallsquelle des Systems nicht lesbar: " + describe_errno(errno)};
        }
        got += static_cast<size_t>(n);
    }
    return format_uuid_v4_hex(bytes);
}

}  // namespace sk::host
