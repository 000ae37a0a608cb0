/*
 * Supplies the JavaScript that a test run evaluates inside the program's page, choosing between
 * two scripts by the environment variable SKARVELL_TEST_PROBE. Without a step list the page checks
 * its own policy and the call channel; with a list after "plan:" it drives the plan editor with
 * synthetic input events and times the response. Both scripts answer through window.__SKARVELL__,
 * mainly as shell:test.report calls carrying a name, a verdict and a detail text, so that object
 * must exist before either runs. The C++ part only chooses the script and builds the step list;
 * the measuring goes on in the page after the evaluation has returned.
 */
#include "platform/gtk/plan_probe.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

namespace sk::platform::test_probe {

namespace {

// Test runs only: checks of the page policy and the channel made from inside the page, each reported
// back as one diagnostic line.
constexpr const char* kChannelChecks = R"JS((async () => {
  const h = window.__SKARVELL__;
  const report = (name, ok, detail) =>
    h.invoke('shell:test.report', { name, ok: !!ok, detail: String(detail === undefined ? '' : detail) });
  const settle = async (p) => {
    try {
      return { rejected: false, value: await p };
    } catch (e) {
      return { rejected: true, value: e };
    }
  };
  const pause = (ms) => new Promise((res) => setTimeout(res, ms));
  let r;
  try {
    // The first view's heading, drawn: its text and where it stands in the page, so that the smoke
    // test can look for it in the window's screenshot.
    let heading = null;
    for (let i = 0; i < 150 && !heading; i++) {
      const e = document.querySelector('h1');
      if (e && e.getBoundingClientRect().width > 0) heading = e;
      else await pause(100);
    }
    if (heading) await new Promise((res) => requestAnimationFrame(() => requestAnimationFrame(res)));
    const box = heading ? heading.getBoundingClientRect() : null;
    await report('heading-shown', heading !== null,
                 box ? `${heading.textContent}@${Math.round(box.x)},${Math.round(box.y)},` +
                       `${Math.ceil(box.width)}x${Math.ceil(box.height)}` : 'keine Überschrift');

    r = await settle(h.invoke('no_such_command', {}));
    await report('unknown-command-rejected', r.rejected && r.value === 'Command no_such_command not found',
                 JSON.stringify(r.value));

    window.__inlineRan = false;
    const s = document.createElement('script');
    s.textContent = 'window.__inlineRan = true;';
    document.head.appendChild(s);
    await pause(100);
    await report('inline-script-blocked', window.__inlineRan === false, '');

    let violation = null;
    document.addEventListener('securitypolicyviolation', (e) => {
      violation = e.violatedDirective + ' ' + e.blockedURI;
    });
    r = await settle(fetch('https://example.org/probe'));
    await pause(100);
    await report('other-origin-blocked', r.rejected && violation !== null && violation.startsWith('connect-src'),
                 violation);

    for (const op of ['shell:process.exit', 'shell:process.restart', 'shell:opener.open_url',
                      'shell:updater.check', 'shell:window.set_size', 'shell:window.set_position',
                      'shell:window.hide', 'shell:window.close']) {
      r = await settle(h.invoke(op, {}));
      await report('refused ' + op, r.rejected && typeof r.value === 'string', JSON.stringify(r.value));
    }

    r = await settle(h.invoke('shell:app.version', {}));
    await report('app-version', !r.rejected && r.value === '0.11.0', JSON.stringify(r.value));

    const got = new Promise((res) => {
      const off = h.listen('test:ping', (p) => {
        off();
        res(p);
      });
    });
    await h.invoke('shell:test.emit_from_worker', { event: 'test:ping', payload: { n: 1, text: 'ä"</script>' } });
    const p = await Promise.race([got, pause(5000).then(() => 'timeout')]);
    await report('worker-event-delivered', p && p.n === 1 && p.text === 'ä"</script>', JSON.stringify(p));

    const img = new Image();
    const loaded = new Promise((res) => {
      img.onload = () => res(true);
      img.onerror = () => res(false);
    });
    img.src = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';
    await report('data-image-shown', await loaded, '');

    const gif = Uint8Array.from(atob('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7'), (ch) => ch.charCodeAt(0));
    const blobImg = new Image();
    const blobLoaded = new Promise((res) => {
      blobImg.onload = () => res(true);
      blobImg.onerror = () => res(false);
    });
    blobImg.src = URL.createObjectURL(new Blob([gif], { type: 'image/gif' }));
    await report('object-address-image-shown', await blobLoaded, '');

    const styled = document.createElement('div');
    styled.style.width = '123px';
    document.body.appendChild(styled);
    await report('inline-style-applies', styled.getBoundingClientRect().width === 123, styled.getBoundingClientRect().width);
    styled.remove();

    const workerAnswer = await new Promise((res) => {
      try {
        const url = URL.createObjectURL(new Blob(['onmessage = (e) => postMessage(e.data * 2);'], { type: 'text/javascript' }));
        const w = new Worker(url);
        w.onmessage = (e) => res(e.data);
        w.onerror = (e) => res('error ' + (e.message || ''));
        w.postMessage(21);
        setTimeout(() => res('timeout'), 3000);
      } catch (e) {
        res('refused ' + e);
      }
    });
    await report('object-address-worker-runs', workerAnswer === 42, workerAnswer);

    const link = document.createElement('a');
    link.href = 'https://example.org/hilfe';
    document.body.appendChild(link);
    link.click();
    link.remove();
    await pause(300);
    await report('link-leaves-page-alone', location.href.startsWith('skarvell://app/'), location.href);

    const bytes = await settle(h.invoke('shell:test.echo_bytes', new Uint8Array([1, 2, 250])));
    await report('bytes-round-trip', !bytes.rejected && bytes.value instanceof ArrayBuffer &&
                 Array.from(new Uint8Array(bytes.value)).join(',') === '1,2,250',
                 Object.prototype.toString.call(bytes.value) + ' ' + JSON.stringify(bytes.value));

    // Not 'dark': the page follows the window's colour scheme and would answer with a theme of its own.
    for (const [op, args] of [['shell:window.set_title', { title: 'Skarvell' }],
                              ['shell:window.set_theme', { theme: 'light' }],
                              ['shell:window.set_theme', { theme: null }]]) {
      r = await settle(h.invoke(op, args));
      await report('granted ' + op + ' ' + JSON.stringify(args), !r.rejected && r.value === null, JSON.stringify(r.value));
    }
    r = await settle(h.invoke('shell:window.set_theme', { theme: 'blau' }));
    await report('theme checked', r.rejected && typeof r.value === 'string', JSON.stringify(r.value));


    // A call that does not carry the injected script's token is refused before it reaches a command.
    for (const [what, init] of [
      ['without token', { method: 'POST', headers: { 'X-Skarvell-Call': 'recent_files' }, body: '{}' }],
      ['wrong token', { method: 'POST', headers: { 'X-Skarvell-Call': 'recent_files', 'X-Skarvell-Token': 'x' }, body: '{}' }],
      ['not posted', { method: 'GET' }],
    ]) {
      const answer = await settle(fetch('skarvell://app/__call', init).then(async (res) => [res.status, await res.text()]));
      await report('call refused ' + what, !answer.rejected && answer.value[0] === 400, JSON.stringify(answer.value));
    }

    // Large answers one after the other, as opening and saving big plans makes them.
    let bigOk = 0;
    let bigDetail = '';
    for (let i = 0; i < 50; i++) {
      const mb = 5 + (i * 45) / 49;
      const big = await settle(h.invoke('shell:test.big_reply', { mb }));
      const want = Math.floor(mb * 1024 * 1024);
      if (!big.rejected && typeof big.value === 'string' && big.value.length === want &&
          big.value.charCodeAt(want - 1) === 97 + ((want - 1) % 26)) {
        bigOk++;
      } else if (!bigDetail) {
        bigDetail = `#${i}: ` + (big.rejected ? JSON.stringify(big.value) : typeof big.value);
      }
    }
    await report('large-answers-arrive', bigOk === 50, `${bigOk}/50 ${bigDetail}`);

    const opened = window.open('https://example.org/');
    await report('window-open-refused', opened === null, String(opened));
    location.href = 'https://example.org/elsewhere';
    await pause(500);
    await report('navigation-away-blocked', location.href.startsWith('skarvell://app/'), location.href);
  } catch (e) {
    await report('probe-ran', false, e && e.message ? e.message : String(e));
  }
  // Answered once the window's size was checked and the screenshot taken.
  await h.invoke('shell:test.done', {});
  // The page's start asks for the start-up action once it has what it needs before; when it has
  // not asked by now, the check asks in its place.
  if (!(await h.invoke('shell:test.startup_action_taken', {}))) {
    r = await settle(h.invoke('take_startup_action', {}));
    await report('startup-action-answered', !r.rejected, JSON.stringify(r.value));
  }
  // Last, since the page's own close flow may end the program: the user closes the window.
  await h.invoke('shell:window.listen_close', {});
  const closing = new Promise((res) => {
    const off = h.listen('shell:close-requested', (p) => {
      off();
      res({ payload: p });
    });
  });
  await h.invoke('shell:test.request_close', {});
  const c = await Promise.race([closing, pause(5000).then(() => 'timeout')]);
  await report('close-request-reaches-page', c !== 'timeout' && c.payload === null, JSON.stringify(c));
  await h.invoke('shell:test.finish', {});
})();
true;
)JS";

