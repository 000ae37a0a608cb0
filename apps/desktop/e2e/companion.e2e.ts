import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { planDoc } from '../src/test/fixtures';
import { launchChromium, openApp, removeDataHomes, startBridge, type Bridge } from './harness';

// The companion dialog in the editor against the real command table: without a company server the
// walk tab says so, and this PC's phone server is switched on from the dialog, serves the open plan
// at the address shown, hands a phone's upload into the plan and is switched off again.

const PLAN = planDoc('Lager Nord');

describe('connecting phones from the editor', () => {
  let browser: Browser;
  let bridge: Bridge;
  let plans: string;

  beforeAll(async () => {
    browser = await launchChromium();
    // No company server is set up for this run, whatever the machine's environment says.
    bridge = await startBridge({ env: { SKARVELL_SERVER: '', SKARVELL_SERVER_TOKEN: '' } });
    plans = mkdtempSync(join(tmpdir(), 'skarvell-e2e-plans-'));
  });
  afterAll(async () => {
    await browser?.close();
    await bridge?.stop();
    removeDataHomes();
    if (plans) rmSync(plans, { recursive: true, force: true });
  });

  async function openPlan(): Promise<{ page: Page; problems: string[] }> {
    const path = join(plans, 'Lager.skplan');
    expect((await bridge.call('save_plan', { path, document: PLAN })).err).toBeUndefined();
    await bridge.call('unlock_plan', {});
    const opened = await openApp(browser, bridge);
    await opened.page.getByRole('heading', { name: 'Skarvell', exact: true }).waitFor();
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await opened.page.getByRole('button', { name: /^Öffnen…/ }).click();
    await opened.page.getByTestId('plan-title').filter({ hasText: 'Lager Nord' }).waitFor();
    return opened;
  }

  async function menu(page: Page, entry: RegExp): Promise<void> {
    await page.getByRole('button', { name: 'Begehung', exact: true }).click();
    await page.getByRole('menu', { name: 'Begehung' }).getByRole('menuitem', { name: entry }).click();
  }

  it('starts the phone server, shows its address, takes an upload and stops it', async () => {
    expect((await bridge.call('tavo_status')).ok).toBeNull();
    const { page, problems } = await openPlan();

    await menu(page, /^Skarvell Tavo – Handy verbinden/);
    const dialog = page.getByRole('dialog', { name: 'Skarvell Tavo – Handy verbinden' });
    await dialog.getByText(/^Kein Skarvell-Server eingerichtet\./).waitFor();
    await dialog.getByText(/^Ohne Skarvell-Server geht es auch „Direkt von diesem PC“/).waitFor();

    await dialog.getByRole('tab', { name: 'Direkt von diesem PC' }).click();
    await dialog
      .getByText(/^Eingeschaltet · in dieser Sitzung 0 Befunde empfangen · im Plan 0 Befunde$/)
      .waitFor();
    const url = (await dialog.locator('.tavo-address code').getAttribute('title'))!;
    const m = /^http:\/\/\d+\.\d+\.\d+\.\d+:(\d+)\/#t=([0-9a-f]{32})$/.exec(url);
    expect(m).not.toBeNull();
    const status = (await bridge.call('tavo_status')).ok as { url: string; port: number };
    expect(status.url).toBe(url);
    expect(await dialog.getByRole('img', { name: 'QR-Code' }).isVisible()).toBe(true);

    // What a phone meets at that address: the open plan, with its pages drawn.
    const base = `http://127.0.0.1:${m![1]}`;
    const headers = { 'X-Skarvell-Token': m![2] };
    const session = await (await fetch(`${base}/api/session`, { headers })).json();
    expect(session).toMatchObject({ planId: PLAN.meta.created, title: 'Lager Nord' });
    expect(session.pages.map((p: { id: string }) => p.id)).toEqual(PLAN.pages.map((p) => p.id));

    await dialog.getByRole('button', { name: 'Eingeschaltet lassen' }).click();
    await dialog.waitFor({ state: 'detached' });
    const sent = await fetch(`${base}/api/findings`, {
      method: 'POST',
      headers: { ...headers, 'Content-Type': 'application/json' },
      body: JSON.stringify({
        planId: PLAN.meta.created,
        findings: [{ id: 'f-1', pageId: PLAN.pages[0].id, x: 40, y: 50, title: 'Tür klemmt' }],
      }),
    });
    expect(await sent.json()).toEqual({ received: 1 });
    await page.getByText('Skarvell Tavo: 1 neue Befunde übernommen.').waitFor();
    await page.getByRole('button', { name: 'Hinweis schließen' }).click();
    // The phones see the finding too once the plan has it.
    await expect
      .poll(async () => (await (await fetch(`${base}/api/session`, { headers })).json()).findings)
      .toEqual([
        { id: 'f-1', pageId: PLAN.pages[0].id, x: 40, y: 50, number: 1, title: 'Tür klemmt', status: 'open' },
      ]);

    await menu(page, /^Skarvell Tavo – Handy verbinden …\s*eingeschaltet/);
    await dialog.getByText(/in dieser Sitzung 1 Befunde empfangen · im Plan 1 Befunde$/).waitFor();
    await dialog.getByRole('button', { name: 'Ausschalten' }).click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(async () => (await bridge.call('tavo_status')).ok).toBeNull();
    expect(problems).toEqual([]);
  });
});
