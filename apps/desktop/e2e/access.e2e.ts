import { describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openNewPlan, type Bridge, useBrowserAndBridge } from './harness';

// What assistive technology is told about the editor, read from the engine's own accessibility
// tree, and where the keyboard's focus shows.

const MENUS = [
  'Datei',
  'Bearbeiten',
  'Ansicht',
  'Zeichnen',
  'Plan',
  'Konstruieren',
  'Transformieren',
  'Auswertung',
  'Begehung',
  'Anordnen',
  'Import',
  'Export',
  'Fenster',
  'Hilfe',
];

/** Roles a user operates; each needs a name of its own. */
const CONTROLS = new Set([
  'button',
  'checkbox',
  'combobox',
  'listbox',
  'menuitem',
  'menuitemcheckbox',
  'radio',
  'searchbox',
  'slider',
  'spinbutton',
  'switch',
  'tab',
  'textbox',
  'link',
  'menubar',
  'menu',
  'toolbar',
  'tablist',
]);

interface AXNode {
  ignored: boolean;
  role?: { value: string };
  name?: { value: string };
}

async function axTree(page: Page): Promise<{ role: string; name: string }[]> {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = (await cdp.send('Accessibility.getFullAXTree')) as { nodes: AXNode[] };
  await cdp.detach();
  return nodes
    .filter((n) => !n.ignored && n.role)
    .map((n) => ({ role: n.role!.value, name: (n.name?.value ?? '').trim() }));
}

describe('the editor for assistive technology and the keyboard', () => {
  let browser: Browser;
  let bridge: Bridge;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  it('has one menu bar of fourteen menu entries that open menus, and no combo box among them', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    const bar = page.getByRole('menubar', { name: 'Menüleiste' });
    await expect(bar.getByRole('menuitem').allTextContents()).resolves.toEqual(MENUS);
    await expect(bar.getByRole('button').count()).resolves.toBe(0);
    await expect(bar.getByRole('combobox').count()).resolves.toBe(0);
    for (const m of await bar.getByRole('menuitem').all())
      expect([await m.getAttribute('aria-haspopup'), await m.getAttribute('aria-expanded')]).toEqual([
        'menu',
        'false',
      ]);
    await bar.getByRole('menuitem', { name: 'Export' }).click();
    const menu = page.getByRole('menu', { name: 'Export' });
    await expect(menu.getByRole('menuitem').count()).resolves.toBe(4);
    await expect(bar.getByRole('menuitem', { name: 'Export' }).getAttribute('aria-expanded')).resolves.toBe(
      'true',
    );
    expect(problems).toEqual([]);
    await page.close();
  });

  it('names every control and exposes the status line as a live region', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    const nodes = await axTree(page);
    const controls = nodes.filter((n) => CONTROLS.has(n.role));
    expect(controls.length).toBeGreaterThan(80);
    expect(controls.filter((n) => n.name === '')).toEqual([]);
    for (const name of ['Strichstärke', 'Linienart', 'Symbolbibliothek wählen'])
      expect(nodes).toContainEqual({ role: 'combobox', name });
    expect(nodes.filter((n) => n.role === 'menubar')).toEqual([{ role: 'menubar', name: 'Menüleiste' }]);
    const status = page.locator('.ws-status-hint[role="status"]');
    await expect(status.getAttribute('aria-live')).resolves.toBe('polite');
    await expect(status.textContent()).resolves.toMatch(/^Klicken wählt aus/);
    // The cursor position changes with every move of the pointer and is not read out.
    const box = (await page.getByRole('application', { name: 'Zeichenfläche' }).boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.locator('.ws-status-cursor').filter({ hasText: /^x / }).waitFor();
    await expect(status.textContent()).resolves.not.toMatch(/x .* y /);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('rings the focused menu and entry when walked from F10, in the engines that withhold :focus-visible too', async () => {
    const { page } = await openNewPlan(browser, bridge);
    // A click on the drawing area first: the focus comes from the pointer, as before F10 in use.
    const canvas = page.getByRole('application', { name: 'Zeichenfläche' });
    const box = (await canvas.boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    const ring = () =>
      page.evaluate(() => {
        const el = document.activeElement as HTMLElement;
        const cs = getComputedStyle(el);
        return {
          text: el.textContent?.trim().slice(0, 12),
          marked: el.hasAttribute('data-key-focus'),
          outline: cs.outlineStyle,
        };
      });
    await page.keyboard.press('F10');
    expect(await ring()).toEqual({ text: 'Datei', marked: true, outline: 'solid' });
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    expect(await ring()).toEqual({ text: 'Öffnen …Strg', marked: true, outline: 'solid' });
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    // A click brings no ring.
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.getByRole('menuitem', { name: 'Ansicht' }).click();
    expect((await ring()).marked).toBe(false);
    await page.close();
  });

  it('gives the focus back to the page tab after F2, renaming and Enter', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    const tabs = page.getByRole('tablist', { name: 'Seiten' });
    const tab = tabs.getByRole('tab', { selected: true });
    await tab.focus();
    await page.keyboard.press('F2');
    const dialog = page.getByRole('dialog', { name: 'Seite umbenennen' });
    await dialog.getByRole('textbox', { name: 'Name' }).fill('Erdgeschoss');
    await page.keyboard.press('Enter');
    await dialog.waitFor({ state: 'detached' });
    await expect(tab.textContent()).resolves.toMatch(/^Erdgeschoss/);
    expect(await page.evaluate(() => document.activeElement?.getAttribute('role'))).toBe('tab');
    // The tab's keys work on: Shift+F10 opens its menu.
    await page.keyboard.press('Shift+F10');
    await page.getByRole('menu', { name: 'Kontextmenü' }).waitFor();
    await page.keyboard.press('Escape');
    // Cancelling the rename with Escape gives it back too.
    await tab.focus();
    await page.keyboard.press('F2');
    await dialog.waitFor();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await page.evaluate(() => document.activeElement?.getAttribute('role'))).toBe('tab');
    expect(problems).toEqual([]);
    await page.close();
  });
});
