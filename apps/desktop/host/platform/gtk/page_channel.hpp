#pragma once
// The page's channel to the host in the desktop window.
//
// Every call is a POST request of the page to skarvell://app/__call, served by the app scheme's
// handler: the arguments travel as the request body (JSON text or raw bytes), the answer as the
// response body, streamed by the web view from the host's own buffer. Nothing of a call becomes a
// script value in the host, and no answer is copied into one string on the main thread, however large
// the plan is; the page reads the body itself, with progress, and can abort it.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "shell/call.hpp"

namespace sk::platform::channel {

// The calls' address; requests for it never reach the bundle's files.
inline constexpr std::string_view kCallUri = "skarvell://app/__call";
// Where the page calls off a call's work: a POST with the token and the work's id as headers.
inline constexpr std::string_view kCancelUri = "skarvell://app/__cancel";

// The largest request body: a large plan document with its images travels in one (the test bridge
// takes the same).
inline constexpr std::size_t kMaxCallBody = 256u * 1024u * 1024u;

// The script injected into the page before its own scripts: the page's channel (window.__SKARVELL__,
// shell/channel_script.hpp) carried over the app scheme. The token is sent with every call and proves
// that the call comes from this script.
std::string page_script(std::string_view token);

bool is_call_request(WebKitURISchemeRequest* request);
bool is_cancel_request(WebKitURISchemeRequest* request);

// Checks a cancel request's token and answers it; `cancel` gets the work's id, which is checked.
void receive_cancel(WebKitURISchemeRequest* request, std::string_view token,
                    const std::function<void(std::string_view id)>& cancel);

// A call whose body has arrived, or why the request was refused (a German text).
using Received = std::function<void(Result<host::Call, std::string>)>;

// Checks the request's token and headers and reads its body in chunks on the main loop, so a large
// body never holds the loop; `done` runs on the main thread. The call's reply answers the request
// from any thread. With `log`, every answer is written to the diagnostics (test runs).
void receive(WebKitURISchemeRequest* request, std::string_view token, bool log, Received done);

// Refuses a request before it became a call.
void refuse(WebKitURISchemeRequest* request, std::string_view why);

}  // namespace sk::platform::channel
