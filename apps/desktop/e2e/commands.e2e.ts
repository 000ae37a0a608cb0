import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, openApp, removeDataHomes, startBridge, type Bridge } from './harness';

// The real command table, reached from the page through the bridge.

const call = (page: Page, cmd: string, args?: Record<string, unknown>) =>
  page.evaluate(
    ([c, a]) =>
      window.__SKARVELL__!.invoke(c as string, a as Record<string, unknown> | undefined).then(
        (ok) => ({ ok }),
        (err: unknown) => ({ err }),
      ),
    [cmd, args] as const,
  );

describe('commands of the host table through the bridge', () => {
  let browser: Browser;
  const bridges: Bridge[] = [];
  let plans: string;
  const homes: string[] = [];

  beforeAll(async () => {
    browser = await launchChromium();
    plans = mkdtempSync(join(tmpdir(), 'skarvell-e2e-plans-'));
  });

  afterAll(async () => {
    await browser?.close();
    for (const b of bridges) await b.stop();
    removeDataHomes();
    for (const d of [plans, ...homes]) rmSync(d, { recursive: true, force: true });
  });

  it('lists the recent files that still exist, and reads arguments as the table does', async () => {
    const kept = join(plans, 'Haus.skplan');
    writeFileSync(kept, 'x');
    const dataHome = mkdtempSync(join(tmpdir(), 'skarvell-e2e-home-'));
    homes.push(dataHome);
    const appDir = join(dataHome, 'app.skarvell.desktop');
    mkdirSync(appDir);
    writeFileSync(
      join(appDir, 'settings.json'),
      JSON.stringify(
        {
          lastDraft: null,
          recentFiles: [kept, join(plans, 'Gelöscht.skplan')],
          dwgConverter: null,
          updateUrl: null,
        },
        null,
        2,
      ),
    );
    const bridge = await startBridge({ dataHome });
    bridges.push(bridge);
    const { page } = await openApp(browser, bridge);
    expect(await call(page, 'recent_files')).toEqual({ ok: [kept] });
    expect(await call(page, 'take_startup_action')).toEqual({ ok: { kind: 'none' } });
    expect(await call(page, 'lock_holder', {})).toEqual({
      err: 'invalid args `path` for command `lock_holder`: command lock_holder missing required key path',
    });
    expect(await call(page, 'lock_holder', { path: kept, extra: 1 })).toEqual({ ok: null });
  });

  it('shows a plan lock of one bridge process to another', async () => {
    const plan = join(plans, 'Schule.skplan');
    writeFileSync(plan, 'x');
    const [a, b] = [await startBridge(), await startBridge()];
    bridges.push(a, b);
    const pageA = (await openApp(browser, a)).page;
    const pageB = (await openApp(browser, b)).page;

    expect(await call(pageA, 'lock_plan', { path: plan })).toEqual({ ok: null });
    expect(readdirSync(plans)).toContain('~$Schule.skplan.sklock');
    const seen = (await call(pageB, 'lock_holder', { path: plan })) as { ok: Record<string, unknown> };
    expect(Object.keys(seen.ok)).toEqual(['user', 'computer', 'since', 'sameComputer']);
    expect(seen.ok.sameComputer).toBe(true);
    expect(await call(pageA, 'lock_holder', { path: plan })).toEqual({ ok: null });

    expect(await call(pageA, 'unlock_plan')).toEqual({ ok: null });
    expect(readdirSync(plans)).not.toContain('~$Schule.skplan.sklock');
    expect(await call(pageB, 'lock_holder', { path: plan })).toEqual({ ok: null });
  });
});