// Times are taken to the second animation frame after the change: the first runs before the
// browser paints what the change made, the second after that picture is on screen. That is how long
// one change takes to show, never less than two frames; how smooth a gesture runs is told apart, by
// the intervals between frames while one event comes per frame. A pan or zoom step is timed to the
// sharp picture of the new view, not to the old picture shifted that shows first.
constexpr const char* kPlanProbe = R"JS((async () => {
  const h = window.__SKARVELL__;
  const report = (name, ok, detail) =>
    h.invoke('shell:test.report', { name, ok: !!ok, detail: String(detail === undefined ? '' : detail) });
  const pause = (ms) => new Promise((res) => setTimeout(res, ms));
  // How long the page was frozen: a timer every few milliseconds and every animation frame, each
  // stamped; a stretch without a timer is one in which no input could have been answered, one without
  // a frame one in which the window showed nothing new. Stretches over 20 ms are kept (epoch ms).
  // The watch ends once the plan is reported painted: a page never idle keeps garbage the engine
  // would collect while idle, and the memory taken afterwards would be the watch's, not the user's.
  const stalls = { task: [], frame: [], since: Date.now(), on: true };
  {
    const keep = (list, from, to) => { if (to - from > 20) list.push([performance.timeOrigin + from, to - from]); };
    let task = performance.now();
    const onTask = () => { const now = performance.now(); keep(stalls.task, task, now); task = now; if (stalls.on) setTimeout(onTask, 4); };
    setTimeout(onTask, 4);
    let shown = performance.now();
    const onFrame = (now) => { keep(stalls.frame, shown, now); shown = now; if (stalls.on) requestAnimationFrame(onFrame); };
    requestAnimationFrame(onFrame);
  }
  const stallText = (list) => list.map(([at, len]) => `${Math.round(at)}:${Math.round(len)}`).join(',') || '-';
  // The page's own marks of how far an open has come (epoch ms).
  const marks = () => performance.getEntriesByType('mark').filter((m) => m.name.startsWith('sk:'))
    .map((m) => `${m.name.slice(3)}:${Math.round(performance.timeOrigin + m.startTime)}`).join(',') || '-';
  const frame = () => new Promise((res) => requestAnimationFrame(() => requestAnimationFrame(res)));
  // What the change queued runs first (React renders in a task of its own), then the frame.
  const settled = () => pause(0).then(frame);
  const until = async (cond, ms) => {
    const end = performance.now() + ms;
    while (!cond()) {
      if (performance.now() > end) return false;
      await pause(10);
    }
    return true;
  };
  const $ = (sel) => document.querySelector(sel);
  const seen = () => (document.body ? document.body.innerText.replace(/\s+/g, ' ').slice(0, 160) : '');
  // The editor shows the plan: its title is set and the resting drawing is in the page (as SVG
  // elements, or a canvas that a painter fills).
  const drawing = () => $('.ws-canvas-rest');
  // Where the drawing shows: the drawing area's box (a painted bitmap may reach beyond it).
  const area = () => $('.ws-canvas') || drawing();
  // A canvas still waiting for a picture to be decoded says so with aria-busy: the plan counts as
  // drawn once its pictures are.
  const planDrawn = () => $('[data-testid="plan-title"]') !== null && drawing() !== null &&
                          drawing().getAttribute('aria-busy') !== 'true';
  const dirty = () => $('.ws-dirty') !== null;
  const key = (k, mods = {}) => {
    for (const type of ['keydown', 'keyup'])
      window.dispatchEvent(new KeyboardEvent(type, { key: k, ctrlKey: !!mods.ctrl, shiftKey: !!mods.shift,
                                                     bubbles: true, cancelable: true }));
  };
  const timed = async (act, done) => {
    const t0 = performance.now();
    act();
    if (done && !(await until(done, 300000))) return -1;
    await settled();
    return performance.now() - t0;
  };
  const centre = () => {
    const r = area().getBoundingClientRect();
    const x = r.left + r.width / 2, y = r.top + r.height / 2;
    return { x, y, target: $('.ws-canvas-live') || document.elementFromPoint(x, y) || drawing() };
  };
  // A gesture as the system delivers it: one event per animation frame. Answers the intervals
  // between consecutive frames while it lasts, and the longest interval of the rest that follows
  // (the picture is refined then; a long one would hold up the next gesture).
  const perFrame = async (act, n, restMs = 600) => {
    const stamps = [];
    await new Promise((res) => {
      let i = 0;
      const tick = () => {
        stamps.push(performance.now());
        if (i === n) return res();
        act(i++);
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    const rest = [stamps[stamps.length - 1]];
    const end = rest[0] + restMs;
    await new Promise((res) => {
      const tick = () => {
        rest.push(performance.now());
        if (performance.now() >= end) return res();
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    const gaps = (xs) => xs.slice(1).map((t, k) => t - xs[k]);
    return { frames: gaps(stamps), rest: Math.max(...gaps(rest)) };
  };
  // The resting picture: the canvas bitmap painted for the view shown. A moved view first shows the
  // old bitmap shifted and scaled by a CSS transform; that is not the sharp picture yet.
  const sharp = () => {
    const c = $('canvas.ws-canvas-rest');
    return c !== null && (c.style.transform === '' || c.style.transform === 'none') &&
           c.getAttribute('aria-busy') !== 'true';
  };
  // Frames until the sharp picture is there, then the frame that shows it; -1 when it never comes.
  const untilSharp = (ms = 60000) => new Promise((res) => {
    const end = performance.now() + ms;
    const tick = () => {
      if (sharp()) return res(true);
      if (performance.now() > end) return res(false);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }).then((ok) => (ok ? frame().then(() => true) : false));
  const timedSharp = async (act) => {
    const t0 = performance.now();
    act();
    await pause(0);
    return (await untilSharp()) ? performance.now() - t0 : -1;
  };
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const ms = (v) => v.toFixed(1);

  // Each step names what it measures; a measurement added later is one more entry.
  const steps = {
    async start() {
      const ok = await until(() => { const e = $('h1'); return e && e.getBoundingClientRect().width > 0; }, 120000);
      await frame();
      await report('start-painted', ok, `at=${Date.now()} load=${ms(performance.now())}`);
    },
    async painted() {
      // The first painting may find a picture not yet decoded: then it is waited for as well.
      let ok = false;
      for (let i = 0; i < 100; i++) {
        ok = await until(planDrawn, 900000);
        if (!ok) break;
        await frame();
        if (planDrawn()) break;
      }
      stalls.on = false;
      if (!ok) return report('plan-painted', false, seen());
      const nodes = drawing().getElementsByTagName('*').length;
      const b = area().getBoundingClientRect();
      await report('plan-painted', true, `at=${Date.now()} load=${ms(performance.now())} nodes=${nodes} ` +
                   `box=${Math.round(b.x)},${Math.round(b.y)},${Math.floor(b.width)}x${Math.floor(b.height)} ` +
                   `watched=${stalls.since} stalls=${stallText(stalls.task)} frames=${stallText(stalls.frame)} ` +
                   `marks=${marks()}`);
      // Pictures shown from their reductions: the plan takes input once their bytes are in.
      await until(() => $('[data-testid="pictures-arriving"]') === null, 300000);
    },
    async edit() {
      key('a', { ctrl: true });
      await settled();
      const t = await timed(() => key('ArrowRight'), dirty);
      await report('edited', t >= 0, `ms=${ms(t)}`);
    },
    async save() {
      const t = await timed(() => key('s', { ctrl: true }), () => !dirty());
      await report('saved', t >= 0, t >= 0 ? `ms=${ms(t)}` : seen());
    },
    async idle() {
      const times = [];
      for (let i = 0; i < 10; i++) times.push(await timed(() => {}));
      await report('idle', true, `median=${ms(median(times))} max=${ms(Math.max(...times))}`);
    },
    async band() {
      // A crossing band, drawn leftwards over the middle of the drawing: every entity it touches is
      // selected, a dense plan's many.
      const capture = Element.prototype.setPointerCapture;
      Element.prototype.setPointerCapture = () => {};
      const b = ($('.ws-canvas-live') || area()).getBoundingClientRect();
      const x0 = b.left + b.width * 0.5, y0 = b.top + b.height * 0.35;
      const x1 = b.left + b.width * 0.3, y1 = b.top + b.height * 0.55;
      const target = $('.ws-canvas-live') || document.elementFromPoint(x0, y0) || drawing();
      const ev = (type, x, y, buttons) => new PointerEvent(type, { pointerId: 1, pointerType: 'mouse', isPrimary: true,
        button: 0, buttons, clientX: x, clientY: y, bubbles: true, cancelable: true, detail: 1 });
      let t;
      try {
        target.dispatchEvent(ev('pointerdown', x0, y0, 1));
        for (let i = 1; i <= 4; i++) target.dispatchEvent(ev('pointermove', x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, 1));
        t = await timed(() => target.dispatchEvent(ev('pointerup', x1, y1, 0)));
      } finally {
        Element.prototype.setPointerCapture = capture;
      }
      const chosen = /(\d+) ausgewählt/.exec(document.body.innerText);
      await report('band', true, `ms=${ms(t)} selected=${chosen ? chosen[1] : 0}`);
    },
    async hover() {
      // The first pointer over the drawing after it is painted: what it hits is looked up.
      const c = centre();
      const t = await timed(() => c.target.dispatchEvent(new PointerEvent('pointermove', { pointerId: 1,
        pointerType: 'mouse', isPrimary: true, buttons: 0, clientX: c.x, clientY: c.y, bubbles: true })));
      await report('hover', true, `ms=${ms(t)}`);
    },
    async selectall() {
      // From a window at rest: a repaint in slices that the step before left under way is waited
      // for first, and told apart, since it holds up any frame.
      const w0 = performance.now();
      await until(() => drawing().getAttribute('aria-busy') !== 'true', 300000);
      await frame();
      const waited = performance.now() - w0;
      const t = await timed(() => key('a', { ctrl: true }));
      await report('selectall', true, `ms=${ms(t)} waited=${ms(waited)}`);
    },
    async nudge() {
      const t = await timed(() => key('ArrowRight'));
      await report('nudge', true, `ms=${ms(t)}`);
    },
    async undo() {
      const t = await timed(() => key('z', { ctrl: true }));
      await report('undo', true, `ms=${ms(t)}`);
    },
    // The same, several times over: the first step after a selection runs code the script engine
    // has not yet compiled for it, the ones after show what a user nudging on meets.
    async nudges() {
      const times = [];
      for (let i = 0; i < 7; i++) times.push(await timed(() => key(i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft')));
      await report('nudges', true, `first=${ms(times[0])} median=${ms(median(times.slice(1)))} ` +
                   `max=${ms(Math.max(...times.slice(1)))}`);
    },
    async undos() {
      const times = [];
      for (let i = 0; i < 7; i++) times.push(await timed(() => key('z', { ctrl: true })));
      await report('undos', true, `first=${ms(times[0])} median=${ms(median(times.slice(1)))} ` +
                   `max=${ms(Math.max(...times.slice(1)))}`);
    },
    // One entity in the middle of the page, picked by a click, nudged with an arrow key and the nudge
    // undone; seven times over (an undo drops the selection). Each is timed to the frame that
    // shows it painted (a repaint in slices is waited for too).
    async single() {
      const capture = Element.prototype.setPointerCapture;
      Element.prototype.setPointerCapture = () => {};
      const b = ($('.ws-canvas-live') || area()).getBoundingClientRect();
      const target = $('.ws-canvas-live') || drawing();
      const ev = (type, x, y, buttons) => new PointerEvent(type, { pointerId: 1, pointerType: 'mouse', isPrimary: true,
        button: 0, buttons, clientX: x, clientY: y, bubbles: true, cancelable: true, detail: 1 });
      const count = () => {
        const m = /(\d+) ausgewählt/.exec(document.body.innerText);
        return m ? Number(m[1]) : 0;
      };
      const shown = async () => {
        await settled();
        if (drawing().getAttribute('aria-busy') === 'true') {
          await until(() => drawing().getAttribute('aria-busy') !== 'true', 300000);
          await frame();
        }
      };
      const click = async (x, y) => {
        target.dispatchEvent(ev('pointerdown', x, y, 1));
        target.dispatchEvent(ev('pointerup', x, y, 0));
        await settled();
        return count() === 1;
      };
      // The middle of the drawing, or the nearest point of a small spiral around it where it is empty.
      const spots = [];
      for (let r = 0; r < 12; r++)
        for (let k = 0; k < Math.max(1, 8 * r); k++) {
          const a = (2 * Math.PI * k) / Math.max(1, 8 * r);
          spots.push([b.left + b.width / 2 + 6 * r * Math.cos(a), b.top + b.height / 2 + 6 * r * Math.sin(a)]);
        }
      const nudges = [];
      const undos = [];
      let spot = null;
      try {
        for (const s of spots)
          if (await click(s[0], s[1])) {
            spot = s;
            break;
          }
        for (let i = 0; spot && i < 7; i++) {
          if (i > 0 && !(await click(spot[0], spot[1]))) break;
          const t0 = performance.now();
          key('ArrowRight');
          await shown();
          nudges.push(performance.now() - t0);
          const t1 = performance.now();
          key('z', { ctrl: true });
          await shown();
          undos.push(performance.now() - t1);
        }
      } finally {
        Element.prototype.setPointerCapture = capture;
      }
      const line = (xs) => xs.length < 2 ? 'none' :
        `first=${ms(xs[0])} median=${ms(median(xs.slice(1)))} max=${ms(Math.max(...xs.slice(1)))}`;
      await report('single-nudge', nudges.length === 7, line(nudges));
      await report('single-undo', undos.length === 7, line(undos));
    },
    async zoom() {
      const wheel = (i) => {
        const c = centre();
        c.target.dispatchEvent(new WheelEvent('wheel', {
          deltaY: i < 10 ? -100 : 100, clientX: c.x, clientY: c.y, bubbles: true, cancelable: true }));
      };
      // Each step timed to the sharp picture; then twenty steps one per frame, and the time from
      // the last of them to the sharp picture.
      const times = [];
      for (let i = 0; i < 20; i++) times.push(await timedSharp(() => wheel(i)));
      await pause(400);
      const f = await perFrame(wheel, 20, 0);
      const t0 = performance.now();
      const back = (await untilSharp()) ? performance.now() - t0 : -1;
      f.rest = (await perFrame(() => {}, 0)).rest;
      await report('zoom', true, `median=${ms(median(times))} max=${ms(Math.max(...times))} ` +
                   `frame=${ms(median(f.frames))} framemax=${ms(Math.max(...f.frames))} sharp=${ms(back)} rest=${ms(f.rest)}`);
    },
    async pan() {
      // A drag with the middle button. Dispatched pointers are not the system's, so they cannot be
      // captured; capturing is left out while the drag lasts.
      const capture = Element.prototype.setPointerCapture;
      Element.prototype.setPointerCapture = () => {};
      const c = centre();
      const ev = (type, x, y, buttons) => new PointerEvent(type, { pointerId: 1, pointerType: 'mouse', isPrimary: true,
        button: 1, buttons, clientX: x, clientY: y, bubbles: true, cancelable: true });
      const times = [];
      let f;
      try {
        c.target.dispatchEvent(ev('pointerdown', c.x, c.y, 4));
        for (let i = 1; i <= 20; i++)
          times.push(await timedSharp(() => c.target.dispatchEvent(ev('pointermove', c.x + 12 * i, c.y + 6 * i, 4))));
        c.target.dispatchEvent(ev('pointerup', c.x + 240, c.y + 120, 0));
        // The same drag back, one move per frame.
        await pause(400);
        const d = centre();
        d.target.dispatchEvent(ev('pointerdown', d.x, d.y, 4));
        f = await perFrame((i) => d.target.dispatchEvent(ev('pointermove', d.x - 12 * (i + 1), d.y - 6 * (i + 1), 4)), 20, 0);
        d.target.dispatchEvent(ev('pointerup', d.x - 240, d.y - 120, 0));
        const t0 = performance.now();
        f.sharp = (await untilSharp()) ? performance.now() - t0 : -1;
        f.rest = (await perFrame(() => {}, 0)).rest;
      } finally {
        Element.prototype.setPointerCapture = capture;
      }
      await report('pan', true, `median=${ms(median(times))} max=${ms(Math.max(...times))} ` +
                   `frame=${ms(median(f.frames))} framemax=${ms(Math.max(...f.frames))} sharp=${ms(f.sharp)} rest=${ms(f.rest)}`);
    },
    // The page as printed: Export, PDF…; the save dialog answers the file the test run named
    // (SKARVELL_TEST_SAVE_AS), and the notice that says it is written is closed again.
    async exportpdf() {
      const named = (sel, text) => [...document.querySelectorAll(sel)].find((e) => e.textContent.trim().startsWith(text));
      const menu = named('button', 'Export');
      if (!menu) return report('exported', false, 'kein Menü Export');
      menu.click();
      await settled();
      const entry = named('[role="menuitem"]', 'PDF');
      if (!entry) return report('exported', false, 'kein Eintrag PDF');
      entry.click();
      const ok = await until(() => $('.toast') !== null, 300000);
      const text = ok ? $('.toast').innerText.replace(/\s+/g, ' ') : seen();
      const close = $('[aria-label="Hinweis schließen"]');
      if (close) close.click();
      await settled();
      await report('exported', ok && text.includes('Exportiert: '), text.slice(0, 300));
    },
    async sheet() {
      const b = $('.ws-whole-sheet');
      if (b) b.click();
      await settled();
      await report('sheet', b !== null, b ? '' : 'keine Schaltfläche Ganzes Blatt');
    },
    async detail() {
      // Ten wheel steps in at the drawing's middle: 1.15^10, about four times the whole sheet.
      for (let i = 0; i < 10; i++) {
        const c = centre();
        c.target.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, clientX: c.x, clientY: c.y,
                                                         bubbles: true, cancelable: true }));
        await settled();
      }
      await report('detail', true, '');
    },
    // The resting picture and where the sheet lies in it, for a screenshot after the steps: what
    // the window lays over the drawing is hidden, and the bitmap is waited for until it no longer
    // changes (it is painted anew in pieces once the view rests).
    async view() {
      for (const e of document.querySelectorAll('.ws-whole-sheet, .ws-ruler, .ws-ruler-corner, .toast'))
        e.style.visibility = 'hidden';
      const sum = () => {
        const c = $('canvas.ws-canvas-rest');
        if (!c || c.width === 0 || c.height === 0) return 'none';
        const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let h = 0;
        for (let i = 0; i < px.length; i += 28) h = (h * 31 + px[i] + 7 * px[i + 1] + 13 * px[i + 2]) >>> 0;
        return `${c.width}x${c.height}:${h}`;
      };
      let last = '', same = 0;
      const end = performance.now() + 120000;
      while (same < 3 && performance.now() < end) {
        await pause(250);
        await frame();
        const now = planDrawn() ? sum() : 'busy';
        same = now === last && now !== 'busy' ? same + 1 : 0;
        last = now;
      }
      const live = $('.ws-canvas-live');
      const b = live.getBoundingClientRect();
      await report('view', same >= 3, `viewbox=${live.getAttribute('viewBox').split(/\s+/).join(',')} ` +
                   `box=${b.x},${b.y},${b.width},${b.height} dpr=${window.devicePixelRatio}`);
    },
  };

  try {
    for (const name of SK_PROBE_STEPS) {
      if (!steps[name]) {
        await report('step ' + name, false, 'unbekannter Schritt');
        continue;
      }
      await steps[name]();
    }
  } catch (e) {
    await report('plan-probe-ran', false, e && e.message ? e.message : String(e));
  }
  await report('steps-done', true, '');
})();
true;
)JS";

}  // namespace

// A constant that does not look at the environment: it says nothing about whether
// SKARVELL_TEST_PROBE is set or which script page_script() would hand out.
bool built() { return true; }

// Returns one of two texts, never null. Both live in static storage, the channel checks as a
// literal and the plan probe as a string built on the first call that needs it, so the caller must
// not free the pointer and may keep it while the program runs. A value that does not ask for a
// plan is no error: it falls back to the channel checks. Those compare the app's version with the
// literal '0.11.0' in the script, which has to be changed together with the program's version or
// the app-version check reports a failure.
const char* page_script() {
    // Read anew on each call, while the step list is built only once. Changing the variable from
    // "plan:start" to "plan:zoom" after the first call therefore still gives the script for start,
    // whereas changing it to something without the prefix does switch to the channel checks. The
    // pointer refers to the environment itself and is not kept: the list copies the letters it
    // needs out of it.
    const char* env = std::getenv("SKARVELL_TEST_PROBE");
    // The colon is part of the prefix and case counts, so "plan" and "Plan:start" both select the
    // channel checks. "plan:" with nothing after it does select the plan probe, with an empty
    // list: the page then runs no step and reports steps-done straight away. Its stall watch,
    // which only the painted step switches off, goes on ticking in that case, as it does with any
    // list that leaves painted out.
    const std::string_view prefix = "plan:";
    // The null test has to come first, since a string_view must not be made from a null pointer. A
    // value shorter than the prefix is no problem: substr(0, 5) of "pla" is just "pla" and
    // compares unequal. Passing this line also guarantees at least five characters, which the
    // substr further down relies on. In the channel checks an exception inside the large try block
    // is reported as probe-ran and skips the checks left in that block, but the steps after it,
    // from shell:test.done to the close request, still run.
    if (!env || std::string_view(env).substr(0, prefix.size()) != prefix) return kChannelChecks;
    // Step names only: letters and commas, so the list is safe to put into the script as it is.
    static const std::string script = [env, prefix] {
        // Holds the text of a JavaScript array that is still open: the bracket is closed only when
        // the whole script is put together. Its length doubles as the mark for "no name yet",
        // because it is 1 exactly as long as nothing but the bracket is in it. Anything else put
        // in here at the start would make flush() write a comma before the first name.
        std::string list = "[";
        // The letters of the name being read, empty between names. A finished name is not checked
        // here against the steps the page knows. A misspelt one such as "zom" travels into the
        // script, where it is reported as 'step zom' with a failed verdict, and the loop there
        // goes on with the next name. That keeps the table of steps in one place, the script, and
        // a new step needs no change in this function as long as its name consists of the letters
        // a to z.
        std::string name;
        // Ends the current name and appends it in quotes. For "plan:start,painted" the list grows
        // from [ to ['start' at the comma and to ['start','painted' at the end of the value. It
        // works on list and name by reference, so both have to be declared before it and it must
        // not outlive this function.
        auto flush = [&] {
            // Two separators in a row, or one at either end, leave nothing collected, and that
            // must not become a step. "plan:,start,,zoom," gives ['start','zoom']; without this
            // test the list would also hold empty names, each reported by the page as an unknown
            // step.
            if (name.empty()) return;
            // The comma goes before a name and is left out for the first: with just the bracket
            // the length is 1, after ['start' it is 8. Order and repetitions are kept, and the
            // page runs the steps in exactly this order, which matters because they build on each
            // other. save waits for the mark of unsaved changes to go, so without an edit before
            // it there is nothing to wait for and the figure says little. nudge moves whatever is
            // selected at that time. view hides the rulers and notices and does not show them
            // again, so it belongs at the end.
            list += (list.size() > 1 ? ",'" : "'") + name + "'";
            // Without this the next name would be added to the old one, and "start,painted" would
            // end in a step called startpainted.
            name.clear();
        };
        // Starts behind the prefix. When the value is just "plan:", the start equals the length,
        // which substr allows, and the loop runs over nothing. The walk goes byte by byte, so a
        // letter outside ASCII arrives as several bytes, none of them between a and z, and acts
        // like a run of separators.
        for (char c : std::string_view(env).substr(prefix.size())) {
            // Any other byte ends the name, not only a comma: "start painted" and "start;painted"
            // give the same list as "start,painted". Capitals and digits separate as well, so
            // "selectAll" becomes the two unknown steps select and ll, and "zoom2" becomes zoom.
            // Since quotes, backslashes and line breaks never get into a name, none can end the
            // quoted text early in the script. Widening this range means looking again at how
            // flush() quotes the names. The plain comparison also does not depend on the locale,
            // as isalpha would.
            if (c >= 'a' && c <= 'z')
                name += c;
            else
                flush();
        }
        // The last name has no separator after it, so the loop leaves it in name:
        // "plan:start,zoom" would lose zoom without this call. After a trailing comma name is
        // already empty and the call does nothing.
        flush();
        // For "plan:start,painted" the text begins with const SK_PROBE_STEPS =
        // ['start','painted']; and the probe follows in the same block. The braces keep the
        // constant out of the page's global scope, where evaluating the script a second time would
        // fail on the repeated declaration. The probe ends in a bare true, so the evaluation
        // yields a plain value and not the promise of the steps still running. A step that throws
        // ends the loop and is reported as plan-probe-ran; steps-done follows even then, so it
        // marks the end of the run, not its success.
        return "{\nconst SK_PROBE_STEPS = " + list + "];\n" + kPlanProbe + "}\n";
    }();
    // The string is static and const, so the pointer stays good after the return, and later calls
    // hand out the same one. Figures from this script need some care in reading. Its median takes
    // the element at half the length of the sorted values: for the 20 zoom steps that is index 10,
    // the upper of the two middle ones. nudges and undos report the first of seven runs apart and
    // take median and maximum over the other six. A time of -1 stands for a wait that ran out, 60
    // seconds for the sharp picture and 300 for a change in the page.
    return script.c_str();
}

}  // namespace sk::platform::test_probe
