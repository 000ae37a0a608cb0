/*
 * Writes a prefixed line to stderr through the raw write call, going on after a partial write and
 * giving up silently when write fails.
 */
#include "shell/diag.hpp"

#include <unistd.h>

#include <string>

namespace sk::host {

void diag(std::string_view text) {
    std::string line = "[skarvell] ";
    line.reserve(line.size() + text.size() + 1);
    for (char c : text) line.push_back(c == '\n' || c == '\r' ? ' ' : c);
    line.push_back('\n');
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace sk::host
