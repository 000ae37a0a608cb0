import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { planDoc } from '../src/test/fixtures';
import { openApp, type Bridge, useBrowserAndBridge } from './harness';
import { placeFinding } from './phonePage';

// The companion dialog in the editor against the real command table: without a company server the
// walk tab says so, and this PC's phone server is switched on from the dialog, serves the open plan
// at the address shown, hands a phone's upload into the plan and is switched off again.

const PLAN = planDoc('Lager Nord');

describe('connecting phones from the editor', () => {
  let browser: Browser;
  let bridge: Bridge;
  let plans: string;

  // No company server is set up for this run, whatever the machine's environment says.
  useBrowserAndBridge(
    (b, br) => {
      browser = b;
      bridge = br;
    },
    { env: { SKARVELL_SERVER: '', SKARVELL_SERVER_TOKEN: '' } },
  );

  beforeAll(async () => {
    plans = mkdtempSync(join(tmpdir(), 'skarvell-e2e-plans-'));
  });
  afterAll(async () => {
    if (plans) rmSync(plans, { recursive: true, force: true });
  });

  const planPath = () => join(plans, 'Lager.skplan');

  async function openFromHome(page: Page): Promise<void> {
    await page.getByRole('heading', { name: 'Skarvell', exact: true }).waitFor();
    await bridge.queueDialogs([{ op: 'dialog.open', answer: planPath() }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    await page.getByTestId('plan-title').filter({ hasText: 'Lager Nord' }).waitFor();
  }

  async function openPlan(document = PLAN): Promise<{ page: Page; problems: string[] }> {
    expect((await bridge.call('save_plan', { path: planPath(), document })).err).toBeUndefined();
    await bridge.call('unlock_plan', {});
    const opened = await openApp(browser, bridge);
    await openFromHome(opened.page);
    return opened;
  }

  async function menu(page: Page, entry: RegExp): Promise<void> {
    await page.getByRole('menuitem', { name: 'Begehung', exact: true }).click();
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

  /** Switches this PC's phone server on from the dialog and leaves it on; its port and token. */
  async function switchOn(page: Page): Promise<{ port: number; token: string }> {
    await menu(page, /^Skarvell Tavo – Handy verbinden/);
    const dialog = page.getByRole('dialog', { name: 'Skarvell Tavo – Handy verbinden' });
    await dialog.getByRole('tab', { name: 'Direkt von diesem PC' }).click();
    await dialog.getByText(/^Eingeschaltet · /).waitFor();
    const url = (await dialog.locator('.tavo-address code').getAttribute('title'))!;
    const m = /:(\d+)\/#t=([0-9a-f]{32})$/.exec(url)!;
    await dialog.getByRole('button', { name: 'Eingeschaltet lassen' }).click();
    await dialog.waitFor({ state: 'detached' });
    return { port: Number(m[1]), token: m[2] };
  }

  it('asks on the phone about sent findings the plan lacks: deleted ones stay deleted, lost ones come back', async () => {
    const { page, problems } = await openPlan();
    let server = await switchOn(page);
    const served = async () =>
      (
        await (
          await fetch(`http://127.0.0.1:${server.port}/api/session`, {
            headers: { 'X-Skarvell-Token': server.token },
          })
        ).json()
      ).findings.length;
    // The phone keeps its address (and so its stored findings) whichever port the PC's server has.
    const context = await browser.newContext({ viewport: { width: 390, height: 800 } });
    await context.route('http://phone.test/**', async (route) => {
      const u = new URL(route.request().url());
      const response = await route.fetch({ url: `http://127.0.0.1:${server.port}${u.pathname}${u.search}` });
      await route.fulfill({ response });
    });
    const phone = await context.newPage();
    const phoneProblems: string[] = [];
    phone.on('pageerror', (e) => phoneProblems.push(String(e)));
    await phone.goto(`http://phone.test/#t=${server.token}`);
    await phone.getByText('Lager Nord').waitFor();
    for (const [at, title] of [
      [0.3, 'Tür klemmt'],
      [0.6, 'Schild fehlt'],
      [0.8, 'Löscher abgelaufen'],
    ] as const) {
      await placeFinding(phone, at, at);
      await phone.getByPlaceholder('z. B. Feuerlöscher fehlt').fill(title);
      await phone.getByRole('button', { name: 'Fertig' }).click();
    }
    await phone.getByRole('button', { name: 'Senden (3)' }).click();
    await phone.getByText('3 Befunde an Skarvell gesendet.').waitFor();
    await page.getByText('Skarvell Tavo: 3 neue Befunde übernommen.').waitFor();
    await page.getByRole('button', { name: 'Hinweis schließen' }).click();

    // While the plan holds them, loading again asks nothing and keeps them sent.
    await expect.poll(served).toBe(3);
    await phone.getByRole('button', { name: 'Plan neu laden' }).click();
    await phone.getByRole('button', { name: 'Senden', exact: true }).click();
    await phone.getByText('Alles ist schon in Skarvell.').waitFor();
    expect(await phone.getByRole('dialog', { name: 'Befunde fehlen in Skarvell' }).count()).toBe(0);

    // Deleted on the PC on purpose: the phone lists it and, told so, lets it go.
    await menu(page, /^Befunde …/);
    const findings = page.getByRole('dialog', { name: 'Befunde (3)' });
    await findings
      .locator('li.finding-row')
      .filter({ has: page.getByLabel('Titel 1', { exact: true }) })
      .getByRole('button', { name: 'Löschen' })
      .click();
    await page
      .getByRole('dialog', { name: 'Befunde (2)' })
      .getByRole('button', { name: 'Schließen' })
      .last()
      .click();
    await expect.poll(served).toBe(2);
    await phone.getByRole('button', { name: 'Plan neu laden' }).click();
    const ask = phone.getByRole('dialog', { name: 'Befunde fehlen in Skarvell' });
    await ask.getByText('Dieser gesendete Befund ist im Plan in Skarvell nicht mehr vorhanden:').waitFor();
    expect(await ask.locator('li').allTextContents()).toEqual(['Befund 1: Tür klemmt (Seite p1)']);
    await ask.getByRole('button', { name: 'Vom Handy entfernen' }).click();
    await phone.getByText('1 Befund vom Handy entfernt.').waitFor();
    await phone.getByRole('button', { name: 'Liste (2)' }).click();
    await phone.getByRole('button', { name: 'Zum Plan' }).click();
    await phone.getByRole('button', { name: 'Plan neu laden' }).click();
    await phone.getByRole('button', { name: 'Senden', exact: true }).click();
    await phone.getByText('Alles ist schon in Skarvell.').waitFor();
    expect(await ask.count()).toBe(0);
    expect(await served()).toBe(2);

    // Lost because the plan was left without saving: the phone lists them and sends them again.
    await page.getByRole('button', { name: 'Startseite' }).click();
    await page
      .getByRole('alertdialog', { name: 'Änderungen speichern?' })
      .getByRole('button', { name: 'Nicht speichern' })
      .click();
    await openFromHome(page);
    server = await switchOn(page);
    expect(await served()).toBe(0);

    await phone.getByRole('button', { name: 'Plan neu laden' }).click();
    await ask
      .getByText('Diese 2 gesendeten Befunde sind im Plan in Skarvell nicht mehr vorhanden:')
      .waitFor();
    expect(await ask.locator('li').allTextContents()).toEqual([
      'Befund 2: Schild fehlt (Seite p1)',
      'Befund 3: Löscher abgelaufen (Seite p1)',
    ]);
    // Asked later again, until the inspector decides.
    await ask.getByRole('button', { name: 'Später' }).click();
    await phone.getByRole('button', { name: 'Plan neu laden' }).click();
    await ask.getByRole('button', { name: 'Erneut senden' }).click();
    await phone.getByText('2 Befunde an Skarvell gesendet.').waitFor();
    await page.getByText('Skarvell Tavo: 2 neue Befunde übernommen.').waitFor();
    await expect.poll(served).toBe(2);
    expect([...problems, ...phoneProblems]).toEqual([]);
    await context.close();
    await page.close();
  });

  it('lists every finding of a plan with hundreds of them as the list is scrolled', async () => {
    const pageId = PLAN.pages[0].id;
    const findings = Array.from({ length: 400 }, (_, i) => ({
      id: `f${i}`,
      pageId,
      x: 10,
      y: 10,
      number: i + 1,
      title: `Befund ${i + 1}`,
      note: '',
      status: 'open' as const,
      created: '',
      author: '',
      photos: [],
    }));
    const { page, problems } = await openPlan({ ...PLAN, findings });
    await menu(page, /^Befunde …/);
    const dialog = page.getByRole('dialog', { name: 'Befunde (400)' });
    const last = dialog.getByLabel('Titel 400', { exact: true });
    await expect
      .poll(
        async () => {
          await dialog.locator('.tavo-scroll').evaluate((el) => el.scrollTo(0, el.scrollHeight));
          return last.count();
        },
        { timeout: 15_000 },
      )
      .toBe(1);
    expect(await last.inputValue()).toBe('Befund 400');
    await last.fill('Letzter');
    await expect.poll(() => last.inputValue()).toBe('Letzter');
    expect(problems).toEqual([]);
    await page.close();
  });
});
