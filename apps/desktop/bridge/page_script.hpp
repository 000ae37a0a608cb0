#pragma once
// The script the bridge puts into the served index.html: it gives the page the same
// window.__SKARVELL__ object that the desktop web view gives it, carried over HTTP instead.

#include <cstdint>
#include <string>
#include <string_view>

namespace sk::bridge {

// The content-security policy of the served page: the desktop's page policy, with the one inline
// script admitted by its nonce.
std::string page_security_policy(std::string_view nonce);

// The script's source. The token and the number of the newest event already sent (the page
// takes only later ones) are written in as literals; the token must consist of characters that
// need no escaping in a script (the bridge checks it at start).
std::string page_script(std::string_view token, std::uint64_t events_after);

// Puts a <script nonce=…> element with the given source first into the document: right after the
// opening head tag, else before the first script element, else at the very start.
std::string inject_script(std::string_view html, std::string_view script, std::string_view nonce);

}  // namespace sk::bridge
