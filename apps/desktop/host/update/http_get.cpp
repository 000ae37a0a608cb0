/*
 * Performs one blocking GET through libcurl and turns the outcome into an HttpAnswer or a German
 * failure text. Each call makes its own handle, header list and error buffer; what calls share is
 * the one-time library start. Body chunks arrive in on_data, which counts them against
 * request.limit through a Sink, so http_get looks at the Sink's flag before it interprets curl's
 * return code.
 */
#include "update/http_get.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "shell/host_config.hpp"

namespace sk::update {
namespace {

// on_data receives this as a raw pointer, so it and the body it points to must live until
// curl_easy_perform returns.
struct Sink {
    std::string* body;
    std::size_t limit;
    bool over = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    // The body never exceeds limit, so the subtraction cannot wrap. With limit 10 and 8 bytes
    // held, 2 more pass and 3 stop the transfer.
    if (n > sink->limit - sink->body->size()) {
        sink->over = true;
        return 0;  // ends the transfer
    }
    sink->body->append(data, n);
    return n;
}

// The transfer library words its failures in English; the user reads the cause in German first.
const char* transfer_failure(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return "Servername nicht gefunden (keine Internetverbindung?)";
        case CURLE_COULDNT_CONNECT: return "Server nicht erreichbar";
        case CURLE_OPERATION_TIMEDOUT: return "Zeitüberschreitung";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR: return "das Zertifikat des Servers ist nicht vertrauenswürdig";
        case CURLE_SSL_CONNECT_ERROR: return "sichere Verbindung kam nicht zustande";
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE: return "Verbindung wurde unterbrochen";
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return "ungültige Adresse (nur http und https)";
        case CURLE_OUT_OF_MEMORY: return "nicht genug Arbeitsspeicher";
        case CURLE_WRITE_ERROR: return "Antwort konnte nicht angenommen werden";
        default: return "Übertragungsfehler";
    }
}

void global_init() {
    // Threads making their first request together wait here until the single curl_global_init has
    // finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Result<HttpAnswer, HttpFailure> http_get(const HttpRequest& request) {
    global_init();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return Err{HttpFailure{"HTTP-Client nicht verf\u00fcgbar"}};
    HttpAnswer answer;
    Sink sink{&answer.body, request.limit};
    std::string accept = "Accept: " + request.accept;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, accept.c_str()), curl_slist_free_all);
    std::string agent = std::string(host::kProductName) + "/" + std::string(host::kVersion);
    char error[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore comes back as an ordinary answer with its 3xx status.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connect_timeout.count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_timeout.count()));
    // This stops a body whose announced length is too large; on_data catches one that announces
    // none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limit));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    CURLcode rc = curl_easy_perform(c);
    // The status stays 0 when no response arrived, and answered is derived from that.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    bool answered = answer.status != 0;
    // Must come before the general error branch: a stop by on_data reaches rc as
    // CURLE_WRITE_ERROR, which would hide the real cause.
    if (sink.over || rc == CURLE_FILESIZE_EXCEEDED) {
        return Err{HttpFailure{"Antwort ist gr\u00f6\u00dfer als " + std::to_string(request.limit) + " Bytes",
                               true}};
    }
    if (rc != CURLE_OK) {
        // curl leaves the buffer empty when it has no details; the general text for the code then
        // stands in.
        std::string raw = error[0] != 0 ? std::string(error) : std::string(curl_easy_strerror(rc));
        while (!raw.empty() && (raw.back() == '\n' || raw.back() == ' ')) raw.pop_back();
        std::string why = transfer_failure(rc);
        if (!raw.empty()) why += " (" + raw + ")";
        return Err{HttpFailure{"Verbindung zu " + request.url + " fehlgeschlagen: " + why, answered}};
    }
    return answer;
}

}  // namespace sk::update
