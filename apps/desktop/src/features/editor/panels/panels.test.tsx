import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { Entity } from '@/app/types';
import { line, page } from '@/test/fixtures';
import { current, layer, open, pageWith, st } from '@/test/storeFixtures';
import { ToolGroups, ToolOptions } from '../tools/ToolPalette';
import { FAVORITES_KEY, readFavorites } from './favorites';
import { LayersPanel } from './LayersPanel';
import { PropertiesPanel, kindCounts } from './PropertiesPanel';
import { SymbolPalette, signsOf } from './SymbolPalette';

const wall = (id: string): Entity => ({
  type: 'wall',
  id,
  points: [
    { x: 0, y: 0 },
    { x: 1000, y: 0 },
  ],
  thickness: 240,
});
const text = (id: string): Entity => ({ type: 'text', id, position: { x: 0, y: 0 }, text: 'A', size: 350 });
const stair = (kind: 'stair' | 'ramp'): Entity => ({
  type: 'stair',
  id: 's',
  kind,
  start: { x: 0, y: 0 },
  end: { x: 0, y: 2000 },
  width: 1200,
  steps: 8,
});
const openWith = (es: Entity[], unit: 'mm' | 'cm' | 'm' = 'm') => {
  const p = pageWith('p1', [layer('l1', 'Grundriss', es)]);
  p.setup = { ...p.setup, units: { length: unit, angle: 'deg' } };
  open([p]);
};
const ent = (id: string) => current().layers[0].entities.find((e) => e.id === id)!;
const type = (label: string, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });

