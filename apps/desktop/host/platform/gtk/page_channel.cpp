/*
 * Carries the page's calls over requests to the app scheme, from the injected script to the
 * streamed answer. A request is checked in receive, its body is gathered piece by piece by
 * read_next in one BodyRead, and complete turns that into a host call whose reply ends in
 * sink_for. The sink brings the answer back to the main loop, where finish hands the buffer to the
 * web view. The request is kept alive by a reference that passes from BodyRead to the sink and
 * then to Pending. Refusals skip the call and answer with status 400.
 */
#include "platform/gtk/page_channel.hpp"

#include <glib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory.hpp"
#include "shell/channel_script.hpp"
#include "shell/diag.hpp"

namespace sk::platform::channel {

namespace {

// The window's carriage of the page's calls: each call is a POST to the app scheme with its name and
// the kind of its arguments as headers, and the answer's kind comes back as a header too.
constexpr std::string_view kTransport = R"JS(  const token = @TOKEN@;
  channel({
    post: (cmd, body, work, signal) => {
      const json = typeof body === 'string';
      const headers = {
        'X-Skarvell-Token': token,
        'X-Skarvell-Call': encodeURIComponent(cmd),
        'X-Skarvell-Args': json ? 'json' : 'bytes',
        'Content-Type': json ? 'application/json' : 'application/octet-stream',
      };
      if (work) headers['X-Skarvell-Work'] = work;
      return postTo('skarvell://app/__call', headers, body, signal);
    },
    cancel: (work) => postTo('skarvell://app/__cancel', { 'X-Skarvell-Token': token, 'X-Skarvell-Work': work }),
    length: (response) => Number(response.headers.get('X-Skarvell-Length')) || 0,
    isBytes: (response) => response.status === 200 && response.headers.get('X-Skarvell-Answer') === 'bytes',
    settle: (response, value) => {
      const kind = response.headers.get('X-Skarvell-Answer');
      if (response.status === 200 && kind === 'ok') return value;
      if (response.status === 200 && kind === 'err') throw value;
      throw typeof value === 'string' ? value : invalid;
    },
  });
)JS";

// Bodies are read in pieces of this size: each piece is one short step of the main loop.
constexpr gsize kChunk = 4u * 1024u * 1024u;

// Above this much traffic in one call the freed buffers are handed back to the system afterwards.
constexpr std::size_t kLargeCall = 8u * 1024u * 1024u;

// Collects the differences of all bytes instead of stopping at the first one, so the time taken
// does not tell how much of a guessed token was right. Only a different length returns early.
bool same_token(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Streams the answer from our own buffer; the buffer goes when the view has read it.
template <class Buffer>
void finish(WebKitURISchemeRequest* request, int status, std::string_view kind, Buffer buffer,
            const char* type, bool large_call) {
    // The bytes object below only points at the buffer's memory, so the buffer moves to the heap
    // and must stay unchanged until the free function runs.
    auto* owned = new Buffer(std::move(buffer));
    struct Owned {
        Buffer* buffer;
        bool give_back;
    };
    // Either direction counts: a call with a 10 MB body and a short answer gives memory back just
    // as a short call with a 10 MB answer does.
    bool give_back = large_call || owned->size() >= kLargeCall;
    auto* holder = new Owned{owned, give_back};
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(),
        [](gpointer p) {
            // Runs when the last reference to the bytes is dropped. The unrefs at the end of
            // finish give up only this function's own references; the stream keeps the buffer
            // alive while it is being read.
            std::unique_ptr<Owned> o(static_cast<Owned*>(p));
            delete o->buffer;
            if (o->give_back) give_back_memory_soon();
        },
        holder);
    std::string length = std::to_string(g_bytes_get_size(bytes));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, status, status == 200 ? "OK" : "Bad Request");
    webkit_uri_scheme_response_set_content_type(response, type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    // The kind is a view without a guaranteed terminator, hence the temporary string; the header
    // list makes its own copy.
    soup_message_headers_append(headers, "X-Skarvell-Answer", std::string(kind).c_str());
    soup_message_headers_append(headers, "X-Skarvell-Length", length.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void finish_text(WebKitURISchemeRequest* request, int status, std::string_view kind, std::string body,
                 bool large_call) {
    finish(request, status, kind, std::move(body), "application/json; charset=utf-8", large_call);
}

// A rejection also goes out with status 200: the page's settle tells it from success by the kind
// "err" and throws the parsed value. Under any other status settle would pass on only a string.
void answer(WebKitURISchemeRequest* request, host::Answer a, bool large_call) {
    switch (a.kind) {
        case host::Answer::Kind::Bytes:
            finish(request, 200, "bytes", std::move(a.bytes), "application/octet-stream", large_call);
            break;
        case host::Answer::Kind::Json:
            finish_text(request, 200, "ok", std::move(a.json), large_call);
            break;
        case host::Answer::Kind::Reject:
            finish_text(request, 200, "err", std::move(a.json), large_call);
            break;
    }
}

// One answer on its way to the main loop; whoever runs it frees it and releases the request.
struct Pending {
    WebKitURISchemeRequest* request;  // owned reference
    host::Answer answer;
    bool large_call;
};

// The reply's sink: hands the answer to the main loop, where the request is finished. Holds the
// request until then; a reply that is never answered is rejected by its slot, so the page's
// promise always settles.
host::AnswerSink sink_for(WebKitURISchemeRequest* request, std::string cmd, bool large_call, bool log) {
    // A reference of the sink's own, because complete drops the one in BodyRead before the call is
    // even handed on.
    g_object_ref(request);
    // Shared, so that the lambda stays copyable while the request is still released just once. The
    // destructor matters only when the sink goes away without having been called.
    struct Holder {
        WebKitURISchemeRequest* request = nullptr;
        ~Holder() {
            if (request) g_object_unref(request);
        }
    };
    auto holder = std::make_shared<Holder>();
    holder->request = request;
    return [holder, cmd = std::move(cmd), large_call, log](host::Answer a) {
        if (log) {
            // The head of a large answer is enough for the log; the answer itself is not copied.
            auto head = [](const std::string& json) {
                return json.size() > 2000 ? json.substr(0, 2000) + "…" : json;
            };
            std::string what = a.kind == host::Answer::Kind::Json ? "ok " + head(a.json)
                               : a.kind == host::Answer::Kind::Bytes
                                   ? "ok <" + std::to_string(a.bytes.size()) + " bytes>"
                                   : "err " + head(a.json);
            host::diag("test: answer " + cmd + " " + what);
        }
        // The reference moves into Pending, and clearing the holder keeps its destructor from
        // releasing it a second time. The sink is therefore good for one answer only.
        auto* p = new Pending{holder->request, std::move(a), large_call};
        holder->request = nullptr;
        // Must run once, since it frees its data; G_SOURCE_REMOVE takes the source off the loop
        // after that.
        auto run = [](gpointer data) -> gboolean {
            std::unique_ptr<Pending> p(static_cast<Pending*>(data));
            answer(p->request, std::move(p->answer), p->large_call);
            g_object_unref(p->request);
            return G_SOURCE_REMOVE;
        };
        // On the thread that is running the main loop the request is finished at once; from any
        // other thread it is queued, as the web view's objects belong to the main thread. The
        // default priority keeps the answer from waiting behind ordinary idle work.
        if (g_main_context_is_owner(g_main_context_default()))
            run(p);
        else
            g_idle_add_full(G_PRIORITY_DEFAULT, run, p, nullptr);
    };
}

// The state of one body being read. It has a single owner at a time: the step that is running, or
// the pending read that carries it as callback data. Dropping it on any path releases the stream
// and the request.
struct BodyRead {
    WebKitURISchemeRequest* request = nullptr;  // owned reference
    GInputStream* stream = nullptr;             // owned
    std::string cmd;
    std::string work_id;
    bool bytes = false;
    bool log = false;
    std::string text;
    std::vector<uint8_t> data;
    std::size_t size = 0;
    Received done;

    ~BodyRead() {
        if (stream) g_object_unref(stream);
        if (request) g_object_unref(request);
    }
};

// Reached at the end of the body, or directly from receive when there is none.
void complete(std::unique_ptr<BodyRead> r) {
    host::Call call;
    call.cmd = std::move(r->cmd);
    call.work_id = std::move(r->work_id);
    // The size is what was really read, not what the header announced; it is passed on so that a
    // large body also triggers giving memory back after the answer.
    bool large = r->size >= kLargeCall;
    if (r->bytes) {
        call.bytes_payload = true;
        call.bytes = std::move(r->data);
        call.args_json = "null";
    } else {
        // A call without a body gets an empty argument object, so the text is not left empty; for
        // bytes the arguments are "null" beside the payload.
        call.args_json = r->text.empty() ? std::string("{}") : std::move(r->text);
    }
    // Needs call.cmd to be filled already, and must come before the reset below, because sink_for
    // takes its reference from r->request.
    call.reply = host::Reply(sink_for(r->request, call.cmd, large, r->log), call.cmd);
    // The callback is moved out first so that the stream and the read state are gone before the
    // call starts to run.
    Received done = std::move(r->done);
    r.reset();
    done(std::move(call));
}

// Starts one read and returns; the callback appends the piece and starts the next, so there is
// never more than one read under way on the stream.
void read_next(std::unique_ptr<BodyRead> r) {
    // Fetched before r.release() empties the pointer in the same call expression.
    GInputStream* stream = r->stream;
    g_input_stream_read_bytes_async(
        stream, kChunk, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<BodyRead> r(static_cast<BodyRead*>(data));
            GError* error = nullptr;
            GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
            if (!piece) {
                std::string why = std::string("Aufruf konnte nicht gelesen werden: ") +
                                  (error ? error->message : "unbekannter Fehler");
                if (error) g_error_free(error);
                refuse(r->request, why);
                r->done(Err{why});
                return;
            }
            gsize n = 0;
            const auto* p = static_cast<const char*>(g_bytes_get_data(piece, &n));
            // An empty piece without an error means the end of the stream.
            if (n == 0) {
                g_bytes_unref(piece);
                complete(std::move(r));
                return;
            }
            // Tested before the piece is appended, so the buffer never grows past the limit. A
            // body of exactly 268435456 bytes passes, one byte more is refused; the shift by 20
            // turns the limit into 256 for the message.
            if (r->size + n > kMaxCallBody) {
                g_bytes_unref(piece);
                std::string why = "Aufruf zu groß (höchstens " + std::to_string(kMaxCallBody >> 20) + " MB)";
                refuse(r->request, why);
                r->done(Err{why});
                return;
            }
            if (r->bytes)
                r->data.insert(r->data.end(), reinterpret_cast<const uint8_t*>(p),
                               reinterpret_cast<const uint8_t*>(p) + n);
            else
                r->text.append(p, n);
            r->size += n;
            g_bytes_unref(piece);
            read_next(std::move(r));
        },
        r.release());
}

}  // namespace

std::string page_script(std::string_view token) {
    std::string transport(kTransport);
    std::string quoted = "'" + std::string(token) + "'";  // the token is hex digits only
    // The 7 is the length of the placeholder. It has to occur in the transport text, since replace
    // throws when find comes back empty-handed; only the first occurrence is filled in.
    transport.replace(transport.find("@TOKEN@"), 7, quoted);
    return host::channel_script(transport);
}

bool is_call_request(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!uri) return false;
    std::string_view u(uri);
    return u == kCallUri || (u.size() > kCallUri.size() && u.substr(0, kCallUri.size()) == kCallUri &&
                             (u[kCallUri.size()] == '?' || u[kCallUri.size()] == '#'));
}

