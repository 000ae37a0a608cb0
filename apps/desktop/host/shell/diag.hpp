#pragma once
// Diagnostics go to stderr as single lines with the program's prefix.

#include <string_view>

namespace sk::host {

// Writes "[skarvell] " + text + "\n" in one write, so lines from several threads never interleave.
// Line breaks inside text are replaced by blanks to keep one line per message.
void diag(std::string_view text);

}  // namespace sk::host
