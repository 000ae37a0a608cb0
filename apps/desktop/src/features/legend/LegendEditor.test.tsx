import { beforeEach, describe, expect, it } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Entity, LegendContent } from '@/app/types';
import { useDocumentStore } from '@/app/store/documentStore';
import { page, planDoc } from '@/test/fixtures';
import { addSign, contentToStore, LegendEditorHost } from './LegendEditor';

const P = { x: 0, y: 0 };
const route: Entity = { type: 'escapeRoute', id: 'r', points: [P, { x: 1, y: 0 }] };
const exit: Entity = { type: 'symbol', id: 's', symbolId: 'exit', position: P, size: 800, rotation: 0 };

function open(entities: Entity[], legend?: LegendContent, withRect = true) {
  const p = page('p1', entities);
  const titleBlock = { ...p.titleBlock, legendRect: withRect ? { x: 0, y: 0, w: 120, h: 40 } : null, legend };
  useDocumentStore.getState().load(planDoc('EG', [{ ...p, titleBlock }]), null);
  useDocumentStore.getState().setLegendEditorOpen(true);
  render(<LegendEditorHost />);
}
const stored = () => useDocumentStore.getState().doc!.pages[0].titleBlock.legend;

beforeEach(() => useDocumentStore.getState().close());

describe('draft rules', () => {
  it('stores a blank label as its default and a blank title as absent', () => {
    const out = contentToStore({
      auto: true,
      title: '  ',
      items: [
        { kind: 'symbol', symbolId: 'exit', label: '  ' },
        { kind: 'line', color: '#000', dash: 'dotted', label: ' Zaun ' },
      ],
    });
    expect(out).toEqual({
      auto: true,
      items: [
        { kind: 'symbol', symbolId: 'exit', label: 'Notausgang' },
        { kind: 'line', color: '#000', dash: 'dotted', label: 'Zaun' },
      ],
    });
  });

  it('shows a hidden escape route again instead of adding a second one', () => {
    const draft: LegendContent = { auto: true, items: [{ kind: 'escapeRoute', label: 'Weg', hidden: true }] };
    const r = addSign(draft, { kind: 'escapeRoute' });
    expect(r.draft.items).toEqual([{ kind: 'escapeRoute', label: 'Weg' }]);
    expect(r.note).toBe('„Weg“ ist schon in der Legende – wieder eingeblendet.');
    const added = addSign(r.draft, { kind: 'area', color: '#22c55e' });
    expect(added).toEqual({
      draft: { auto: true, items: [...r.draft.items, { kind: 'area', color: '#22c55e', label: 'Fläche' }] },
      note: null,
    });
  });
});

describe('Legende bearbeiten', () => {
  it('starts from the automatic entries and writes nothing before "Übernehmen"', async () => {
    open([route, exit]);
    expect(screen.getByRole('dialog', { name: 'Legende bearbeiten' })).toBeTruthy();
    expect(screen.getByText('Einträge (2 sichtbar)')).toBeTruthy();
    expect(screen.getAllByText('im Plan')).toHaveLength(2);
    const remove = screen.getByRole('button', { name: 'Fluchtweg entfernen' }) as HTMLButtonElement;
    expect(remove.disabled).toBe(true);
    expect(remove.title).toBe('Wird automatisch wieder ergänzt – stattdessen ausblenden');
    await userEvent.click(screen.getByRole('button', { name: 'Notausgang ausblenden' }));
    expect(screen.getByText('Einträge (1 sichtbar)')).toBeTruthy();
    expect(stored()).toBeUndefined();
    await userEvent.click(screen.getByRole('button', { name: 'Übernehmen' }));
    expect(stored()).toEqual({
      auto: true,
      items: [
        { kind: 'escapeRoute', label: 'Fluchtweg' },
        { kind: 'symbol', symbolId: 'exit', label: 'Notausgang', hidden: true },
      ],
    });
    expect(useDocumentStore.getState().legendEditorOpen).toBe(false);
  });

  it('reorders, renames, sets columns and size, adds a line and lets manual entries go', async () => {
    open([route, exit]);
    await userEvent.click(screen.getByLabelText('Neu verwendete Zeichen automatisch ergänzen'));
    await userEvent.click(screen.getByRole('button', { name: 'Notausgang nach oben' }));
    expect((screen.getByRole('button', { name: 'Notausgang nach oben' }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    fireEvent.change(screen.getByLabelText('Beschriftung 1'), { target: { value: 'Ausgang' } });
    await userEvent.selectOptions(screen.getByLabelText('Spalten'), '3');
    const size = screen.getByLabelText('Schriftgröße (mm)');
    expect((size as HTMLInputElement).value).toBe('2,6');
    fireEvent.change(size, { target: { value: '3,2' } });
    // Outside 1.5 … 8 the previous value stays.
    fireEvent.change(size, { target: { value: '9' } });
    await userEvent.click(screen.getByRole('button', { name: 'Linie' }));
    expect(screen.getByText('manuell')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Fluchtweg entfernen' }));
    fireEvent.change(screen.getByLabelText('Überschrift'), { target: { value: ' Zeichen ' } });
    await userEvent.click(screen.getByRole('button', { name: 'Übernehmen' }));
    expect(stored()).toEqual({
      auto: false,
      title: 'Zeichen',
      columns: 3,
      textSize: 3.2,
      items: [
        { kind: 'symbol', symbolId: 'exit', label: 'Ausgang' },
        { kind: 'line', color: '#dc2626', dash: 'dashed', label: 'Linie' },
      ],
    });
  });

  it('resets to the automatic legend, and cancels without change', async () => {
    open([exit], { auto: false, items: [], title: 'Alt' });
    expect(
      screen.getByText('Noch keine Einträge – unten hinzufügen oder Symbole in den Plan setzen.'),
    ).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Abbrechen' }));
    expect(stored()).toEqual({ auto: false, items: [], title: 'Alt' });
    expect(screen.queryByRole('dialog')).toBeNull();
    act(() => useDocumentStore.getState().setLegendEditorOpen(true));
    await userEvent.click(screen.getByRole('button', { name: 'Auf automatisch zurücksetzen' }));
    expect(stored()).toBeUndefined();
  });

  it('previews only when the title block has a legend rectangle, with the automatic heading as placeholder', () => {
    open([exit]);
    expect(screen.getByRole('img', { name: 'Vorschau der Legende' }).getAttribute('viewBox')).toBe(
      '-1 -1 122 42',
    );
    expect((screen.getByLabelText('Überschrift') as HTMLInputElement).placeholder).toBe('Legende');
  });

  it('previews what "Übernehmen" writes: a label cleared to blanks shows its default', async () => {
    open([exit]);
    const preview = screen.getByRole('img', { name: 'Vorschau der Legende' });
    fireEvent.change(screen.getByLabelText('Beschriftung 1'), { target: { value: ' Ausgang ' } });
    expect(preview.textContent).toContain('Ausgang');
    fireEvent.change(screen.getByLabelText('Beschriftung 1'), { target: { value: '   ' } });
    expect(preview.textContent).toContain('Notausgang');
    await userEvent.click(screen.getByRole('button', { name: 'Übernehmen' }));
    expect(stored()?.items).toEqual([{ kind: 'symbol', symbolId: 'exit', label: 'Notausgang' }]);
  });

  it('has no preview without a legend rectangle', () => {
    open([exit], undefined, false);
    expect(screen.queryByRole('img', { name: 'Vorschau der Legende' })).toBeNull();
  });
});
