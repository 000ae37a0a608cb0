import { describe, expect, it, vi } from 'vitest';
import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import type { DxfImport, Entity } from '@/app/types';
import { line, page } from '@/test/fixtures';
import { fakeContext } from '@/test/editContext';
import { current, layer, open, pageWith, st } from '@/test/storeFixtures';
import {
  calibrate,
  chooseDwgConverter,
  converterLabel,
  exportAs,
  fitIntoDrawingArea,
  fmtSize,
  importDwg,
  importDxf,
  importImage,
  importPdf,
  importSvgSymbols,
  needsUnitCheck,
  printDocument,
  unitCandidates,
  type IOContext,
} from './ioFlows';
import { answerPagePick, usePagePicker } from './PagePicker';
import { rasterScale } from './pdfPages';

type Api = Partial<Record<keyof Commands, ReturnType<typeof vi.fn>>>;

function io(api: Api, dialogs: Partial<Dialogs> = {}, answers: (string | null)[] = []) {
  const base = fakeContext(answers);
  const ctx: IOContext & typeof base = {
    ...base,
    api: api as unknown as Commands,
    dialogs: { pickOpen: vi.fn(async () => null), pickSave: vi.fn(async () => null), ...dialogs } as Dialogs,
  };
  return ctx;
}
const pickOpen = (path: string | null) => ({ pickOpen: vi.fn(async () => path) });
const fail = (message: string) => vi.fn(async () => Promise.reject({ code: 'import', message }));

const drawing = (over: Partial<DxfImport> = {}): DxfImport => ({
  layers: [{ name: 'Wände', entities: [line('d1'), line('d2', 500)] }],
  bounds: { x: 0, y: 0, w: 20000, h: 10000 },
  unit: 'Millimeter',
  entityCount: 2,
  warnings: [],
  ...over,
});

describe('unit plausibility', () => {
  it.each([
    ['Meter', 20_000, 10_000, false],
    ['Meter', 300, 100, true],
    ['ohne Einheit', 10, 10, false],
    ['Millimeter', 0, 0, false],
    ['Zoll', 1_000_000, 600_000, true],
  ])('%s drawing of %s × %s mm needs a check: %s', (unit, w, h, expected) => {
    expect(needsUnitCheck(drawing({ unit, bounds: { x: 0, y: 0, w, h } }))).toBe(expected);
  });

  it('offers plausible units first for a millimetre drawing tagged as inches', () => {
    const c = unitCandidates(drawing({ unit: 'Zoll', bounds: { x: 0, y: 0, w: 1_000_000, h: 600_000 } }));
    expect(c.map((x) => [x.unit, x.plausible])).toEqual([
      ['Millimeter', true],
      ['Zentimeter', true],
      ['Meter', false],
      ['Zoll', false],
    ]);
    expect(c[0].factor).toBeCloseTo(1 / 25.4);
  });

  it.each([
    [20_000, 10_500, '20 m × 10,5 m'],
    [1_500_000, 999_999, '1,5 km × 1000 m'],
  ])('fmtSize %s × %s', (w, h, text) => {
    expect(fmtSize(w, h)).toBe(text);
  });
});

describe('fitIntoDrawingArea', () => {
  it('centres at 90 % of the tighter side', () => {
    // A3 landscape less 10 mm margins at 1:100: 40000 × 27700 world mm.
    const r = fitIntoDrawingArea(page('p'), 1000, 1000);
    expect(r.w).toBeCloseTo(24930);
    expect(r.x).toBeCloseTo((40000 - 24930) / 2);
    expect(r.y).toBeCloseTo((27700 - 24930) / 2);
  });
});

