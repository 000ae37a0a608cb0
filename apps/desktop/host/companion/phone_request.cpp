/*
 * Reads one HTTP request from a byte source and builds the head of the reply. read_phone_request
 * leads: HeadReader collects bytes up to the blank line, parse_phone_head turns them into a
 * request, the caller's predicate decides whether the body is kept, and read_phone_body consumes
 * it. Failures travel back as complete PhoneReply values, so the caller can send them as they are.
 * Limits on head and body are applied before the data they concern is stored. Text taken from the
 * head is made valid UTF-8 on the way.
 */
#include "companion/phone_request.hpp"

#include <algorithm>

#include "model/json/writer.hpp"

namespace sk::companion {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 can't collide with a digit's value, so callers test for >= 0.
    return -1;
}

// The length of the Unicode white-space character at the start of s (UTF-8), or 0.
std::size_t white_space_at(std::string_view s) {
    if (s.empty()) return 0;
    auto b = static_cast<unsigned char>(s[0]);
    if ((b >= 0x09 && b <= 0x0D) || b == 0x20) return 1;
    // Each longer form checks the size first, so a character cut off at the end of s is not taken
    // for white space.
    if (s.size() >= 2 && b == 0xC2) {
        auto c = static_cast<unsigned char>(s[1]);
        if (c == 0x85 || c == 0xA0) return 2;
    }
    if (s.size() >= 3) {
        auto c = static_cast<unsigned char>(s[1]);
        auto d = static_cast<unsigned char>(s[2]);
        if (b == 0xE1 && c == 0x9A && d == 0x80) return 3;  // U+1680
        if (b == 0xE2 && c == 0x80 && ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF))
            return 3;                                       // U+2000..200A, 2028, 2029, 202F
        if (b == 0xE2 && c == 0x81 && d == 0x9F) return 3;  // U+205F
        if (b == 0xE3 && c == 0x80 && d == 0x80) return 3;  // U+3000
    }
    return 0;
}

// The length of the white-space character ending s, or 0.
std::size_t white_space_before_end(std::string_view s) {
    // The match must cover the whole suffix. For text ending in C2 A0, the single byte A0 matches
    // nothing and the two bytes match with length 2; without the comparison, " a" would match
    // through its leading space.
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
        if (white_space_at(s.substr(s.size() - n)) == n) return n;
    return 0;
}

std::string_view trim(std::string_view s) {
    while (std::size_t n = white_space_at(s)) s.remove_prefix(n);
    while (std::size_t n = white_space_before_end(s)) s.remove_suffix(n);
    return s;
}

// The first two white-space separated words of a line.
std::pair<std::string_view, std::optional<std::string_view>> first_two_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size() && words.size() < 2) {
        if (std::size_t n = white_space_at(line.substr(i))) {
            i += n;
            continue;
        }
        // Stepping by single bytes can't match inside a character, because no white-space form
        // begins with a UTF-8 continuation byte.
        std::size_t start = i;
        while (i < line.size() && white_space_at(line.substr(i)) == 0) ++i;
        words.push_back(line.substr(start, i - start));
    }
    // The words are views into line. The second is missing, not empty, when the line has just one
    // word, so the caller can keep its default.
    std::pair<std::string_view, std::optional<std::string_view>> out{std::string_view{}, std::nullopt};
    if (!words.empty()) out.first = words[0];
    if (words.size() > 1) out.second = words[1];
    return out;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

PhoneReply error_400(std::string_view message) { return tavo_json_error(400, message); }

}  // namespace

// Replaces each broken sequence as a unit, counting the bytes that were still acceptable. E2 82
// followed by "A" gives one U+FFFD and then the "A", because the "A" is examined again as a new
// start.
std::string utf8_lossy(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        std::size_t need = 0;
        // The first continuation byte has a narrower range after E0, ED, F0 and F4, which excludes
        // overlong forms, surrogates and values above U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        // k ends as the number of bytes that fit, the first one included. It exceeds need only
        // when the sequence is complete, and otherwise it is how far to skip, at least 1, so the
        // loop always advances.
        std::size_t k = 1;
        for (; k <= need; ++k) {
            if (i + k >= s.size()) break;
            auto c = static_cast<unsigned char>(s[i + k]);
            unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (c < l || c > h) break;
        }
        if (k > need) {
            out.append(s.substr(i, need + 1));
            i += need + 1;
        } else {
            out += kReplacement;
            i += k;
        }
    }
    return out;
}

