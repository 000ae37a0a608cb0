import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, openApp, removeDataHomes, startBridge, type Bridge } from './harness';

// The import commands of the real host, reached from the page through the bridge. Byte replies
// arrive in the page as an ArrayBuffer; they are handed back here as a list of numbers.

const call = (page: Page, cmd: string, args?: Record<string, unknown>) =>
  page.evaluate(
    ([c, a]) =>
      window.__SKARVELL__!.invoke(c as string, a as Record<string, unknown> | undefined).then(
        (ok) => (ok instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(ok)) } : { ok }),
        (err: unknown) => ({ err }),
      ),
    [cmd, args] as const,
  );

// Texts are UTF-8 from AutoCAD 2007 (AC1021) on; the header says so.
const LINE_DXF =
  '0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1027\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n' +
  '0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWände\n10\n0\n20\n0\n11\n2\n21\n1\n0\nENDSEC\n0\nEOF\n';

describe('import commands through the bridge', () => {
  let browser: Browser;
  let bridge: Bridge;
  let page: Page;
  let files: string;

  beforeAll(async () => {
    browser = await launchChromium();
    files = mkdtempSync(join(tmpdir(), 'skarvell-e2e-imports-'));
    const emptyBin = join(files, 'bin');
    mkdirSync(emptyBin);
    // No converter on the search path, so the DWG import has none to find.
    bridge = await startBridge({ env: { PATH: emptyBin, TMPDIR: files } });
    page = (await openApp(browser, bridge)).page;
  });

  afterAll(async () => {
    await browser?.close();
    await bridge?.stop();
    removeDataHomes();
    rmSync(files, { recursive: true, force: true });
  });

  it('imports a DXF drawing in metres', async () => {
    const dxf = join(files, 'plan.dxf');
    writeFileSync(dxf, LINE_DXF);
    const r = (await call(page, 'import_dxf', { path: dxf })) as { ok: Record<string, unknown> };
    expect(Object.keys(r.ok)).toEqual(['layers', 'bounds', 'unit', 'entityCount', 'warnings']);
    expect(r.ok.unit).toBe('Meter');
    expect(r.ok.bounds).toEqual({ x: 0, y: 0, w: 2000, h: 1000 });
    expect(r.ok.warnings).toEqual([]);
    const layers = r.ok.layers as { name: string; entities: { points: unknown }[] }[];
    expect(layers.map((l) => l.name)).toEqual(['Wände']);
    expect(layers[0].entities[0].points).toEqual([
      { x: 0, y: 1000 },
      { x: 2000, y: 0 },
    ]);
    expect(await call(page, 'import_dxf', { path: join(files, 'fehlt.dxf') })).toMatchObject({
      err: { code: 'import' },
    });
  });

  it('loads an SVG and answers a PDF as bytes', async () => {
    const svg = join(files, 'zeichen.svg');
    writeFileSync(
      svg,
      "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='50'><rect width='5' height='5'/></svg>",
    );
    const img = (await call(page, 'load_image', { path: svg })) as { ok: Record<string, unknown> };
    expect(img.ok.mime).toBe('image/svg+xml');
    expect([img.ok.widthPx, img.ok.heightPx]).toEqual([1000, 250]);

    const pdf = join(files, 'grundriss.pdf');
    writeFileSync(pdf, '%PDF-1.4\n');
    expect(await call(page, 'read_pdf', { path: pdf })).toEqual({
      bytes: Array.from(Buffer.from('%PDF-1.4\n')),
    });
    expect(await call(page, 'read_pdf', { path: join(files, 'grundriss.png') })).toEqual({
      err: { code: 'import', message: 'Nur PDF-Dateien können als Hintergrund geladen werden' },
    });
  });

  it('has no DWG converter to use', async () => {
    expect(await call(page, 'dwg_converter')).toEqual({ ok: null });
    expect(await call(page, 'import_dwg', { path: join(files, 'plan.dwg') })).toEqual({
      err: {
        code: 'dwg-converter-missing',
        message: 'Für DWG-Dateien wird ein Konverter benötigt (ODA File Converter oder LibreDWG).',
      },
    });
  });
});