describe('image and symbol import', () => {
  it('places an image as underlay and names the file', async () => {
    open();
    const ctx = io(
      { loadImage: vi.fn(async () => ({ mime: 'image/png', data: 'AAAA', widthPx: 200, heightPx: 100 })) },
      pickOpen('/scans/Grundriss EG.png'),
    );
    await importImage(ctx);
    const under = current().layers[0].entities[0];
    expect(under).toMatchObject({ type: 'underlay', rect: fitIntoDrawingArea(current(), 200, 100) });
    expect(ctx.notes).toEqual([
      {
        message:
          '„Grundriss EG“ als Hintergrund eingefügt. Mit „Einmessen“ auf den richtigen Maßstab bringen.',
        kind: 'info',
      },
    ]);
  });

  it('reports a host failure and leaves the document alone', async () => {
    const doc = open();
    const ctx = io({ loadImage: fail('Bild ist größer als 100 MB') }, pickOpen('/a.png'));
    await importImage(ctx);
    expect(st().doc).toBe(doc);
    expect(ctx.notes).toEqual([
      { message: 'Bildimport fehlgeschlagen: Bild ist größer als 100 MB', kind: 'error' },
    ]);
  });

  it('imports the readable SVG files and lists the others', async () => {
    open();
    const loadImage = vi.fn(async (p: string) => {
      if (p.includes('kaputt')) throw { code: 'import', message: 'SVG hat keine Größe' };
      return { mime: 'image/svg+xml', data: 'PHN2Zy8+', widthPx: 1000, heightPx: 250 };
    });
    const ctx = io({ loadImage }, { pickOpenMany: vi.fn(async () => ['/s/Pfeil.svg', '/s/kaputt.svg']) });
    await importSvgSymbols(ctx);
    const sym = st().doc!.customSymbols![0];
    expect(sym.name).toBe('Pfeil');
    // 8 mm on the sheet at 1:100 along the longer side.
    expect(sym.children[0]).toMatchObject({ rect: { w: 800, h: 200 } });
    expect(ctx.notes).toEqual([
      {
        message:
          '1 Symbol(e) importiert – in der Bibliothek unter „Eigene Symbole“. Nicht lesbar: kaputt (SVG hat keine Größe).',
        kind: 'info',
      },
    ]);
  });
});

describe('PDF import', () => {
  it('asks for the page, rasterises it and places it at the page scale', async () => {
    open();
    const rasterize = vi.fn(async () => ({
      data: 'PNG',
      widthPx: 10,
      heightPx: 10,
      widthMm: 420,
      heightMm: 297,
      pageCount: 3,
    }));
    const ctx = io({ readPdf: vi.fn(async () => new ArrayBuffer(4)) }, pickOpen('/p.pdf'), ['4', '2']);
    // The first answer is refused by the prompt's own check and counts as cancelled.
    ctx.pdf = { pageCount: async () => 3, rasterize };
    await importPdf(ctx);
    expect(ctx.refused).toEqual(['Bitte 1 bis 3 eingeben']);
    expect(rasterize).not.toHaveBeenCalled();
    await importPdf(ctx);
    expect(rasterize).toHaveBeenCalledWith(expect.any(Uint8Array), 2, 200, expect.any(AbortSignal));
    expect(current().layers[0].entities[0]).toMatchObject({ rect: { x: 0, y: 0, w: 42000, h: 29700 } });
    expect(ctx.asked[1]).toMatchObject({
      title: 'PDF-Seite wählen',
      label: 'Seite (1–3)',
      defaultValue: '1',
    });
    expect(ctx.notes.at(-1)!.message).toBe(
      'PDF-Seite 2 eingefügt, angenommener Maßstab 1:100. Falls die Maße nicht stimmen: „Einmessen“.',
    );
  });

  it('keeps the A0 page within 8000 pixels at 200 dpi', () => {
    const s = rasterScale(2384, 3370, 200);
    expect(Math.round(3370 * s)).toBe(8000);
    expect(rasterScale(595, 842, 200)).toBeCloseTo(200 / 72);
  });
});

