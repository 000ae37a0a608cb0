#include "update/web_address.hpp"

#include <array>
#include <charconv>

namespace sk::update {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<unsigned> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80u;
    if (scheme == "https" || scheme == "wss") return 443u;
    if (scheme == "ftp") return 21u;
    return std::nullopt;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four dotted decimal parts, each 0..255 without a sign.
std::optional<std::array<unsigned, 4>> ipv4_parts(std::string_view host) {
    std::array<unsigned, 4> parts{};
    for (int i = 0; i < 4; ++i) {
        size_t dot = host.find('.');
        std::string_view part = i < 3 ? host.substr(0, dot) : host;
        if ((i < 3 && dot == std::string_view::npos) || part.empty() || part.size() > 3) return std::nullopt;
        unsigned value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc() || end != part.data() + part.size() || value > 255) return std::nullopt;
        parts[static_cast<size_t>(i)] = value;
        if (i < 3) host.remove_prefix(dot + 1);
    }
    return parts;
}

}  // namespace

std::string WebAddress::text() const {
    std::string out = scheme + ":";
    if (has_authority) {
        out += "//";
        if (!userinfo.empty()) out += userinfo + "@";
        out += host;
        if (port) out += ":" + std::to_string(*port);
    }
    out += path + query + fragment;
    return out;
}

Result<WebAddress, std::string> parse_web_address(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return Err{std::string("blank or control character")};
    }
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) {
        return Err{std::string("relative URL without a base")};
    }
    WebAddress a;
    for (char c : text.substr(0, colon)) {
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') {
            return Err{std::string("relative URL without a base")};
        }
        a.scheme += lower(c);
    }
    std::string_view rest = text.substr(colon + 1);
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        a.fragment = std::string(rest.substr(hash));
        rest = rest.substr(0, hash);
    }
    if (size_t q = rest.find('?'); q != std::string_view::npos) {
        a.query = std::string(rest.substr(q));
        rest = rest.substr(0, q);
    }
    bool special = a.scheme == "http" || a.scheme == "https" || a.scheme == "file" || default_port(a.scheme);
    if (rest.substr(0, 2) == "//") {
        a.has_authority = true;
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
            a.userinfo = std::string(authority.substr(0, at));
            authority = authority.substr(at + 1);
        }
        std::string_view host = authority;
        std::string_view port;
        if (!authority.empty() && authority[0] == '[') {
            size_t close = authority.find(']');
            if (close == std::string_view::npos) return Err{std::string("invalid IPv6 address")};
            host = authority.substr(0, close + 1);
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':') return Err{std::string("invalid IPv6 address")};
                port = after.substr(1);
            }
        } else if (size_t pc = authority.rfind(':'); pc != std::string_view::npos) {
            host = authority.substr(0, pc);
            port = authority.substr(pc + 1);
        }
        for (char c : host) {
            if (c == '%' || c == '\\' || c == '<' || c == '>' || c == '^' || c == '|') {
                return Err{std::string("invalid domain character")};
            }
            a.host += lower(c);
        }
        if (a.host.empty() && a.scheme != "file") return Err{std::string("empty host")};
        if (!port.empty()) {
            unsigned value = 0;
            auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
            if (ec != std::errc() || end != port.data() + port.size() || value > 65535) {
                return Err{std::string("invalid port number")};
            }
            if (default_port(a.scheme) != value) a.port = value;
        }
        if (a.scheme == "file" && a.host == "localhost") a.host.clear();
        a.path = rest.empty() && special ? "/" : std::string(rest);
    } else {
        if (a.scheme == "http" || a.scheme == "https") return Err{std::string("empty host")};
        a.path = std::string(rest);
        if (a.scheme == "file") a.has_authority = true;  // "file:/x" is "file:///x"
    }
    if (special) {
        for (char& c : a.path) {
            if (c == '\\') c = '/';
        }
    }
    return a;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool is_own_network_host(std::string_view host) {
    if (host == "localhost") return true;
    auto p = ipv4_parts(host);
    if (!p) return false;
    auto [a, b, c, d] = *p;
    (void)c;
    (void)d;
    return a == 10 || a == 127 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

}  // namespace sk::update
