#include "shell/page_policy.hpp"

#include <algorithm>

namespace sk::host {

namespace {

constexpr std::string_view kAppPrefix = "skarvell://app/";

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool is_app_uri(std::string_view uri) { return starts_with(uri, kAppPrefix); }

std::optional<std::string> app_asset_path(std::string_view uri) {
    if (!is_app_uri(uri)) return std::nullopt;
    std::string_view rest = uri.substr(kAppPrefix.size() - 1);  // keeps the leading "/"
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%') {
            if (i + 2 >= rest.size()) return std::nullopt;
            int hi = hex_value(rest[i + 1]), lo = hex_value(rest[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
        path.push_back(c);
    }
    if (path == "/") path = "/index.html";
    return path;
}

Navigation decide_navigation(const NavigationRequest& request) {
    if (is_app_uri(request.uri)) return Navigation::Allow;
    bool web = starts_with(request.uri, "https://") || starts_with(request.uri, "http://") ||
               starts_with(request.uri, "mailto:");
    if (web && request.user_gesture) return Navigation::OpenExternally;
    return Navigation::Block;
}

bool is_trusted_sender(std::string_view page_uri) { return is_app_uri(page_uri); }

bool shell_operation_granted(std::string_view op, const std::vector<std::string>& grant) {
    return std::find(grant.begin(), grant.end(), op) != grant.end();
}

std::string refused_operation_text(std::string_view name) {
    return "Die Operation \u201e" + std::string(name) + "\u201c ist der Seite nicht erlaubt";
}

}  // namespace sk::host
