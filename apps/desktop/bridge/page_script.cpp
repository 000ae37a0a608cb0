#include "page_script.hpp"

#include <cstddef>

#include "shell/host_config.hpp"

namespace sk::bridge {
namespace {

// The same members and the same reply forms as the desktop web view's script; only the carriage
// differs (one POST /ipc with an envelope instead of the app scheme's call requests, a long poll for
// events).
constexpr std::string_view kScript = R"JS((() => {
  'use strict';
  if (window.__SKARVELL__) return;
  const token = @TOKEN@;
  let after = @AFTER@;
  const handlers = new Map();
  const emit = (event, payload) => {
    const list = handlers.get(event);
    if (!list) return;
    for (const entry of [...list]) {
      try {
        entry.fn(payload);
      } catch (e) {
        console.error(e);
      }
    }
  };
  const describe = (e) => (e && e.message ? e.message : String(e));
  // Reads the answer's body; with a progress callback chunk by chunk, as the desktop's script does.
  const readText = async (r, onProgress) => {
    if (typeof onProgress !== 'function' || !r.body) return r.text();
    const total = Number(r.headers.get('Content-Length')) || 0;
    const reader = r.body.getReader();
    const decoder = new TextDecoder();
    let text = '';
    let received = 0;
    onProgress(0, total);
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      received += value.byteLength;
      text += decoder.decode(value, { stream: true });
      onProgress(received, total);
    }
    return text + decoder.decode();
  };
  // A call whose caller may stop it or follows its work carries an id of its own beside the call;
  // the host's reports on that work come as the event "skarvell-progress", and aborting the call
  // asks the host to stop the work.
  let works = 0;
  const workId = () => 'w' + Date.now().toString(36) + '-' + (++works).toString(36);
  const cancelWork = (id) =>
    fetch('/cancel', {
      method: 'POST',
      headers: { 'X-Bridge-Token': token, 'X-Bridge-Work': id },
      cache: 'no-store',
    }).catch(() => {});
  const invoke = async (cmd, args, options) => {
    const signal = options && options.signal ? options.signal : undefined;
    const onWork = options && typeof options.onWork === 'function' ? options.onWork : null;
    if (!signal && !onWork) return send(cmd, args, options, {});
    const id = workId();
    const off = onWork
      ? listen('skarvell-progress', (p) => {
          if (p && p.work === id) onWork({ stage: p.stage, done: p.done, total: p.total });
        })
      : null;
    const stop = () => cancelWork(id);
    if (signal) signal.addEventListener('abort', stop, { once: true });
    try {
      return await send(cmd, args, options, { 'X-Bridge-Work': id });
    } finally {
      if (off) off();
      if (signal) signal.removeEventListener('abort', stop);
    }
  };
  const send = async (cmd, args, options, extra) => {
    const signal = options && options.signal ? options.signal : undefined;
    const onProgress = options && options.onProgress;
    const headers = { 'X-Bridge-Token': token, ...extra };
    let body;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      headers['Content-Type'] = 'application/octet-stream';
      headers['X-Bridge-Cmd'] = encodeURIComponent(String(cmd));
      body = args instanceof ArrayBuffer ? args : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    } else {
      let text;
      try {
        text = JSON.stringify(args === undefined ? {} : args);
      } catch (e) {
        throw 'Argumente nicht als JSON darstellbar: ' + describe(e);
      }
      headers['Content-Type'] = 'application/json';
      body = '{"cmd":' + JSON.stringify(String(cmd)) + ',"args":' + (text === undefined ? 'null' : text) + '}';
    }
    let r;
    let text;
    try {
      r = await fetch('/ipc', { method: 'POST', headers, body, cache: 'no-store', signal });
      const type = r.headers.get('Content-Type') || '';
      if (r.status === 200 && type.startsWith('application/octet-stream')) return await r.arrayBuffer();
      text = await readText(r, onProgress);
    } catch (e) {
      if (signal && signal.aborted) throw new DOMException('Abgebrochen', 'AbortError');
      throw 'Verbindung zum Host fehlgeschlagen: ' + describe(e);
    }
    let envelope;
    try {
      envelope = JSON.parse(text);
    } catch (e) {
      throw 'Ungültige Antwort des Hosts';
    }
    if (r.status === 200 && envelope !== null && typeof envelope === 'object') {
      if (Object.prototype.hasOwnProperty.call(envelope, 'ok')) return envelope.ok;
      if (Object.prototype.hasOwnProperty.call(envelope, 'err')) throw envelope.err;
    }
    throw 'Ungültige Antwort des Hosts';
  };
  const listen = (event, handler) => {
    const entry = { fn: handler };
    if (!handlers.has(event)) handlers.set(event, []);
    handlers.get(event).push(entry);
    return () => {
      const list = handlers.get(event);
      if (!list) return;
      const i = list.indexOf(entry);
      if (i >= 0) list.splice(i, 1);
      if (list.length === 0) handlers.delete(event);
    };
  };
  Object.defineProperty(window, '__SKARVELL__', {
    value: Object.freeze({ invoke, listen, __emit: emit }),
    writable: false,
    configurable: false,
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
})();
)JS";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive search for an opening tag "<name" followed by '>' or white space.
std::size_t find_tag(std::string_view html, std::string_view name) {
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
    csp.insert(at + kScripts.size(), " 'nonce-" + std::string(nonce) + "'");
    return csp;
}

std::string page_script(std::string_view token, std::uint64_t events_after) {
    std::string s(kScript);
    replace_all(s, "@TOKEN@", "\"" + std::string(token) + "\"");
    replace_all(s, "@AFTER@", std::to_string(events_after));
    return s;
}

std::string inject_script(std::string_view html, std::string_view script, std::string_view nonce) {
    std::string tag = "<script nonce=\"" + std::string(nonce) + "\">" + std::string(script) + "</script>";
    std::size_t at = 0;
    std::size_t head = find_tag(html, "head");
    std::size_t first_script = find_tag(html, "script");
    if (head != std::string_view::npos && (first_script == std::string_view::npos || head < first_script)) {
        auto close = html.find('>', head);
        at = close == std::string_view::npos ? html.size() : close + 1;
    } else if (first_script != std::string_view::npos) {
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
