import { describe, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openNewPlan, type Bridge, useBrowserAndBridge } from './harness';

// Drawing on the canvas with the mouse as a user does, in the browser engine itself: its pointer
// events carry no click count, so a double click must be counted by the canvas.

describe('drawing with the mouse', () => {
  let browser: Browser;
  let bridge: Bridge;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  async function newPlan(): Promise<Page> {
    const { page } = await openNewPlan(browser, bridge);
    return page;
  }

  it('finishes an escape route on double click and a wall on Enter', async () => {
    const page = await newPlan();
    const canvas = page.getByRole('application', { name: 'Zeichenfläche' });
    const box = (await canvas.boundingBox())!;
    const at = (fx: number, fy: number) => [box.x + box.width * fx, box.y + box.height * fy] as const;

    await page.locator('[title^="Fluchtweg"]').first().click();
    await page.mouse.click(...at(0.2, 0.3));
    await page.mouse.click(...at(0.4, 0.3));
    await page.mouse.dblclick(...at(0.4, 0.5));
    await page.getByText('Fluchtwege (1)').waitFor({ timeout: 5000 });

    await page.locator('[title^="Wand"]').first().click();
    await page.mouse.click(...at(0.2, 0.6));
    await page.mouse.click(...at(0.5, 0.6));
    await page.keyboard.press('Enter');
    await page.getByText('Grundriss (1)').waitFor({ timeout: 5000 });
    await page.close();
  });
});
