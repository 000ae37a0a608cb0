import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { initialDocumentState, useDocumentStore } from '../src/app/store/documentStore';
import type { Entity } from '../src/app/types';
import { exportAs, importDxf, printDocument } from '../src/features/editor/importExport';
import { pageToSvg } from '../src/lib/render';
import { SymbolGlyph, SYMBOLS } from '../src/lib/symbols';
import { page, planDoc } from '../src/test/fixtures';
import { useFlowsAgainstHost } from './hostFlows';

// Page exports (PDF, PNG, print) of what the editor shows, written by the real host and looked at
// with poppler and ImageMagick.

/** An 8-bit grey image of a PNG or of the first page of a PDF at dpi. */
function grey(file: string, dpi?: number): { w: number; h: number; px: Uint8Array } {
  let png = file;
  if (dpi !== undefined) {
    png = `${file}-${dpi}`;
    execFileSync('pdftoppm', ['-r', String(dpi), '-png', '-singlefile', file, png]);
    png += '.png';
  }
  const size = execFileSync('identify', ['-format', '%w %h', png], { encoding: 'utf8' });
  const [w, h] = size.split(' ').map(Number);
  const px = execFileSync('convert', [png, '-colorspace', 'Gray', '-depth', '8', 'gray:-'], {
    maxBuffer: 1 << 28,
  });
  return { w, h, px: new Uint8Array(px) };
}

/**
 * Pixels where two images differ by more than 30 % and so do all eight neighbours: edges that two
 * rasterisers smooth differently fall away, letters drawn in another shape or place stay.
 */
function shapeDifference(a: Uint8Array, b: Uint8Array, w: number, h: number): number {
  const differs = new Uint8Array(w * h);
  for (let i = 0; i < differs.length; i++) differs[i] = Math.abs(a[i] - b[i]) > 77 ? 1 : 0;
  let count = 0;
  for (let y = 1; y < h - 1; y++) {
    for (let x = 1; x < w - 1; x++) {
      let all = 1;
      for (let dy = -1; dy <= 1 && all; dy++)
        for (let dx = -1; dx <= 1 && all; dx++) all = differs[(y + dy) * w + x + dx];
      count += all;
    }
  }
  return count;
}

/** A DXF in millimetres with the given entity groups under ENTITIES. */
function dxf(entities: string[]): string {
  return [
    ...['0', 'SECTION', '2', 'HEADER', '9', '$INSUNITS', '70', '4', '0', 'ENDSEC'],
    ...['0', 'SECTION', '2', 'ENTITIES', ...entities, '0', 'ENDSEC', '0', 'EOF', ''],
  ].join('\n');
}

function circles(n: number): string[] {
  const side = Math.ceil(Math.sqrt(n));
  const out: string[] = [];
  for (let i = 0; i < n; i++) {
    const x = (i % side) * 200;
    const y = Math.floor(i / side) * 200;
    out.push('0', 'CIRCLE', '8', 'Kreise', '10', `${x}`, '20', `${y}`, '30', '0', '40', '80');
  }
  return out;
}

/** Lines, circles, arcs and texts in turn, on four layers, as an imported site plan brings them. */
function mixed(n: number): string[] {
  const out: string[] = [];
  for (let i = 0; i < n; i++) {
    const x = `${(i % 330) * 60}`;
    const y = `${Math.floor(i / 330) * 60}`;
    const at = ['10', x, '20', y, '30', '0'];
    switch (i % 4) {
      case 0:
        out.push('0', 'LINE', '8', 'Linien', ...at, '11', `${+x + 40}`, '21', `${+y + 30}`, '31', '0');
        break;
      case 1:
        out.push('0', 'CIRCLE', '8', 'Kreise', ...at, '40', '20');
        break;
      case 2:
        out.push('0', 'ARC', '8', 'Boegen', ...at, '40', '25', '50', '10', '51', '200');
        break;
      default:
        out.push('0', 'TEXT', '8', 'Texte', ...at, '40', '10', '1', `R${i}`);
    }
  }
  return out;
}

