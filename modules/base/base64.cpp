/*
 * Turns bytes into padded Base64 text and back, with both directions driven by one alphabet
 * string. Encoding appends to a caller's string in groups of three bytes. Decoding is strict: it
 * accepts only the one spelling the encoder would produce, and otherwise returns a German message,
 * which gives a position counted from 1 when a character is at fault.
 */
#include "base/base64.hpp"

#include <array>
#include <cstdint>

namespace sk {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of the alphabet, built at compile time; -1 marks every other byte, '=' included.
constexpr std::array<int8_t, 256> make_table() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kTable = make_table();

std::string describe_char(unsigned char c) {
    if (c == '\n') return "Zeilenumbruch";
    if (c == '\r') return "Wagenrücklauf";
    if (c == ' ') return "Leerzeichen";
    if (c == '\t') return "Tabulator";
    // Bytes from 0x7f up are shown in hex, so a message never carries a fragment of a UTF-8
    // sequence.
    if (c >= 0x21 && c < 0x7f) return std::string("Zeichen '") + static_cast<char>(c) + "'";
    static const char hex[] = "0123456789ABCDEF";
    return std::string("Byte 0x") + hex[c >> 4] + hex[c & 15];
}

}  // namespace

void base64_encode_append(std::string_view bytes, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t start = out.size();
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. The write pointer is
    // taken afterwards because resizing may move the buffer.
    out.resize(start + (n + 2) / 3 * 4);
    char* o = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    if (n - i == 1) {
        uint32_t v = uint32_t(p[i]) << 16;
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = '=';
        *o++ = '=';
    } else if (n - i == 2) {
        uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = '=';
    }
}

std::string base64_encode(std::string_view bytes) {
    std::string out;
    base64_encode_append(bytes, out);
    return out;
}

// Exact only for text whose length is a multiple of 4, which base64_decode checks first: "TWE="
// gives 3 - 1 = 2.
std::size_t base64_decoded_size(std::string_view text) {
    std::size_t n = text.size() / 4 * 3;
    if (!text.empty() && text.back() == '=') --n;
    if (text.size() >= 2 && text[text.size() - 2] == '=') --n;
    return n;
}

Result<std::string, std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return Err{"Länge " + std::to_string(text.size()) + " ist kein Vielfaches von 4"};
    }
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = (text[text.size() - 2] == '=') ? 2 : 1;
    const std::size_t data_chars = text.size() - pad;
    std::string out;
    out.resize(base64_decoded_size(text));
    char* o = out.data();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    uint32_t acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < data_chars; ++i) {
        int8_t v = kTable[s[i]];
        if (v < 0) {
            // Reached for padding before the final one or two places: "A===" fails at position 2.
            if (s[i] == '=') return Err{"Auffüllzeichen '=' an Stelle " + std::to_string(i + 1)};
            return Err{describe_char(s[i]) + " an Stelle " + std::to_string(i + 1) +
                       " gehört nicht zum Base64-Alphabet"};
        }
        // Old bits fall off the top of the unsigned accumulator harmlessly, since fewer than 8 are
        // ever still pending.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *o++ = static_cast<char>((acc >> bits) & 0xff);
        }
    }
    // "TQ==" leaves four zero bits and decodes to "M"; "TR==" leaves 0001 and is refused, so no
    // two texts decode to the same bytes.
    if ((acc & ((1u << bits) - 1)) != 0) {
        return Err{std::string("ungenutzte Bits des letzten Zeichens sind nicht null")};
    }
    return out;
}

}  // namespace sk
