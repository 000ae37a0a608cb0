// Opening plans of every entity kind (1,000 to 300,000 entities, made by skarvell-plangen as for the
// window's benchmark) from the start page until the plan is on screen (the second animation frame
// after the drawing is in the page), next to JSON.parse of the same document.json alone in the same
// page of Debian's Chromium. Measured twice: through the real host (skarvell-bridge: the file
// dialog, the lock query, the plan file read and the reply's transport), and with a host interface
// in the page that answers from memory, which leaves what the user interface itself adds on top of
// reading the JSON. The desktop window's own figures come from window_open_plan.mjs. Not a test: it
// prints the ratios. UI_BENCH_SIZES=1000,10000 chooses the plans.
import { createRequire } from 'node:module';
import http from 'node:http';
import { spawn, execFileSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import os from 'node:os';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const ui = path.join(root, 'apps/desktop');
const dist = path.join(ui, 'dist');
const { chromium } = createRequire(path.join(ui, 'package.json'))('playwright-core');
const SIZES = (process.env.UI_BENCH_SIZES ?? '1000,10000,100000,300000').split(',').map(Number);
const runsFor = (n) => (n >= 300000 ? 1 : n >= 100000 ? 3 : 5);
const generator = ['build-bench', 'build']
  .map((b) => path.join(root, b, 'bin/skarvell-plangen'))
  .find((f) => fs.existsSync(f));
const plans = fs.mkdtempSync(path.join(os.tmpdir(), 'skarvell-bench-plans-'));

/** A generated plan file and its document.json text. */
function makePlan(n) {
  const file = path.join(plans, `Plan-${n}.skplan`);
  execFileSync(generator, [String(n), file], { stdio: 'ignore' });
  return {
    file,
    text: execFileSync('unzip', ['-p', file, 'document.json'], { maxBuffer: 1 << 30, encoding: 'utf8' }),
  };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function findChromium() {
  if (process.env.SKARVELL_CHROMIUM) return process.env.SKARVELL_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const c = path.join(dir, 'chromium');
    if (path.isAbsolute(dir) && fs.existsSync(c)) return c;
  }
  throw new Error('chromium nicht gefunden (PATH oder SKARVELL_CHROMIUM)');
}

/**
 * Milliseconds from the click on the button whose text holds `label` until the editor shows the plan
 * on screen: its title and its resting drawing are in the page, and two animation frames have run.
 */
const timeOpen = (page, label) =>
  page.evaluate(
    (label) =>
      new Promise((done) => {
        const t0 = performance.now();
        const drawn = () =>
          document.querySelector('[data-testid="plan-title"]') && document.querySelector('.ws-canvas-rest');
        const seen = new MutationObserver(() => {
          if (!drawn()) return;
          seen.disconnect();
          requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
        });
        seen.observe(document.body, { childList: true, subtree: true });
        [...document.querySelectorAll('button')].find((b) => b.textContent.includes(label)).click();
      }),
    label,
  );

const timeParse = (page) =>
  page.evaluate(async () => {
    const t = await window.__benchPlanText;
    const t0 = performance.now();
    JSON.parse(t);
    return performance.now() - t0;
  });

/** The document text inside the page, fetched before the clock starts. */
const withPlanText = (page, origin) =>
  page.addInitScript((url) => {
    window.__benchPlanText = fetch(url).then((r) => r.text());
  }, `${origin}/plan.json`);

async function inPage(browser, origin, runs) {
  const opens = [];
  const parses = [];
  for (let run = 0; run < runs; run++) {
    const page = await browser.newPage();
    await withPlanText(page, origin);
    await page.addInitScript(() => {
      const answers = {
        list_templates: [],
        recent_files: ['/bench/Plan.skplan'],
        last_draft: null,
        update_config: { currentVersion: '0.11.0', url: null },
        list_autosaves: [],
        take_startup_action: { kind: 'none' },
        lock_holder: null,
        lock_plan: null,
        unlock_plan: null,
      };
      window.__SKARVELL__ = {
        invoke: async (cmd) => {
          if (cmd === 'open_plan') return JSON.parse(await window.__benchPlanText);
          if (cmd in answers) return answers[cmd];
          if (cmd.startsWith('shell:')) return null;
          throw `Command ${cmd} not found`;
        },
        listen: () => () => {},
        __emit: () => {},
      };
    });
    await page.goto(origin);
    await page.waitForSelector('text=Plan.skplan');
    await page.evaluate(() => window.__benchPlanText);
    opens.push(await timeOpen(page, 'Plan.skplan'));
    parses.push(await timeParse(page));
    await page.close();
  }
  return { open: median(opens), parse: median(parses) };
}

async function startBridge(bin) {
  const token = crypto.randomBytes(24).toString('hex');
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'skarvell-bench-'));
  const child = spawn(bin, ['--port', '0', '--token', token, '--dist', dist], {
    env: { ...process.env, XDG_DATA_HOME: home },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const port = await new Promise((done, fail) => {
    createInterface({ input: child.stdout }).once('line', (line) => {
      const m = /^listening 127\.0\.0\.1:(\d+)$/.exec(line);
      m ? done(Number(m[1])) : fail(new Error(line));
    });
    child.once('exit', (code) => fail(new Error(`skarvell-bridge endete mit ${code}`)));
  });
  const origin = `http://127.0.0.1:${port}`;
  const post = async (p, body) => {
    const r = await fetch(origin + p, {
      method: 'POST',
      headers: { 'X-Bridge-Token': token, 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    return r.json();
  };
  return {
    url: `${origin}/?token=${token}`,
    call: (cmd, args = {}) => post('/ipc', { cmd, args }),
    queueOpen: (answer) => post('/test/dialogs', { answers: [{ op: 'dialog.open', answer }] }),
    stop: () => {
      child.kill();
      fs.rmSync(home, { recursive: true, force: true });
    },
  };
}

async function throughHost(browser, bin, plan, runs) {
  const bridge = await startBridge(bin);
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
        window.__benchPlanText = Promise.resolve(t);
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

let text = '';
const server = http.createServer((req, res) => {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
  const p = new URL(req.url, 'http://x').pathname;
  if (p === '/plan.json') {
    res.writeHead(200, { 'content-type': 'application/json' });
    return res.end(text);
  }
  const f = path.join(dist, p === '/' ? 'index.html' : p);
  if (!f.startsWith(dist) || !fs.existsSync(f)) {
    res.writeHead(404);
    return res.end();
  }
  res.writeHead(200, { 'content-type': types[path.extname(f)] ?? 'application/octet-stream' });
  fs.createReadStream(f).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
});
const report = (name, r) => {
  if (r.skipped) return console.log(`${name}: not measured (${r.skipped})`);
  console.log(
    `${name}: open ${r.open.toFixed(1)} ms, JSON.parse alone (peer) ${r.parse.toFixed(1)} ms, ratio ${(r.open / r.parse).toFixed(2)}x (goal: at most 3x)`,
  );
};
try {
  if (!generator) throw new Error('skarvell-plangen fehlt (build-bench/bin oder build/bin)');
  const bin = path.join(root, 'build/bin/skarvell-bridge');
  for (const n of SIZES) {
    const plan = makePlan(n);
    text = plan.text;
    const runs = runsFor(n);
    console.log(
      `plan of ${n} entities: document.json ${(text.length / 1e6).toFixed(1)} MB, median of ${runs} runs`,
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
    report('  in-page host', await attempt(() => inPage(browser, origin, runs)));
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(plans, { recursive: true, force: true });
}
