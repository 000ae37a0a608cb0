/*
 * Tests the reading of a phone's request and the head of its reply without sockets. TextSource
 * feeds the reader a fixed text in pieces of a chosen size, so the tests can place the cuts
 * between reads, end the stream early or make it fail. The local read() and error_of() turn a case
 * into one call and one comparable string. The decoding, query, length and token helpers are also
 * tested directly, where their edge cases are easier to reach.
 */
#include "companion/phone_request.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace sk::companion {
namespace {

// Hands out the text in pieces of a given size, then the end of the stream (or a failure).
class TextSource final : public ByteSource {
  public:
    explicit TextSource(std::string text, std::size_t piece = 1000, bool fail_at_end = false)
        : text_(std::move(text)), piece_(piece), fail_(fail_at_end) {}
    // Follows the convention of a socket read: a positive count of bytes, 0 at the end, -1 for a
    // failure. Neither the buffer size nor the piece size is ever exceeded, and the end is
    // reported again on each further call.
    long read(char* buffer, std::size_t size) override {
        if (pos_ == text_.size()) return fail_ ? -1 : 0;
        std::size_t n = std::min({size, piece_, text_.size() - pos_});
        text_.copy(buffer, n, pos_);
        pos_ += n;
        return static_cast<long>(n);
    }

  private:
    std::string text_;
    std::size_t piece_;
    bool fail_;
    std::size_t pos_ = 0;
};

// The keep flag is the answer to the reader's question whether the body is worth storing; a small
// piece forces the head and body to arrive over many reads.
Result<PhoneRequest, PhoneReply> read(std::string text, bool keep = true, std::size_t piece = 1000,
                                      bool fail_at_end = false) {
    TextSource src(std::move(text), piece, fail_at_end);
    return read_phone_request(src, [keep](const PhoneRequest&) { return keep; });
}

// Joins status and body, so one comparison checks both; an unexpected success shows up as
// "(accepted)" in the failure text.
std::string error_of(const Result<PhoneRequest, PhoneReply>& r) {
    if (r) return "(accepted)";
    return std::to_string(r.error().status) + " " + r.error().body;
}

// Decoding goes through the text once: "%2B" stays a plus, while a bare plus becomes a space. A
// broken escape is kept as written and does not swallow what follows, so "%%41" gives "%A".
// Decoded bytes that are not valid UTF-8 turn into U+FFFD.
TEST(PercentDecode, BytesPlusAndBrokenEscapes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a%2Bb", "a+b"},
        {"a+b", "a b"},
        {"%41%62", "Ab"},
        {"%", "%"},
        {"%4", "%4"},
        {"%zz1", "%zz1"},
        {"100%", "100%"},
        {"%C3%A4", "ä"},
        {"%FF", "\xEF\xBF\xBD"},
        {"%e2%82", "\xEF\xBF\xBD"},
        {"%2", "%2"},
        {"%%41", "%A"},
    };
    for (const Case& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

// The number of replacements matters: a sequence that began validly and was cut short gives one,
// while bytes that can never start or continue a valid sequence give one each. In the last case
// the x after the cut sequence survives.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidPart) {
    EXPECT_EQ(utf8_lossy("abc"), "abc");
    EXPECT_EQ(utf8_lossy("\xC3\xA4"), "ä");
    EXPECT_EQ(utf8_lossy("\xF0\x90\x80"), "\xEF\xBF\xBD");                          // one truncated sequence
    EXPECT_EQ(utf8_lossy("\xC0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong: two bytes
    EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(utf8_lossy("a\xE2\x82x"), "a\xEF\xBF\xBDx");
}

TEST(ParseQuery, KeepsEmptyPiecesAndOrder) {
    QueryPairs empty = parse_query("");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0], (std::pair<std::string, std::string>{"", ""}));
    // Each pair splits at its first equals sign, so "x=1=2" has the value "1=2", and the closing
    // "&" adds an empty fifth pair. Repeated names are kept, which the token check relies on when
    // it takes the first t.
    QueryPairs q = parse_query("t=a%2Bb&t=second&flag&x=1=2&");
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0].second, "a+b");
    EXPECT_EQ(q[1].second, "second");
    EXPECT_EQ(q[2], (std::pair<std::string, std::string>{"flag", ""}));
    EXPECT_EQ(q[3], (std::pair<std::string, std::string>{"x", "1=2"}));
    EXPECT_EQ(q[4], (std::pair<std::string, std::string>{"", ""}));
}