// Compares the whole address, so unlike a call a cancel with a query does not match.
bool is_cancel_request(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    return uri && std::string_view(uri) == kCancelUri;
}

void receive_cancel(WebKitURISchemeRequest* request, std::string_view token,
                    const std::function<void(std::string_view id)>& cancel) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* sent_token = headers ? soup_message_headers_get_one(headers, "X-Skarvell-Token") : nullptr;
    const char* work = headers ? soup_message_headers_get_one(headers, "X-Skarvell-Work") : nullptr;
    if (!method || std::string_view(method) != "POST") return refuse(request, "Abbruch ohne POST abgelehnt");
    if (!sent_token || !same_token(sent_token, token))
        return refuse(request, "Nachricht einer fremden Seite abgelehnt");
    if (!work || !host::valid_work_id(work)) return refuse(request, "Abbruch ohne gültige Kennung");
    // Runs before the request is answered. The callback returns nothing, so the page gets the same
    // "null" whether or not work with that id was still running.
    cancel(work);
    finish_text(request, 200, "ok", "null", false);
}

// The reason is sent as a quoted JSON string, which the page parses and throws as the call's
// error.
void refuse(WebKitURISchemeRequest* request, std::string_view why) {
    finish_text(request, 400, "err", host::json_quote(why), false);
}

