/*
 * Talks to the company server over HTTP with libcurl and turns what comes back into JSON values or
 * German error messages. The environment supplies the server and the credential, and addresses are
 * normalised before they are compared or joined with a path. Publishing goes to the configured
 * server itself, while fetching and ending take a server from the caller and go on only if it
 * matches the configured one. All three end in one blocking request function that maps transfer
 * failures and HTTP statuses to a WalkError. The one-time curl setup is the only state shared
 * between calls.
 */
#include "companion/walk_client.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "companion/qr_svg.hpp"
#include "model/document/command_records.hpp"
#include "model/document/record_json.hpp"
#include "model/json/parse.hpp"
#include "model/json/writer.hpp"

namespace sk::companion {

namespace {

constexpr std::string_view kTimeout = "Der Skarvell-Server antwortet nicht (Zeitüberschreitung).";
constexpr std::string_view kUnreachable =
    "Der Skarvell-Server ist nicht erreichbar. Ist der PC im Firmennetz?";
constexpr std::string_view kUnexpected = "Unerwartete Antwort des Skarvell-Servers.";

// Gives the general code "walk"; only walk_request can produce "unknown_walk".
WalkError walk_error(std::string message) { return WalkError{"walk", std::move(message)}; }

// A fixed ASCII set instead of isspace, which depends on the locale and is undefined for the
// negative char values that UTF-8 bytes can have.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view without_trailing_slashes(std::string_view s) {
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    return s;
}

// Changes ASCII letters only, so the bytes of a UTF-8 sequence pass through untouched.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

// Blanks count only for the test: a value such as " abc " comes back with its blanks, and one of
// blanks alone counts as unset.
std::string non_blank_env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || trim_blanks(v).empty()) return std::string();
    return std::string(v);
}

struct Reply {
    std::string body;
    // Tells our own stop at the limit from other transfer failures, since curl reports it merely
    // as a write error.
    bool too_large = false;
};

// Curl calls this for each piece of the body. A return value other than n makes curl abort, so a
// reply of exactly kWalkReplyLimit bytes is kept and the first piece that would pass it ends the
// transfer without being stored.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<Reply*>(user);
    size_t n = size * count;
    if (reply->body.size() + n > kWalkReplyLimit) {
        reply->too_large = true;
        return 0;  // ends the transfer
    }
    reply->body.append(data, n);
    return n;
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The credential is sent only to the company server this PC is set up for: a plan file names its
// walk's server, and a plan from elsewhere must not draw the credential to a server of its choosing.
Result<std::string, WalkError> checked_server(const WalkServerConfig& config, std::string_view server) {
    auto target = normalize_server_address(server);
    if (!target) return Err{walk_error(std::move(target).error())};
    auto own = normalize_server_address(config.server);
    if (!own) return Err{walk_error(std::move(own).error())};
    if (*target != *own)
        return Err{walk_error("Die Begehung liegt auf dem Skarvell-Server „" + *target +
                              "“, eingerichtet ist aber „" + *own + "“.")};
    return std::move(target).value();
}

}  // namespace

// Checks only that both values are present, the server first. Whether the address is usable shows
// later, when an operation normalises it.
Result<WalkServerConfig, WalkError> walk_config_from_environment() {
    WalkServerConfig c;
    c.server = non_blank_env("SKARVELL_SERVER");
    if (c.server.empty())
        return Err{walk_error(
            "Kein Skarvell-Server eingerichtet. Bitte die Adresse in der Umgebungsvariablen SKARVELL_SERVER "
            "angeben.")};
    c.credential = non_blank_env("SKARVELL_SERVER_TOKEN");
    if (c.credential.empty())
        return Err{walk_error(
            "Keine Zugangsdaten für den Skarvell-Server. Bitte die Umgebungsvariable SKARVELL_SERVER_TOKEN "
            "setzen.")};
    return c;
}

