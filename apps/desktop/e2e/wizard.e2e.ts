import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium, openApp, removeDataHomes, startBridge, type Bridge } from './harness';

// The new-plan wizard and the template editor as a user drives them, against the real command table.

describe('new plans and templates from the user interface', () => {
  let browser: Browser;
  const bridges: Bridge[] = [];

  beforeAll(async () => {
    browser = await launchChromium();
  });

  afterAll(async () => {
    await browser?.close();
    for (const b of bridges) await b.stop();
    removeDataHomes();
  });

  const open = async () => {
    const bridge = await startBridge();
    bridges.push(bridge);
    const { page, problems } = await openApp(browser, bridge);
    return { bridge, page, problems };
  };

  it('creates a plan in five steps and keeps its draft as the last one', async () => {
    const { bridge, page, problems } = await open();
    await page.getByRole('button', { name: /^Neuer Plan/ }).click();
    await page.getByRole('heading', { name: 'Neuer Plan' }).waitFor();
    await page.getByRole('button', { name: /^Feuerwehrplan/ }).click();
    await page.getByRole('button', { name: 'Weiter' }).click();

    await page.getByLabel('Rand links').fill('60');
    await page.getByRole('button', { name: 'Weiter' }).click();
    await page.getByText('Höchstens 50 mm').waitFor();
    await page.getByLabel('Rand links').fill('20');
    await page.getByRole('button', { name: 'A4', exact: true }).click();
    await page.getByRole('button', { name: 'Weiter' }).click();

    await page.getByRole('button', { name: '1:200' }).click();
    await page.getByRole('button', { name: 'Weiter' }).click();

    const templates = page.getByLabel('Schriftfeld-Vorlage');
    expect(await templates.locator('option').allTextContents()).toEqual([
      'Feuerwehrplan – Standard (mit Legende)',
    ]);
    await page.getByRole('button', { name: 'Weiter' }).click();

    await page.getByLabel('Plantitel').fill('Halle 3');
    await page.getByLabel('Ansprechpartner').fill('Frau Roth');
    await page.getByRole('button', { name: 'Plan erstellen' }).click();
    await page.getByRole('heading', { name: 'Neuer Plan' }).waitFor({ state: 'detached' });

    const last = (await bridge.call('last_draft')).ok as {
      planType: string;
      sheet: { format: string; margins: { left: number } };
      scale: { ratio: number };
      titleBlock: { fields: Record<string, string> };
    };
    expect(last.planType).toBe('fire-brigade');
    expect(last.sheet.format).toBe('A4');
    expect(last.sheet.margins.left).toBe(20);
    expect(last.scale.ratio).toBe(200);
    expect(last.titleBlock.fields).toEqual({ title: 'Halle 3', contact: 'Frau Roth' });
    expect(problems).toEqual([]);
  });
});
