import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { DxfImport, Entity, PageSvg } from '@/app/types';
import { line, page } from '@/test/fixtures';
import { current, layer, open, pageWith, st } from '@/test/storeFixtures';
import { Editor } from '../Editor';

// The editor's Import, Export and Datei entries, the toolbar and the canvas's calibration tool reach
// the import and export flows: what the host is asked and which dialogs appear.

type Fn = ReturnType<typeof vi.fn>;

function setup(api: Record<string, Fn> = {}, dialogs: Record<string, Fn | undefined> = {}) {
  const io = {
    api: { loadSymbolLibrary: vi.fn(async () => ({ symbols: [], assets: {} })), ...api } as never,
    dialogs: { pickOpen: vi.fn(async () => null), pickSave: vi.fn(async () => null), ...dialogs } as never,
    notify: vi.fn(),
  };
  const actions = { home: vi.fn(), newPlan: vi.fn(), open: vi.fn(), save: vi.fn(), saveAs: vi.fn() };
  render(<Editor actions={actions} io={io} />);
  return {
    notify: io.notify as Fn,
    dialogs: io.dialogs as Record<string, Fn>,
    api: io.api as Record<string, Fn>,
  };
}

function choose(menu: string, entry: string) {
  fireEvent.click(screen.getByRole('menuitem', { name: menu }));
  fireEvent.click(
    screen.getByRole('menuitem', { name: new RegExp(`^${entry.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`) }),
  );
}

const firstArg = (f: Fn) => (f.mock.calls[0] as unknown[])[0];
const dialog = (name: string) => screen.findByRole('dialog', { name });
const pageSizes = (pages: PageSvg[]) => pages.map((p) => [p.widthMm, p.heightMm, p.svg.includes('<svg')]);

/** A landscape first page and a portrait second one, so the exported sizes tell them apart. */
function twoPages() {
  const p2 = page('p2');
  p2.setup = { ...p2.setup, orientation: 'portrait' };
  return open([page('p1', [line('e1')]), p2]);
}

const drawing: DxfImport = {
  layers: [{ name: 'Wände', entities: [line('d1'), line('d2', 500)] }],
  bounds: { x: 0, y: 0, w: 20000, h: 10000 },
  unit: 'Millimeter',
  entityCount: 2,
  warnings: [],
};

beforeEach(() => localStorage.clear());

describe('printing', () => {
  it.each<[string, () => void]>([
    ['"Drucken …" in the Datei menu', () => choose('Datei', 'Drucken …')],
    ['Ctrl+P', () => fireEvent.keyDown(window, { key: 'p', ctrlKey: true })],
    ['the toolbar button', () => fireEvent.click(screen.getByRole('button', { name: 'Drucken' }))],
  ])('%s asks for pages and prints the chosen ones under the plan title', async (_n, trigger) => {
    twoPages();
    st().setPage(1);
    const printPages = vi.fn(async () => '/tmp/skarvell-druck/EG (Druck).pdf');
    const { notify } = setup({ printPages });
    trigger();
    const picker = await dialog('Drucken');
    fireEvent.click(within(picker).getByRole('button', { name: 'Nur aktuelle Seite' }));
    fireEvent.click(within(picker).getByRole('button', { name: 'Drucken' }));
    await waitFor(() => expect(notify).toHaveBeenCalled());
    expect(printPages).toHaveBeenCalledTimes(1);
    const [pages, title] = printPages.mock.calls[0] as unknown as [PageSvg[], string];
    expect([pageSizes(pages), title]).toEqual([[[297, 420, true]], 'EG']);
    expect(notify).toHaveBeenCalledWith(
      'Das Druck-PDF wurde geöffnet. Für maßstabsgetreuen Druck „Tatsächliche Größe“ bzw. 100 % wählen.',
    );
    expect(screen.queryByRole('dialog', { name: 'Drucken' })).toBeNull();
  });
});