Result<std::string, std::string> normalize_server_address(std::string_view input) {
    std::string_view text = without_trailing_slashes(trim_blanks(input));
    if (text.empty()) return Err{std::string("Bitte die Adresse des Skarvell-Servers angeben.")};
    std::string invalid = "„" + std::string(text) + "“ ist keine gültige Server-Adresse.";

    std::string full =
        text.find("://") == std::string_view::npos ? "http://" + std::string(text) : std::string(text);
    std::size_t sep = full.find("://");
    std::string scheme = lower(std::string_view(full).substr(0, sep));
    if (scheme != "http" && scheme != "https") return Err{invalid};
    std::string_view rest = std::string_view(full).substr(sep + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view host = authority;
    std::string_view port;
    // An IPv6 address has colons of its own, so the port is looked for only behind the bracket:
    // "[::1]:8080" splits into host "[::1]" and port "8080".
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return Err{invalid};
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return Err{invalid};
            port = after.substr(1);
        }
        for (char c : host.substr(1, host.size() - 2))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
                  c == '.'))
                return Err{invalid};
        // "[]" passes the loop above because there is nothing in it to check, and is refused here.
        if (host.size() <= 2) return Err{invalid};
    } else {
        // Splits at the last colon. With "a:b:80" the host becomes "a:b", which host_char then
        // refuses.
        if (std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.empty()) return Err{invalid};
        for (char c : host)
            if (!host_char(c)) return Err{invalid};
    }
    unsigned long port_number = 0;
    if (!port.empty()) {
        // Five digits reach at most 99999, so the sum below cannot overflow before the range
        // check. An empty port, as in "plan:", is accepted and means the default.
        if (port.size() > 5) return Err{invalid};
        for (char c : port) {
            if (c < '0' || c > '9') return Err{invalid};
            port_number = port_number * 10 + static_cast<unsigned long>(c - '0');
        }
        if (port_number > 65535) return Err{invalid};
    }
    std::string out = scheme + "://" + lower(host);
    bool default_port = (scheme == "http" && port_number == 80) || (scheme == "https" && port_number == 443);
    // Printing the number instead of the text drops leading zeros, so "08080" and "8080" give the
    // same address.
    if (!port.empty() && !default_port) out += ":" + std::to_string(port_number);
    return out;
}

// Blocks until the reply is complete, fails or times out. An error status becomes a WalkError,
// while a 2xx reply without readable JSON succeeds with a null value, so callers that need content
// must check for it.
Result<json::Value, WalkError> walk_request(std::string_view method, const std::string& address,
                                            const std::optional<std::string>& json_body,
                                            std::string_view credential) {
    global_init();
    struct CurlFree {
        void operator()(CURL* c) const { curl_easy_cleanup(c); }
    };
    struct ListFree {
        void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    };
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) return Err{walk_error("Der HTTP-Client konnte nicht erstellt werden.")};

    std::string auth = "Authorization: Bearer " + std::string(credential);
    curl_slist* raw = curl_slist_append(nullptr, auth.c_str());
    // Holds the list while more headers are appended: a failed append returns null and leaves the
    // old list alone, which is then freed here on the early return.
    std::unique_ptr<curl_slist, ListFree> headers(raw);
    // Without it curl waits for a "100 Continue" that many servers never send.
    if (raw) raw = curl_slist_append(raw, "Expect:");
    if (raw && json_body) raw = curl_slist_append(raw, "Content-Type: application/json");
    if (!raw) return Err{walk_error("Der HTTP-Client konnte nicht erstellt werden.")};
    // raw is still the same list head, so reset without this release would free the list and keep
    // a dangling pointer.
    headers.release();
    headers.reset(raw);

    Reply reply;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed but ends below as an error status, so the bearer token is not
    // carried on to another address.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, kWalkTimeoutSeconds);
    // Keeps curl from using signals for its timeouts, which does not suit a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // Curl keeps this pointer without copying the body, so json_body must live until the
        // transfer is over. The size is passed separately as curl_off_t, the type this variadic
        // option reads.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, json_body ? json_body->data() : "");
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(json_body ? json_body->size() : 0));
    } else if (method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    // A string_view need not end in a null byte, which curl expects, hence the copy.
    std::string custom(method);
    if (method != "POST" && method != "GET") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, custom.c_str());
    CURLcode rc = curl_easy_perform(c);
    // Must come before the checks of rc: the status has usually arrived by then, so an oversized
    // 200 reply would otherwise have its body cleared and pass as a success with null.
    if (reply.too_large)
        return Err{
            walk_error("Die Antwort des Skarvell-Servers ist größer als 256 MiB und wird nicht gelesen.")};
    // Also tested before the status, because a timeout in the middle of the body already has one.
    if (rc == CURLE_OPERATION_TIMEDOUT) return Err{walk_error(std::string(kTimeout))};
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Status 0 means that no HTTP response arrived at all.
    if (rc != CURLE_OK && status == 0) return Err{walk_error(std::string(kUnreachable))};
    // A reply whose body broke off counts as one without a body.
    if (rc != CURLE_OK) reply.body.clear();

    // Text that is not JSON leaves the value null and is no error yet. An HTML page with status
    // 502 thus ends in the general message with "Fehler 502".
    json::Value value;
    if (auto parsed = json::parse(reply.body)) value = std::move(parsed).value();
    if (status < 200 || status > 299) {
        WalkError e;
        const json::Value* message = value.is_object() ? value.find("message") : nullptr;
        e.message = message && message->is_string()
                        ? message->as_string()
                        : "Der Skarvell-Server meldet Fehler " + std::to_string(status) + ".";
        const json::Value* code = value.is_object() ? value.find("code") : nullptr;
        // Only this one code from the server is passed on; other codes, or none, become "walk".
        e.code = code && code->is_string() && code->as_string() == "unknown_walk" ? "unknown_walk" : "walk";
        return Err{std::move(e)};
    }
    return value;
}