TEST(ContentLength, UnsignedDecimalWithOptionalPlus) {
    EXPECT_EQ(parse_content_length("0"), 0u);
    EXPECT_EQ(parse_content_length("+12"), 12u);
    // The largest 64-bit value is accepted and the next one refused, so an oversized length cannot
    // wrap round to a small one.
    EXPECT_EQ(parse_content_length("18446744073709551615"), UINT64_MAX);
    for (const char* bad : {"", "+", "-", "-1", "12a", "1 2", "18446744073709551616", "++1", "0x10"})
        EXPECT_FALSE(parse_content_length(bad)) << bad;
}

TEST(TokenCheck, HeaderCountsWhenPresentElseFirstQueryT) {
    PhoneRequest r;
    r.query = {{"t", "right"}, {"t", "wrong"}};
    EXPECT_TRUE(token_matches(r, "right"));
    r.query = {{"t", "wrong"}, {"t", "right"}};
    EXPECT_FALSE(token_matches(r, "right"));
    r.query = {{"t", "right"}};
    r.token_header = "";
    EXPECT_FALSE(token_matches(r, "right"));
    // A header that is present decides alone: the matching t still in the query does not help.
    r.token_header = "wrong";
    EXPECT_FALSE(token_matches(r, "right"));
    r.token_header = "right";
    r.query.clear();
    EXPECT_TRUE(token_matches(r, "right"));
    // The whole token must match; a correct beginning is not enough.
    EXPECT_FALSE(token_matches(r, "righ"));
    EXPECT_FALSE(token_matches(PhoneRequest{}, ""));  // nothing presented is never access
}

TEST(ReadRequest, RequestLineHeadersAndBody) {
    // Pieces of 3 bytes split line ends, names and the body between reads. The token header
    // appears twice in different case, and the last one wins with its spaces trimmed. The line
    // without a colon is skipped, and the body ends after the 5 declared bytes, leaving "EXTRA"
    // out.
    auto r = read(
        "POST /api/find%69ngs?t=abc&x=%2B HTTP/1.1\r\nHost: h\r\nX-Skarvell-Token:  one \r\n"
        "x-skarvell-token: two\r\nContent-Length: +5\r\nno colon line\r\n\r\nhelloEXTRA",
        true, 3);
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(r->method, "POST");
    EXPECT_EQ(r->path, "/api/findings");
    EXPECT_EQ(r->query.size(), 2u);
    EXPECT_EQ(r->query[1].second, "+");
    EXPECT_EQ(r->token_header, "two");
    EXPECT_EQ(r->content_length, 5u);
    EXPECT_EQ(r->body, "hello");

    // Incomplete request lines are accepted rather than refused: a missing target becomes "/", and
    // an empty line gives an empty method.
    auto bare = read("GET\r\n\r\n");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->method, "GET");
    EXPECT_EQ(bare->path, "/");
    auto empty = read("\r\n");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->method, "");
    // Bare line feeds end lines too, and runs of spaces or tabs separate the parts of the request
    // line.
    auto lf_only = read("GET  /x\t HTTP/1.0\nA: b\n\n");
    ASSERT_TRUE(lf_only);
    EXPECT_EQ(lf_only->path, "/x");

    // A body that is not wanted leaves the request accepted, only with an empty body.
    auto discarded = read("POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", false);
    ASSERT_TRUE(discarded);
    EXPECT_EQ(discarded->body, "");
}