describe('DXF and DWG import', () => {
  it('places the layers after the ground plan with the prefix and reports the size', async () => {
    open();
    const importDxfCmd = vi.fn(async () =>
      drawing({ warnings: ['Splines wurden als Polylinie angenähert'] }),
    );
    const ctx = io({ importDxf: importDxfCmd }, pickOpen('/d.dxf'));
    await importDxf(ctx);
    expect(current().layers.map((l) => l.name)).toEqual(['Grundriss', 'DXF: Wände']);
    expect(ctx.notes).toEqual([
      {
        message:
          '2 Objekte aus 1 Ebene(n) importiert (Millimeter, 20.0 × 10.0 m). Splines wurden als Polylinie angenähert',
        kind: 'info',
      },
    ]);
    expect(st().past).toHaveLength(1);
  });

  it('loads a unitless file again only for a unit other than millimetres', async () => {
    for (const [answer, calls] of [
      ['1', [['/d.dxf', undefined]]],
      [
        '1000',
        [
          ['/d.dxf', undefined],
          ['/d.dxf', 1000],
        ],
      ],
    ] as const) {
      open();
      const cmd = vi.fn(async () => drawing({ unit: 'ohne Einheit' }));
      const ctx = io({ importDxf: cmd }, pickOpen('/d.dxf'), [answer]);
      await importDxf(ctx);
      // Each load goes with the options that let the window follow and cancel it.
      expect(cmd.mock.calls.map((c) => (c as unknown[]).slice(0, 2))).toEqual(calls);
      for (const c of cmd.mock.calls) {
        expect((c as unknown[])[2]).toMatchObject({ signal: expect.any(AbortSignal) });
      }
      expect(ctx.asked[0]).toMatchObject({
        title: 'Einheit der DXF-Datei',
        label: 'Eine Zeichnungseinheit entspricht',
      });
    }
  });

  it('changes nothing when the file has no importable objects', async () => {
    const doc = open();
    const ctx = io(
      { importDxf: vi.fn(async () => drawing({ entityCount: 0, layers: [] })) },
      pickOpen('/d.dxf'),
    );
    await importDxf(ctx);
    expect(st().doc).toBe(doc);
    expect(ctx.notes).toEqual([
      { message: 'Die DXF-Datei enthält keine importierbaren Objekte.', kind: 'error' },
    ]);
  });

  it('rescales to the chosen unit and tells when the drawing is larger than the sheet', async () => {
    open();
    const inches = drawing({ unit: 'Zoll', bounds: { x: 0, y: 0, w: 1_524_000, h: 254_000 } });
    const ctx = io({ importDxf: vi.fn(async () => inches) }, pickOpen('/d.dxf'), ['Millimeter']);
    await importDxf(ctx);
    const ask = ctx.asked[0];
    expect(ask.title).toBe('Einheit prüfen');
    expect(ask.defaultValue).toBe('Millimeter');
    expect(ask.options![0].label).toBe('Millimeter → 60 m × 10 m (wahrscheinlich)');
    expect(ask.options!.find((o) => o.value === 'Zoll')!.label).toBe(
      'Zoll → 1,5 km × 254 m – wie in der Datei',
    );
    const moved = current().layers[1].entities[1] as Extract<Entity, { type: 'line' }>;
    expect(moved.points[1].x).toBeCloseTo(1500 / 25.4);
    // 60 m on 400 mm of drawing area at 1:100 needs 1:150.
    expect(ctx.notes[0].message).toBe(
      '2 Objekte aus 1 Ebene(n) importiert (Millimeter, 60.0 × 10.0 m). ' +
        'Die Zeichnung ist größer als der Zeichenbereich bei 1:100 – passend wäre etwa 1:150 oder ein größeres Blatt.',
    );
  });

  it('sets up a converter first and stops when the user declines', async () => {
    open();
    const importDwgCmd = vi.fn();
    const ctx = io({ dwgConverter: vi.fn(async () => null), importDwg: importDwgCmd }, pickOpen('/d.dwg'), [
      null,
    ]);
    await importDwg(ctx);
    expect(importDwgCmd).not.toHaveBeenCalled();
    expect(ctx.asked[0].label).toBe('Es wurde kein DWG-Konverter gefunden.');
    expect(ctx.notes).toEqual([]);
  });

  it('names the chosen converter and lets a refusal out', async () => {
    const set = vi.fn(async () => ({ kind: 'oda', path: '/x/ODAFileConverter.exe', bundled: false }));
    const ctx = io(
      {
        dwgConverter: vi.fn(async () => ({ kind: 'libreDwg', path: '/r/dwg2dxf.exe', bundled: true })),
        setDwgConverter: set,
      },
      pickOpen('/x/ODAFileConverter.exe'),
      ['pick'],
    );
    expect(await chooseDwgConverter(ctx)).toBe(true);
    expect(ctx.asked[0].label).toBe(
      'Derzeit verwendet: LibreDWG (in Skarvell enthalten). Anderes Programm wählen?',
    );
    expect(ctx.notes[0].message).toBe('DWG-Konverter eingerichtet: ODA File Converter.');
    const refusing = io(
      {
        dwgConverter: vi.fn(async () => null),
        setDwgConverter: fail('Bitte ODAFileConverter oder dwg2dxf auswählen'),
      },
      pickOpen('/x/notepad.exe'),
      ['pick'],
    );
    await expect(chooseDwgConverter(refusing)).rejects.toMatchObject({
      message: expect.stringContaining('Bitte'),
    });
    expect(converterLabel({ kind: 'libreDwg', path: '/usr/bin/dwg2dxf', bundled: false })).toBe('LibreDWG');
  });
});

