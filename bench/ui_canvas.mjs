// The drawing area with large plans in Debian's Chromium: opening until the canvas has painted the
// plan, frame times while panning and zooming, and nudging, selecting all and undoing, each until
// the frame after the canvas painted. The host is answered from memory in the page, which leaves
// what the user interface itself does. Plans come from skarvell-plangen (build-bench/bin or
// build/bin); not a test: it prints a table.
//
//   node bench/ui_canvas.mjs [--sizes 1000,10000,100000] [--pan 20000] [--edit 100000] [--dist DIR]
//   node bench/ui_canvas.mjs --shot OUT.png PLAN.json      a screenshot of the opened plan
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, median, memoryHostPage, plangen, serveUi, timeParse, ui } from './ui_bench.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
// Another build of the user interface, e.g. of an older commit, for figures before and after.
const dist = path.resolve(opt('--dist', path.join(ui, 'dist')));
const RUNS = Number(opt('--runs', 3));

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'skarvell-canvas-bench-'));
function planText(n) {
  const json = path.join(work, `p${n}.json`);
  if (!fs.existsSync(json))
    execFileSync(plangen, ['--json', json, String(n), path.join(work, `p${n}.skplan`)]);
  return fs.readFileSync(json, 'utf8');
}

const server = await serveUi(dist);
const browser = await launchBrowser();

/** A page with the plan text fetched and a host that answers from memory; each canvas clear is noted. */
const preparedPage = () =>
  memoryHostPage(browser, server.origin, '/bench/Gross.skplan', {
    viewport: { width: 1600, height: 1000 },
    prepare: async (page) => {
      await page.addInitScript(() => {
        const clear = CanvasRenderingContext2D.prototype.clearRect;
        CanvasRenderingContext2D.prototype.clearRect = function (...a) {
          if (this.canvas.classList.contains('ws-canvas-rest')) window.__painted = performance.now();
          return clear.apply(this, a);
        };
        // An older build draws the page at rest as SVG elements: a change below it counts as painting.
        new MutationObserver((list) => {
          if (list.some((m) => m.target instanceof Element && m.target.closest('.ws-canvas-rest')))
            window.__painted = performance.now();
        }).observe(document, { childList: true, subtree: true, attributes: true });
        /** Resolves with the time of the first frame after a canvas painting that came after t0. */
        window.__frameAfterPaint = (t0) =>
          new Promise((done) => {
            const look = () =>
              requestAnimationFrame(() => {
                if ((window.__painted ?? -1) >= t0) setTimeout(() => done(performance.now() - t0), 0);
                else look();
              });
            look();
          });
      });
      if (process.env.SKARVELL_BENCH_LOG) page.on('console', (m) => console.log('  page:', m.text()));
    },
  });

/** Opens the plan from the start page; ms until the frame after the canvas painted it. */
const timeOpen = (page) =>
  page.evaluate(() => {
    const t0 = performance.now();
    [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Gross.skplan')).click();
    return window.__frameAfterPaint(t0);
  });

/** Resident memory of the browser's whole process tree (MB), as the system counts it. */
function treeRssMb() {
  const children = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(d));
    } catch {
      // gone meanwhile
    }
  }
  let kb = 0;
  const walk = (pid) => {
    try {
      const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (m) kb += Number(m[1]);
    } catch {
      return;
    }
    for (const c of children.get(pid) ?? []) walk(c);
  };
  // The browser is started by this script: everything below it but the script itself.
  for (const c of children.get(process.pid) ?? []) walk(c);
  return kb / 1024;
}

/** Input-to-frame times of the given input steps: each step, then the frame after it. */
async function frameTimes(page, steps) {
  const out = [];
  for (const step of steps) {
    const t0 = await page.evaluate(() => performance.now());
    await step();
    out.push(
      await page.evaluate(
        (t0) =>
          new Promise((done) =>
            requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0)),
          ),
        t0,
      ),
    );
  }
  return out;
}

async function canvasBox(page) {
  return page.getByRole('application', { name: 'Zeichenfläche' }).boundingBox();
}

async function openSizes(sizes) {
  console.log('| entities | JSON MB | JSON.parse ms | open to painted ms | ratio | browser RSS MB |');
  console.log('|---|---|---|---|---|---|');
  for (const n of sizes) {
    const text = planText(n);
    server.setPlan(text);
    const opens = [];
    const parses = [];
    let heap = 0;
    for (let r = 0; r < RUNS; r++) {
      const page = await preparedPage();
      opens.push(await timeOpen(page));
      parses.push(await timeParse(page));
      heap = treeRssMb();
      await page.close();
    }
    const o = median(opens);
    const p = median(parses);
    console.log(
      `| ${n} | ${(text.length / 1e6).toFixed(1)} | ${p.toFixed(0)} | ${o.toFixed(0)} | ${(o / p).toFixed(1)} | ${heap.toFixed(0)} |`,
    );
  }
}

async function panZoom(n) {
  server.setPlan(planText(n));
  const page = await preparedPage();
  await timeOpen(page);
  const box = await canvasBox(page);
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  // Zoomed in a little, as one works on a floor.
  for (let i = 0; i < 3; i++) await page.mouse.wheel(0, -100);
  await page.waitForTimeout(400);
  await page.mouse.move(cx, cy);
  await page.mouse.down({ button: 'middle' });
  const pan = await frameTimes(
    page,
    Array.from({ length: 60 }, (_, i) => () => page.mouse.move(cx + 6 * (i + 1), cy + 3 * (i + 1))),
  );
  await page.mouse.up({ button: 'middle' });
  await page.waitForTimeout(400);
  const zoom = await frameTimes(
    page,
    Array.from({ length: 30 }, (_, i) => () => page.mouse.wheel(0, i < 15 ? -100 : 100)),
  );
  const settle = await page.evaluate(() => {
    const t0 = performance.now();
    return window.__frameAfterPaint(t0);
  });
  await page.close();
  console.log(
    `pan ${n}: median ${median(pan).toFixed(1)} ms, max ${Math.max(...pan).toFixed(1)} ms; ` +
      `zoom median ${median(zoom).toFixed(1)} ms, max ${Math.max(...zoom).toFixed(1)} ms; ` +
      `repaint after rest ${settle.toFixed(0)} ms`,
  );
}

