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

  it('answers hostile drawings quickly, without nulls, and names what is wrong', async () => {
    const write = (name: string, text: string | Buffer) => {
      const path = join(files, name);
      writeFileSync(path, text);
      return path;
    };
    // Seven blocks, each an array of 100 × 100 of the one before, the innermost empty.
    let nested = '0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nL0\n10\n0\n20\n0\n0\nENDBLK\n';
    for (let i = 1; i <= 7; i++) {
      nested += `0\nBLOCK\n2\nL${i}\n10\n0\n20\n0\n0\nINSERT\n2\nL${i - 1}\n10\n0\n20\n0\n`;
      nested += '70\n100\n71\n100\n44\n1\n45\n1\n0\nENDBLK\n';
    }
    nested += '0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nL7\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n';
    expect(await call(page, 'import_dxf', { path: write('nested.dxf', nested) })).toEqual({
      err: { code: 'import', message: 'Die Zeichnung ist zu umfangreich für den Import' },
    });

    const entities = (groups: string[], ended = true) =>
      '0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n' +
      groups.join('\n') +
      '\n' +
      (ended ? '0\nENDSEC\n0\nEOF\n' : '');
    const good = ['0', 'LINE', '8', 'A', '10', '0', '20', '0', '11', '10', '21', '5'];
    const broken = entities([
      ...good,
      ...['0', 'LINE', '10', 'nan', '20', '0', '11', '1', '21', '1'],
      ...['0', 'LINE', '10', '-1e308', '20', '1e308', '11', '1', '21', '1'],
      ...['0', 'TEXT', '10', '0', '20', '0', '40', '2', '1', 'Flur', '50', 'nan'],
      ...['0', 'ELLIPSE', '10', '0', '20', '0', '11', '10', '21', '0', '40', '0.5', '41', '0', '42', 'inf'],
      ...['0', 'ARC', '8', 'B', '10', '0', '20', '0', '40', '5', '50', '0', '51', '1e300'],
    ]);
    const r = (await call(page, 'import_dxf', { path: write('broken.dxf', broken) })) as {
      ok: { entityCount: number; warnings: string[]; layers: { entities: { points: unknown[] }[] }[] };
    };
    expect(r.ok.entityCount).toBe(2);
    expect(r.ok.warnings).toEqual(['Objekt mit ungültigen Koordinaten übersprungen (4×)']);
    expect(JSON.stringify(r.ok).replaceAll('"fill":null', '')).not.toContain('null');
    expect(r.ok.layers[1].entities[0].points.length).toBeLessThanOrEqual(73);

    const cut = entities([...good, '0', 'LINE', '8', 'B', '10', '0', '20'], false);
    const c = (await call(page, 'import_dxf', { path: write('cut.dxf', cut) })) as {
      ok: { entityCount: number; warnings: string[] };
    };
    expect(c.ok.entityCount).toBe(1);
    expect(c.ok.warnings[0]).toBe(
      'Die Datei ist unvollständig (ihr Ende fehlt); importiert wurde der lesbare Teil',
    );

    const dwg = write('zeichnung.dxf', Buffer.from('AC1032\0\0\0\0\x01', 'latin1'));
    expect(await call(page, 'import_dxf', { path: dwg })).toEqual({
      err: {
        code: 'import',
        message:
          'Die Datei ist eine DWG-Zeichnung, keine DXF-Datei; bitte über „Import → DWG-Zeichnung…“ öffnen',
      },
    });
    // Only the header of a picture, without its image data, is no picture.
    const png = Buffer.from(
      '89504e470d0a1a0a0000000d494844520000000a0000000a0802000000025058ea0000000049454e44ae426082',
      'hex',
    );
    expect(await call(page, 'load_image', { path: write('leer.png', png) })).toEqual({
      err: { code: 'import', message: 'Bild konnte nicht gelesen werden: PNG-Datei enthält keine Bilddaten' },
    });
  });

  it('answers other calls while a large drawing is imported', async () => {
    // One object more than an import may make: all of it is converted before the short refusal,
    // so the time goes to the host and none to carrying a long answer.
    let big = '0\nSECTION\n2\nENTITIES\n';
    for (let i = 0; i <= 200000; i++) big += `0\nLINE\n8\nK\n10\n${i}\n20\n0\n11\n${i}\n21\n${i % 700}\n`;
    big += '0\nENDSEC\n0\nEOF\n';
    const path = join(files, 'gross.dxf');
    writeFileSync(path, big);
    const order = await page.evaluate(async (p) => {
      const api = window.__SKARVELL__!;
      const done: string[] = [];
      const drawing = api.invoke('import_dxf', { path: p }).catch(() => done.push('import_dxf'));
      // Sent while the import is under way (its conversion alone takes several times as long).
      await new Promise((r) => setTimeout(r, 100));
      const other = api.invoke('recent_files').then(() => done.push('recent_files'));
      await Promise.all([drawing, other]);
      return done;
    }, path);
    expect(order).toEqual(['recent_files', 'import_dxf']);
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
