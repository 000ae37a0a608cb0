import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchChromium, removeDataHomes, startBridge, type Bridge } from './harness';
import { placeFinding } from './phonePage';

// The phone page as a phone meets it: served by the companion's own server, which the real
// command table starts with tavo_start.

const SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" width="420mm" height="297mm" viewBox="0 0 420 297">' +
  '<rect x="10" y="10" width="400" height="277" fill="none" stroke="#000"/></svg>';

const SESSION = {
  planId: '2026-03-01T08:00:00Z',
  title: 'Lager Nord',
  pages: [
    { id: 'eg', name: 'Erdgeschoss', svg: SVG, widthMm: 420, heightMm: 297 },
    { id: 'og', name: 'Obergeschoss', svg: SVG, widthMm: 420, heightMm: 297 },
  ],
  findings: [1, 2, 3, 4].map((n) => ({
    id: `d${n}`,
    pageId: 'eg',
    x: 40 * n,
    y: 50,
    number: n,
    title: n === 1 ? 'Tür klemmt' : '',
    status: n === 2 ? 'done' : 'open',
  })),
};

describe('the phone page against the phone server', () => {
  let browser: Browser;
  let bridge: Bridge;
  let base: string;
  let token: string;

  beforeAll(async () => {
    browser = await launchChromium();
    bridge = await startBridge();
    const started = await bridge.call('tavo_start', { session: SESSION });
    const info = started.ok as { url: string; port: number; qrSvg: string };
    expect(info.qrSvg).toMatch(/^<svg /);
    token = /#t=([0-9a-f]{32})$/.exec(info.url)![1];
    base = `http://127.0.0.1:${info.port}/`;
  });
  afterAll(async () => {
    await browser?.close();
    await bridge?.stop();
    removeDataHomes();
  });

  async function phone(
    context: BrowserContext,
    address: string,
  ): Promise<{ page: Page; problems: string[] }> {
    const page = await context.newPage();
    const problems: string[] = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    await page.goto(address);
    return { page, problems };
  }

  it('loads the plan, records findings numbered after the plan’s, and sends them', async () => {
    const context = await browser.newContext({ viewport: { width: 390, height: 800 } });
    const { page, problems } = await phone(context, `${base}#t=${token}`);
    await page.getByText('Lager Nord').waitFor();
    expect(await page.locator('.pin.plan').count()).toBe(4);
    await page.getByRole('button', { name: 'Obergeschoss' }).isVisible();

    await placeFinding(page, 0.5, 0.5);
    await page.getByText('Befund 5', { exact: true }).waitFor();
    await page.getByPlaceholder('z. B. Feuerlöscher fehlt').fill('Feuerlöscher fehlt');
    await page.getByRole('button', { name: 'Hinweis' }).click();
    await page.getByRole('button', { name: 'Fertig' }).click();
    await placeFinding(page, 0.25, 0.75);
    await page.getByText('Befund 6', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Fertig' }).click();
    // Just outside the sheet's lower right corner nothing is placed.
    await page.getByRole('button', { name: '+ Befund' }).click();
    const box = (await page.locator('.sheet').boundingBox())!;
    await page.mouse.click(box.x + box.width + 3, box.y + box.height + 3);
    expect(await page.locator('.pin:not(.plan)').count()).toBe(2);
    await page.getByRole('button', { name: 'Abbrechen' }).click();

    await page.getByRole('button', { name: 'Senden (2)' }).click();
    await page.getByText('2 Befunde an Skarvell gesendet.').waitFor();
    await page.getByRole('button', { name: 'Senden', exact: true }).click();
    await page.getByText('Alles ist schon in Skarvell.').waitFor();

    await page.getByRole('button', { name: 'Liste (6)' }).click();
    const rows = await page.locator('.list li').allTextContents();
    expect(rows[0]).toContain('Tür klemmt');
    expect(rows[0]).toContain('Mangel · aus Skarvell');
    expect(rows[4]).toContain('Feuerlöscher fehlt');
    expect(rows[4]).toContain('Hinweis · gesendet');
    expect(rows[5]).toContain('ohne Titel');

    // Without the token in the address the stored one serves, and the findings stay on the phone.
    const again = await phone(context, base);
    await again.page.getByText('Lager Nord').waitFor();
    expect(await again.page.locator('.pin:not(.plan)').count()).toBe(2);
    expect([...problems, ...again.problems]).toEqual([]);
    await context.close();
  });

  it('shrinks photos to 1600 pixels on the longer side', async () => {
    const context = await browser.newContext({ viewport: { width: 390, height: 800 } });
    const { page } = await phone(context, `${base}#t=${token}`);
    await page.getByText('Lager Nord').waitFor();
    await placeFinding(page, 0.5, 0.5);
    const png = async (w: number, h: number) => {
      const b64 = await page.evaluate(
        ([width, height]) => {
          const c = document.createElement('canvas');
          c.width = width;
          c.height = height;
          c.getContext('2d')!.fillRect(0, 0, width, height);
          return c.toDataURL('image/png').split(',')[1];
        },
        [w, h],
      );
      return { name: `p${w}.png`, mimeType: 'image/png', buffer: Buffer.from(b64, 'base64') };
    };
    await page
      .locator('input[type=file][multiple]')
      .setInputFiles([await png(4000, 3000), await png(800, 600)]);
    await page.getByText('Fotos (2)').waitFor();
    const sizes = await page
      .locator('.photo img')
      .evaluateAll((imgs) =>
        (imgs as HTMLImageElement[]).map((i) => [i.naturalWidth, i.naturalHeight, i.src.slice(0, 23)]),
      );
    expect(sizes).toEqual([
      [1600, 1200, 'data:image/jpeg;base64,'],
      [800, 600, 'data:image/jpeg;base64,'],
    ]);
    await context.close();
  });

  it('refuses a wrong token with the server’s message, and falls back to the stored plan when the PC is off', async () => {
    const stranger = await browser.newContext();
    const { page } = await phone(stranger, `${base}#t=${'0'.repeat(32)}`);
    await page.getByText('Zugang abgelehnt – bitte den QR-Code in Skarvell neu scannen.').waitFor();
    await page.getByRole('button', { name: 'Erneut versuchen' }).waitFor();
    await stranger.close();

    const context = await browser.newContext({ viewport: { width: 390, height: 800 } });
    const first = await phone(context, `${base}#t=${token}`);
    await first.page.getByText('Lager Nord').waitFor();
    const addressBefore = first.page.url();
    expect(await bridge.call('tavo_stop')).toEqual({ ok: null });
    await first.page.getByRole('button', { name: 'Plan neu laden' }).click();
    await first.page.getByText(/^Ohne Verbindung – zuletzt geladener Plan\./).waitFor();
    await first.page.getByText('Skarvell Tavo · offline').waitFor();
    expect(first.page.url()).toBe(addressBefore);
    await context.close();
  });
});

describe('a phone whose PC started again', () => {
  /** A port nobody listens on just now. */
  async function freePort(): Promise<number> {
    const server = createServer();
    await new Promise<void>((done) => server.listen(0, '0.0.0.0', done));
    const { port } = server.address() as AddressInfo;
    await new Promise<void>((done) => server.close(() => done()));
    return port;
  }

  it('finds the PC at the same address and hands over what it recorded offline', async () => {
    const browser = await launchChromium();
    const dataHome = mkdtempSync(join(tmpdir(), 'skarvell-e2e-'));
    let bridge: Bridge | undefined;
    try {
      // The port of an earlier run, kept in the settings, comes before the usual 8765.
      const port = await freePort();
      mkdirSync(join(dataHome, 'app.skarvell.desktop'), { recursive: true });
      writeFileSync(
        join(dataHome, 'app.skarvell.desktop', 'settings.json'),
        JSON.stringify({ tavoPort: port }),
      );
      const start = async () => {
        bridge = await startBridge({ dataHome });
        const info = (await bridge.call('tavo_start', { session: SESSION })).ok as {
          url: string;
          port: number;
        };
        return { port: info.port, token: /#t=([0-9a-f]{32})$/.exec(info.url)![1] };
      };
      const first = await start();
      expect(first.port).toBe(port);

      const context = await browser.newContext({ viewport: { width: 390, height: 800 } });
      const open = await context.newPage();
      const problems: string[] = [];
      open.on('pageerror', (e) => problems.push(String(e)));
      await open.goto(`http://127.0.0.1:${port}/#t=${first.token}`);
      await open.getByText('Lager Nord').waitFor();

      // The program ends; on site the inspector records on.
      await bridge!.stop();
      await open.getByRole('button', { name: 'Plan neu laden' }).click();
      await open.getByText('Skarvell Tavo · offline').waitFor();
      for (const at of [0.3, 0.6]) {
        await placeFinding(open, at, at);
        await open.getByRole('button', { name: 'Fertig' }).click();
      }
      await open.getByRole('button', { name: 'Senden (2)' }).click();
      await open.getByText(/^Skarvell ist nicht erreichbar\./).waitFor();

      // The next run listens at the same address, with a token of its own.
      const second = await start();
      expect(second.port).toBe(port);
      expect(second.token).not.toBe(first.token);
      await open.getByRole('button', { name: 'Senden (2)' }).click();
      await open.getByText('Zugang abgelehnt – bitte den QR-Code in Skarvell neu scannen.').waitFor();

      // The new QR code opens the same address, so the findings recorded offline are there ...
      const scanned = await context.newPage();
      scanned.on('pageerror', (e) => problems.push(String(e)));
      await scanned.goto(`http://127.0.0.1:${port}/#t=${second.token}`);
      await scanned.getByText('Lager Nord').waitFor();
      expect(await scanned.locator('.pin.unsent').count()).toBe(2);
      // ... and the page left open takes the new token over and sends them.
      await open.getByRole('button', { name: 'Senden (2)' }).click();
      await open.getByText('2 Befunde an Skarvell gesendet.').waitFor();
      expect(problems).toEqual([]);
      await context.close();
    } finally {
      await browser.close();
      await bridge?.stop();
      rmSync(dataHome, { recursive: true, force: true });
    }
  });
});
