// Opening plans of every entity kind (1,000 to 300,000 entities, made by skarvell-plangen as for the
// window's benchmark) from the start page until the plan is on screen (the second animation frame
// after the drawing is in the page), next to JSON.parse of the same document.json alone in the same
// page of Debian's Chromium. Measured twice: through the real host (skarvell-bridge: the file
// dialog, the lock query, the plan file read and the reply's transport), and with a host interface
// in the page that answers from memory, which leaves what the user interface itself adds on top of
// reading the JSON. The desktop window's own figures come from window_open_plan.mjs. Not a test: it
// prints the ratios. UI_BENCH_SIZES=1000,10000 chooses the plans.
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import fs from 'node:fs';
import path from 'node:path';
import {
  launchBrowser,
  median,
  memoryHostPage,
  plangen,
  root,
  serveUi,
  startBridge,
  timeParse,
  ui,
} from './ui_bench.mjs';

const dist = path.join(ui, 'dist');
const SIZES = (process.env.UI_BENCH_SIZES ?? '1000,10000,100000,300000').split(',').map(Number);
const runsFor = (n) => (n >= 300000 ? 1 : n >= 100000 ? 3 : 5);
const plans = fs.mkdtempSync(path.join(os.tmpdir(), 'skarvell-bench-plans-'));

/** A generated plan file and its document.json text. */
function makePlan(n) {
  const file = path.join(plans, `Plan-${n}.skplan`);
  execFileSync(plangen, [String(n), file], { stdio: 'ignore' });
  return {
    file,
    text: execFileSync('unzip', ['-p', file, 'document.json'], { maxBuffer: 1 << 30, encoding: 'utf8' }),
  };
}

/**
 * Milliseconds from the click on the button whose text holds `label` until the editor shows the plan
 * on screen: its title is in the page, its resting drawing is painted, and two animation frames have
 * run.
 */
const timeOpen = (page, label) =>
  page.evaluate(
    (label) =>
      new Promise((done) => {
        const t0 = performance.now();
        // The canvas is in the page before its bitmap is: the page marks the bitmap shown.
        const drawn = () =>
          document.querySelector('[data-testid="plan-title"]') &&
          performance.getEntriesByName('sk:painted').some((m) => m.startTime >= t0);
        const watch = () => {
          if (!drawn()) return requestAnimationFrame(watch);
          requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
        };
        requestAnimationFrame(watch);
        [...document.querySelectorAll('button')].find((b) => b.textContent.includes(label)).click();
      }),
    label,
  );

async function inPage(browser, origin, runs) {
  const opens = [];
  const parses = [];
  for (let run = 0; run < runs; run++) {
    const page = await memoryHostPage(browser, origin, '/bench/Plan.skplan');
    opens.push(await timeOpen(page, 'Plan.skplan'));
    parses.push(await timeParse(page));
    await page.close();
  }
  return { open: median(opens), parse: median(parses) };
}

async function throughHost(browser, bin, plan, runs) {
  const bridge = await startBridge(bin, dist);
  try {
    const { file, text } = plan;
    const opens = [];
    const parses = [];
    for (let run = 0; run < runs; run++) {
      const page = await browser.newPage();
      await page.goto(bridge.url);
      await page.waitForSelector('h1');
      // The page's policy allows no other origin, so the text is handed in.
      await page.evaluate((t) => {
        window.__planText = Promise.resolve(t);
      }, text);
      await bridge.queueOpen(file);
      opens.push(await timeOpen(page, 'Öffnen…'));
      parses.push(await timeParse(page));
      await page.close();
      await bridge.call('unlock_plan');
    }
    return { open: median(opens), parse: median(parses) };
  } finally {
    bridge.stop();
  }
}

const server = await serveUi(dist);
const browser = await launchBrowser();
const report = (name, r) => {
  if (r.skipped) return console.log(`${name}: not measured (${r.skipped})`);
  console.log(
    `${name}: open ${r.open.toFixed(1)} ms, JSON.parse alone (peer) ${r.parse.toFixed(1)} ms, ratio ${(r.open / r.parse).toFixed(2)}x (goal: at most 3x)`,
  );
};
try {
  if (!plangen) throw new Error('skarvell-plangen fehlt (build-bench/bin oder build/bin)');
  const bin = path.join(root, 'build/bin/skarvell-bridge');
  for (const n of SIZES) {
    const plan = makePlan(n);
    server.setPlan(plan.text);
    const runs = runsFor(n);
    console.log(
      `plan of ${n} entities: document.json ${(plan.text.length / 1e6).toFixed(1)} MB, median of ${runs} runs`,
    );
    // A page that dies (the 164 MB text of 300,000 entities handed in through the driver can end it)
    // costs that figure, not the run.
    const attempt = (f) => f().catch((e) => ({ skipped: String(e.message ?? e).split('\n')[0] }));
    report(
      '  through the host',
      fs.existsSync(bin)
        ? await attempt(() => throughHost(browser, bin, plan, runs))
        : { skipped: `${bin} fehlt` },
    );
    report('  in-page host', await attempt(() => inPage(browser, server.origin, runs)));
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(plans, { recursive: true, force: true });
}