describe('properties', () => {
  it('counts kinds in order of first occurrence', () => {
    expect(kindCounts([wall('a'), text('t'), wall('b')])).toBe('2× Wand, 1× Text');
    openWith([wall('a'), wall('b'), text('t')]);
    st().select(['a', 'b', 't']);
    render(<PropertiesPanel />);
    screen.getByText('Auswahl: 3 Objekte');
    expect(screen.queryByRole('group')).toBeNull();
  });

  it.each([
    ['5', 500],
    ['0', 350],
    ['-2', 350],
  ])('a text size typed as %s stores %s', (typed, stored) => {
    openWith([text('t')]);
    st().select('t');
    render(<PropertiesPanel />);
    expect((screen.getByLabelText('Größe (Blatt-mm)') as HTMLInputElement).value).toBe('3,5');
    type('Größe (Blatt-mm)', typed);
    expect((ent('t') as { size: number }).size).toBe(stored);
  });

  it('shows a run width of 1200 mm in metres with a decimal comma and takes one typed so', () => {
    openWith([stair('stair')]);
    st().select('s');
    render(<PropertiesPanel />);
    const width = screen.getByLabelText('Laufbreite (m)') as HTMLInputElement;
    expect(width.value).toBe('1,2');
    type('Laufbreite (m)', '0,95');
    expect((ent('s') as { width: number }).width).toBe(950);
    expect(width.value).toBe('0,95');
  });

  it('shows a wall of 240 mm as 24 cm', () => {
    openWith([wall('w')]);
    st().select('w');
    render(<PropertiesPanel />);
    expect((screen.getByLabelText('Wandstärke (cm)') as HTMLInputElement).value).toBe('24');
  });

  it.each([
    ['stair', '61', 8],
    ['stair', '1', 8],
    ['stair', '12', 12],
  ] as const)('a %s takes %s steps → %s', (kind, typed, steps) => {
    openWith([stair(kind)]);
    st().select('s');
    render(<PropertiesPanel />);
    type('Stufen', typed);
    expect((ent('s') as { steps: number }).steps).toBe(steps);
  });

  it('typing 365 into the wall thickness draws along and leaves one undo step', () => {
    openWith([wall('w')]);
    st().select('w');
    render(<PropertiesPanel />);
    const field = screen.getByLabelText('Wandstärke (cm)') as HTMLInputElement;
    fireEvent.focus(field);
    for (const t of ['3', '36', '365']) {
      fireEvent.change(field, { target: { value: t } });
      expect((ent('w') as { thickness: number }).thickness).toBe(Number(t) * 10);
    }
    fireEvent.blur(field);
    expect(st().past).toHaveLength(1);
    act(() => st().undo());
    expect((ent('w') as { thickness: number }).thickness).toBe(240);
  });

  it.each([
    ['Wandstärke (cm)', '0', 'Nur Werte größer als 0.'],
    ['Wandstärke (cm)', '-5', 'Nur Werte größer als 0.'],
    ['Wandstärke (cm)', 'abc', 'Bitte eine Zahl eingeben.'],
    ['Stufen', '61', 'Nur 2 bis 60.'],
  ])('%s refuses %s: marked with a reason, the plan value back on leaving', (label, typed, reason) => {
    openWith([wall('w'), stair('stair')]);
    st().select(label === 'Stufen' ? 's' : 'w');
    render(<PropertiesPanel />);
    const field = screen.getByLabelText(label) as HTMLInputElement;
    const before = field.value;
    fireEvent.focus(field);
    // On the way through an accepted value: the visit as a whole is refused.
    fireEvent.change(field, { target: { value: '5' } });
    fireEvent.change(field, { target: { value: typed } });
    expect(field.getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByRole('alert').textContent).toBe(reason);
    fireEvent.blur(field);
    expect(field.value).toBe(before);
    expect(field.getAttribute('aria-invalid')).toBeNull();
    screen.getByText(`Nicht übernommen: ${reason}`);
    expect([st().past.length, st().dirty]).toEqual([0, false]);
  });

  it('offers the materials of the whole plan while the material field is in use', () => {
    const p = pageWith('p1', [
      layer('l1', 'Grundriss', [{ ...wall('w'), material: 'Mauerwerk' } as Entity]),
      layer('l2', 'Ausbau', [{ ...wall('v'), material: 'Trockenbau' } as Entity]),
    ]);
    open([p, pageWith('p2', [layer('l3', 'Grundriss', [{ ...wall('u'), material: 'Beton' } as Entity])])]);
    st().select('w');
    render(<PropertiesPanel />);
    const field = screen.getByLabelText('Material (Auswertung)') as HTMLInputElement;
    const offered = () => [...(field.list?.options ?? [])].map((o) => o.value);
    expect(offered()).toEqual([]);
    fireEvent.focus(field);
    expect(offered()).toEqual(['Beton', 'Mauerwerk', 'Trockenbau']);
    fireEvent.blur(field);
    expect(offered()).toEqual([]);
  });

  it('shows the fields of an entity on a locked layer as not editable', () => {
    const p = pageWith('p1', [layer('l1', 'Grundriss', [wall('w')], { locked: true })]);
    open([p]);
    st().select('w');
    render(<PropertiesPanel />);
    screen.getByText('Ebene „Grundriss“ (gesperrt)');
    expect(screen.getByLabelText('Wandstärke (cm)').matches(':disabled')).toBe(true);
    expect(screen.getByLabelText('Material (Auswertung)').matches(':disabled')).toBe(true);
    expect(screen.getByRole('button', { name: 'Objekt löschen' }).matches(':disabled')).toBe(true);
  });

  it('a text typed in one visit is one step; a visit back to the start is none', () => {
    openWith([text('t')]);
    st().select('t');
    render(<PropertiesPanel />);
    const field = screen.getByLabelText('Text');
    fireEvent.focus(field);
    for (const t of ['AB', 'ABC', 'ABCD']) fireEvent.change(field, { target: { value: t } });
    fireEvent.blur(field);
    expect([(ent('t') as { text: string }).text, st().past.length]).toEqual(['ABCD', 1]);
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: 'ABCDE' } });
    fireEvent.change(field, { target: { value: 'ABCD' } });
    fireEvent.blur(field);
    expect(st().past).toHaveLength(1);
  });

  it('a ramp has no steps field', () => {
    openWith([stair('ramp')]);
    st().select('s');
    render(<PropertiesPanel />);
    expect(screen.queryByLabelText('Stufen')).toBeNull();
  });

  it('offers a pen width outside the list in its sorted place', () => {
    openWith([{ ...line('l'), width: 0.3 }]);
    st().select('l');
    render(<PropertiesPanel />);
    const opts = [...(screen.getByLabelText('Linienstärke') as HTMLSelectElement).options].map((o) => o.text);
    expect(opts.slice(3, 6)).toEqual(['0,25 mm', '0,3 mm', '0,35 mm']);
  });

  it('sets a material on Enter, and nothing when left unchanged', () => {
    openWith([wall('a'), wall('b')]);
    st().select(['a', 'b']);
    render(<PropertiesPanel />);
    const field = screen.getByPlaceholderText('für alle geeigneten Objekte setzen');
    fireEvent.blur(field);
    expect(st().past).toHaveLength(0);
    fireEvent.change(field, { target: { value: ' Beton ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect([ent('a'), ent('b')].map((e) => (e as { material?: string }).material)).toEqual([
      'Beton',
      'Beton',
    ]);
  });

  it('marks shared title fields with more than one page', () => {
    const p1 = page('p1');
    p1.titleBlock.fields = [
      { key: 'address', label: 'Adresse', value: '', rect: p1.titleBlock.rect, fontSize: 3 },
    ];
    open([p1, { ...structuredClone(p1), id: 'p2' }]);
    render(<PropertiesPanel />);
    type('Adresse (alle Seiten)', 'Hauptstr. 1');
    expect(st().doc!.pages.map((p) => p.titleBlock.fields[0].value)).toEqual(['Hauptstr. 1', 'Hauptstr. 1']);
  });
});