async function edits(n) {
  server.setPlan(planText(n));
  const page = await preparedPage();
  await timeOpen(page);
  const box = await canvasBox(page);
  // A band of about a hundred entities from the sheet's upper left corner (past the rulers), where nothing lies that
  // the press could pick: widened until the status line counts at least 100.
  let w = 20;
  let count = 0;
  const x0 = box.x + 24;
  const y0 = box.y + 24;
  for (; w < 800; w *= 1.08) {
    await page.keyboard.press('Escape');
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await page.mouse.move(x0 + w, y0 + w, { steps: 2 });
    await page.mouse.up();
    const t = await page
      .locator('text=/\\d+ ausgewählt/')
      .textContent({ timeout: 300 })
      .catch(() => '0');
    count = Number(/(\d+)/.exec(t)?.[1] ?? 0);
    if (process.env.SKARVELL_BENCH_LOG) console.log(`  band ${w.toFixed(0)} px: ${count}`);
    if (count >= 100) break;
  }
  await page.waitForTimeout(300);
  if (process.env.SKARVELL_BENCH_PROFILE) await profiled(page, () => timeKeyCombo(page, 'ArrowRight'));
  const nudges = [];
  for (let i = 0; i < 5; i++) nudges.push(await timeKeyCombo(page, 'ArrowRight'));
  const undos = [];
  for (let i = 0; i < 5; i++) undos.push(await timeKeyCombo(page, 'Control+z'));
  await page.keyboard.press('Escape');
  const all = [];
  for (let i = 0; i < 3; i++) {
    all.push(await timeSelectAll(page));
    await page.keyboard.press('Escape');
    await page.waitForTimeout(200);
  }
  await timeSelectAll(page);
  const nudgeAll = await timeKeyCombo(page, 'ArrowRight');
  await page.close();
  console.log(
    `edits ${n}: nudge of ${count} selected median ${median(nudges).toFixed(0)} ms; undo median ` +
      `${median(undos).toFixed(0)} ms; select all median ${median(all).toFixed(0)} ms; nudge of all ${nudgeAll.toFixed(0)} ms`,
  );
}

/** A key combination through Playwright's keyboard, until the frame after the next canvas painting. */
async function timeKeyCombo(page, combo) {
  const t0 = await page.evaluate(() => performance.now());
  await page.keyboard.press(combo);
  return page.evaluate((t0) => window.__frameAfterPaint(t0), t0);
}

/** Selecting all changes no drawing, only the selection: until the frame after the status line counts it. */
async function timeSelectAll(page) {
  const t0 = await page.evaluate(() => {
    window.__counted = new Promise((done) => {
      const seen = new MutationObserver(() => {
        if (/\d{4,} ausgewählt/.test(document.body.textContent ?? '')) {
          seen.disconnect();
          done(performance.now());
        }
      });
      seen.observe(document.body, { childList: true, subtree: true, characterData: true });
    });
    return performance.now();
  });
  await page.keyboard.press('Control+a');
  return page.evaluate(
    (t0) =>
      window.__counted.then(
        () =>
          new Promise((done) =>
            requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0)),
          ),
      ),
    t0,
  );
}

/** The functions that took the most time while opening the plan, by their own time. */
async function profileOpen(n) {
  server.setPlan(planText(n));
  const page = await preparedPage();
  await profiled(page, () => timeOpen(page));
  await page.close();
}

/** Runs a step under the sampling profiler and prints the functions with the most own time. */
async function profiled(page, step) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  const ms = await step();
  const { profile } = await cdp.send('Profiler.stop');
  const self = new Map();
  const dt = new Map();
  for (let i = 0; i < profile.samples.length; i++)
    dt.set(profile.samples[i], (dt.get(profile.samples[i]) ?? 0) + (profile.timeDeltas[i] ?? 0));
  for (const node of profile.nodes) {
    const f = node.callFrame;
    const key = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber}`;
    self.set(key, (self.get(key) ?? 0) + (dt.get(node.id) ?? 0) / 1000);
  }
  console.log(`profiled step: ${ms.toFixed(0)} ms`);
  for (const [k, v] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 30))
    console.log(`${v.toFixed(1).padStart(8)} ms  ${k}`);
  await cdp.detach();
}

try {
  if (args[0] === '--profile') {
    await profileOpen(Number(args[1]));
  } else if (args[0] === '--shot') {
    server.setPlan(fs.readFileSync(args[2], 'utf8'));
    const page = await preparedPage();
    console.log(`opened in ${(await timeOpen(page)).toFixed(0)} ms`);
    await page.waitForTimeout(500);
    await page.screenshot({ path: args[1] });
    await page.close();
  } else {
    const sizes = opt('--sizes', '1000,10000,100000').split(',').map(Number).filter(Boolean);
    if (sizes.length > 0) await openSizes(sizes);
    const pan = Number(opt('--pan', 20000));
    if (pan > 0) await panZoom(pan);
    const edit = Number(opt('--edit', 100000));
    if (edit > 0) await edits(edit);
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
