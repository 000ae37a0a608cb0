// Any bytes as a request head: the parser answers a request or a refusal, never crashes, and what
// it accepts keeps its promises (a path target, lower-case header names, a bounded body length).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bridge/http.hpp"

using namespace sk::bridge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    HttpLimits limits;
    limits.max_head = 4096;
    limits.max_body = 1 << 20;
    auto end = find_head_end(text);
    std::string_view head = end ? text.substr(0, *end) : text;
    HttpRequest req;
    auto r = parse_request_head(head, limits, req);
    if (!r.ok()) {
        int s = r.error().status;
        if (s < 400 || s > 599) std::abort();
        return 0;
    }
    if (!end || head.size() > limits.max_head || *r > limits.max_body) std::abort();
    if (req.path.empty() || req.path.front() != '/' || req.method.empty()) std::abort();
    for (const auto& [name, value] : req.headers) {
        if (name.empty()) std::abort();
        for (char c : name)
            if (c >= 'A' && c <= 'Z') std::abort();
        if (value.find('\r') != std::string::npos || value.find('\n') != std::string::npos) std::abort();
    }
    if (auto decoded = percent_decode(req.path))
        if (decoded->find('\0') != std::string::npos) std::abort();
    (void)req.query_param("after");
    (void)req.header("content-length");
    return 0;
}
