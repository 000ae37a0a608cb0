import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, openNewPlan, type Bridge, useBrowserAndBridge } from './harness';

/** A picture of one pixel, padded after its end to the given size, as a logo file would be. */
function logoFile(size: number): { name: string; mimeType: string; buffer: Buffer } {
  const png = Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
    'base64',
  );
  return {
    name: 'logo.png',
    mimeType: 'image/png',
    buffer: Buffer.concat([png, Buffer.alloc(size - png.length)]),
  };
}

// The number and text fields as a user meets them: typed key by key in the real browser engine,
// judged by what the undo button, the field and the drawing show.

describe('number and text fields', () => {
  let browser: Browser;
  let bridge: Bridge;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  /**
   * The page's drawing as the export writes it, put into the page's document (hidden) under
   * "#exported": the screen paints this same drawing on its canvas.
   */
  async function exportedDrawing(page: Page): Promise<void> {
    const folder = mkdtempSync(join(tmpdir(), 'skarvell-e2e-fields-'));
    try {
      const target = join(folder, 'Seite.svg');
      await bridge.queueDialogs([{ op: 'dialog.save', answer: target }]);
      await page.getByRole('menuitem', { name: 'Export', exact: true }).click();
      await page.getByRole('menuitem', { name: /^SVG…/ }).click();
      await page
        .getByText(/Exportiert: .*Seite\.svg/)
        .first()
        .waitFor();
      const svg = readFileSync(target, 'utf8');
      await page.evaluate((svg) => {
        const box = document.createElement('div');
        box.id = 'exported';
        box.hidden = true;
        box.innerHTML = svg.replace(/^<\?xml[^>]*>/, '');
        document.body.appendChild(box);
      }, svg);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }

  const undoButton = (page: Page) => page.getByRole('button', { name: 'Rückgängig', exact: true });
  const thickness = (page: Page) => page.getByLabel('Wandstärke (cm)');

  /** A new plan with one wall drawn and selected; the wall is the plan's only undo step. */
  async function planWithWall(): Promise<{ page: Page; problems: string[]; select: () => Promise<void> }> {
    const { page, problems } = await openNewPlan(browser, bridge);
    const canvas = page.getByRole('application', { name: 'Zeichenfläche' });
    const box = (await canvas.boundingBox())!;
    const at = (fx: number, fy: number) => [box.x + box.width * fx, box.y + box.height * fy] as const;
    await page.getByRole('button', { name: 'Wand', exact: true }).click();
    await page.mouse.click(...at(0.3, 0.5));
    await page.mouse.click(...at(0.6, 0.5));
    await page.keyboard.press('Enter');
    const select = async () => {
      await page.getByRole('button', { name: 'Auswahl', exact: true }).click();
      await page.mouse.click(...at(0.45, 0.5));
      await page.getByText('Eigenschaften: Wand').waitFor();
    };
    await select();
    return { page, problems, select };
  }

  it('typing 365 into the wall thickness is one undo step', async () => {
    const { page, problems, select } = await planWithWall();
    const before = await thickness(page).inputValue();
    await thickness(page).click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('365');
    await page.keyboard.press('Tab');
    expect(await thickness(page).inputValue()).toBe('365');

    await undoButton(page).click();
    await select();
    expect(await thickness(page).inputValue()).toBe(before);
    // The next undo takes the wall away, and then nothing is left to undo.
    await undoButton(page).click();
    expect(await undoButton(page).isDisabled()).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('a text typed into a title field is one undo step', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    const field = page.locator('.ws-title-editor input').nth(1);
    await field.click();
    await page.keyboard.type('Hauptstraße 1');
    await page.keyboard.press('Enter');
    expect(await field.inputValue()).toContain('Hauptstraße 1');
    await undoButton(page).click();
    expect(await undoButton(page).isDisabled()).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });

  it.each([
    ['0', 'Nur Werte größer als 0.'],
    ['-5', 'Nur Werte größer als 0.'],
    ['abc', 'Bitte eine Zahl eingeben.'],
  ])('refuses %s as wall thickness: marked, and the plan value back on leaving', async (typed, reason) => {
    const { page, problems } = await planWithWall();
    const field = thickness(page);
    const before = await field.inputValue();
    await field.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type(typed);
    expect(await field.getAttribute('aria-invalid')).toBe('true');
    await page.getByRole('alert').filter({ hasText: reason }).waitFor();
    await page.keyboard.press('Tab');
    expect(await field.inputValue()).toBe(before);
    expect(await field.getAttribute('aria-invalid')).toBeNull();
    await page.getByText(`Nicht übernommen: ${reason}`).waitFor();
    // Only the wall itself can be undone.
    await undoButton(page).click();
    expect(await undoButton(page).isDisabled()).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('a refused door width in the tool options is marked and shown again on leaving', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    await page.getByRole('button', { name: 'Tür', exact: true }).click();
    const field = page.getByLabel(/^Breite \(/);
    const before = await field.inputValue();
    await field.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('0');
    expect(await field.getAttribute('aria-invalid')).toBe('true');
    await page.keyboard.press('Tab');
    expect(await field.inputValue()).toBe(before);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('the fields of a text on a locked layer cannot be typed into', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    const canvas = page.getByRole('application', { name: 'Zeichenfläche' });
    const box = (await canvas.boundingBox())!;
    await page.getByRole('button', { name: 'Text', exact: true }).click();
    await page.mouse.click(box.x + box.width * 0.4, box.y + box.height * 0.4);
    const text = page.locator('.ws-props').getByLabel('Text', { exact: true });
    await text.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Sammelplatz');
    await page.keyboard.press('Tab');
    const layerName = /Ebene „(.+)“/.exec(await page.getByText(/^Ebene „/).innerText())![1];
    // Locking drops the text from the selection; the search finds and selects it again.
    await page.getByLabel(`${layerName} gesperrt`).click();
    await page.getByRole('menuitem', { name: 'Bearbeiten', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Suchen …/ }).click();
    await page.getByLabel('Suchen nach').fill('Sammelplatz');
    await page.getByRole('list', { name: 'Treffer' }).getByRole('button').first().click();
    await page.getByText(`Ebene „${layerName}“ (gesperrt)`).waitFor();
    expect(await text.isDisabled()).toBe(true);
    expect(await page.getByLabel('Größe (Blatt-mm)').isDisabled()).toBe(true);
    expect(await text.inputValue()).toBe('Sammelplatz');
    expect(problems).toEqual([]);
    await page.close();
  });

  it.each([
    ['1e308', 'Faktor zu groß – die Auswahl würde größer als 1000 km.'],
    ['1e200', 'Faktor zu groß – die Auswahl würde größer als 1000 km.'],
    ['1e-320', 'Faktor zu klein – die Auswahl würde zu einem Punkt.'],
  ])('refuses to scale by %s and keeps the plan unchanged', async (factor, message) => {
    const { page, problems } = await planWithWall();
    await page.getByRole('menuitem', { name: 'Transformieren', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Skalieren …/ }).click();
    const prompt = page.getByRole('dialog', { name: 'Skalieren' });
    await prompt.getByLabel('Faktor').fill(factor);
    await prompt.getByRole('button', { name: 'OK' }).click();
    await prompt.getByText(message).waitFor();
    await prompt.getByRole('button', { name: 'Abbrechen' }).click();
    await prompt.waitFor({ state: 'detached' });
    await undoButton(page).click();
    expect(await undoButton(page).isDisabled()).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('takes in the wizard exactly the logos that the host takes when it makes the plan', async () => {
    const { page, problems } = await openApp(browser, bridge);
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.getByRole('button', { name: /^Neuer Plan/ }).click();
    for (let i = 0; i < 3; i++) await page.getByRole('button', { name: 'Weiter' }).click();
    const chooser = page.getByLabel('Bild wählen…');
    const refusal = page.getByRole('alert').filter({ hasText: 'Logo ist größer als 3 MB' });
    // 3 MiB of PNG is more than 4 MiB of data URI, which the host refuses.
    await chooser.setInputFiles(logoFile(3 * 1024 * 1024));
    await refusal.waitFor();
    // The largest PNG whose data URI is at most 4 MiB is taken, and the plan is made with it.
    await chooser.setInputFiles(logoFile(3145710));
    await refusal.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Weiter' }).click();
    await page.getByRole('button', { name: 'Plan erstellen' }).click();
    await page.getByRole('application', { name: 'Zeichenfläche' }).waitFor();
    await exportedDrawing(page);
    expect(await page.locator('#exported [aria-label="Schriftfeld"] image').count()).toBe(1);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('a long title-block value stops at 200 characters and stays inside its cell', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    await page.getByRole('menuitem', { name: 'Plan', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Schriftfeld ausfüllen …/ }).click();
    const dialog = page.getByRole('dialog', { name: /Schriftfeld/ });
    const address = dialog.getByLabel('Adresse', { exact: true });
    await address.fill('Hauptstraße 1, '.repeat(30));
    expect((await address.inputValue()).length).toBe(200);
    await dialog.getByRole('button', { name: 'OK' }).click();
    await exportedDrawing(page);
    const text = page
      .locator('#exported [aria-label="Schriftfeld"] text')
      .filter({ hasText: /^Hauptstraße 1, Hauptstraße/ })
      .first();
    const cell = await text.evaluate((t) => {
      const g = t.closest('g[clip-path]')!;
      const id = /url\(#(.+)\)/.exec(g.getAttribute('clip-path')!)![1];
      const box = (r: Element) => ['x', 'y', 'width', 'height'].map((k) => Number(r.getAttribute(k)));
      return {
        clip: box(document.getElementById(id)!.querySelector('rect')!),
        outline: box(g.parentElement!.querySelector(':scope > rect')!),
        value: Number(t.getAttribute('font-size')),
        emptyValue: Number(
          [...document.querySelectorAll('#exported [aria-label="Schriftfeld"] text')]
            .find((e) => e.textContent === '')!
            .getAttribute('font-size'),
        ),
      };
    });
    // Cut at the cell's own outline, and drawn smaller than a value that fits.
    expect(cell.clip).toEqual(cell.outline);
    expect(cell.value).toBeLessThan(cell.emptyValue);
    expect(problems).toEqual([]);
    await page.close();
  });
});
