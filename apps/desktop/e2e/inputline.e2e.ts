import { describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openNewPlan, type Bridge, useBrowserAndBridge } from './harness';

// Drawing with typed coordinates alone: the drawing area takes Enter and Escape on the whole window
// but leaves alone what goes to a text field, so only the real engine shows that the coordinate
// field hands them on.

describe('the coordinate field of the input line', () => {
  let browser: Browser;
  let bridge: Bridge;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  const field = (page: Page) => page.getByRole('textbox', { name: 'Koordinate:' });
  const focusedName = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('aria-label'));
  const hint = (page: Page) => page.locator('.ws-status-hint').textContent();

  /** F6 from the drawing area, then each point typed and entered. */
  async function typePoints(page: Page, points: string[]) {
    await page.getByRole('application', { name: 'Zeichenfläche' }).focus();
    await page.keyboard.press('F6');
    expect(await focusedName(page)).toBe('Koordinate:');
    for (const p of points) {
      await page.keyboard.type(p);
      await page.keyboard.press('Enter');
      await expect.poll(() => field(page).inputValue()).toBe('');
    }
  }

  it.each([
    ['a wall', 'Wand', 'Grundriss (1)'],
    ['an escape route', 'Fluchtweg', 'Fluchtwege (1)'],
    ['a polyline', 'Polylinie', 'Grundriss (1)'],
  ])('Enter on the empty field finishes %s, the focus staying in the field', async (_what, tool, layer) => {
    const { page, problems } = await openNewPlan(browser, bridge);
    await page.locator(`[title^="${tool}"]`).first().click();
    // The status line shows the tool's hint once the tool is taken up.
    await expect.poll(() => hint(page)).toMatch(new RegExp(`^${tool}:`));
    const toolHint = await hint(page);
    await typePoints(page, ['0;0', '4;0', '4;3']);
    await expect(page.getByText(layer, { exact: true }).count()).resolves.toBe(0);
    await page.keyboard.press('Enter');
    await page.getByText(layer, { exact: true }).waitFor({ timeout: 5000 });
    expect(await focusedName(page)).toBe('Koordinate:');
    // The tool stays for the next one, as after a double click.
    expect(await hint(page)).toBe(toolHint);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('Escape cancels the drawing: the points are dropped, a second Escape leaves the tool', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    await page.locator('[title^="Wand"]').first().click();
    // The status line shows the tool's hint once the tool is taken up.
    await expect.poll(() => hint(page)).toMatch(/^Wand/);
    const wallHint = await hint(page);
    await typePoints(page, ['0;0', '4;0']);
    // A half-typed point is dropped with the drawing.
    await page.keyboard.type('9;9');
    await page.keyboard.press('Escape');
    expect(await field(page).inputValue()).toBe('');
    // Nothing is left to finish.
    await page.keyboard.press('Enter');
    await expect(page.getByText('Grundriss (1)', { exact: true }).count()).resolves.toBe(0);
    expect(await hint(page)).toBe(wallHint);
    await page.keyboard.press('Escape');
    await expect.poll(() => hint(page)).toMatch(/^Klicken wählt aus/);
    expect(await focusedName(page)).toBe('Koordinate:');
    expect(problems).toEqual([]);
    await page.close();
  });

  it('a refused coordinate marks the field; Enter on the emptied field clears the mark and finishes', async () => {
    const { page } = await openNewPlan(browser, bridge);
    await page.locator('[title^="Wand"]').first().click();
    await typePoints(page, ['0;0', '4;0']);
    await page.keyboard.type('vier;drei');
    await page.keyboard.press('Enter');
    await expect(field(page).getAttribute('aria-invalid')).resolves.toBe('true');
    await field(page).fill('');
    await page.keyboard.press('Enter');
    await page.getByText('Grundriss (1)', { exact: true }).waitFor({ timeout: 5000 });
    await expect(field(page).getAttribute('aria-invalid')).resolves.toBe('false');
    // The field names its key.
    expect(await field(page).getAttribute('aria-keyshortcuts')).toBe('F6');
    expect(await page.locator('label:has(.ws-coord-free)').getAttribute('title')).toMatch(/\(F6\)$/);
    await page.close();
  });
});
