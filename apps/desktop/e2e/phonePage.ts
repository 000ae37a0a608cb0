import type { Page } from 'playwright-core';

// What an inspector does on the phone page, shared by the tests that drive it.

/** Places a finding at a fraction of the sheet, giving a name first when the page asks for one. */
export async function placeFinding(page: Page, fx: number, fy: number): Promise<void> {
  await page.getByRole('button', { name: '+ Befund' }).click();
  const dialog = page.getByText('Wer erfasst die Befunde?');
  if (await dialog.isVisible()) {
    await page.getByLabel('Dein Name').fill('Anna Prüfer');
    await page.getByRole('button', { name: 'Weiter' }).click();
  }
  await page.getByText('Tippe auf die Stelle im Plan').waitFor();
  const box = (await page.locator('.sheet').boundingBox())!;
  await page.mouse.click(box.x + box.width * fx, box.y + box.height * fy);
}
