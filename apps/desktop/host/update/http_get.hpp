#pragma once
// One HTTP(S) GET with a size limit: the peer's certificate and name are always checked, redirects
// are never followed, and only http and https are spoken.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sk::update {

struct HttpAnswer {
    long status = 0;
    std::string body;
};

struct HttpRequest {
    std::string url;
    std::string accept;
    std::size_t limit = 0;  // a body beyond it fails the request
    std::chrono::seconds connect_timeout{20};
    // A transfer slower than one byte a second for this long is given up.
    std::chrono::seconds stall_timeout{60};
};

struct HttpFailure {
    std::string text;       // German
    bool answered = false;  // a server was reached and began to answer (a body over the limit)
};

// Fails with a German description for a network failure or a body over the limit; any status is an
// answer.
Result<HttpAnswer, HttpFailure> http_get(const HttpRequest& request);

}  // namespace sk::update
