/*
 * Encodes a text with libqrencode and draws the symbol as an SVG string in whole units. The
 * symbol's width decides the scale through qr_module_size, and the dark modules then become
 * subpaths of one black path over a white square.
 */
#include "companion/qr_svg.hpp"

#include <qrencode.h>

#include <memory>
#include <string>

namespace sk::companion {

// Rounds 220 ÷ total up in integers: 21 modules and a quiet zone of 4 make 29, and (220 + 28) / 29
// gives 8, so the side is 232. The guard keeps zero out of the division.
int qr_module_size(int modules, int quiet_zone) {
    int total = modules + 2 * quiet_zone;
    if (total <= 0) return 1;
    int size = (220 + total - 1) / total;
    return size < 1 ? 1 : size;
}

std::string qr_svg(std::string_view text) {
    struct Free {
        void operator()(QRcode* c) const { QRcode_free(c); }
    };
    // A string_view need not end in a NUL byte, which QRcode_encodeString relies on, hence the
    // copy.
    std::string data(text);
    std::unique_ptr<QRcode, Free> code;
    // The mode-splitting encoder stops at a NUL byte; such texts go in as plain bytes.
    if (data.find('\0') == std::string::npos)
        code.reset(QRcode_encodeString(data.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    else
        code.reset(QRcode_encodeData(static_cast<int>(data.size()),
                                     reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_M));
    if (!code || code->width <= 0) return std::string();

    const int n = code->width;
    const int quiet = 4;
    const int m = qr_module_size(n, quiet);
    const int side = (n + 2 * quiet) * m;
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(side) +
                    "\" height=\"" + std::to_string(side) + "\" viewBox=\"0 0 " + std::to_string(side) + " " +
                    std::to_string(side) + "\" shape-rendering=\"crispEdges\"><rect width=\"" +
                    std::to_string(side) + "\" height=\"" + std::to_string(side) +
                    "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
    // One rectangle per run of dark modules in a row keeps the path short.
    for (int y = 0; y < n; ++y) {
        int x = 0;
        while (x < n) {
            // Only the lowest bit tells dark from light; the higher bits hold other facts about
            // the module and must be masked off.
            if (!(code->data[y * n + x] & 1)) {
                ++x;
                continue;
            }
            // With scale 8, a run over x = 2 to 4 in row 0 becomes "M48 32h24v8h-24z".
            int start = x;
            while (x < n && (code->data[y * n + x] & 1)) ++x;
            s += 'M';
            s += std::to_string((start + quiet) * m);
            s += ' ';
            s += std::to_string((y + quiet) * m);
            s += 'h';
            s += std::to_string((x - start) * m);
            s += 'v';
            s += std::to_string(m);
            s += 'h';
            s += std::to_string(-(x - start) * m);
            s += 'z';
        }
    }
    s += "\"/></svg>";
    return s;
}

}  // namespace sk::companion