// While the head is read, an early end and a failed read give different messages; in the body both
// count as incomplete data. The 413 case sends no body at all, so the refusal rests on the
// declared length alone.
TEST(ReadRequest, Failures) {
    struct Case {
        std::string text;
        bool fail_at_end;
        std::string error;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n", false, "400 {\"error\":\"Verbindung beendet\"}"},
        {"GET / HTTP/1.1\r\nHost: x", false, "400 {\"error\":\"Verbindung beendet\"}"},
        {"", false, "400 {\"error\":\"Verbindung beendet\"}"},
        {"GET / HTTP/1.1\r\n", true, "400 {\"error\":\"Lesefehler\"}"},
        {"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", false,
         "400 {\"error\":\"Content-Length ungültig\"}"},
        {"GET / HTTP/1.1\r\nContent-Length: 5x\r\n\r\n", false,
         "400 {\"error\":\"Content-Length ungültig\"}"},
        {"GET / HTTP/1.1\r\nContent-Length: +\r\n\r\n", false, "400 {\"error\":\"Content-Length ungültig\"}"},
        {"GET / HTTP/1.1\r\nContent-Length: 209715201\r\n\r\n", false, "413 {\"error\":\"Zu groß\"}"},
        {"POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", false,
         "400 {\"error\":\"Daten unvollständig\"}"},
        {"POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", true, "400 {\"error\":\"Daten unvollständig\"}"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(read(c.text, true, 7, c.fail_at_end)), c.error) << c.text;
}

TEST(ReadRequest, HeadLimitIsInclusive) {
    // Pads one header so that the whole head, blank line included, is exactly total bytes long;
    // total must be at least the size of the fixed parts, or the subtraction wraps.
    auto head_of = [](std::size_t total) {
        std::string start = "GET / HTTP/1.1\r\nX-Pad: ";
        std::string end = "\r\n\r\n";
        return start + std::string(total - start.size() - end.size(), 'a') + end;
    };
    EXPECT_TRUE(read(head_of(kHeadLimit), true, 8192));
    EXPECT_EQ(error_of(read(head_of(kHeadLimit + 1), true, 8192)), "431 {\"error\":\"Kopf zu groß\"}");
    // One endless line is cut off at the limit instead of being collected.
    EXPECT_EQ(error_of(read("GET /" + std::string(100000, 'a'), true, 8192)),
              "431 {\"error\":\"Kopf zu groß\"}");
}

TEST(ReplyHead, ExactBytesAndReasons) {
    PhoneReply r = tavo_json_error(403, "nein");
    EXPECT_EQ(
        reply_head(r),
        "HTTP/1.1 403 Forbidden\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 16\r\n"
        "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(r.body, "{\"error\":\"nein\"}");
    struct Case {
        int status;
        const char* reason;
    } cases[] = {{200, "OK"},
                 {400, "Bad Request"},
                 {404, "Not Found"},
                 {405, "Method Not Allowed"},
                 {409, "Conflict"},
                 {413, "Payload Too Large"},
                 {431, "Request Header Fields Too Large"},
                 {503, "Service Unavailable"},
                 {500, "Error"}};
    // The status line up to the reason takes 13 characters: 9 for "HTTP/1.1 ", 3 for the status
    // and 1 for the space. The 500 case shows the reason "Error".
    for (const Case& c : cases)
        EXPECT_EQ(reply_head(PhoneReply{c.status, "t", ""}).substr(0, 13 + std::strlen(c.reason)),
                  "HTTP/1.1 " + std::to_string(c.status) + " " + c.reason);
    // Quotes, backslashes and control characters are escaped, while the ü stays as UTF-8.
    EXPECT_EQ(tavo_json_error(400, "a\"b\\c\n\x01ü").body, "{\"error\":\"a\\\"b\\\\c\\n\\u0001ü\"}");
}

}  // namespace
}  // namespace sk::companion