describe('layers panel', () => {
  it('guards the commands and asks before deleting a layer with objects', async () => {
    open([pageWith('p1', [layer('a', 'Unten', [line('x'), line('y'), line('z')]), layer('b', 'Oben')])]);
    const ask = vi.fn(async () => null as string | null);
    render(<LayersPanel ask={ask} />);
    fireEvent.click(screen.getByText('Oben (0)'));
    expect((screen.getByRole('button', { name: 'Ebene nach oben' }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    fireEvent.click(screen.getByText('Unten (3)'));
    expect((screen.getByRole('button', { name: 'Ebene nach unten' }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Ebene löschen' })));
    expect(ask).toHaveBeenCalledWith(
      expect.objectContaining({ label: '„Unten“ enthält 3 Objekt(e). Mit allen Objekten löschen?' }),
    );
    expect(current().layers).toHaveLength(2);
  });

  it('hiding the layer of a selected object drops it from the selection', () => {
    open([pageWith('p1', [layer('a', 'Grundriss', [line('x')])])]);
    st().select('x');
    render(<LayersPanel ask={vi.fn()} />);
    fireEvent.click(screen.getByRole('button', { name: 'Grundriss sichtbar' }));
    expect(st().selection).toEqual([]);
    expect((screen.getByRole('button', { name: 'Ebene löschen' }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('symbol palette', () => {
  beforeEach(() => {
    localStorage.clear();
    open();
  });

  it('finds "ausgang" in every sign library, favourites included', () => {
    const all = signsOf('all', 'ausgang', []);
    expect(all.length).toBeGreaterThan(0);
    expect(signsOf('favorites', 'ausgang', [all[0].id, 'fire'])).toEqual([all[0]]);
  });

  it('keeps favourites across runs and tolerates damaged storage', () => {
    render(<SymbolPalette />);
    const name = signsOf('all', '', [])[0].name;
    fireEvent.click(screen.getByRole('button', { name: `${name} zu Favoriten` }));
    expect(readFavorites()).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: `${name} aus Favoriten entfernen` }));
    expect(readFavorites()).toEqual([]);
    localStorage.setItem(FAVORITES_KEY, '{"a":1}');
    expect(readFavorites()).toEqual([]);
  });

  it('says so when no furniture matches', () => {
    render(<SymbolPalette />);
    fireEvent.change(screen.getByLabelText('Symbolbibliothek wählen'), { target: { value: 'moebel' } });
    fireEvent.change(screen.getByLabelText('Symbol suchen'), { target: { value: 'zzz' } });
    screen.getByText('Kein Möbelstück gefunden.');
  });
});

describe('tool palette and options', () => {
  beforeEach(() => open());

  it('the north arrow is released by another tool', () => {
    render(<ToolGroups />);
    fireEvent.click(screen.getByRole('button', { name: 'Nordpfeil' }));
    expect(screen.getByRole('button', { name: 'Nordpfeil' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Strecke' }));
    expect(screen.getByRole('button', { name: 'Nordpfeil' }).getAttribute('aria-pressed')).toBe('false');
  });

  it('a refused door width is marked and the option shown again on leaving', () => {
    st().setTool('door');
    render(<ToolOptions unit="m" mmPerUnit={1000} />);
    const field = screen.getByLabelText('Breite (m)') as HTMLInputElement;
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: '2' } });
    expect(st().toolOptions.openingWidth.door).toBe(2000);
    fireEvent.change(field, { target: { value: '0' } });
    expect(field.getAttribute('aria-invalid')).toBe('true');
    screen.getByText('Nur Werte größer als 0.');
    fireEvent.blur(field);
    expect([field.value, st().toolOptions.openingWidth.door]).toEqual(['1', 1000]);
  });

  it('"Nächste Nr." follows the numbering clicks', () => {
    st().setTool('numbering');
    render(<ToolOptions unit="m" mmPerUnit={1000} />);
    act(() => st().setToolOptions({ numberNext: 4 }));
    expect((screen.getByLabelText('Nächste Nr.') as HTMLInputElement).value).toBe('4');
  });
});