std::string computer_for_publish() {
    std::string c = non_blank_env("COMPUTERNAME");
    if (c.empty()) c = non_blank_env("HOSTNAME");
    return c;
}

// A missing id is written as null, not left out. With id 7 and computer "PC" the text starts
// {"computer":"PC","id":7,"session":
std::string publish_body(const json::Value& session, std::optional<std::int64_t> id,
                         std::string_view computer) {
    std::string out;
    json::StringSink sink(out);
    json::CompactJsonWriter w(sink);
    w.begin_object();
    w.key("computer");
    w.string(computer);
    w.key("id");
    if (id)
        w.i64(*id);
    else
        w.null();
    w.key("session");
    // The session stands at the depth it had in the call's arguments, within the writer's bound.
    (void)doc::write_json(w, session);
    w.end_object();
    (void)w.finish();
    return out;
}

WalkInfo walk_info(std::string_view server, std::int64_t id, std::string token) {
    WalkInfo info;
    info.server = std::string(server);
    info.id = id;
    // The token stands behind "#", and browsers do not send that part of an address to the server.
    // It is inserted unescaped, and the url must be built before the token is moved away below.
    info.url = std::string(without_trailing_slashes(server)) + "/tavo/#t=" + token;
    info.token = std::move(token);
    info.qr_svg = qr_svg(info.url);
    return info;
}

// Needs no checked_server, as the target is the configured server itself. The WalkInfo carries the
// normalised address, not the text as configured.
Result<WalkInfo, WalkError> walk_publish(const WalkServerConfig& config, const json::Value& session,
                                         std::optional<std::int64_t> id) {
    auto server = normalize_server_address(config.server);
    if (!server) return Err{walk_error(std::move(server).error())};
    auto value = walk_request("POST", *server + "/api/walks",
                              publish_body(session, id, computer_for_publish()), config.credential);
    if (!value) return Err{std::move(value).error()};
    // A 2xx reply still has to hold a valid record; otherwise there is no id or token to build the
    // phone address from.
    auto published = doc::read_json_value<doc::Published>(*value);
    if (!published) return Err{walk_error(std::string(kUnexpected))};
    return walk_info(*server, published->id, std::move(published->token));
}

// The reply is handed on unexamined, so the caller may receive null or JSON of another shape.
Result<json::Value, WalkError> walk_fetch(const WalkServerConfig& config, std::string_view server,
                                          std::int64_t id, std::int64_t since) {
    auto base = checked_server(config, server);
    if (!base) return Err{std::move(base).error()};
    return walk_request(
        "GET", *base + "/api/walks/" + std::to_string(id) + "/uploads?since=" + std::to_string(since),
        std::nullopt, config.credential);
}

// Any 2xx status counts as ended and the reply's content is ignored, so an empty body is fine. The
// error code "unknown_walk" reaches the caller unchanged.
Result<void, WalkError> walk_end(const WalkServerConfig& config, std::string_view server, std::int64_t id) {
    auto base = checked_server(config, server);
    if (!base) return Err{std::move(base).error()};
    auto r =
        walk_request("DELETE", *base + "/api/walks/" + std::to_string(id), std::nullopt, config.credential);
    if (!r) return Err{std::move(r).error()};
    return {};
}

}  // namespace sk::companion
