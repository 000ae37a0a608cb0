import { describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openNewPlan, type Bridge, useBrowserAndBridge } from './harness';

// The editor fills the window exactly: whatever it shows, the window never scrolls sideways, and its
// panels and dialogs show their contents uncut. Only a browser engine lays them out.

/**
 * Contrast ratio (as the web's accessibility rules count it) of an SVG element's stroke against the
 * first opaque background behind it.
 */
function contrastToBackdrop(shape: Element): number {
  const rgb = (c: string) => (c.match(/[\d.]+/g) ?? []).slice(0, 4).map(Number);
  const lum = ([r, g, b]: number[]) => {
    const lin = (v: number) => (v / 255 <= 0.04045 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4);
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  let el: Element | null = shape.parentElement;
  let bg = [0, 0, 0, 0];
  while (el && (bg.length < 3 || bg[3] === 0)) {
    bg = rgb(getComputedStyle(el).backgroundColor);
    if (bg.length === 3) bg.push(1);
    el = el.parentElement;
  }
  const [a, b] = [lum(rgb(getComputedStyle(shape).stroke)), lum(bg)].sort((x, y) => y - x);
  return (a + 0.05) / (b + 0.05);
}

describe('editor layout', () => {
  let browser: Browser;
  let bridge: Bridge;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  async function newPlan(): Promise<{ page: Page; problems: string[] }> {
    const { page, problems } = await openNewPlan(browser, bridge);
    return { page, problems };
  }

  /** Whether the element is shown from its top to its bottom, not cut off by a scrolling box or the window. */
  const shownWhole = (locator: Locator) =>
    locator.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return [r.top + 2, r.bottom - 2].every((y) => {
        const hit = document.elementFromPoint(r.x + r.width / 2, y);
        return hit !== null && el.contains(hit);
      });
    });

  it('keeps a long page name with unsaved changes inside the menu bar', async () => {
    const { page, problems } = await newPlan();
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

  it("wraps each tool's hint inside the tool-options panel, long words included", async () => {
    const { page, problems } = await newPlan();
    for (const label of ['Wand', 'Fluchtweg', 'Fläche', 'Trimmen', 'Kettenbemaßung', 'Tür']) {
      await page.locator(`[title^="${label}"]`).first().click();
      const hint = page.locator('.ws-tool-hint');
      await hint.waitFor();
      const [scroll, client] = await hint.evaluate((el) => [el.scrollWidth, el.clientWidth]);
      expect({ label, scroll }).toEqual({ label, scroll: client });
    }
    expect(problems).toEqual([]);
    await page.close();
  });

  it("keeps every tool option's box inside the tool-options panel", async () => {
    const { page, problems } = await newPlan();
    for (const label of ['Reihenbestuhlung', 'Runde Bestuhlung', 'Doppeltür', 'Abrunden', 'Fasen']) {
      await page.getByRole('toolbar', { name: 'Werkzeuge' }).locator(`[title="${label}"]`).click();
      const panel = page.locator('.ws-tool-options');
      const outside = await panel.evaluate((el) => {
        const right = el.getBoundingClientRect().right;
        return [...el.querySelectorAll('input')]
          .filter((i) => i.getBoundingClientRect().right > right + 0.5)
          .map((i) => i.id);
      });
      expect({ label, outside }).toEqual({ label, outside: [] });
    }
    expect(problems).toEqual([]);
    await page.close();
  });

  it('fits the three columns of sign tiles into the symbol panel, long names included', async () => {
    const { page, problems } = await newPlan();
    const palette = page.locator('.ws-symbols-body');
    const tiles = palette.getByRole('button', { name: /zentrale/i });
    await page.getByRole('textbox', { name: 'Symbol suchen' }).fill('zentrale');
    await expect.poll(() => tiles.count()).toBeGreaterThan(2);
    const widths = await palette.evaluate((el) => ({ scroll: el.scrollWidth, client: el.clientWidth }));
    expect(widths.scroll).toBe(widths.client);
    const panel = (await palette.boundingBox())!;
    for (const tile of await tiles.all()) {
      const box = (await tile.boundingBox())!;
      expect(box.x + box.width).toBeLessThanOrEqual(panel.x + panel.width + 0.5);
      const name = tile.locator('.ws-tile-name');
      const overflow = await name.evaluate((el) => el.scrollWidth - el.clientWidth);
      expect(overflow).toBe(0);
    }
    expect(problems).toEqual([]);
    await page.close();
  });

  it("keeps the legend editor's buttons in the window while it lists entries", async () => {
    const { page, problems } = await newPlan();
    await page.getByRole('menuitem', { name: 'Plan', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Legende bearbeiten/ }).click();
    const editor = page.getByRole('dialog', { name: 'Legende bearbeiten' });
    for (const kind of ['Fläche', 'Linie', 'Fluchtweg'])
      await editor.getByRole('button', { name: kind, exact: true }).click();
    await editor.getByText('Einträge (3 sichtbar)').waitFor();
    for (const name of ['Auf automatisch zurücksetzen', 'Abbrechen', 'Übernehmen'])
      expect(await shownWhole(editor.getByRole('button', { name, exact: true }))).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });

  it.each([
    [1400, 900],
    [1000, 650],
  ])('lets a notice and the search panel stand apart, both usable, in a window of %i × %i', async (w, h) => {
    const { page, problems } = await newPlan();
    await page.setViewportSize({ width: w, height: h });
    await page.getByRole('menuitem', { name: 'Plan', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Brandschutzordnung Teil A einfügen/ }).click();
    const notice = page.getByRole('status').filter({ hasText: 'Brandschutzordnung eingefügt' });
    await notice.waitFor();
    await page.keyboard.press('Control+f');
    const panel = page.getByRole('dialog', { name: 'Suchen und Ersetzen' });
    await panel.waitFor();
    await notice.waitFor();
    const a = (await notice.boundingBox())!;
    const b = (await panel.boundingBox())!;
    const apart =
      a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
    expect(apart).toBe(true);
    expect(await shownWhole(panel.getByRole('button', { name: 'Ersetzen einblenden' }))).toBe(true);
    const close = notice.getByRole('button', { name: 'Hinweis schließen' });
    expect(await shownWhole(close)).toBe(true);
    const c = (await close.boundingBox())!;
    expect(c.x + c.width).toBeLessThanOrEqual(a.x + a.width);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('keeps all fourteen menus in one row inside the smallest window', async () => {
    const { page, problems } = await newPlan();
    await page.setViewportSize({ width: 1000, height: 650 });
    const bar = page.getByRole('menubar', { name: 'Menüleiste' });
    const menus = bar.locator('[role="menuitem"][aria-haspopup="menu"]');
    await expect.poll(() => menus.count()).toBe(14);
    const boxes = await Promise.all((await menus.all()).map(async (m) => (await m.boundingBox())!));
    for (const box of boxes) {
      expect(box.x + box.width).toBeLessThanOrEqual(1000);
      expect(box.y).toBe(boxes[0].y);
    }
    await bar.getByRole('menuitem', { name: 'Hilfe', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Nach Updates suchen/ }).waitFor();
    expect(problems).toEqual([]);
    await page.close();
  });

  it('shows every menu entry on one line, inside the smallest window', async () => {
    const { page, problems } = await newPlan();
    await page.setViewportSize({ width: 1000, height: 650 });
    const menus = page
      .getByRole('menubar', { name: 'Menüleiste' })
      .locator('[role="menuitem"][aria-haspopup="menu"]');
    for (const button of await menus.all()) {
      await button.click();
      const list = page.locator('.menu-list');
      const report = await list.evaluate((el) => {
        const r = el.getBoundingClientRect();
        const wrapped = [...el.querySelectorAll('.menu-item-label')]
          .filter((l) => l.getClientRects().length > 1 || l.getBoundingClientRect().height > 24)
          .map((l) => l.textContent);
        return { wrapped, right: r.right };
      });
      expect(report.wrapped).toEqual([]);
      expect(report.right).toBeLessThanOrEqual(1000);
      await page.keyboard.press('Escape');
      await list.waitFor({ state: 'detached' });
    }
    expect(problems).toEqual([]);
    await page.close();
  });

  it('draws the dimension tools in the dark design clearly against their bar', async () => {
    const { page, problems } = await newPlan();
    await page.getByRole('menuitem', { name: 'Ansicht', exact: true }).click();
    await page.getByRole('menuitem', { name: /Design: Dunkel/ }).click();
    await expect
      .poll(() => page.evaluate(() => document.documentElement.classList.contains('dark')))
      .toBe(true);
    for (const name of ['Bemaßung (M)', 'Kettenbemaßung']) {
      const path = page.getByTitle(name, { exact: true }).locator('svg path').first();
      const contrast = await path.evaluate(contrastToBackdrop);
      expect(contrast).toBeGreaterThan(3);
    }
    expect(problems).toEqual([]);
    await page.close();
  });

  it('keeps "+ Seite" and the current page\'s tab in view when the page tabs have to scroll', async () => {
    const { page, problems } = await newPlan();
    const add = page.getByRole('button', { name: '+ Seite' });
    const first = (await page.getByRole('tab', { name: 'Seite 1', exact: true }).boundingBox())!;
    const button = (await add.boundingBox())!;
    expect(button.x - (first.x + first.width)).toBeLessThan(16);
    for (let i = 2; i <= 14; i++) {
      await add.click();
      // off the tabs, whose names gain the delete button's "×" under the pointer
      await page.mouse.move(0, 0);
      await page.getByRole('tab', { name: `Seite ${i}`, exact: true, selected: true }).waitFor();
    }
    const tabs = page.getByRole('tablist', { name: 'Seiten' });
    expect(await tabs.evaluate((el) => el.scrollWidth > el.clientWidth)).toBe(true);
    expect(await shownWhole(add)).toBe(true);
    expect(await shownWhole(page.getByRole('tab', { name: 'Seite 14', exact: true }))).toBe(true);
    // A click that does not scroll by itself, as when a search hit switches to the page.
    await page
      .getByRole('tab', { name: 'Seite 1', exact: true })
      .evaluate((el) => (el as HTMLElement).click());
    await page.getByRole('tab', { name: 'Seite 1', exact: true, selected: true }).waitFor();
    expect(await shownWhole(page.getByRole('tab', { name: 'Seite 1', exact: true }))).toBe(true);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('shows a dark line entry of the legend editor clearly in the dark design', async () => {
    const { page, problems } = await newPlan();
    await page.getByRole('menuitem', { name: 'Ansicht', exact: true }).click();
    await page.getByRole('menuitem', { name: /Design: Dunkel/ }).click();
    await page.getByRole('menuitem', { name: 'Plan', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Legende bearbeiten/ }).click();
    const editor = page.getByRole('dialog', { name: 'Legende bearbeiten' });
    await editor.locator('input[type="color"]').nth(1).fill('#1e293b');
    await editor.getByRole('button', { name: 'Linie', exact: true }).click();
    const line = editor.getByRole('listitem').first().locator('svg line');
    expect(await line.evaluate(contrastToBackdrop)).toBeGreaterThan(3);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('shows the drawing of an own symbol clearly on its tile in the dark design', async () => {
    const { page, problems } = await newPlan();
    await page.getByRole('menuitem', { name: 'Ansicht', exact: true }).click();
    await page.getByRole('menuitem', { name: /Design: Dunkel/ }).click();
    const canvas = (await page.getByRole('application', { name: 'Zeichenfläche' }).boundingBox())!;
    await page.locator('[title^="Rechteck"]').first().click();
    await page.mouse.click(canvas.x + canvas.width * 0.2, canvas.y + canvas.height * 0.3);
    await page.mouse.click(canvas.x + canvas.width * 0.3, canvas.y + canvas.height * 0.45);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+a');
    await page.getByRole('menuitem', { name: 'Anordnen', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Auswahl als eigenes Symbol speichern/ }).click();
    const dialog = page.getByRole('dialog', { name: 'Neues eigenes Symbol' });
    await dialog.getByRole('button', { name: 'OK' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.getByRole('combobox', { name: 'Symbolbibliothek wählen' }).selectOption('eigene');
    const shape = page
      .locator('.ws-symbols-body')
      .getByRole('button', { name: /Eigenes Symbol/ })
      .locator('svg :is(path, polygon, polyline, rect, line)')
      .first();
    expect(await shape.evaluate(contrastToBackdrop)).toBeGreaterThan(3);
    expect(problems).toEqual([]);
    await page.close();
  });
});
