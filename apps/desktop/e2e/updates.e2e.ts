import type { Browser } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { openNewPlan, type Bridge, useBrowserAndBridge } from './harness';

// The update dialog in the real engine. The test build has no update key and so offers no update;
// the page's update calls are answered here, everything else by the host.

describe('installing an update with unsaved changes', () => {
  let browser: Browser;
  let bridge: Bridge;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  it('asks the save question in front of the update dialog; cancelling it installs nothing', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    const canvas = page.getByRole('application', { name: 'Zeichenfläche' });
    const box = (await canvas.boundingBox())!;
    await page.getByRole('button', { name: 'Feuerlöscher', exact: true }).first().click();
    await page.mouse.click(box.x + box.width * 0.3, box.y + box.height * 0.3);
    await page.getByText('Symbole & Text (1)').waitFor({ timeout: 5000 });
    await page.keyboard.press('Escape');

    let installs = 0;
    await page.route('**/ipc', async (route) => {
      const { cmd } = route.request().postDataJSON() as { cmd: string };
      const answers: Record<string, unknown> = {
        update_config: {
          ok: { currentVersion: '0.11.0', url: 'https://updates.example/latest.json', source: 'custom' },
        },
        check_update: { ok: { version: '0.12.0', currentVersion: '0.11.0', notes: null, date: null } },
        install_update: { err: { code: 'update', message: 'nicht erwartet' } },
      };
      if (cmd === 'install_update') installs += 1;
      if (cmd in answers) await route.fulfill({ json: answers[cmd] });
      else await route.continue();
    });

    await page.getByRole('menuitem', { name: 'Hilfe', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Nach Updates suchen/ }).click();
    const updates = page.getByRole('dialog', { name: 'Updates' });
    await updates.getByRole('button', { name: 'Nach Updates suchen' }).click();
    await updates.getByRole('button', { name: 'Jetzt installieren' }).click();

    const question = page.getByRole('alertdialog', { name: 'Änderungen speichern?' });
    await question.waitFor();
    // What the user sees at the question's buttons is the question, not the dialog behind it.
    const button = question.getByRole('button', { name: 'Abbrechen' });
    const at = (await button.boundingBox())!;
    const onTop = await page.evaluate(
      ([x, y]) => document.elementFromPoint(x, y)?.closest('[role="alertdialog"]')?.textContent ?? null,
      [at.x + at.width / 2, at.y + at.height / 2],
    );
    expect(onTop).toContain('ungespeicherte Änderungen');
    await expect(
      question
        .getByRole('button', { name: 'Speichern', exact: true })
        .evaluate((b) => b === document.activeElement),
    ).resolves.toBe(true);

    await page.keyboard.press('Escape');
    await question.waitFor({ state: 'detached' });
    await updates.getByRole('button', { name: 'Jetzt installieren' }).waitFor();
    expect(installs).toBe(0);
    expect(problems).toEqual([]);
    await page.close();
  });
});