void receive(WebKitURISchemeRequest* request, std::string_view token, bool log, Received done) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* sent_token = headers ? soup_message_headers_get_one(headers, "X-Skarvell-Token") : nullptr;
    const char* cmd = headers ? soup_message_headers_get_one(headers, "X-Skarvell-Call") : nullptr;
    const char* kind = headers ? soup_message_headers_get_one(headers, "X-Skarvell-Args") : nullptr;
    // Tells both sides, the page through the request and the host through done. It uses done by
    // reference, so it may only be called before done is moved into the read state further down.
    auto fail = [&](std::string why) {
        refuse(request, why);
        done(Err{std::move(why)});
    };
    if (!method || std::string_view(method) != "POST") return fail("Aufruf ohne POST abgelehnt");
    if (!sent_token || !same_token(sent_token, token)) return fail("Nachricht einer fremden Seite abgelehnt");
    // The page sends the name percent-encoded. A broken escape makes the decoder return null,
    // which is treated like a missing name; g_free accepts null.
    char* name = cmd ? g_uri_unescape_string(cmd, nullptr) : nullptr;
    if (!name || !*name) {
        g_free(name);
        return fail("Aufruf ohne Befehlsnamen");
    }
    auto r = std::make_unique<BodyRead>();
    r->cmd = name;
    g_free(name);
    // Anything other than "bytes", a missing header included, is read as JSON text.
    r->bytes = kind && std::string_view(kind) == "bytes";
    // An invalid id does not refuse the call; the call just runs without one. The headers cannot
    // be null here, because the token was found in them.
    if (const char* work = soup_message_headers_get_one(headers, "X-Skarvell-Work"))
        if (host::valid_work_id(work)) r->work_id = work;
    r->done = std::move(done);
    r->log = log;
    // BodyRead releases the request in its destructor, so it needs a reference of its own.
    g_object_ref(request);
    r->request = request;
    r->stream = webkit_uri_scheme_request_get_http_body(request);
    if (!r->stream) return complete(std::move(r));
    // The announced length only saves regrowing the buffer. A value such as "12abc" or one above
    // the limit is ignored here, and read_next enforces the limit on the bytes that really arrive.
    if (const char* length = soup_message_headers_get_one(headers, "Content-Length")) {
        char* end = nullptr;
        unsigned long long n = std::strtoull(length, &end, 10);
        if (end && *end == '\0' && n <= kMaxCallBody) {
            if (r->bytes)
                r->data.reserve(n);
            else
                r->text.reserve(n);
        }
    }
    read_next(std::move(r));
}

}  // namespace sk::platform::channel