// Escapes are first turned into raw bytes and only then checked as UTF-8, because one character
// may span several of them: %C3%A4 is a single "ä". A % without two hex digits after it stays as
// it is, so "50%" and "%zz" pass through unchanged.
std::string percent_decode(std::string_view in) {
    std::string bytes;
    bytes.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%' && i + 2 < in.size()) {
            int h = hex_value(static_cast<unsigned char>(in[i + 1]));
            int l = hex_value(static_cast<unsigned char>(in[i + 2]));
            if (h >= 0 && l >= 0) {
                bytes += static_cast<char>(h * 16 + l);
                i += 2;
                continue;
            }
            bytes += '%';
        } else if (c == '+') {
            bytes += ' ';
        } else {
            bytes += c;
        }
    }
    return utf8_lossy(bytes);
}

// Splitting comes before decoding, so an escaped %26 or %3D ends up inside a key or value and
// separates nothing. Only the first "=" splits: "a=b=c" gives "a" and "b=c". Empty pieces are
// kept, so an empty query yields one pair of empty texts.
QueryPairs parse_query(std::string_view raw) {
    QueryPairs out;
    std::size_t start = 0;
    while (true) {
        std::size_t amp = raw.find('&', start);
        std::string_view piece =
            raw.substr(start, amp == std::string_view::npos ? raw.size() - start : amp - start);
        std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos)
            out.emplace_back(percent_decode(piece), std::string());
        else
            out.emplace_back(percent_decode(piece.substr(0, eq)), percent_decode(piece.substr(eq + 1)));
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return out;
}

std::optional<std::uint64_t> parse_content_length(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so v never wraps. With v = 1844674407370955161 a next digit of
        // 5 just reaches the 64-bit maximum and is accepted, while 6 is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

bool same_secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Differences are collected over the full length instead of stopping at the first one, so the
    // time taken does not tell how many leading characters matched. volatile keeps the compiler
    // from shortening the loop.
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff = static_cast<unsigned char>(
            diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
    return diff == 0;
}

bool token_matches(const PhoneRequest& request, std::string_view token) {
    // A header decides alone: if it is wrong, the query is not tried. Without a header, the first
    // "t" pair decides and later ones are ignored.
    if (request.token_header) return same_secret(*request.token_header, token);
    for (const auto& [key, value] : request.query)
        if (key == "t") return same_secret(value, token);
    return false;
}

PhoneReply tavo_json_error(int status, std::string_view message) {
    PhoneReply r;
    r.status = status;
    r.content_type = "application/json; charset=utf-8";
    r.body = "{\"error\":";
    json::append_quoted(r.body, message);
    r.body += '}';
    return r;
}

// Takes the next chunk and reports in used how much of it belongs to the head, so on Done the
// caller finds the start of the body at bytes[used]. It may be called again only with bytes that
// follow the earlier ones.
HeadReader::State HeadReader::feed(std::string_view bytes, std::size_t& used) {
    used = 0;
    // The limit is checked while a line grows, so no line can outgrow it.
    while (used < bytes.size()) {
        std::string_view avail = bytes.substr(used);
        std::size_t lf = avail.find('\n');
        std::size_t take = lf == std::string_view::npos ? avail.size() : lf + 1;
        // One byte more than the limit may be stored, which is enough to detect the excess. After
        // More, head_ holds at most kHeadLimit bytes, so the subtraction can't wrap.
        std::size_t room = kHeadLimit + 1 - head_.size();
        head_.append(avail.substr(0, std::min(take, room)));
        used += take;
        if (head_.size() > kHeadLimit) return State::TooLarge;
        if (lf == std::string_view::npos) break;
        // The line is taken from head_ and not from the chunk, as it may have begun in an earlier
        // call. If one chunk ends in "\r\n\r" and the next begins with "\n", the stored "\r"
        // completes the blank line and used is 1.
        std::string_view line = std::string_view(head_).substr(line_start_);
        if (line == "\n" || line == "\r\n") return State::Done;
        line_start_ = head_.size();
    }
    return State::More;
}

Result<PhoneRequest, PhoneReply> parse_phone_head(std::string_view head) {
    // Every view below, raw_target included, points into this string, so it must stay alive and
    // unchanged until the path and query are decoded.
    std::string text = utf8_lossy(head);
    PhoneRequest req;
    // Stands when the request line has no second word.
    std::string_view raw_target = "/";
    bool first = true;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t lf = text.find('\n', start);
        std::string_view line =
            std::string_view(text).substr(start, lf == std::string::npos ? text.size() - start : lf - start);
        // Lines may end in CRLF or a bare LF, matching what HeadReader accepts.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            first = false;
            auto [method, target] = first_two_words(line);
            req.method = std::string(method);
            // The rest of the request line, such as the HTTP version, is not examined.
            if (target) raw_target = *target;
        } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            // Names are lowered before comparison, so "Content-Length" and "content-length" are
            // the same header. Lines without a colon are passed over, the closing blank line among
            // them.
            std::string name = ascii_lower(trim(line.substr(0, colon)));
            std::string_view value = trim(line.substr(colon + 1));
            if (name == "content-length") {
                auto n = parse_content_length(value);
                if (!n) return Err{error_400("Content-Length ungültig")};
                req.content_length = *n;
            } else if (name == "x-skarvell-token") {
                req.token_header = std::string(value);
            }
        }
        if (lf == std::string::npos) break;
        start = lf + 1;
    }

    // Judged from the announced length, before any of the body is read; a length of exactly
    // kBodyLimit passes.
    if (req.content_length > kBodyLimit) return Err{tavo_json_error(413, "Zu groß")};

    std::size_t q = raw_target.find('?');
    // Without a "?" q is npos, and substr then returns the whole target.
    std::string_view raw_path = raw_target.substr(0, q);
    std::string_view raw_query = q == std::string_view::npos ? std::string_view{} : raw_target.substr(q + 1);
    // The target is copied before it is decoded: text owns it.
    req.path = percent_decode(raw_path);
    req.query = parse_query(raw_query);
    return req;
}

