import { existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openNewPlan, type Bridge, useBrowserAndBridge } from './harness';

// Long imports and exports in the window: the job's line says what runs and how far the host has
// come, the window answers meanwhile, and "Abbrechen" stops the work with the plan as it was.

/**
 * A millimetre drawing of n polylines of ten vertices each on a grid of 100 m × 100 m, on two
 * layers: 150000 of them make a file of about 30 MB, below the import's limit of 200000 objects.
 */
function gridDxf(n: number): string {
  const side = Math.ceil(Math.sqrt(n));
  const step = Math.floor(100_000 / side);
  const out = ['0', 'SECTION', '2', 'HEADER', '9', '$INSUNITS', '70', '4', '0', 'ENDSEC'];
  out.push('0', 'SECTION', '2', 'ENTITIES');
  for (let i = 0; i < n; i++) {
    const x = (i % side) * step;
    const y = Math.floor(i / side) * step;
    out.push('0', 'LWPOLYLINE', '8', i % 2 ? 'Wände' : 'Türen', '90', '10', '70', '0');
    for (let k = 0; k < 10; k++)
      out.push('10', `${x + (k * step) / 20}`, '20', `${y + ((k % 3) * step) / 6}`);
  }
  out.push('0', 'ENDSEC', '0', 'EOF', '');
  return out.join('\n');
}

const layerNames = (page: Page) =>
  page
    .getByRole('checkbox', { name: / sichtbar$/ })
    .evaluateAll((boxes) => boxes.map((b) => b.getAttribute('aria-label')!.replace(/ sichtbar$/, '')));

describe('progress and cancelling of long work', () => {
  let browser: Browser;
  let bridge: Bridge;
  let files: string;
  let big: string;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  beforeAll(async () => {
    files = mkdtempSync(join(tmpdir(), 'skarvell-e2e-progress-'));
    big = join(files, 'Lageplan.dxf');
    writeFileSync(big, gridDxf(150_000));
  });

  afterAll(async () => {
    rmSync(files, { recursive: true, force: true });
  });

  const importDxf = async (page: Page, path: string) => {
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await page.getByRole('menuitem', { name: 'Import', exact: true }).click();
    await page.getByRole('menuitem', { name: /^DXF-Zeichnung…/ }).click();
  };

  it('a DXF import shows the host progress and, cancelled, leaves the plan as it was', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    const before = await layerNames(page);
    await importDxf(page, big);

    const line = page.getByRole('region', { name: 'DXF-Import: Lageplan.dxf' });
    await line.waitFor();
    // The host's own report: bytes of the file read or entities converted, with their totals.
    const step = line.getByRole('status');
    await expect
      .poll(() => step.innerText(), { timeout: 20_000 })
      .toMatch(/^(Datei lesen: [\d,]+ von [\d,]+ MB|Objekte umwandeln: [\d.]+ von [\d.]+) \(\d+ %\)$/);
    expect(await line.getByRole('progressbar').getAttribute('value')).not.toBeNull();
    expect(await line.getByLabel('Laufzeit').innerText()).toMatch(/^\d+ s$/);

    // The window answers meanwhile: a menu opens and closes.
    await page.getByRole('menuitem', { name: 'Transformieren', exact: true }).click();
    await page.getByRole('menu', { name: 'Transformieren' }).waitFor();
    await page.keyboard.press('Escape');

    await line.getByRole('button', { name: 'Abbrechen' }).click();
    await line.waitFor({ state: 'detached' });
    await page
      .getByRole('status')
      .filter({ hasText: /^DXF-Import abgebrochen\./ })
      .waitFor();
    // Nothing arrives late: the plan keeps its layers, and there is nothing to undo.
    await page.waitForTimeout(1500);
    expect(await layerNames(page)).toEqual(before);
    expect(
      await page
        .getByRole('button', { name: /^Rückgängig/ })
        .first()
        .isDisabled(),
    ).toBe(true);
    expect(problems).toEqual([]);
  });

  it('a PDF export of a large page shows its pages and, cancelled, writes nothing', async () => {
    const { page, problems } = await openNewPlan(browser, bridge);
    const drawing = join(files, 'Bestand.dxf');
    writeFileSync(drawing, gridDxf(60_000));
    await importDxf(page, drawing);
    await page
      .getByRole('status')
      .filter({ hasText: /^60000 Objekte aus 2 Ebene\(n\) importiert/ })
      .waitFor({
        timeout: 60_000,
      });

    const target = join(files, 'Bestand.pdf');
    await bridge.queueDialogs([{ op: 'dialog.save', answer: target }]);
    await page.getByRole('menuitem', { name: 'Export', exact: true }).click();
    await page.getByRole('menuitem', { name: /^PDF…/ }).click();
    const line = page.getByRole('region', { name: 'Export: Bestand.pdf' });
    await line.waitFor({ timeout: 20_000 });
    // First the page's own rendering, then the host's reports on reading and writing the page.
    await expect
      .poll(() => line.getByRole('status').innerText(), { timeout: 30_000 })
      .toMatch(/^(Seite 1 von 1 (lesen|schreiben)|PDF abschließen: 1 von 1 Seiten)$/);
    await line.getByRole('button', { name: 'Abbrechen' }).click();
    await line.waitFor({ state: 'detached' });
    await page
      .getByRole('status')
      .filter({ hasText: /^Export abgebrochen\./ })
      .waitFor();
    // Long enough for the host to have finished the page had it gone on.
    await page.waitForTimeout(3000);
    expect(existsSync(target)).toBe(false);
    expect(readdirSync(files).filter((f) => f.endsWith('.tmp'))).toEqual([]);
    expect(problems).toEqual([]);
  });
});
