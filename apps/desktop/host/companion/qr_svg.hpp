#pragma once
// The QR code that carries an address to a phone, as a small SVG document.

#include <string>
#include <string_view>

namespace sk::companion {

// Error-correction level M in the smallest version that holds the text; black modules on white with
// a quiet zone of 4 modules, each module ⌈220 ÷ (modules + 8)⌉ units wide, so the whole code is at
// least 220 units square. Empty when the text cannot be encoded.
std::string qr_svg(std::string_view text);

// The module size for a symbol of that many modules a side.
int qr_module_size(int modules, int quiet_zone = 4);

}  // namespace sk::companion
