// Any bytes as what a phone sends to the companion's server: the reader answers a request or an
// error reply, never crashes, keeps its limits, and routing any request it accepts gives one of the
// server's replies.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "companion/phone_server.hpp"

using namespace sk::companion;

// The page itself is not what is fuzzed here; the program embeds it at build time.
const std::string_view sk::companion::PHONE_PAGE = "<!doctype html><html></html>\n";

namespace {

// Hands the bytes out in pieces of a size taken from the first byte, as a socket might.
class Source final : public ByteSource {
  public:
    Source(std::string_view data, std::size_t piece) : data_(data), piece_(piece) {}
    long read(char* buffer, std::size_t size) override {
        if (data_.empty()) return 0;
        std::size_t n = std::min({size, piece_, data_.size()});
        data_.copy(buffer, n);
        data_.remove_prefix(n);
        return static_cast<long>(n);
    }

  private:
    std::string_view data_;
    std::size_t piece_;
};

bool known_status(int s) {
    switch (s) {
        case 200:
        case 400:
        case 403:
        case 404:
        case 405:
        case 409:
        case 413:
        case 431:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t piece = 1 + data[0] % 64 * 128;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    static auto state = [] {
        sk::doc::TavoSession s;
        s.plan_id = "p";
        s.title = "T";
        s.pages = {sk::doc::TavoPage{"a", "EG", "<svg/>", 420, 297}};
        return make_served_state("tok", std::move(s), [](sk::doc::TavoUpload) {});
    }();
    Source source(text, piece);
    auto req = read_phone_request(source, [&](const PhoneRequest& r) { return wants_body(*state, r); });
    if (!req) {
        if (!known_status(req.error().status) || req.error().status == 200) std::abort();
        return 0;
    }
    if (req->content_length > kBodyLimit) std::abort();
    if (!req->body.empty() && req->body.size() != req->content_length) std::abort();
    if (req->query.empty()) std::abort();  // an empty query is one empty pair
    PhoneReply reply = route_phone_request(*state, *req);
    if (!known_status(reply.status)) std::abort();
    std::string head = reply_head(reply);
    if (head.find("\r\n\r\n") != head.size() - 4) std::abort();
    return 0;
}
