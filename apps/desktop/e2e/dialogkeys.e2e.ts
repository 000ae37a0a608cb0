import { describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openNewPlan, type Bridge, useBrowserAndBridge } from './harness';

// Keys pressed while a modal dialog is open belong to the dialog. In the browser the drawing area and
// the editor's shortcuts listen on the whole window, so only the real engine shows whether a key on a
// dialog's button reaches the plan behind it.

describe('keys while a dialog is open', () => {
  let browser: Browser;
  let bridge: Bridge;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  /** A new plan with one extinguisher sign, selected. */
  async function planWithSelectedSign(): Promise<{ page: Page; problems: string[] }> {
    const { page, problems } = await openNewPlan(browser, bridge);
    const canvas = page.getByRole('application', { name: 'Zeichenfläche' });
    const box = (await canvas.boundingBox())!;
    const spot = [box.x + box.width * 0.3, box.y + box.height * 0.3] as const;
    await page.getByRole('button', { name: 'Feuerlöscher', exact: true }).first().click();
    await page.mouse.click(...spot);
    await page.getByText('Symbole & Text (1)').waitFor({ timeout: 5000 });
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await page.mouse.click(...spot);
    await page.getByText('1 ausgewählt').waitFor({ timeout: 5000 });
    return { page, problems };
  }

  async function openFromMenu(page: Page, menu: string, entry: string, title: string) {
    await page.getByRole('menuitem', { name: menu, exact: true }).click();
    await page.getByRole('menuitem', { name: entry }).click();
    const dialog = page.getByRole('dialog', { name: title });
    await dialog.waitFor();
    return dialog;
  }
  const openFromArrangeMenu = (page: Page, entry: string, title: string) =>
    openFromMenu(page, 'Anordnen', entry, title);
  const openObjectDialog = (page: Page) => openFromArrangeMenu(page, 'Objekt ändern …', 'Objekt ändern');

  it('leaves the plan, the selection and the tool alone while the focus is on a dialog button', async () => {
    const { page, problems } = await planWithSelectedSign();
    const dialog = await openObjectDialog(page);
    await dialog.getByRole('tab', { name: 'Objektstatus' }).click();
    for (const key of ['Delete', 'Backspace', 'w', 'Control+a', 'Control+d', 'Control+z', 'ArrowLeft'])
      await page.keyboard.press(key);
    await expect(dialog.isVisible()).resolves.toBe(true);
    await page.getByText('Symbole & Text (1)').waitFor({ timeout: 2000 });
    await page.getByText('1 ausgewählt').waitFor({ timeout: 2000 });
    await expect(
      page.getByRole('button', { name: 'Auswahl', exact: true }).getAttribute('aria-pressed'),
    ).resolves.toBe('true');
    await dialog.getByRole('button', { name: 'Abbrechen' }).click();
    // With the dialog gone the same key works on the plan again.
    await page.keyboard.press('Delete');
    await page.getByText('Symbole & Text (0)').waitFor({ timeout: 5000 });
    expect(problems).toEqual([]);
    await page.close();
  });

  it.each([
    ['Anordnen', 'Objekt ändern …', 'Objekt ändern'],
    ['Anordnen', 'Auswahl als eigenes Symbol speichern …', 'Neues eigenes Symbol'],
    ['Plan', 'Legende bearbeiten …', 'Legende bearbeiten'],
    ['Datei', 'Schriftfeld-Vorlagen …', 'Schriftfeld-Vorlagen'],
  ])(
    'closes "%s → %s" on Escape right after the menu opened it, keeping the selection',
    async (menu, entry, title) => {
      const { page, problems } = await planWithSelectedSign();
      const dialog = await openFromMenu(page, menu, entry, title);
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached', timeout: 2000 });
      await page.getByText('1 ausgewählt').waitFor({ timeout: 2000 });
      await page.getByText('Symbole & Text (1)').waitFor({ timeout: 2000 });
      expect(problems).toEqual([]);
      await page.close();
    },
  );
});
