/*
 * Reads one HTTP request from a socket and writes one response. read_request collects bytes until
 * find_head_end sees the blank line, has parse_request_head take the head apart, lets the caller's
 * check refuse it, and only then reads the rest of the declared body. Refusals travel back as an
 * HttpError. Each response announces "Connection: close", and no state is kept from one request to
 * the next.
 */
#include "http.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace sk::bridge {
namespace {

bool is_token_char(char c) {
    // RFC 9110 tchar
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminator of its string, so without the second test a NUL byte would
    // count as a token character.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_ows(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

using Clock = std::chrono::steady_clock;

// Waits until fd is readable or the request's deadline passes.
bool wait_readable(int fd, Clock::time_point deadline) {
    for (;;) {
        // Worked out anew each round, so a poll interrupted by a signal does not lengthen the
        // total wait. Less than a full millisecond left rounds down to 0 and counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        int n = ::poll(&p, 1, static_cast<int>(left));
        // This also covers a hang-up or a socket error; the recv that follows reports those.
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

const std::string* HttpRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (k == name) return &v;
    return nullptr;
}

// Takes the first match among the '&'-separated parts. For "a=1&b&a=2", "a" gives "1", "b" gives
// an empty string and "c" gives nothing, so a bare key differs from an absent one.
std::optional<std::string> HttpRequest::query_param(std::string_view name) const {
    std::string_view q = query;
    while (!q.empty()) {
        auto amp = q.find('&');
        std::string_view part = q.substr(0, amp);
        auto eq = part.find('=');
        // Without an '=' eq is npos, and substr then takes the whole part as the key.
        std::string_view key = part.substr(0, eq);
        if (key == name) return std::string(eq == std::string_view::npos ? "" : part.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        q.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

std::optional<std::size_t> find_head_end(std::string_view buf) {
    auto pos = buf.find("\r\n\r\n");
    if (pos == std::string_view::npos) return std::nullopt;
    return pos + 4;
}

// Checks the request line first, then one header per round up to the blank line. The out parameter
// is filled along the way, so after an error it may hold part of the request and must not be used.
// Without a content-length the answer is 0.
Result<std::size_t, HttpError> parse_request_head(std::string_view head, const HttpLimits& limits,
                                                  HttpRequest& out) {
    if (head.size() > limits.max_head) return Err{HttpError{431, "request head too large"}};
    auto line_end = head.find("\r\n");
    if (line_end == std::string_view::npos) return Err{HttpError{400, "no request line"}};
    std::string_view line = head.substr(0, line_end);

    // request-line = method SP request-target SP HTTP-version
    auto sp1 = line.find(' ');
    if (sp1 == std::string_view::npos || sp1 == 0) return Err{HttpError{400, "malformed request line"}};
    auto sp2 = line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || sp2 == sp1 + 1) return Err{HttpError{400, "malformed request line"}};
    std::string_view method = line.substr(0, sp1);
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    // Everything after the second space counts as the version, so "GET /a b HTTP/1.1" gives "b
    // HTTP/1.1" and ends in a 505.
    std::string_view version = line.substr(sp2 + 1);
    for (char c : method)
        if (!is_token_char(c)) return Err{HttpError{400, "malformed method"}};
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return Err{HttpError{505, "unsupported version"}};
    if (target.empty() || target.front() != '/') return Err{HttpError{400, "target must be a path"}};
    for (char c : target) {
        auto u = static_cast<unsigned char>(c);
        // Only visible ASCII may stand in a target; any other byte has to come percent-encoded.
        if (u <= 0x20 || u >= 0x7f) return Err{HttpError{400, "malformed target"}};
    }
    out.method = std::string(method);
    out.target = std::string(target);
    auto qm = target.find('?');
    // Without a '?' qm is npos, and the path is the whole target.
    out.path = std::string(target.substr(0, qm));
    out.query = qm == std::string_view::npos ? std::string() : std::string(target.substr(qm + 1));
    out.headers.clear();

    std::optional<std::size_t> length;
    std::string_view rest = head.substr(line_end + 2);
    while (true) {
        auto e = rest.find("\r\n");
        if (e == std::string_view::npos) return Err{HttpError{400, "unterminated header"}};
        std::string_view h = rest.substr(0, e);
        rest.remove_prefix(e + 2);
        if (h.empty()) break;
        if (h.front() == ' ' || h.front() == '\t') return Err{HttpError{400, "folded header"}};
        auto colon = h.find(':');
        if (colon == std::string_view::npos || colon == 0) return Err{HttpError{400, "malformed header"}};
        std::string name;
        // The name runs right up to the colon, and a blank is no token character, so "Host : x" is
        // refused. Lower-casing here is what lets header() compare names exactly.
        for (char c : h.substr(0, colon)) {
            if (!is_token_char(c)) return Err{HttpError{400, "malformed header name"}};
            name.push_back(lower(c));
        }
        std::string_view value = trim_ows(h.substr(colon + 1));
        for (char c : value) {
            auto u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t') || u == 0x7f) return Err{HttpError{400, "malformed header value"}};
        }
        // The body's length is taken from content-length alone, so a body framed in another way
        // cannot be read.
        if (name == "transfer-encoding") return Err{HttpError{501, "transfer encodings are not supported"}};
        if (name == "content-length") {
            // One plain decimal length only: a list or a second header could be read two ways.
            if (length) return Err{HttpError{400, "repeated content-length"}};
            // At most 18 digits keep n below 10^18, which a 64-bit size_t holds without overflow.
            if (value.empty() || value.size() > 18) return Err{HttpError{400, "malformed content-length"}};
            std::size_t n = 0;
            for (char c : value) {
                if (c < '0' || c > '9') return Err{HttpError{400, "malformed content-length"}};
                n = n * 10 + static_cast<std::size_t>(c - '0');
            }
            length = n;
        }
        out.headers.emplace_back(std::move(name), std::string(value));
    }
    // read_request cuts the head at its first blank line, so this stops only other callers that
    // pass more than a head.
    if (!rest.empty()) return Err{HttpError{400, "data after head"}};
    std::size_t n = length.value_or(0);
    if (n > limits.max_body) return Err{HttpError{413, "request body too large"}};
    return n;
}

// One deadline covers head and body together, so a peer that sends a byte now and then gains no
// extra time. The check runs once the head is parsed and before any further receive, which lets it
// turn away a large body early.
Result<HttpRequest, HttpError> read_request(int fd, const HttpLimits& limits, const HeadCheck& check) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits.io_timeout_ms);
    std::string buf;
    std::optional<std::size_t> head_end;
    char chunk[8192];
    while (!(head_end = find_head_end(buf))) {
        // A head completed by the latest chunk leaves the loop without this test, which is why
        // parse_request_head measures the exact head again.
        if (buf.size() > limits.max_head) return Err{HttpError{431, "request head too large"}};
        if (!wait_readable(fd, deadline)) return Err{HttpError{408, "request timed out"}};
        // Never read past the head limit by more than one chunk.
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        // Status 0 is no HTTP status: it marks a connection that ended or failed, as opposed to a
        // request that is refused.
        if (n <= 0) return Err{HttpError{0, "connection closed"}};
        buf.append(chunk, static_cast<std::size_t>(n));
    }
    HttpRequest req;
    auto len = parse_request_head(std::string_view(buf).substr(0, *head_end), limits, req);
    if (!len) return Err{std::move(len).error()};
    if (check)
        if (auto refused = check(req, *len)) return Err{std::move(*refused)};
    // The last chunk may reach past the head. With a 200-byte head, one full chunk of 8192 bytes
    // already brings 7992 bytes of the body.
    req.body = buf.substr(*head_end);
    if (req.body.size() > *len) return Err{HttpError{400, "more data than content-length"}};
    req.body.reserve(*len);
    while (req.body.size() < *len) {
        if (!wait_readable(fd, deadline)) return Err{HttpError{408, "request timed out"}};
        // Never asks for more than what is missing, so the body ends at exactly *len bytes.
        std::size_t want = std::min(sizeof chunk, *len - req.body.size());
        ssize_t n = ::recv(fd, chunk, want, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Err{HttpError{0, "connection closed"}};
        req.body.append(chunk, static_cast<std::size_t>(n));
    }
    return req;
}

HttpResponse text_response(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.content_type = "text/plain; charset=utf-8";
    r.body = std::move(body);
    return r;
}

HttpResponse json_response(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.content_type = "application/json";
    r.body = std::move(body);
    return r;
}

std::string reason_phrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Content Too Large";
        case 415:
            return "Unsupported Media Type";
        case 421:
            return "Misdirected Request";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Status";
    }
}

namespace {

// Content-Length is the size of the body even for a head_only response, as HEAD requires. Extra
// headers are written as given, so their names and values must hold no line breaks.
std::string serialize_head(const HttpResponse& r) {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason_phrase(r.status) + "\r\n";
    if (!r.content_type.empty()) out += "Content-Type: " + r.content_type + "\r\n";
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n";
    for (const auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
    out += "\r\n";
    return out;
}

}  // namespace

std::string serialize_response(const HttpResponse& r) {
    std::string out = serialize_head(r);
    if (!r.head_only) out += r.body;
    return out;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the process.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool write_response(int fd, const HttpResponse& r) {
    const std::string head = serialize_head(r);
    std::string_view parts[2] = {head, r.head_only ? std::string_view() : std::string_view(r.body)};
    // Both parts go out in one gathered send, so the head never waits alone for an acknowledgement.
    std::size_t at = 0;
    while (at < 2) {
        iovec iov[2];
        int count = 0;
        // The list is rebuilt each round from what is still unsent, and empty parts are left out.
        // sendmsg only reads the bytes, so casting const away changes nothing.
        for (std::size_t i = at; i < 2; ++i)
            if (!parts[i].empty()) iov[count++] = {const_cast<char*>(parts[i].data()), parts[i].size()};
        if (count == 0) break;
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<std::size_t>(count);
        ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        auto sent = static_cast<std::size_t>(n);
        // Drops the parts that went out whole, then trims the next one. With a head of 200 bytes,
        // a body of 1000 and 500 sent, the head goes, sent falls to 300 and the body loses its
        // first 300 bytes. The >= also steps over an empty body, which ends the loop.
        while (at < 2 && sent >= parts[at].size()) {
            sent -= parts[at].size();
            ++at;
        }
        if (at < 2) parts[at].remove_prefix(sent);
    }
    return true;
}

// A '+' stays a '+', since this decodes paths and not form data. The result is raw bytes and need
// not be valid UTF-8.
std::optional<std::string> percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.push_back(s[i]);
            continue;
        }
        // Both digits must exist: "%4" at the end of the text fails, while "%41" gives 4 * 16 + 1
        // = 65, an 'A'.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        char c = static_cast<char>(hi * 16 + lo);
        // A NUL would cut the path short wherever it is passed on as a C string.
        if (c == '\0') return std::nullopt;
        out.push_back(c);
        i += 2;
    }
    return out;
}

}  // namespace sk::bridge