describe('calibrate', () => {
  const underlay: Entity = {
    type: 'underlay',
    id: 'u',
    assetId: 'a',
    rect: { x: 0, y: 0, w: 1000, h: 500 },
    opacity: 1,
  };

  it('reports nothing to calibrate and still returns to the select tool', async () => {
    open();
    st().setTool('line');
    const ctx = io({}, {}, ['5']);
    await calibrate(ctx, { x: 0, y: 0 }, { x: 1000, y: 0 });
    expect(st().tool).toBe('select');
    expect(ctx.notes).toEqual([
      {
        message: 'Nichts zum Einmessen: zuerst einen Hintergrund oder ein DXF-Objekt auswählen.',
        kind: 'error',
      },
    ]);
  });

  it('scales the whole layer of a selected line about the first point', async () => {
    open([
      pageWith('p1', [
        layer('g', 'Grundriss', [underlay]),
        layer('d', 'DXF: 0', [line('a'), line('b', 2000)]),
      ]),
    ]);
    st().select(['a']);
    // Page unit m: 2 m measured as 1000 world mm → factor 2.
    const ctx = io({}, {}, ['2']);
    await calibrate(ctx, { x: 0, y: 0 }, { x: 1000, y: 0 });
    const [a, b] = current().layers[1].entities as Extract<Entity, { type: 'line' }>[];
    expect(a.points[1].x).toBeCloseTo(2000);
    expect(b.points[0].x).toBeCloseTo(4000);
    expect(current().layers[0].entities[0]).toEqual(underlay);
    expect(ctx.asked[0]).toMatchObject({
      label: 'Tatsächlicher Abstand der beiden Punkte (m)',
      hint: 'Aktuell gemessen: 1 m',
    });
    expect(ctx.notes[0].message).toBe('Eingemessen: Faktor 2 auf 2 Objekt(e).');
  });

  it('without a selection scales every underlay, counting locked ones but leaving them', async () => {
    open([
      pageWith('p1', [
        layer('g', 'Hintergrund', [underlay]),
        layer('l', 'Alt', [{ ...underlay, id: 'v' }], { locked: true }),
      ]),
    ]);
    const ctx = io({}, {}, ['0,5']);
    await calibrate(ctx, { x: 0, y: 0 }, { x: 1000, y: 0 });
    expect(current().layers[0].entities[0]).toMatchObject({ rect: { w: 500, h: 250 } });
    expect(current().layers[1].entities[0]).toMatchObject({ rect: { w: 1000 } });
    expect(ctx.notes[0].message).toBe('Eingemessen: Faktor 0,5 auf 2 Objekt(e).');
  });
});

