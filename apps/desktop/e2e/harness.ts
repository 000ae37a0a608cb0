// What every browser test needs: a running skarvell-bridge with its own data folder, and Debian's
// Chromium driven by playwright-core.
import { spawn, type ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { accessSync, constants, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import chromiumArgs from './chromium-args.json';

export const UI_DIR = resolve(import.meta.dirname, '..');
export const REPO_DIR = resolve(UI_DIR, '../..');
export const BRIDGE_BIN = join(REPO_DIR, 'build/bin/skarvell-bridge');
export const DIST_DIR = join(UI_DIR, 'dist');

/** A dialog answer for the bridge's queue; `op` (e.g. "dialog.open") pins it to one kind of dialog. */
export interface DialogAnswer {
  op?: 'dialog.open' | 'dialog.save' | 'dialog.message';
  answer: unknown;
}

export interface BridgeState {
  title: string | null;
  theme: 'light' | 'dark' | null;
  closeListening: boolean;
  destroyed: boolean;
  queuedAnswers: number;
  dialogs: { op: string; args: unknown }[];
  opened: string[];
}

export interface Bridge {
  /** The page's address, token included. */
  url: string;
  origin: string;
  token: string;
  /** The per-user data folder the host writes to (XDG_DATA_HOME of the bridge). */
  dataHome: string;
  process: ChildProcess;
  /** Calls a command the way the page does; answers the parsed reply ({ok} or {err}). */
  call(cmd: string, args?: Record<string, unknown>): Promise<{ ok?: unknown; err?: unknown }>;
  /** Sends a body to /ipc as it stands: JSON text as written by hand (12.0 stays 12.0), or bytes. */
  callRaw(
    body: string | ArrayBuffer,
    headers?: Record<string, string>,
  ): Promise<{ ok?: unknown; err?: unknown }>;
  queueDialogs(answers: DialogAnswer[]): Promise<void>;
  emit(event: string, payload: unknown): Promise<void>;
  /** The user closes the window. */
  requestClose(): Promise<{ destroyed: boolean }>;
  state(): Promise<BridgeState>;
  /** Stops the bridge (SIGTERM, or the signal given) and waits for it to end. */
  stop(signal?: NodeJS.Signals): Promise<void>;
}

export interface BridgeOptions {
  /** Reuse a data folder, e.g. to start again after a crash. A new one otherwise. */
  dataHome?: string;
  env?: Record<string, string>;
}

const ownedDataHomes = new Set<string>();

export async function startBridge(options: BridgeOptions = {}): Promise<Bridge> {
  if (!existsSync(BRIDGE_BIN)) throw new Error(`${BRIDGE_BIN} fehlt: erst die C++-Tests bauen`);
  if (!existsSync(join(DIST_DIR, 'index.html'))) throw new Error(`${DIST_DIR} fehlt: erst "npm run build"`);
  const token = randomBytes(24).toString('hex');
  let dataHome = options.dataHome;
  if (!dataHome) {
    dataHome = mkdtempSync(join(tmpdir(), 'skarvell-e2e-'));
    ownedDataHomes.add(dataHome);
  }
  const child = spawn(BRIDGE_BIN, ['--port', '0', '--token', token, '--dist', DIST_DIR], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, ...options.env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr!.setEncoding('utf8');
  child.stderr!.on('data', (s: string) => {
    stderr += s;
  });
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  const port = await new Promise<number>((done, fail) => {
    const lines = createInterface({ input: child.stdout! });
    const timer = setTimeout(() => fail(new Error(`skarvell-bridge meldet sich nicht: ${stderr}`)), 15_000);
    lines.once('line', (line) => {
      clearTimeout(timer);
      const m = /^listening 127\.0\.0\.1:(\d+)$/.exec(line);
      if (m) done(Number(m[1]));
      else fail(new Error(`unerwartete erste Zeile: ${line}`));
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`skarvell-bridge endete mit ${code}: ${stderr}`));
    });
  });
  const origin = `http://127.0.0.1:${port}`;
  const request = async (method: string, path: string, body?: unknown) => {
    const r = await fetch(origin + path, {
      method,
      headers: { 'X-Bridge-Token': token, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (r.status !== 200) throw new Error(`${method} ${path}: HTTP ${r.status} ${await r.text()}`);
    return r.json();
  };
  return {
    url: `${origin}/?token=${token}`,
    origin,
    token,
    dataHome,
    process: child,
    call: (cmd, args = {}) => request('POST', '/ipc', { cmd, args }),
    callRaw: async (body, headers = {}) => {
      const r = await fetch(`${origin}/ipc`, {
        method: 'POST',
        headers: {
          'X-Bridge-Token': token,
          'Content-Type': typeof body === 'string' ? 'application/json' : 'application/octet-stream',
          ...headers,
        },
        body,
      });
      if (r.status !== 200) throw new Error(`POST /ipc: HTTP ${r.status} ${await r.text()}`);
      return r.json();
    },
    queueDialogs: async (answers) => {
      await request('POST', '/test/dialogs', { answers });
    },
    emit: async (event, payload) => {
      await request('POST', '/test/emit', { event, payload });
    },
    requestClose: () => request('POST', '/test/close'),
    state: () => request('GET', '/test/state'),
    stop: async (signal = 'SIGTERM') => {
      if (child.exitCode === null && child.signalCode === null) child.kill(signal);
      await exited;
    },
  };
}

/** Removes the data folders that startBridge made. */
export function removeDataHomes(): void {
  for (const d of ownedDataHomes) rmSync(d, { recursive: true, force: true });
  ownedDataHomes.clear();
}

/** Debian's chromium from PATH (or SKARVELL_CHROMIUM); never a browser that a tool downloaded. */
export function findChromium(): string {
  const given = process.env.SKARVELL_CHROMIUM;
  const candidates = given
    ? [given]
    : (process.env.PATH ?? '')
        .split(delimiter)
        .filter((d) => d.startsWith('/'))
        .map((d) => join(d, 'chromium'));
  for (const c of candidates) {
    try {
      accessSync(c, constants.X_OK);
      return c;
    } catch {
      // next one
    }
  }
  throw new Error('chromium nicht gefunden (PATH oder SKARVELL_CHROMIUM)');
}

export async function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // The machines have no network beyond the package mirrors: Chromium's own background
    // connections would only fail, many at a time. The benchmarks start it the same way.
    args: chromiumArgs,
  });
}

/**
 * A browser and a bridge for the tests of a suite: started before them, handed to `take`, and
 * stopped after them with the data folders the bridge made.
 */
export function useBrowserAndBridge(
  take: (browser: Browser, bridge: Bridge) => void,
  options: BridgeOptions = {},
): void {
  let browser: Browser | undefined;
  let bridge: Bridge | undefined;
  beforeAll(async () => {
    browser = await launchChromium();
    bridge = await startBridge(options);
    take(browser, bridge);
  });
  afterAll(async () => {
    await browser?.close();
    await bridge?.stop();
    removeDataHomes();
  });
}

/** Opens the bridge's page and waits until the host interface is there. */
export async function openApp(browser: Browser, bridge: Bridge): Promise<{ page: Page; problems: string[] }> {
  const page = await browser.newPage();
  const problems: string[] = [];
  // Failed loads are judged by their address below; a browser asks for a favicon that the desktop
  // web view never wants.
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) problems.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('response', (r) => {
    if (r.status() >= 400 && new URL(r.url()).pathname !== '/favicon.ico')
      problems.push(`${r.status()} ${r.url()}`);
  });
  await page.goto(bridge.url);
  await page.waitForFunction(() => window.__SKARVELL__ !== undefined);
  return { page, problems };
}

/** A new plan from the wizard's defaults in a 1400 × 900 window, shown in the editor. */
export async function openNewPlan(
  browser: Browser,
  bridge: Bridge,
): Promise<{ page: Page; problems: string[] }> {
  const { page, problems } = await openApp(browser, bridge);
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.getByRole('button', { name: /^Neuer Plan/ }).click();
  for (let i = 0; i < 4; i++) await page.getByRole('button', { name: 'Weiter' }).click();
  await page.getByRole('button', { name: 'Plan erstellen' }).click();
  await page.getByRole('application', { name: 'Zeichenfläche' }).waitFor();
  // The panels' contents follow the editor's frame.
  await page.locator('.ws-editor:not([aria-busy])').waitFor();
  return { page, problems };
}