Result<void, PhoneReply> read_phone_body(ByteSource& source, std::string_view already, bool keep,
                                         PhoneRequest& req) {
    std::uint64_t left = req.content_length;
    auto take = [&](std::string_view avail) {
        // The minimum is taken in 64 bits and narrowed afterwards, so a large remainder isn't cut
        // where size_t is smaller. With 10 bytes left and 4096 available, 10 are taken and the
        // others ignored.
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(avail.size(), left));
        // An unwanted body is still counted and read to its end, but never held in memory.
        if (keep) req.body.append(avail.substr(0, n));
        left -= n;
    };
    // The chunk that completed the head may already carry the body. Counting those bytes first
    // matters, as the loop would otherwise wait for data that has already arrived.
    take(already);
    std::string buffer(kReadBufferSize, '\0');
    while (left > 0) {
        long n = source.read(buffer.data(), buffer.size());
        // An end of data and a read error are treated alike, since either leaves the body shorter
        // than announced.
        if (n <= 0) return Err{error_400("Daten unvollständig")};
        take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    return {};
}

Result<PhoneRequest, PhoneReply> read_phone_request(
    ByteSource& source, const std::function<bool(const PhoneRequest&)>& keep_body) {
    HeadReader head;
    std::string buffer(kReadBufferSize, '\0');
    std::string_view rest;
    while (true) {
        long n = source.read(buffer.data(), buffer.size());
        if (n < 0) return Err{error_400("Lesefehler")};
        if (n == 0) return Err{error_400("Verbindung beendet")};
        std::string_view got(buffer.data(), static_cast<std::size_t>(n));
        std::size_t used = 0;
        HeadReader::State state = head.feed(got, used);
        if (state == HeadReader::State::TooLarge) return Err{tavo_json_error(431, "Kopf zu groß")};
        if (state == HeadReader::State::Done) {
            // rest points into buffer, which stays untouched from here on; read_phone_body reads
            // into a buffer of its own.
            rest = got.substr(used);
            break;
        }
    }
    auto req = parse_phone_head(head.head());
    if (!req) return req;
    // The predicate sees the parsed head with the body still empty, so it can judge by method,
    // path or token. Without a predicate the body is discarded.
    bool keep = keep_body && keep_body(*req);
    if (auto body = read_phone_body(source, rest, keep, *req); !body) return Err{std::move(body).error()};
    return req;
}

std::string reply_head(const PhoneReply& reply) {
    // Used for any status not listed below; a new status needs its own case to get a proper
    // phrase.
    std::string_view reason = "Error";
    switch (reply.status) {
        case 200:
            reason = "OK";
            break;
        case 400:
            reason = "Bad Request";
            break;
        case 403:
            reason = "Forbidden";
            break;
        case 404:
            reason = "Not Found";
            break;
        case 405:
            reason = "Method Not Allowed";
            break;
        case 409:
            reason = "Conflict";
            break;
        case 413:
            reason = "Payload Too Large";
            break;
        case 431:
            reason = "Request Header Fields Too Large";
            break;
        case 503:
            reason = "Service Unavailable";
            break;
        default:
            break;
    }
    std::string h = "HTTP/1.1 ";
    h += std::to_string(reply.status);
    h += ' ';
    h += reason;
    h += "\r\nContent-Type: ";
    h += reply.content_type;
    h += "\r\nContent-Length: ";
    // Counts bytes, not characters: "ß" counts as two. The body must be final before the head is
    // built, or the announced length will not match it.
    h += std::to_string(reply.body.size());
    // Connection: close tells the client that no second request follows on this connection. The
    // empty line at the end closes the head, so the body can be sent directly after it.
    h += "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    return h;
}

}  // namespace sk::companion