describe('export and printing', () => {
  it('exports the current page as SVG under the plan name and page name', async () => {
    open();
    const exportSvg = vi.fn(async (p: string, ..._rest: unknown[]) => p);
    const pickSave = vi.fn(async () => '/out/EG.svg');
    const ctx = io({ exportSvg }, { pickSave });
    await exportAs(ctx, 'svg');
    expect(pickSave).toHaveBeenCalledWith('EG - Seite p1.svg', 'svg');
    expect(exportSvg.mock.calls[0][1]).toMatch(/^<\?xml|^<svg/);
    expect(ctx.notes).toEqual([{ message: 'Exportiert: /out/EG.svg.', kind: 'info' }]);
  });

  it('reports the DXF entity count and the skipped underlays', async () => {
    const underlay: Entity = {
      type: 'underlay',
      id: 'u',
      assetId: 'a',
      rect: { x: 0, y: 0, w: 1, h: 1 },
      opacity: 1,
    };
    open([page('p1', [line('e1'), underlay])]);
    const exportDxf = vi.fn(async (path: string, ..._rest: unknown[]) => ({
      path,
      report: { entityCount: 1, warnings: [] },
    }));
    const ctx = io({ exportDxf }, { pickSave: vi.fn(async () => '/out/EG.dxf') });
    await exportAs(ctx, 'dxf');
    expect(exportDxf.mock.calls[0][1]).toEqual([
      {
        name: 'Grundriss',
        visible: true,
        items: [{ kind: 'polyline', points: line('e1').points, closed: false }],
      },
    ]);
    expect(ctx.notes[0].message).toBe(
      'Exportiert: /out/EG.dxf. 1 Objekte. 1 Hintergrundbild(er) nicht exportiert (DXF enthält nur Vektoren).',
    );
  });

  it('asks the PNG resolution and passes it on', async () => {
    open([page('p1')]);
    const exportPng = vi.fn(async (p: string, ..._rest: unknown[]) => p);
    const pickSave = vi.fn(async () => '/out/EG.png');
    const ctx = io({ exportPng }, { pickSave }, ['600']);
    await exportAs(ctx, 'png');
    expect(pickSave).toHaveBeenCalledWith('EG.png', 'png');
    expect(ctx.asked[0]).toMatchObject({ title: 'PNG exportieren', label: 'Auflösung', defaultValue: '300' });
    expect(exportPng.mock.calls[0][2]).toBe(600);
  });

  it('exports the chosen pages of a PDF in page order under the document title', async () => {
    open();
    const exportPdf = vi.fn(async (p: string, ..._rest: unknown[]) => p);
    const ctx = io({ exportPdf }, { pickSave: vi.fn(async () => '/out/EG.pdf') });
    const running = exportAs(ctx, 'pdf');
    await vi.waitFor(() => expect(usePagePicker.getState().request).not.toBeNull());
    expect(usePagePicker.getState().request).toMatchObject({
      title: 'PDF exportieren',
      confirmLabel: 'Weiter',
    });
    answerPagePick([1, 0]);
    await running;
    const [, pages, title] = exportPdf.mock.calls[0];
    expect(pages).toHaveLength(2);
    expect(title).toBe('EG');
  });

  it('shows a failed export with its message', async () => {
    open([page('p1')]);
    const ctx = io(
      { exportSvg: vi.fn(async () => Promise.reject({ code: 'export', message: 'Ungültiges SVG' })) },
      { pickSave: vi.fn(async () => '/out/x.svg') },
    );
    await exportAs(ctx, 'svg');
    expect(ctx.notes).toEqual([{ message: 'Export fehlgeschlagen: Ungültiges SVG', kind: 'error' }]);
  });

  it('prints one page without asking and a cancelled page choice prints nothing', async () => {
    open([page('p1')]);
    const printPages = vi.fn(async (..._args: unknown[]) => '/tmp/x.pdf');
    const ctx = io({ printPages });
    await printDocument(ctx);
    expect(printPages.mock.calls[0][1]).toBe('EG');
    expect(ctx.notes[0].message).toBe(
      'Das Druck-PDF wurde geöffnet. Für maßstabsgetreuen Druck „Tatsächliche Größe“ bzw. 100 % wählen.',
    );
    open();
    const running = printDocument(ctx);
    await vi.waitFor(() => expect(usePagePicker.getState().request).not.toBeNull());
    answerPagePick(null);
    await running;
    expect(printPages).toHaveBeenCalledTimes(1);
  });
});
