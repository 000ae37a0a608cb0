import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, openNewPlan, type Bridge, useBrowserAndBridge } from './harness';

// What the libraries behind imports and plan files report comes to the user in German, in the real
// page in Chromium against the host: pdf.js in the page, the SVG parser and the file checks on the host.

describe('failures of the libraries in German', () => {
  let browser: Browser;
  let bridge: Bridge;
  let files: string;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  beforeAll(async () => {
    files = mkdtempSync(join(tmpdir(), 'skarvell-e2e-messages-'));
  });

  afterAll(async () => {
    rmSync(files, { recursive: true, force: true });
  });

  const importFile = async (page: Page, menuItem: RegExp, path: string) => {
    await bridge.queueDialogs([
      { op: 'dialog.open', answer: menuItem.source.includes('SVG') ? [path] : path },
    ]);
    await page.getByRole('menuitem', { name: 'Import', exact: true }).click();
    await page.getByRole('menuitem', { name: menuItem }).click();
  };

  it.each([
    {
      what: 'a PDF that is none',
      item: /^Grundriss aus PDF…/,
      name: 'kaputt.pdf',
      bytes: '%PDF-1.7\nkein PDF\n',
      alert:
        'PDF-Import fehlgeschlagen: Die Datei ist keine gültige PDF-Datei oder beschädigt (Invalid PDF structure.)',
    },
    {
      // The host's own German refusal passes unchanged.
      what: 'an empty PDF',
      item: /^Grundriss aus PDF…/,
      name: 'leer.pdf',
      bytes: '',
      alert: 'PDF-Import fehlgeschlagen: Die Datei ist kein PDF',
    },
    {
      what: 'an SVG cut short',
      item: /^Symbole aus SVG…/,
      name: 'kaputt.svg',
      bytes: "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><g>",
      alert:
        'Nicht lesbar: kaputt (Bild konnte nicht gelesen werden: SVG ungültig: die Datei endet mitten in einem ' +
        'Element, Zeile 1, Spalte 67 (Premature end of data in tag g line 1)).',
    },
  ])('$what', async ({ item, name, bytes, alert }) => {
    const { page, problems } = await openNewPlan(browser, bridge);
    const path = join(files, name);
    writeFileSync(path, bytes);
    await importFile(page, item, path);
    const shown = page.getByRole('alert').filter({ hasText: alert });
    await shown.waitFor();
    expect((await shown.innerText()).includes(alert)).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('a named pipe picked as a plan', async () => {
    const { page } = await openApp(browser, bridge);
    const fifo = join(files, 'Rohr.skplan');
    execFileSync('mkfifo', [fifo]);
    await page.getByRole('heading', { name: 'Skarvell', exact: true }).waitFor();
    await bridge.queueDialogs([{ op: 'dialog.open', answer: fifo }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    const shown = page.getByRole('alert').filter({ hasText: 'ist keine gewöhnliche Datei' });
    await shown.waitFor();
    const text = await shown.innerText();
    expect(text).toContain(`ist keine gewöhnliche Datei (${fifo})`);
    expect(text).not.toMatch(/Invalid argument|Systemfehler/);
    await page.close();
  });
});