describe('the Export menu', () => {
  it('PDF… of a two-page plan asks for pages, then the file, and exports all chosen pages', async () => {
    twoPages();
    const exportPdf = vi.fn(async (path: string) => path);
    const pickSave = vi.fn(async () => '/out/EG.pdf');
    const { notify } = setup({ exportPdf }, { pickSave });
    choose('Export', 'PDF…');
    const picker = await dialog('PDF exportieren');
    expect(pickSave).not.toHaveBeenCalled();
    fireEvent.click(within(picker).getByRole('button', { name: 'Weiter' }));
    await waitFor(() => expect(notify).toHaveBeenCalledWith('Exportiert: /out/EG.pdf.'));
    expect(pickSave).toHaveBeenCalledWith('EG.pdf', 'pdf');
    const [path, pages, title] = exportPdf.mock.calls[0] as unknown as [string, PageSvg[], string];
    expect([path, pageSizes(pages), title]).toEqual([
      '/out/EG.pdf',
      [
        [420, 297, true],
        [297, 420, true],
      ],
      'EG',
    ]);
  });

  it.each<[string, string, string]>([
    ['SVG…', 'svg', 'exportSvg'],
    ['DXF…', 'dxf', 'exportDxf'],
  ])('%s exports the current page to the chosen file', async (entry, kind, command) => {
    open([page('p1', [line('e1')])]);
    const target = `/out/EG.${kind}`;
    const write = vi.fn(async () =>
      kind === 'dxf' ? { path: target, report: { entityCount: 1, warnings: [] } } : target,
    );
    const pickSave = vi.fn(async () => target);
    const { notify } = setup({ [command]: write }, { pickSave });
    choose('Export', entry);
    await waitFor(() => expect(notify).toHaveBeenCalled());
    expect(pickSave).toHaveBeenCalledWith(`EG.${kind}`, kind);
    expect(firstArg(write)).toBe(target);
    expect(notify.mock.calls[0][0]).toBe(`Exportiert: ${target}.${kind === 'dxf' ? ' 1 Objekte.' : ''}`);
  });

  it('PNG… asks for the resolution first and exports at the chosen dpi', async () => {
    open([page('p1', [line('e1')])]);
    const exportPng = vi.fn(async (path: string) => path);
    const pickSave = vi.fn(async () => '/out/EG.png');
    const { notify } = setup({ exportPng }, { pickSave });
    choose('Export', 'PNG…');
    const prompt = await dialog('PNG exportieren');
    fireEvent.change(within(prompt).getByLabelText('Auflösung'), { target: { value: '600' } });
    fireEvent.click(within(prompt).getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(notify).toHaveBeenCalledWith('Exportiert: /out/EG.png.'));
    const [, svgPage, dpi] = exportPng.mock.calls[0] as unknown as [string, PageSvg, number];
    expect([svgPage.widthMm, dpi]).toEqual([420, 600]);
  });
});

