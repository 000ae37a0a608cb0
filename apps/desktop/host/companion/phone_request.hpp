#pragma once
// Reading one request of a phone: the head line by line within its limit, the few headers the
// server looks at, the target's path and query, and the body. Kept apart from the sockets so the
// same reader serves connections, tests and the fuzzer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace sk::companion {

inline constexpr std::size_t kReadBufferSize = 8192;
inline constexpr std::size_t kHeadLimit = 16384;        // request line, headers and the empty line
inline constexpr std::uint64_t kBodyLimit = 209715200;  // 200 MiB: photos travel as data URLs
inline constexpr int kReadTimeoutSeconds = 60;

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

struct PhoneRequest {
    std::string method;                       // case-sensitive; empty when the request line is empty
    std::string path;                         // decoded, without the query
    QueryPairs query;                         // decoded, in order of appearance
    std::optional<std::string> token_header;  // the last "x-skarvell-token"
    std::uint64_t content_length = 0;
    std::string body;  // only when the reader was asked to keep it
};

// A finished reply: status, content type and body.
struct PhoneReply {
    int status = 200;
    std::string content_type;
    std::string body;
};

// Where the bytes of one connection come from. read returns the number of bytes read, 0 at the end
// of the stream and a negative number on a failure (the receive time-out included).
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual long read(char* buffer, std::size_t size) = 0;
};

// "%XX" to its byte (other "%" stay), "+" to a blank; the bytes read as UTF-8 with bad sequences
// replaced by U+FFFD.
std::string percent_decode(std::string_view in);

// Pieces at every "&" (empty ones kept), each split at its first "=", both sides decoded.
QueryPairs parse_query(std::string_view raw);

// An unsigned decimal number with an optional leading "+"; none for anything else or overflow.
std::optional<std::uint64_t> parse_content_length(std::string_view text);

// The bytes as UTF-8, each maximal invalid part replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Whether a request may present the token: the header when it came at all (even empty), else the
// first query pair named "t". Compared in constant time for tokens of equal length.
bool token_matches(const PhoneRequest& request, std::string_view token);
bool same_secret(std::string_view a, std::string_view b);

// The JSON error reply {"error": message}.
PhoneReply tavo_json_error(int status, std::string_view message);

// Collects a request head from bytes as they arrive, within the head limit: the head ends with the
// first line that is exactly "\n" or "\r\n". Lets a connection's head be read a piece at a time by
// whoever waits for the socket.
class HeadReader {
  public:
    enum class State { More, Done, TooLarge };
    // Takes bytes; `used` is how many of them belong to the head (the rest starts the body).
    State feed(std::string_view bytes, std::size_t& used);
    const std::string& head() const { return head_; }

  private:
    std::string head_;
    std::size_t line_start_ = 0;
};

// The request a complete head announces (its body still to come), or the error reply to send.
Result<PhoneRequest, PhoneReply> parse_phone_head(std::string_view head);

// Reads the rest of a body of which `already` has arrived; kept in request.body when keep is set.
// A failure is the error reply to send.
Result<void, PhoneReply> read_phone_body(ByteSource& source, std::string_view already, bool keep,
                                         PhoneRequest& request);

// Reads the head and then the body of one request. keep_body sees the request without its body and
// says whether the body is wanted; a body that is not wanted is still read to its end (so the reply
// reaches the peer) but not kept. A failure is the error reply to send.
Result<PhoneRequest, PhoneReply> read_phone_request(
    ByteSource& source, const std::function<bool(const PhoneRequest&)>& keep_body);

// "HTTP/1.1 …" with the reply's status, reason, type and length.
std::string reply_head(const PhoneReply& reply);

}  // namespace sk::companion
