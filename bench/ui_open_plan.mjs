// Opening a 100,000-entity plan from the start page until the editor shows it, next to JSON.parse of
// the same document text alone, both in the same page of Debian's Chromium. The page's host interface
// answers from memory with the parsed reply, as the desktop transport hands it over, so the figure is
// what the user interface adds on top of reading the JSON. Not a test: it prints the ratio.
import { createRequire } from 'node:module';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const ui = path.join(root, 'apps/desktop');
const dist = path.join(ui, 'dist');
const { chromium } = createRequire(path.join(ui, 'package.json'))('playwright-core');
const ENTITIES = 100_000;
const RUNS = 5;

function plan() {
  const setup = {
    format: 'A0',
    orientation: 'landscape',
    margins: { top: 10, right: 10, bottom: 10, left: 10 },
    scale: { ratio: 100 },
    units: { length: 'm', angle: 'deg' },
  };
  const rect = { x: 0, y: 0, w: 10, h: 10 };
  const layers = [];
  for (let l = 0; l < 10; l++) {
    const entities = [];
    for (let i = 0; i < ENTITIES / 10; i++) {
      const x = (i % 100) * 1000;
      const y = Math.floor(i / 100) * 1000 + l * 10;
      entities.push({
        type: 'line',
        id: `e-${l}-${i}`,
        points: [
          { x, y },
          { x: x + 800.5, y: y + 300.25 },
        ],
        closed: false,
        stroke: '#1f2937',
        width: 0.35,
      });
    }
    layers.push({ id: `l${l}`, name: `Ebene ${l}`, visible: true, locked: false, entities });
  }
  return {
    schemaVersion: 1,
    meta: {
      title: 'Groß',
      created: '2026-01-01T00:00:00Z',
      modified: '2026-01-01T00:00:00Z',
      appVersion: '0.11.0',
    },
    pages: [
      {
        id: 'p1',
        name: 'EG',
        planType: 'escape-rescue',
        setup,
        titleBlock: {
          templateId: 'builtin',
          rect,
          title: { key: 'title', label: 'Titel', value: '', rect, fontSize: 5 },
          fields: [],
          logoRect: rect,
          logo: { kind: 'placeholder' },
          legendRect: null,
          legendLanguages: ['de'],
        },
        layers,
        view: { x: 0, y: 0, w: 1189, h: 841 },
      },
    ],
  };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const text = JSON.stringify(plan());
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
const server = http.createServer((req, res) => {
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

function findChromium() {
  if (process.env.SKARVELL_CHROMIUM) return process.env.SKARVELL_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const c = path.join(dir, 'chromium');
    if (path.isAbsolute(dir) && fs.existsSync(c)) return c;
  }
  throw new Error('chromium nicht gefunden (PATH oder SKARVELL_CHROMIUM)');
}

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
const opens = [];
const parses = [];
try {
  for (let run = 0; run < RUNS; run++) {
    const page = await browser.newPage();
    await page.addInitScript(() => {
      const answers = {
        list_templates: [],
        recent_files: ['/bench/Gross.skplan'],
        last_draft: null,
        update_config: { currentVersion: '0.11.0', url: null },
        list_autosaves: [],
        take_startup_action: { kind: 'none' },
        lock_holder: null,
        lock_plan: null,
        unlock_plan: null,
      };
      const planText = fetch('/plan.json').then((r) => r.text());
      window.__benchPlanText = planText;
      window.__SKARVELL__ = {
        invoke: async (cmd) => {
          if (cmd === 'open_plan') return JSON.parse(await planText);
          if (cmd in answers) return answers[cmd];
          if (cmd.startsWith('shell:')) return null;
          throw `Command ${cmd} not found`;
        },
        listen: () => () => {},
        __emit: () => {},
      };
    });
    await page.goto(origin);
    await page.waitForSelector('text=Gross.skplan');
    await page.evaluate(() => window.__benchPlanText);
    opens.push(
      await page.evaluate(
        () =>
          new Promise((done) => {
            const t0 = performance.now();
            const seen = new MutationObserver(() => {
              if (document.querySelector('[data-testid="plan-title"]')) {
                seen.disconnect();
                done(performance.now() - t0);
              }
            });
            seen.observe(document.body, { childList: true, subtree: true });
            [...document.querySelectorAll('button')]
              .find((b) => b.textContent.includes('Gross.skplan'))
              .click();
          }),
      ),
    );
    parses.push(
      await page.evaluate(async () => {
        const t = await window.__benchPlanText;
        const t0 = performance.now();
        JSON.parse(t);
        return performance.now() - t0;
      }),
    );
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
const open = median(opens);
const parse = median(parses);
console.log(
  `document text: ${(text.length / 1e6).toFixed(1)} MB, ${ENTITIES} entities, median of ${RUNS} runs`,
);
console.log(`open from the start page to the editor: ${open.toFixed(1)} ms`);
console.log(`JSON.parse alone (peer):                ${parse.toFixed(1)} ms`);
console.log(`ratio: ${(open / parse).toFixed(2)}x (goal: at most 3x)`);
