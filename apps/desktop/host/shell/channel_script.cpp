/*
 * Holds the page's half of the channel as script text and joins it with the code of one transport.
 * In the page, invoke adds a work id where a caller wants to stop or follow the call; send then
 * encodes the arguments, posts them, reads the body and lets the transport's settle return or
 * throw the parsed value. Raw byte answers skip parsing and settle and come back as an
 * ArrayBuffer. Host events run the other way, through the emit function that channel returns, to
 * the listeners stored under the event's name. Work progress uses those same listeners, filtered
 * by work id.
 */
#include "shell/channel_script.hpp"

namespace sk::host {
namespace {

// The JS delimiter lets the script contain a parenthesis followed by a quote without ending the
// literal. Inside, emit walks a copy of the listener list, because a listener that removes itself
// would otherwise make the loop skip its neighbour. Failures in send are thrown as plain German
// strings, except an aborted call, which throws a DOMException named AbortError so that callers
// can tell it apart. A typed array is sent as just the bytes it views, and an answer that fills
// only part of its buffer is copied before its buffer is returned.
constexpr std::string_view kHead = R"JS((() => {
  'use strict';
  if (window.__SKARVELL__) return;
  // Also for the transports: the rejection of an answer that is not of the host, and a POST that no
  // cache answers.
  const invalid = 'Ungültige Antwort des Hosts';
  const postTo = (url, headers, body, signal) =>
    fetch(url, { method: 'POST', headers, body, cache: 'no-store', signal });
  const describe = (e) => (e && e.message ? e.message : String(e));
  // Defines window.__SKARVELL__ over a transport, whose members carry the calls in its wire format:
  //   post(cmd, body, work, signal): sends one call (body: the arguments as JSON text or as bytes;
  //     work: the call's work id or null) and resolves to the fetch's response;
  //   cancel(work): asks the host to stop a call's work;
  //   length(response): the answer's size as the host announces it, 0 when unknown;
  //   isBytes(response): whether the answer is raw bytes;
  //   settle(response, value): the value of an answer read as JSON, or throws what it rejects with.
  // A call may bring its own reading of a JSON answer's text (options.parse, which may return a
  // promise), so that a large answer can be read in pieces that leave the page answering between them.
  // Returns the function that hands a host event to the page's listeners.
  const channel = (transport) => {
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
    // Reads the answer's body; with a progress callback chunk by chunk, so the page can show how far
    // a large plan has come. Text is then decoded chunk by chunk as well (returned as a string), so
    // that no one long decoding follows the last chunk.
    const readBody = async (response, onProgress, text) => {
      if (typeof onProgress !== 'function' || !response.body) return new Uint8Array(await response.arrayBuffer());
      const total = transport.length(response);
      const reader = response.body.getReader();
      const decoder = text ? new TextDecoder() : null;
      const parts = [];
      let received = 0;
      onProgress(0, total);
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(decoder ? decoder.decode(value, { stream: true }) : value);
        received += value.byteLength;
        onProgress(received, total);
      }
      if (decoder) return parts.join('') + decoder.decode();
      if (parts.length === 1) return parts[0];
      const out = new Uint8Array(received);
      let at = 0;
      for (const p of parts) {
        out.set(p, at);
        at += p.byteLength;
      }
      return out;
    };
    // A call whose caller may stop it or follows its work carries an id of its own beside the call;
    // the host's reports on that work come as the event "skarvell-progress", and aborting the call
    // asks the host to stop the work.
    let works = 0;
    const workId = () => 'w' + Date.now().toString(36) + '-' + (++works).toString(36);
    const invoke = async (cmd, args, options) => {
      const signal = options && options.signal ? options.signal : undefined;
      const onWork = options && typeof options.onWork === 'function' ? options.onWork : null;
      if (!signal && !onWork) return send(cmd, args, options, null);
      const id = workId();
      const off = onWork
        ? listen('skarvell-progress', (p) => {
            if (p && p.work === id) onWork({ stage: p.stage, done: p.done, total: p.total });
          })
        : null;
      const stop = () => transport.cancel(id).catch(() => {});
      if (signal) signal.addEventListener('abort', stop, { once: true });
      try {
        return await send(cmd, args, options, id);
      } finally {
        if (off) off();
        if (signal) signal.removeEventListener('abort', stop);
      }
    };
    const send = async (cmd, args, options, work) => {
      const signal = options && options.signal ? options.signal : undefined;
      let body;
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        body = args instanceof ArrayBuffer ? args : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      } else {
        let text;
        try {
          text = JSON.stringify(args === undefined ? {} : args);
        } catch (e) {
          throw 'Argumente nicht als JSON darstellbar: ' + describe(e);
        }
        body = text === undefined ? 'null' : text;
      }
      let response;
      let answer;
      try {
        response = await transport.post(String(cmd), body, work, signal);
        answer = await readBody(response, options && options.onProgress, !transport.isBytes(response));
      } catch (e) {
        if (signal && signal.aborted) throw new DOMException('Abgebrochen', 'AbortError');
        throw 'Verbindung zum Host fehlgeschlagen: ' + describe(e);
      }
      if (transport.isBytes(response)) {
        return answer.byteOffset === 0 && answer.byteLength === answer.buffer.byteLength
          ? answer.buffer : answer.slice().buffer;
      }
      const parse = options && typeof options.parse === 'function' ? options.parse : JSON.parse;
      let value;
      try {
        value = await parse(typeof answer === 'string' ? answer : new TextDecoder().decode(answer));
      } catch (e) {
        throw invalid;
      }
      return transport.settle(response, value);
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
    return emit;
  };
)JS";

// Closes and calls the function opened in kHead. Since the transport's code sits between the two,
// it runs inside that function: it sees channel, postTo, describe and invalid, and the early
// return for a page that already has its channel skips the transport as well.
constexpr std::string_view kTail = "})();\n";

}  // namespace

// The transport text is pasted in unchecked and unescaped, so it must be complete statements. If
// it ends in a line comment, it needs a final line break, or the closing text of kTail would
// become part of that comment. Without a call of channel in it, window.__SKARVELL__ is never
// defined.
std::string channel_script(std::string_view transport) {
    std::string out;
    // The three sizes add up to the exact length, so the appends below need no further allocation.
    out.reserve(kHead.size() + transport.size() + kTail.size());
    // The order matters: channel is a const of the head, and the transport can call it only after
    // its definition has run.
    out.append(kHead).append(transport).append(kTail);
    return out;
}

}  // namespace sk::host
