import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium, openApp, removeDataHomes, startBridge, type Bridge } from './harness';

// The editor fills the window exactly: whatever it shows, the window never scrolls sideways. Only a
// browser engine lays the bars out.

describe('editor layout', () => {
  let browser: Browser;
  let bridge: Bridge;

  beforeAll(async () => {
    browser = await launchChromium();
    bridge = await startBridge();
  });

  afterAll(async () => {
    await browser?.close();
    await bridge?.stop();
    removeDataHomes();
  });

  it('keeps a long page name with unsaved changes inside the menu bar', async () => {
    const { page, problems } = await openApp(browser, bridge);
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.getByRole('button', { name: /^Neuer Plan/ }).click();
    for (let i = 0; i < 4; i++) await page.getByRole('button', { name: 'Weiter' }).click();
    await page.getByRole('button', { name: 'Plan erstellen' }).click();
    await page.getByRole('application', { name: 'Zeichenfläche' }).waitFor();
    const name = 'Laufkarte Meldergruppe 12 – Vorderseite mit Übersicht';
    await page.getByRole('tab', { name: 'Seite 1' }).dblclick();
    const prompt = page.getByRole('dialog', { name: 'Seite umbenennen' });
    await prompt.getByRole('textbox').fill(name);
    await prompt.getByRole('button', { name: 'OK' }).click();
    await page.getByText('• ungespeichert').waitFor({ timeout: 5000 });
    await page.getByRole('tab', { name }).waitFor();
    const widths = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth,
      client: document.documentElement.clientWidth,
    }));
    expect(widths.scroll).toBe(widths.client);
    expect(problems).toEqual([]);
    await page.close();
  });
});