describe('page exports through the host', () => {
  const flows = useFlowsAgainstHost('pageexport', async () => '300');

  it('draws the letters of every text sign in the PNG as the PDF shows them', async () => {
    const lettered = SYMBOLS.filter((s) =>
      renderToStaticMarkup(
        createElement(SymbolGlyph, { id: s.id, x: 0, y: 0, size: 1, rotation: 0 }),
      ).includes('<text'),
    );
    expect(lettered.map((s) => s.id)).toEqual(
      expect.arrayContaining(['fw-key-box', 'riser-dry', 'battery-storage']),
    );
    // Signs of 10 mm on the sheet at 1:100, as a plan places them.
    const signs: Entity[] = lettered.map((s, i) => ({
      type: 'symbol',
      id: `s${i}`,
      symbolId: s.id,
      position: { x: 2000 + (i % 12) * 2500, y: 2000 + Math.floor(i / 12) * 2500 },
      size: 1000,
      rotation: 0,
    }));
    const drawn = pageToSvg(page('p1', signs));
    const png = join(flows.dir, 'Zeichen.png');
    const pdf = join(flows.dir, 'Zeichen.pdf');
    expect(await flows.bridge.call('export_png', { path: png, page: drawn, dpi: 300 })).toEqual({ ok: png });
    expect(await flows.bridge.call('export_pdf', { path: pdf, pages: [drawn], title: 'Zeichen' })).toEqual({
      ok: pdf,
    });

    const ours = grey(png);
    const paper = grey(pdf, 300);
    expect([ours.w, ours.h]).toEqual([4961, 3508]);
    expect([paper.w, paper.h]).toEqual([ours.w, ours.h]);
    // Letters set at a tiny size and scaled up differ from the PDF's in some 250 such pixels.
    expect(shapeDifference(ours.px, paper.px, ours.w, ours.h)).toBeLessThan(40);
  });

  const importThenExport = async (name: string, entities: string[], print: boolean) => {
    useDocumentStore.setState(initialDocumentState());
    useDocumentStore.getState().load(planDoc('EG', [page('p1')]), join(flows.dir, `${name}.skplan`));
    flows.notes.length = 0;
    flows.openAnswer = join(flows.dir, `${name}.dxf`);
    writeFileSync(flows.openAnswer, dxf(entities));
    await importDxf(flows.ctx());
    expect(flows.notes.map((n) => n.kind)).toEqual(['info']);

    for (const format of ['pdf', 'png', 'svg'] as const) {
      flows.saveAnswer = join(flows.dir, `${name}.${format}`);
      await exportAs(flows.ctx(), format);
      expect(flows.notes.at(-1)).toEqual({ message: `Exportiert: ${flows.saveAnswer}.`, kind: 'info' });
    }
    const pdf = join(flows.dir, `${name}.pdf`);
    expect(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' })).toMatch(/^Pages:\s+1$/m);
    // Common readers take the SVG as it is, without options for huge files.
    const svg = join(flows.dir, `${name}.svg`);
    for (const [reader, args] of [
      ['xmllint', ['--noout', svg]],
      ['rsvg-convert', ['-o', join(flows.dir, `${name}-rsvg.png`), svg]],
    ] as const) {
      const r = spawnSync(reader, args, { encoding: 'utf8' });
      expect(r.status, `${reader}: ${r.stderr.slice(0, 400)}`).toBe(0);
    }
    // The drawing is on the sheet in both, not a blank page.
    for (const image of [grey(pdf, 30), grey(join(flows.dir, `${name}.png`))]) {
      const inked = image.px.filter((v) => v < 128).length;
      expect(inked / image.px.length).toBeGreaterThan(0.01);
    }

    if (!print) return;
    const before = (await flows.bridge.state()).opened.length;
    await printDocument(flows.ctx());
    expect(flows.notes.at(-1)?.kind).toBe('info');
    const opened = (await flows.bridge.state()).opened;
    expect(opened).toHaveLength(before + 1);
    expect(readFileSync(opened.at(-1)!).subarray(0, 5).toString()).toBe('%PDF-');
  };

  it('exports and prints a page of 5,000 imported circles', async () => {
    await importThenExport('Kreise', circles(5000), true);
  });

  // Printing goes the PDF's way, shown above; here it would only double the time.
  it('exports a page of 110,000 imported entities', async () => {
    await importThenExport('Lageplan', mixed(110_000), false);
  }, 240_000);
});