describe('the Import menu', () => {
  it.each<[string, string, Record<string, Fn>]>([
    ['Grundriss aus PDF…', 'pdf', {}],
    ['Grundriss aus Bild…', 'image', {}],
    ['DXF-Zeichnung…', 'dxf', {}],
    [
      'DWG-Zeichnung…',
      'dwg',
      { dwgConverter: vi.fn(async () => ({ kind: 'libreDwg', path: '/x', bundled: true })) },
    ],
    ['Symbole aus SVG…', 'svg', {}],
  ])(
    '%s asks for a file of kind %s; cancelling changes nothing and says nothing',
    async (entry, kind, api) => {
      const doc = open([page('p1', [line('e1')])]);
      const pickOpen = vi.fn(async () => null);
      const { notify } = setup(api, { pickOpen });
      choose('Import', entry);
      await waitFor(() => expect(pickOpen).toHaveBeenCalledWith(kind));
      await new Promise((r) => setTimeout(r, 0));
      expect(notify).not.toHaveBeenCalled();
      expect(st().doc).toBe(doc);
    },
  );

  it('DXF-Zeichnung… imports the drawing as a new layer after "Grundriss", undoable in one step', async () => {
    open([page('p1', [line('e1')])]);
    const importDxf = vi.fn(async () => drawing);
    const { notify } = setup({ importDxf }, { pickOpen: vi.fn(async () => '/in/plan.dxf') });
    choose('Import', 'DXF-Zeichnung…');
    await waitFor(() => expect(notify).toHaveBeenCalled());
    expect(firstArg(importDxf)).toBe('/in/plan.dxf');
    expect(current().layers.map((l) => [l.name, l.entities.length])).toEqual([
      ['Grundriss', 1],
      ['DXF: Wände', 2],
    ]);
    expect(notify.mock.calls[0][0]).toBe('2 Objekte aus 1 Ebene(n) importiert (Millimeter, 20.0 × 10.0 m).');
    st().undo();
    expect(current().layers.map((l) => l.name)).toEqual(['Grundriss']);
  });

  it.each<[string, Fn, [string, string?]]>([
    [
      'a converter the host accepts',
      vi.fn(async () => ({ kind: 'oda', path: '/opt/oda/ODAFileConverter', bundled: false })),
      ['DWG-Konverter eingerichtet: ODA File Converter.'],
    ],
    [
      'a program the host refuses',
      vi.fn(async () => Promise.reject({ code: 'import', message: 'Kein DWG-Konverter: /bin/true' })),
      ['Kein DWG-Konverter: /bin/true', 'error'],
    ],
  ])('DWG-Konverter einrichten… with %s', async (_n, setDwgConverter, message) => {
    open([page('p1')]);
    const pickOpen = vi.fn(async () => '/opt/oda/ODAFileConverter');
    const { notify } = setup({ dwgConverter: vi.fn(async () => null), setDwgConverter }, { pickOpen });
    choose('Import', 'DWG-Konverter einrichten…');
    const prompt = await dialog('DWG-Konverter einrichten');
    expect(within(prompt).getByText('Es wurde kein DWG-Konverter gefunden.')).toBeTruthy();
    fireEvent.click(within(prompt).getByRole('button', { name: 'Auswählen' }));
    await waitFor(() => expect(notify).toHaveBeenCalled());
    expect([firstArg(pickOpen), firstArg(setDwgConverter)]).toEqual(['exe', '/opt/oda/ODAFileConverter']);
    expect(notify.mock.calls).toEqual([message]);
  });
});

describe('calibration on the canvas', () => {
  const underlay: Entity = {
    type: 'underlay',
    id: 'u',
    assetId: 'a',
    rect: { x: 1000, y: 1000, w: 4000, h: 2000 },
    opacity: 1,
  };

  it('two clicks with the calibrate tool ask for the true distance and scale the underlay', async () => {
    open([pageWith('p1', [layer('g', 'Grundriss', [underlay])])]);
    const { notify } = setup();
    st().setTool('calibrate');
    const canvas = screen.getByRole('application', { name: 'Zeichenfläche' });
    for (const x of [100, 300]) {
      fireEvent.pointerDown(canvas, { clientX: x, clientY: 100, button: 0, pointerId: 1 });
      fireEvent.pointerUp(canvas, { clientX: x, clientY: 100, button: 0, pointerId: 1 });
    }
    const prompt = await dialog('Einmessen');
    const measured = /Aktuell gemessen: ([\d.,]+) m/.exec(prompt.textContent ?? '')![1];
    const value = Number(measured.replace(/\./g, '').replace(',', '.'));
    expect(value).toBeGreaterThan(0);
    fireEvent.change(within(prompt).getByLabelText('Tatsächlicher Abstand der beiden Punkte (m)'), {
      target: { value: String(value * 2) },
    });
    fireEvent.click(within(prompt).getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(notify).toHaveBeenCalledWith('Eingemessen: Faktor 2 auf 1 Objekt(e).'));
    const scaled = current().layers[0].entities[0] as Extract<Entity, { type: 'underlay' }>;
    expect([scaled.rect.w, scaled.rect.h, st().tool]).toEqual([8000, 4000, 'select']);
  });
});
