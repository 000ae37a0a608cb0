/*
 * Builds what the served page needs to talk to the bridge: a script with the connection values
 * written in, a security policy that admits it, and the page text with the script inserted. The
 * transport template is filled in first and then handed to channel_script, which adds the part
 * shared with the desktop. The same nonce must go to page_security_policy and inject_script for
 * one response, or the browser refuses to run the inline script. The functions keep no state
 * between calls.
 */
#include "page_script.hpp"

#include <cstddef>

#include "shell/channel_script.hpp"
#include "shell/host_config.hpp"

namespace sk::bridge {
namespace {

// The bridge's carriage of the page's calls: one POST /ipc a call, JSON arguments inside a {cmd, args}
// envelope and answers as {ok} or {err}, and a long poll for the host's events.
constexpr std::string_view kTransport = R"JS(  const token = @TOKEN@;
  let after = @AFTER@;
  const emit = channel({
    post: (cmd, body, work, signal) => {
      const headers = { 'X-Bridge-Token': token };
      if (work) headers['X-Bridge-Work'] = work;
      if (typeof body === 'string') {
        headers['Content-Type'] = 'application/json';
        body = '{"cmd":' + JSON.stringify(cmd) + ',"args":' + body + '}';
      } else {
        headers['Content-Type'] = 'application/octet-stream';
        headers['X-Bridge-Cmd'] = encodeURIComponent(cmd);
      }
      return postTo('/ipc', headers, body, signal);
    },
    cancel: (work) => postTo('/cancel', { 'X-Bridge-Token': token, 'X-Bridge-Work': work }),
    length: (response) => Number(response.headers.get('Content-Length')) || 0,
    isBytes: (response) =>
      response.status === 200 && (response.headers.get('Content-Type') || '').startsWith('application/octet-stream'),
    settle: (response, envelope) => {
      if (response.status === 200 && envelope !== null && typeof envelope === 'object') {
        if (Object.prototype.hasOwnProperty.call(envelope, 'ok')) return envelope.ok;
        if (Object.prototype.hasOwnProperty.call(envelope, 'err')) throw envelope.err;
      }
      throw invalid;
    },
  });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  (async () => {
    for (;;) {
      try {
        const r = await fetch('/events?after=' + after, {
          headers: { 'X-Bridge-Token': token },
          cache: 'no-store',
        });
        if (r.status === 403) return;
        if (r.status !== 200) throw new Error('HTTP ' + r.status);
        const batch = await r.json();
        after = batch.last;
        for (const e of batch.events) emit(e.event, e.payload);
      } catch (e) {
        await pause(250);
      }
    }
  })();
)JS";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive search for an opening tag "<name" followed by '>' or white space.
std::size_t find_tag(std::string_view html, std::string_view name) {
    // The bound leaves room for '<', the name and one character after it. Only the page text is
    // lowered, so name must be given in lower case. The character after the name keeps "<header>"
    // from passing as "<head".
    for (std::size_t i = 0; i + name.size() + 2 <= html.size(); ++i) {
        if (html[i] != '<') continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k) same = lower(html[i + 1 + k]) == name[k];
        if (!same) continue;
        char after = html[i + 1 + name.size()];
        if (after == '>' || after == ' ' || after == '\t' || after == '\n' || after == '\r' || after == '/')
            return i;
    }
    return std::string_view::npos;
}

// The search goes on behind the inserted text, so a replacement that contains the placeholder is
// not expanded again. The placeholder must not be empty, or the loop would not end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

}  // namespace

std::string page_security_policy(std::string_view nonce) {
    std::string csp = sk::host::content_security_policy();
    constexpr std::string_view kScripts = "script-src 'self'";
    auto at = csp.find(kScripts);
    if (at == std::string::npos) return csp;  // no script directive: the page's own files only anyway
    // The nonce becomes one more source of the same directive: with nonce abc, "script-src 'self'"
    // turns into "script-src 'self' 'nonce-abc'", and whatever follows stays as it was.
    csp.insert(at + kScripts.size(), " 'nonce-" + std::string(nonce) + "'");
    return csp;
}

std::string page_script(std::string_view token, std::uint64_t events_after) {
    std::string s(kTransport);
    // The quotes added here make the token a string literal, while the event number goes in bare:
    // token abc and number 5 give token = "abc" and after = 5.
    replace_all(s, "@TOKEN@", "\"" + std::string(token) + "\"");
    replace_all(s, "@AFTER@", std::to_string(events_after));
    return sk::host::channel_script(s);
}

std::string inject_script(std::string_view html, std::string_view script, std::string_view nonce) {
    std::string tag = "<script nonce=\"" + std::string(nonce) + "\">" + std::string(script) + "</script>";
    std::size_t at = 0;
    std::size_t head = find_tag(html, "head");
    std::size_t first_script = find_tag(html, "script");
    if (head != std::string_view::npos && (first_script == std::string_view::npos || head < first_script)) {
        // For "<html><head><title>" the tag starts at 6 and its '>' stands at 11, so the script
        // goes in at 12. A head tag that is never closed puts it at the end of the text.
        auto close = html.find('>', head);
        at = close == std::string_view::npos ? html.size() : close + 1;
    } else if (first_script != std::string_view::npos) {
        // Scripts run in document order, so standing before the first one lets the page's own code
        // find the channel ready.
        at = first_script;
    }
    std::string out;
    out.reserve(html.size() + tag.size());
    out.append(html.substr(0, at));
    out.append(tag);
    out.append(html.substr(at));
    return out;
}

}  // namespace sk::bridge
