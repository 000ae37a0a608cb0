#pragma once
// The small HTTP/1.1 subset the test bridge speaks: one request per connection, a fixed-length body,
// no chunked transfer. Everything a peer sends is bounded before it is buffered.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace sk::bridge {

struct HttpLimits {
    std::size_t max_head = 16 * 1024;             // request line and all header lines
    std::size_t max_body = 256u * 1024u * 1024u;  // a large plan document travels in one body
    int io_timeout_ms = 30000;                    // a silent peer cannot hold a thread for ever
};

struct HttpRequest {
    std::string method;
    std::string target;                                        // as sent: path and query
    std::string path;                                          // the target before '?', still percent-encoded
    std::string query;                                         // after '?', without it
    std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
    std::string body;

    // The value of the first header with this (lower-case) name.
    const std::string* header(std::string_view name) const;
    // The value of a query parameter (no percent-decoding: the bridge's own parameters are plain).
    std::optional<std::string> query_param(std::string_view name) const;
};

// A refusal of the request, answered with this status and nothing else.
struct HttpError {
    int status = 400;
    std::string reason;
};

// Where the request head ends: the offset just past the blank line, or nothing while it is
// incomplete.
std::optional<std::size_t> find_head_end(std::string_view buf);

// Parses a complete request head (up to and including the blank line). Sets method, target, path,
// query and headers; the declared body length comes back as the value.
Result<std::size_t, HttpError> parse_request_head(std::string_view head, const HttpLimits& limits,
                                                  HttpRequest& out);

// Looks at a parsed head (with its declared body length) before the body is read; an error refuses
// the request unread.
using HeadCheck = std::function<std::optional<HttpError>(const HttpRequest&, std::size_t)>;

// Reads one request from a connected socket within the limits.
Result<HttpRequest, HttpError> read_request(int fd, const HttpLimits& limits, const HeadCheck& check = {});

struct HttpResponse {
    int status = 200;
    std::string content_type;  // empty: no Content-Type header
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool head_only = false;  // HEAD: the headers of the body without the body
};

HttpResponse text_response(int status, std::string body);
HttpResponse json_response(int status, std::string body);

std::string reason_phrase(int status);
std::string serialize_response(const HttpResponse& r);

// Writes all of data, retrying on short writes; false when the peer is gone.
bool write_all(int fd, std::string_view data);
// Writes the response as serialize_response gives it, without copying the body into the head.
bool write_response(int fd, const HttpResponse& r);

// Decodes %XX escapes of a path; fails on a malformed escape and on an encoded NUL.
std::optional<std::string> percent_decode(std::string_view s);

}  // namespace sk::bridge
