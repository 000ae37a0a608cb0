// The desktop window with real plans, under its own Xvfb: start until the plan is on screen (the
// page's own probe reports the frame after the drawing) for one-page plans of 1,000 to 300,000
// entities of every kind, against node's JSON.parse of the same document.json and against the floor
// window (peer_bare_window --plan: a bare web view that reads the same document.json over a scheme
// of its own, parses it and paints every entity with batched Canvas 2D), timed in the same run; the
// memory of the whole process
// tree (host, web process, network process) on the idle start page and with each plan open, against
// a bare web view window; and, for a plan of 1,000 entities with 20 MB of pictures, opening against
// unzip and Ctrl+S against zip -6 of the same entries. Not a test: it prints the figures as ratios.
//
//   node bench/window_open_plan.mjs [BUILD_DIR]     (default build-bench; needs skarvell and
//                                                    skarvell-plangen there, peer_bare_window if built)
// BENCH_SIZES=1000,10000 and BENCH_RUNS=3 choose what runs; BENCH_OPEN_ONLY=1 leaves out pictures
// and interaction.

import { spawn, execFileSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const build = path.resolve(root, process.argv[2] ?? 'build-bench');
const BIN = path.join(build, 'bin/skarvell');
const GEN = path.join(build, 'bin/skarvell-plangen');
const BARE = path.join(build, 'bin/peer_bare_window');
const SIZES = (process.env.BENCH_SIZES ?? '1000,10000,100000,300000').split(',').map(Number);
const RUNS = Number(process.env.BENCH_RUNS ?? 3);
// BENCH_OPEN_ONLY=1: only the idle start page and the mixed plans' opening.
const OPEN_ONLY = process.env.BENCH_OPEN_ONLY === '1';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'skarvell-window-bench-'));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const MB = (bytes) => (bytes / 1e6).toFixed(1);
const s = (ms) => (ms >= 100 ? (ms / 1000).toFixed(2) : (ms / 1000).toFixed(4));
const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(2)}x` : 'n/a');

// ---- the display -------------------------------------------------------------------------------
async function startXvfb() {
  const fd = path.join(work, 'display');
  const out = fs.openSync(fd, 'w');
  const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', out],
  });
  for (let i = 0; i < 100 && fs.readFileSync(fd, 'utf8').trim() === ''; i++) await sleep(50);
  fs.closeSync(out);
  const n = fs.readFileSync(fd, 'utf8').trim();
  if (!n) throw new Error('Xvfb startet nicht');
  return { display: `:${n}`, stop: () => x.kill() };
}

// ---- memory of a process tree ------------------------------------------------------------------
function processTable() {
  const rows = [];
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const ppid = Number(stat.slice(close + 2).split(' ')[1]);
      rows.push({ pid: Number(d), ppid });
    } catch {
      // gone meanwhile
    }
  }
  return rows;
}

function statusKb(pid, key) {
  try {
    const m = new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) * 1024 : 0;
  } catch {
    return 0;
  }
}

function pssBytes(pid) {
  try {
    const m = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return m ? Number(m[1]) * 1024 : 0;
  } catch {
    return 0;
  }
}

/** RSS (now and peak) and PSS of the process and all its descendants, by role. */
function treeMemory(rootPid) {
  const rows = processTable();
  const tree = new Set([rootPid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const r of rows)
      if (!tree.has(r.pid) && tree.has(r.ppid)) {
        tree.add(r.pid);
        grown = true;
      }
  }
  const m = { rss: 0, pss: 0, host: 0, hostPeak: 0, web: 0, webPeak: 0, network: 0, other: 0, count: 0 };
  for (const pid of tree) {
    let name = '';
    try {
      // The command line, since the kernel's short name cuts WebKit's process names.
      name = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0];
    } catch {
      continue;
    }
    const rss = statusKb(pid, 'VmRSS');
    const peak = statusKb(pid, 'VmHWM');
    m.rss += rss;
    m.pss += pssBytes(pid);
    m.count++;
    if (pid === rootPid) {
      m.host += rss;
      m.hostPeak += peak;
    } else if (/WebProcess/i.test(name)) {
      m.web += rss;
      m.webPeak += peak;
    } else if (/NetworkProcess/i.test(name)) m.network += rss;
    else m.other += rss;
  }
  return m;
}
const memText = (m) =>
  `${MB(m.rss)} MB RSS (host ${MB(m.host)}, peak ${MB(m.hostPeak)}; web ${MB(m.web)}, peak ${MB(m.webPeak)}; ` +
  `network ${MB(m.network)}; other ${MB(m.other)}), PSS ${MB(m.pss)} MB`;

// ---- one start of the program ------------------------------------------------------------------
/**
 * Starts the program with the plan probe's steps; answers the epoch milliseconds of the start, of
 * each host call seen, and each probe report, with the memory taken at `sampleAfter` reports.
 */
async function runWindow(
  display,
  { args = [], steps, sampleAt = [], settleMs = 1500, timeoutMs = 900000, bin = BIN },
) {
  const data = fs.mkdtempSync(path.join(work, 'data-'));
  const t0 = Date.now();
  const child = spawn(bin, args, {
    env: {
      ...process.env,
      DISPLAY: display,
      NO_AT_BRIDGE: '1',
      XDG_DATA_HOME: data,
      SKARVELL_TEST_PROBE: `plan:${steps}`,
    },
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true,
  });
  const result = { start: t0, calls: {}, reports: {}, memory: {}, exit: null };
  const lines = createInterface({ input: child.stderr, crlfDelay: Infinity });
  const done = new Promise((resolve) => {
    let finished = false;
    let timer = null;
    let watch = null;
    const finish = () => {
      if (!finished) {
        finished = true;
        clearTimeout(timer);
        clearInterval(watch);
        resolve();
      }
    };
    child.once('exit', (code, signal) => {
      result.exit = code ?? signal;
      finish();
    });
    // A web process that ends leaves the window showing its last picture; the run ends with it.
    let hadWeb = false;
    watch = setInterval(() => {
      const web = treeMemory(child.pid).web > 0;
      if (web) hadWeb = true;
      else if (hadWeb) {
        result.webEnded = true;
        finish();
      }
    }, 1000);
    timer = setTimeout(() => {
      result.timedOut = true;
      finish();
    }, timeoutMs);
    lines.on('line', async (line) => {
      const now = Date.now();
      let m = /\[skarvell\] test: call (\S+)/.exec(line);
      if (m) {
        result.calls[m[1]] ??= now;
        return;
      }
      m = /\[skarvell\] test: probe (ok|fail) (\S+) ?(.*)$/.exec(line);
      if (!m) return;
      const [, verdict, name, detail] = m;
      const fields = Object.fromEntries(
        [...detail.matchAll(/(\w+)=(\S+)/g)].map((x) => [x[1], Number(x[2])]),
      );
      result.reports[name] = { ok: verdict === 'ok', at: now, detail, ...fields };
      if (sampleAt.includes(name)) {
        result.memory[name] = treeMemory(child.pid);
        await sleep(settleMs);
        result.memory[name + '+settled'] = treeMemory(child.pid);
      }
      if (name === 'steps-done') {
        // The memory samples above finish first.
        await sleep(sampleAt.length ? settleMs + 200 : 0);
        finish();
      }
    });
  });
  await done;
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    // ended already
  }
  await new Promise((r) =>
    child.exitCode !== null || child.signalCode !== null ? r() : child.once('exit', r),
  );
  fs.rmSync(data, { recursive: true, force: true });
  return result;
}

// ---- peers -------------------------------------------------------------------------------------
/** The floor window with the plan's document.json: start → painted (ms) and its phases. */
async function runFloor(display, json) {
  const data = fs.mkdtempSync(path.join(work, 'floor-'));
  const t0 = Date.now();
  const child = spawn(BARE, ['--plan', json], {
    env: { ...process.env, DISPLAY: display, NO_AT_BRIDGE: '1', XDG_DATA_HOME: data },
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true,
  });
  const res = await new Promise((resolve) => {
    const timer = setTimeout(() => resolve(null), 300000);
    child.once('exit', () => resolve(null));
    createInterface({ input: child.stderr }).on('line', (l) => {
      if (!l.startsWith('bare: painted')) return;
      clearTimeout(timer);
      const fields = Object.fromEntries([...l.matchAll(/(\w+)=(\S+)/g)].map((m) => [m[1], Number(m[2])]));
      resolve({ ms: Date.now() - t0, ...fields });
    });
  });
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    // ended already
  }
  await new Promise((r) => (child.exitCode !== null || child.signalCode !== null ? r() : child.once('exit', r)));
  fs.rmSync(data, { recursive: true, force: true });
  return res;
}

/**
 * The longest stretch from the open_plan call (epoch ms, as the host's line was read) to the painted
 * frame in which the page took no timer turn, and in which it showed no frame, from the probe's
 * stamps; and the page's marks of the open's stages, as ms from the call.
 */
function freezeOf(report, call) {
  if (!call || typeof report.detail !== 'string') return null;
  const field = (name) => (new RegExp(`(?:^| )${name}=(\\S+)`).exec(report.detail) ?? [])[1];
  const end = Number(field('at'));
  const watched = Number(field('watched'));
  const from = Math.max(call, watched);
  const longest = (text, since = from) => {
    let most = 0;
    for (const item of (text ?? '-').split(',')) {
      const [at, len] = item.split(':').map(Number);
      if (!Number.isFinite(at) || !Number.isFinite(len)) continue;
      most = Math.max(most, Math.min(end, at + len) - Math.max(since, at));
    }
    return Math.round(most);
  };
  const markAt = (name) => {
    const m = new RegExp(`(?:^|,)${name}:(\\d+)`).exec(field('marks') ?? '');
    return m ? Number(m[1]) : NaN;
  };
  const stages = (field('marks') ?? '-')
    .split(',')
    .filter((m) => m.includes(':'))
    .map((m) => {
      const i = m.lastIndexOf(':');
      return `${m.slice(0, i)} ${((Number(m.slice(i + 1)) - call) / 1000).toFixed(2)} s`;
    })
    .concat([`painted ${((end - call) / 1000).toFixed(2)} s`])
    .join(', ');
  // From the drawing's operations on: the canvas's painting alone.
  const ops = markAt('ops');
  const painting = Number.isFinite(ops) ? longest(field('stalls'), ops) : NaN;
  return { task: longest(field('stalls')), frame: longest(field('frames')), painting, late: watched > call, stages };
}

function timeJsonParse(file) {
  const text = fs.readFileSync(file, 'utf8');
  const times = [];
  for (let i = 0; i < 5; i++) {
    const t = process.hrtime.bigint();
    JSON.parse(text);
    times.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  return median(times);
}

function timeCommand(cmd, args, cwd, rounds = 3) {
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const t = process.hrtime.bigint();
    execFileSync(cmd, args, { cwd, stdio: 'ignore' });
    times.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  return Math.min(...times);
}

/** The plan file's entries as loose files, and zip -6 / unzip of exactly those. */
function zipPeers(plan) {
  const dir = fs.mkdtempSync(path.join(work, 'entries-'));
  execFileSync('unzip', ['-q', plan, '-d', dir]);
  const entries = execFileSync('unzip', ['-Z1', plan], { encoding: 'utf8' }).trim().split('\n');
  const zipFile = path.join(work, 'peer.zip');
  const zip = timeCommand(
    'sh',
    ['-c', `rm -f '${zipFile}' && zip -6 -q -X '${zipFile}' ${entries.map((e) => `'${e}'`).join(' ')}`],
    dir,
  );
  const out = path.join(work, 'unzipped');
  const unzip = timeCommand('sh', ['-c', `rm -rf '${out}' && unzip -q -o '${zipFile}' -d '${out}'`], dir);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.rmSync(out, { recursive: true, force: true });
  return { zip, unzip };
}

function generate(n, file, extra = []) {
  const line = execFileSync(GEN, [...extra, String(n), file], { encoding: 'utf8' }).split('\n')[0];
  const json = path.join(work, path.basename(file, '.skplan') + '.document.json');
  execFileSync('sh', ['-c', `unzip -p '${file}' document.json > '${json}'`]);
  return { file, json, about: line.replace(/^[^:]*: /, '') };
}

// ---- the runs ----------------------------------------------------------------------------------
for (const f of [BIN, GEN]) if (!fs.existsSync(f)) throw new Error(`${f} fehlt`);
const x = await startXvfb();
const out = [];
const say = (line) => {
  console.log(line);
  out.push(line);
};
try {
  say(`window benchmark: ${RUNS} runs each (median), Xvfb 1600x1000, ${os.cpus().length} cores`);

  // The idle start page, and the bare window of the same size with a blank page.
  const idle = [];
  for (let r = 0; r < RUNS; r++) {
    const res = await runWindow(x.display, { steps: 'start', sampleAt: ['start-painted'], settleMs: 3000 });
    if (res.reports['start-painted']?.ok)
      idle.push({ t: res.reports['start-painted'].at - res.start, m: res.memory['start-painted+settled'] });
  }
  let bare = null;
  if (fs.existsSync(BARE)) {
    const data = fs.mkdtempSync(path.join(work, 'bare-'));
    const child = spawn(BARE, [], {
      env: { ...process.env, DISPLAY: x.display, XDG_DATA_HOME: data },
      stdio: ['ignore', 'ignore', 'pipe'],
      detached: true,
    });
    await new Promise((r) =>
      createInterface({ input: child.stderr }).on('line', (l) => l.includes('bare: loaded') && r()),
    );
    await sleep(3000);
    bare = treeMemory(child.pid);
    process.kill(-child.pid, 'SIGTERM');
    fs.rmSync(data, { recursive: true, force: true });
  }
  const idleMem = idle.length ? idle[Math.floor(idle.length / 2)].m : null;
  if (idleMem) {
    say(`idle start page: start → drawn ${s(median(idle.map((i) => i.t)))} s; ${memText(idleMem)}`);
    if (bare) say(`  bare web view window (peer): ${memText(bare)}; ratio ${ratio(idleMem.rss, bare.rss)}`);
  } else say('idle start page: not drawn');

  // Mixed plans.
  const rows = [];
  for (const n of SIZES) {
    const plan = generate(n, path.join(work, `plan-${n}.skplan`));
    const parse = timeJsonParse(plan.json);
    const opens = [];
    const fromCall = [];
    const freezes = [];
    let mem = null;
    let crashes = 0;
    const runs = n >= 300000 ? Math.min(RUNS, 1) : RUNS;
    for (let r = 0; r < runs; r++) {
      const res = await runWindow(x.display, {
        args: [plan.file],
        steps: 'painted',
        sampleAt: ['plan-painted'],
      });
      const p = res.reports['plan-painted'];
      if (!p?.ok) {
        crashes++;
        say(
          `  ${n}: run ${r + 1} did not draw the plan (exit ${res.exit}${res.timedOut ? ', timed out' : ''}${res.webEnded ? ', web process ended' : ''})`,
        );
        continue;
      }
      opens.push(p.at - res.start);
      if (res.calls.open_plan) fromCall.push(p.at - res.calls.open_plan);
      const f = freezeOf(p, res.calls.open_plan);
      if (f) freezes.push(f);
      mem = res.memory['plan-painted+settled'];
    }
    const floors = [];
    if (fs.existsSync(BARE))
      for (let r = 0; r < runs; r++) {
        const f = await runFloor(x.display, plan.json);
        if (f) floors.push(f);
      }
    const floor = floors.length ? floors.find((f) => f.ms === median(floors.map((g) => g.ms))) : null;
    const freeze = freezes.length ? freezes.find((f) => f.task === median(freezes.map((g) => g.task))) : null;
    const row = {
      n,
      freeze,
      plan,
      parse,
      floor,
      open: opens.length ? median(opens) : NaN,
      call: fromCall.length ? median(fromCall) : NaN,
      mem,
      crashes,
      runs,
    };
    rows.push(row);
    say(
      `plan ${n} entities (${plan.about}; document.json ${MB(fs.statSync(plan.json).size)} MB): ` +
        (opens.length
          ? `start → painted ${s(row.open)} s (open_plan call → painted ${s(row.call)} s), JSON.parse (peer) ${s(parse)} s, ` +
            `ratio ${ratio(row.open, parse)} (from the call ${ratio(row.call, parse)}); ${crashes}/${runs} runs failed`
          : `never drawn in ${runs} runs`),
    );
    if (floor)
      say(
        `  floor window (peer) start → painted ${s(floor.ms)} s (fetch ${s(floor.fetch)}, parse ${s(floor.parse)}, ` +
          `batches ${s(floor.batches)}, raster ${s(floor.raster)} s); ratio ${ratio(row.open, floor.ms)}`,
      );
    if (freeze)
      say(
        `  longest freeze from the open_plan call to painted: ${freeze.task} ms without a timer turn, ` +
          `${freeze.frame} ms without a frame${freeze.late ? ' (watched only from the probe start, after the call)' : ''}` +
          `${Number.isFinite(freeze.painting) ? `, ${freeze.painting} ms while the canvas paints` : ''}; ` +
          `stages from the call: ${freeze.stages}`,
      );
    if (mem)
      say(
        `  memory with the plan open: ${memText(mem)}; ratio to the idle start page ${idleMem ? ratio(mem.rss, idleMem.rss) : 'n/a'}`,
      );
  }

  // Pictures: open and Ctrl+S after one nudge, against unzip and zip -6 of the same entries.
  for (const [n, label] of OPEN_ONLY ? [] : [
    [1000, '1,000 entities + 20 MB pictures'],
    [100000, '100,000 entities + 20 MB pictures'],
  ]) {
    if (n === 100000 && !SIZES.includes(100000)) continue;
    const plan = generate(n, path.join(work, `pictures-${n}.skplan`), ['--images-mb', '20']);
    const peers = zipPeers(plan.file);
    const opens = [];
    const saves = [];
    let failed = 0;
    const runs = n >= 100000 ? Math.min(RUNS, 2) : RUNS;
    for (let r = 0; r < runs; r++) {
      const copy = path.join(work, `pictures-${n}-${r}.skplan`);
      fs.copyFileSync(plan.file, copy);
      const res = await runWindow(x.display, { args: [copy], steps: 'painted,edit,save' });
      const p = res.reports['plan-painted'];
      const sv = res.reports.saved;
      if (!p?.ok || !sv?.ok) {
        failed++;
        say(
          `  ${label}: run ${r + 1} failed (exit ${res.exit}${res.timedOut ? ', timed out' : ''}${res.webEnded ? ', web process ended' : ''}; ${JSON.stringify(res.reports)})`,
        );
        continue;
      }
      if (res.calls.open_plan) opens.push(p.at - res.calls.open_plan);
      saves.push(sv.ms);
      try {
        execFileSync(GEN, ['--check', copy], { stdio: 'ignore' });
      } catch {
        say(`  ${label}: run ${r + 1} saved a file our reader refuses`);
      }
      fs.rmSync(copy, { force: true });
    }
    say(
      `${label} (${plan.about}): open_plan call → painted ${opens.length ? s(median(opens)) : '–'} s, unzip (peer) ${s(peers.unzip)} s, ` +
        `ratio ${opens.length ? ratio(median(opens), peers.unzip) : 'n/a'}; Ctrl+S → next frame ${saves.length ? s(median(saves)) : '–'} s, ` +
        `zip -6 (peer) ${s(peers.zip)} s, ratio ${saves.length ? ratio(median(saves), peers.zip) : 'n/a'}; ${failed}/${runs} runs failed`,
    );
  }

  // Interaction: pan and zoom of one page of 20,000 entities (about 1,900 of them signs); on one page
  // of 100,000 the first pointer move after the drawing, a nudge and its undo of one entity in the
  // middle of the page, a crossing band over the middle of the drawing, seven nudges and seven
  // undos of what it selected, select all, a nudge and an undo of
  // everything, pan and zoom; each against a frame without any change. Pan and zoom are
  // timed twice: one event to the sharp picture of the new view, and with one event per frame, as
  // a drag or a wheel gives them, the interval between frames and the sharp picture after the last.
  const interactions = [
    [20000, [], 'painted,idle,pan,zoom', ['pan', 'zoom']],
    [
      100000,
      [],
      'painted,hover,idle,single,band,nudges,undos,selectall,nudge,undo,pan,zoom',
      ['hover', 'single-nudge', 'single-undo', 'band', 'nudges', 'undos', 'selectall', 'nudge', 'undo', 'pan', 'zoom'],
    ],
  ];
  for (const [n, extra, steps, names] of OPEN_ONLY ? [] : interactions) {
    if (!SIZES.includes(n) && !(n === 20000 && SIZES.includes(10000))) continue;
    const plan = generate(n, path.join(work, `interaction-${n}.skplan`), extra);
    const res = await runWindow(x.display, { args: [plan.file], steps });
    const idleFrame = res.reports.idle;
    if (!res.reports['plan-painted']?.ok || !idleFrame) {
      say(`interaction at ${n}: not measured (exit ${res.exit}${res.webEnded ? ', web process ended' : ''})`);
      continue;
    }
    const parts = names.map((k) => {
      const r = res.reports[k];
      if (!r) return `${k} –`;
      const v = r.median ?? r.ms;
      const more =
        r.first !== undefined
          ? ` for the 2nd to 7th (max ${r.max.toFixed(1)} ms), the first ${r.first.toFixed(1)} ms`
          : r.max !== undefined
            ? ` (max ${r.max.toFixed(1)} ms)`
            : r.selected !== undefined
              ? ` (${r.selected} selected)`
              : r.waited !== undefined
                ? ` (from rest, after ${r.waited.toFixed(1)} ms waiting for the repaint the step before left)`
                : '';
      // With one event per frame: the frame interval against a 60 Hz display's 16.7 ms, and the
      // longest frame of the rest after the gesture, when the picture is refined.
      // Pan and zoom steps are timed to the sharp picture of the new view; after the gesture, the
      // time from its last event to the sharp picture.
      const frames =
        r.frame !== undefined
          ? `, one event per frame: frame ${r.frame.toFixed(1)} ms (max ${r.framemax.toFixed(1)} ms), ` +
            `ratio to 16.7 ms ${ratio(r.frame, 1000 / 60)}, sharp picture ${r.sharp.toFixed(1)} ms after the gesture, ` +
            `longest frame at rest ${r.rest.toFixed(1)} ms`
          : '';
      return `${k} ${v.toFixed(1)} ms${more}, ratio ${ratio(v, idleFrame.median)}${frames}`;
    });
    say(
      `interaction at ${n} (${plan.about}): ${parts.join('; ')}; frame without a change (peer) ${idleFrame.median.toFixed(1)} ms`,
    );
  }

  // One growth table.
  say('');
  say(
    '| entities | document.json | start → painted | floor window | ratio | JSON.parse | ratio | longest freeze | tree RSS | host | web | ratio to idle | failed runs |',
  );
  say('|---|---|---|---|---|---|---|---|---|---|---|---|---|');
  for (const r of rows)
    say(
      `| ${r.n} | ${MB(fs.statSync(r.plan.json).size)} MB | ${s(r.open)} s | ${r.floor ? s(r.floor.ms) + ' s' : '–'} | ` +
        `${r.floor ? ratio(r.open, r.floor.ms) : '–'} | ${s(r.parse)} s | ${ratio(r.open, r.parse)} | ` +
        `${r.freeze ? r.freeze.task + ' ms' : '–'} | ` +
        `${r.mem ? MB(r.mem.rss) + ' MB' : '–'} | ${r.mem ? MB(r.mem.host) : '–'} | ${r.mem ? MB(r.mem.web) : '–'} | ` +
        `${r.mem && idleMem ? ratio(r.mem.rss, idleMem.rss) : '–'} | ${r.crashes}/${r.runs} |`,
    );
} finally {
  x.stop();
  fs.rmSync(work, { recursive: true, force: true });
}
