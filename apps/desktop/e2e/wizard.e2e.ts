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

  it('makes an own template from a built-in one that the wizard then offers, and deletes it', async () => {
    const { bridge, page, problems } = await open();
    page.on('dialog', (d) => void d.accept());
    await page.getByRole('button', { name: /^Schriftfeld-Vorlagen verwalten/ }).click();
    const editor = page.getByRole('dialog', { name: 'Schriftfeld-Vorlagen' });
    await editor.getByRole('button', { name: /^Feuerwehrplan – Standard/ }).click();
    await editor.getByRole('button', { name: 'Duplizieren' }).click();
    await editor.getByLabel('Name', { exact: true }).fill('Wache Süd');
    await editor.getByRole('button', { name: 'Feld', exact: true }).click();
    await editor.getByLabel('Feld 9', { exact: true }).fill('Bauherr');
    await editor.getByRole('button', { name: 'Speichern' }).click();
    await editor.getByRole('button', { name: /^Wache Süd/, pressed: true }).waitFor();

    const stored = (await bridge.call('get_template', { id: 'user-wache-sued' })).ok as {
      planType: string;
      titleBlock: { fields: { key: string }[] };
    };
    expect(stored.planType).toBe('fire-brigade');
    expect(stored.titleBlock.fields.at(-1)).toEqual({ key: 'bauherr', label: 'Bauherr' });
    await editor.getByRole('button', { name: 'Schließen', exact: true }).click();

    await page.getByRole('button', { name: /^Neuer Plan/ }).click();
    await page.getByRole('button', { name: /^Feuerwehrplan/ }).click();
    for (let i = 0; i < 3; i += 1) await page.getByRole('button', { name: 'Weiter' }).click();
    expect(await page.getByLabel('Schriftfeld-Vorlage').locator('option').allTextContents()).toEqual([
      'Feuerwehrplan – Standard (mit Legende)',
      'Wache Süd (mit Legende) – eigene',
    ]);
    await page.getByRole('button', { name: 'Abbrechen' }).click();

    await page.getByRole('button', { name: /^Schriftfeld-Vorlagen verwalten/ }).click();
    await editor.getByRole('button', { name: /^Wache Süd/, pressed: true }).waitFor();
    await editor.getByRole('button', { name: 'Löschen' }).click();
    await editor.getByText('Noch keine – „Neue Vorlage“ oder eine mitgelieferte duplizieren.').waitFor();
    const list = (await bridge.call('list_templates')).ok as { id: string }[];
    expect(list.map((t) => t.id)).not.toContain('user-wache-sued');
    expect(problems).toEqual([]);
  });
});
