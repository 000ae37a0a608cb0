import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { line, page as planPage, planDoc } from '../src/test/fixtures';
import { openApp, type Bridge, useBrowserAndBridge } from './harness';

// The editor worked from the keyboard alone, in the real engine: the menu bar, the page tabs and the
// drawing area listen to the same keys as the window-wide shortcuts and the drawing's own keys, so
// only a real browser shows which of them gets a key.

describe('the editor from the keyboard alone', () => {
  let browser: Browser;
  let bridge: Bridge;
  const folder = mkdtempSync(join(tmpdir(), 'skarvell-e2e-keys-'));

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });
  afterAll(() => {
    rmSync(folder, { recursive: true, force: true });
  });

  const focused = (page: Page) =>
    page.evaluate(() => {
      const el = document.activeElement as HTMLElement | null;
      return {
        role: el?.getAttribute('role') ?? el?.tagName.toLowerCase() ?? '',
        name: el?.getAttribute('aria-label') ?? el?.textContent?.trim() ?? '',
      };
    });

  /** Presses `key` until the focus is on an element of `role` whose name starts with `name`. */
  async function pressUntil(page: Page, key: string, role: string, name = '') {
    for (let i = 0; i < 200; i += 1) {
      const f = await focused(page);
      if (f.role === role && f.name.startsWith(name)) return;
      await page.keyboard.press(key);
    }
    throw new Error(`${key} never reached ${role} ${name}`);
  }

  it('opens a menu and chooses an entry, switches and moves pages, and selects entities, without the mouse', async () => {
    const path = join(folder, 'Tasten.skplan');
    const doc = planDoc('Tasten', [planPage('p1', [line('e1')]), planPage('p2', [line('e2'), line('e3')])]);
    expect((await bridge.call('save_plan', { path, document: doc })).err).toBeUndefined();
    await bridge.call('unlock_plan', {});
    const { page, problems } = await openApp(browser, bridge);
    await page.setViewportSize({ width: 1400, height: 900 });
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    // Getting there is not part of the walk; from here on every mouse event is counted.
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    await page.getByRole('application', { name: 'Zeichenfläche' }).waitFor();
    await page.evaluate(() => {
      const w = window as unknown as { mouseEvents: string[] };
      w.mouseEvents = [];
      for (const type of ['pointerdown', 'mousedown', 'mouseup', 'contextmenu', 'dblclick'])
        window.addEventListener(type, () => w.mouseEvents.push(type), true);
      window.addEventListener('click', (e) => e.detail > 0 && w.mouseEvents.push('click'), true);
    });
    const menubar = page.getByRole('menubar', { name: 'Menüleiste' });
    const tabs = page.getByRole('tablist', { name: 'Seiten' });

    // F10 reaches the menu bar; Down opens "Datei" at its first entry; Escape closes it and leaves the
    // focus on the menu's button.
    await page.keyboard.press('F10');
    expect(await focused(page)).toEqual({ role: 'menuitem', name: 'Datei' });
    await page.keyboard.press('ArrowDown');
    await page.getByRole('menu', { name: 'Datei' }).waitFor();
    expect((await focused(page)).name).toMatch(/^Neu …/);
    await page.keyboard.press('Escape');
    await page.getByRole('menu').waitFor({ state: 'detached' });
    expect(await focused(page)).toEqual({ role: 'menuitem', name: 'Datei' });

    // Right walks to "Bearbeiten"; Enter opens it; Down walks to "Alles auswählen", Enter chooses it.
    await page.keyboard.press('ArrowRight');
    expect(await focused(page)).toEqual({ role: 'menuitem', name: 'Bearbeiten' });
    await page.keyboard.press('Enter');
    await page.getByRole('menu', { name: 'Bearbeiten' }).waitFor();
    await pressUntil(page, 'ArrowDown', 'menuitem', 'Alles auswählen');
    await page.keyboard.press('Enter');
    await page.getByText('1 ausgewählt').waitFor();
    expect(await focused(page)).toEqual({ role: 'menuitem', name: 'Bearbeiten' });
    // Escape on the closed menu leaves the bar; the arrows then no longer walk it.
    await page.keyboard.press('Escape');
    expect((await focused(page)).role).not.toBe('menuitem');
    await expect(menubar.getByRole('menuitem', { name: 'Datei' }).getAttribute('tabindex')).resolves.toBe(
      '-1',
    );

    // Tab comes to the page tabs (one stop for all of them); Right switches to the next page.
    await pressUntil(page, 'Tab', 'tab');
    expect((await focused(page)).name).toMatch(/^Seite p1/);
    await page.keyboard.press('ArrowRight');
    await tabs.getByRole('tab', { name: 'Seite p2', selected: true }).waitFor();
    expect((await focused(page)).name).toMatch(/^Seite p2/);
    // Shift+F10 opens the tab's menu; "Nach links" moves the page to the front, the focus stays with it.
    await page.keyboard.press('Shift+F10');
    await page.getByRole('menu', { name: 'Kontextmenü' }).waitFor();
    await pressUntil(page, 'ArrowDown', 'menuitem', 'Nach links');
    await page.keyboard.press('Enter');
    await expect
      .poll(() => tabs.getByRole('tab').allTextContents())
      .toEqual([expect.stringContaining('Seite p2'), expect.stringContaining('Seite p1')]);
    expect((await focused(page)).name).toMatch(/^Seite p2/);

    // Shift+Tab goes back to the drawing area; Tab there selects the page's two lines one by one,
    // and a third Tab leaves it with the last one still selected.
    await pressUntil(page, 'Shift+Tab', 'application', 'Zeichenfläche');
    await expect(page.getByText(/^\d+ ausgewählt$/).count()).resolves.toBe(0);
    await page.keyboard.press('Tab');
    await page.getByText('1 ausgewählt').waitFor();
    await page.keyboard.press('Tab');
    expect(await focused(page)).toEqual({ role: 'application', name: 'Zeichenfläche' });
    await page.keyboard.press('Tab');
    expect((await focused(page)).role).not.toBe('application');
    await page.getByText('1 ausgewählt').waitFor();
    // Back on the drawing area the arrow keys move the selected line, as after a click.
    await page.keyboard.press('Shift+Tab');
    expect(await focused(page)).toEqual({ role: 'application', name: 'Zeichenfläche' });
    const drawn = () => page.locator('.ws-canvas-live').innerHTML();
    const before = await drawn();
    await page.keyboard.press('ArrowRight');
    await expect.poll(drawn).not.toBe(before);
    // Alt alone, as F10, brings the focus to the menu bar (its last menu) and back.
    await page.keyboard.press('Alt');
    expect(await focused(page)).toEqual({ role: 'menuitem', name: 'Bearbeiten' });
    await page.keyboard.press('Alt');
    expect(await focused(page)).toEqual({ role: 'application', name: 'Zeichenfläche' });

    expect(await page.evaluate(() => (window as unknown as { mouseEvents: string[] }).mouseEvents)).toEqual(
      [],
    );
    expect(problems).toEqual([]);
    await page.close();
  });
});
