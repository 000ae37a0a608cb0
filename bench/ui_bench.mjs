// What the Chromium benchmarks of the user interface share: Debian's Chromium, the built interface
// served from disk with the plan's text beside it, a host that answers from memory in the page, the
// real host through skarvell-bridge, and the plans' generator.
import { createRequire } from 'node:module';
import http from 'node:http';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import os from 'node:os';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const ui = path.join(root, 'apps/desktop');
const { chromium } = createRequire(path.join(ui, 'package.json'))('playwright-core');

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** skarvell-plangen of the benchmark build, else of the test build; undefined when neither has it. */
export const plangen = ['build-bench', 'build']
  .map((b) => path.join(root, b, 'bin/skarvell-plangen'))
  .find((f) => fs.existsSync(f));

function findChromium() {
  if (process.env.SKARVELL_CHROMIUM) return process.env.SKARVELL_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const c = path.join(dir, 'chromium');
    if (path.isAbsolute(dir) && fs.existsSync(c)) return c;
  }
  throw new Error('chromium nicht gefunden (PATH oder SKARVELL_CHROMIUM)');
}

// Started as the browser tests start it.
const chromiumArgs = JSON.parse(fs.readFileSync(path.join(ui, 'e2e/chromium-args.json'), 'utf8'));
export const launchBrowser = () => chromium.launch({ executablePath: findChromium(), args: chromiumArgs });

/** Serves the interface built in `dist`, and at /plan.json the text last given to `setPlan`. */
export async function serveUi(dist) {
  let plan = '';
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
  const server = http.createServer((req, res) => {
    const p = new URL(req.url, 'http://x').pathname;
    if (p === '/plan.json') {
      res.writeHead(200, { 'content-type': 'application/json' });
      return res.end(plan);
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
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    setPlan: (text) => {
      plan = text;
    },
    close: () => server.close(),
  };
}

// Runs in the page before its own scripts: the plan's text is fetched at once (window.__planText),
// and the host's answers come from memory, with `recent` the one recent file that open_plan opens.
function hostFromMemory({ url, recent }) {
  window.__planText = fetch(url).then((r) => r.text());
  const answers = {
    list_templates: [],
    recent_files: [recent],
    last_draft: null,
    update_config: { currentVersion: '0.11.0', url: null },
    list_autosaves: [],
    take_startup_action: { kind: 'none' },
    lock_holder: null,
    lock_plan: null,
    unlock_plan: null,
    write_autosave: null,
  };
  window.__SKARVELL__ = {
    invoke: async (cmd, args) => {
      if (cmd === 'open_plan') {
        const document = JSON.parse(await window.__planText);
        // Asked for with its pictures apart, the answer wraps the document (the plans here have none).
        return args?.picturesApart ? { document, pictures: '' } : document;
      }
      if (cmd in answers) return answers[cmd];
      if (cmd.startsWith('shell:')) return null;
      throw `Command ${cmd} not found`;
    },
    listen: () => () => {},
    __emit: () => {},
  };
}

/**
 * A page of the interface served at `origin` whose host answers from memory, on its start page with
 * `recent` listed and the plan's text in the page. `prepare(page)` adds what a benchmark needs before
 * the page loads.
 */
export async function memoryHostPage(browser, origin, recent, { viewport, prepare } = {}) {
  const page = await browser.newPage(viewport ? { viewport } : undefined);
  await page.addInitScript(hostFromMemory, { url: `${origin}/plan.json`, recent });
  if (prepare) await prepare(page);
  await page.goto(origin);
  await page.waitForSelector(`text=${path.basename(recent)}`);
  await page.evaluate(() => window.__planText);
  return page;
}

/** Milliseconds JSON.parse takes for the plan's text in the page: the peer of opening it. */
export const timeParse = (page) =>
  page.evaluate(async () => {
    const t = await window.__planText;
    const t0 = performance.now();
    JSON.parse(t);
    return performance.now() - t0;
  });

/** skarvell-bridge (`bin`) serving the interface in `dist` with a data folder of its own. */
export async function startBridge(bin, dist) {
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
