#pragma once
// Absolute web addresses as the update location and the manifests name them: scheme, host, port,
// path and the rest, with scheme and host lower-cased and the scheme's default port dropped, so
// that the text form is the one a browser would show.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sk::update {

struct WebAddress {
    std::string scheme;            // lower case
    bool has_authority = false;    // "//" followed the scheme
    std::string userinfo;          // before "@", as written
    std::string host;              // lower case; IPv6 addresses keep their brackets
    std::optional<unsigned> port;  // absent for the scheme's default port
    std::string path;              // "/" at least for addresses with an authority
    std::string query;             // with its "?", or empty
    std::string fragment;          // with its "#", or empty

    // The normalised text form.
    std::string text() const;
};

// Reads an absolute address; fails (with a technical English reason) when the text has no scheme,
// holds blanks or control characters, or names a host or port that cannot be.
Result<WebAddress, std::string> parse_web_address(std::string_view text);

// "%" and two hexadecimal digits become that byte; every other "%" stays.
std::string percent_decode(std::string_view text);

// Whether the host is "localhost" or an IPv4 address in 10/8, 127/8, 172.16/12 or 192.168/16.
bool is_own_network_host(std::string_view lower_host);

}  // namespace sk::update
