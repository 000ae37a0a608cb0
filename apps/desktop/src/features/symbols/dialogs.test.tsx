import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Entity, ObjectInfo, PlanDocument } from '@/app/types';
import { useDocumentStore } from '@/app/store/documentStore';
import { page, planDoc } from '@/test/fixtures';
import { SymbolDialogs } from './SymbolDialog';
import { resetSymbolLibrary, useSymbolLibrary } from './symbolLibrary';

const P = (x: number, y: number) => ({ x, y });
const sign = (id: string, symbolId: string, info?: ObjectInfo): Entity => ({
  type: 'symbol',
  id,
  symbolId,
  position: P(0, 0),
  size: 800,
  rotation: 0,
  ...(info ? { info } : {}),
});

function open(entities: Entity[], extra: Partial<PlanDocument> = {}): void {
  const p = page('p1', entities);
  const doc = {
    ...planDoc('EG', [
      { ...p, layers: [...p.layers, { id: 'lk', name: 'Fest', visible: true, locked: true, entities: [] }] },
    ]),
    ...extra,
  };
  useDocumentStore.getState().load(doc, null);
}
const layerEntities = () => useDocumentStore.getState().doc!.pages[0].layers[0].entities;
const first = () => layerEntities()[0];

beforeEach(() => {
  useDocumentStore.getState().close();
  resetSymbolLibrary();
  window.localStorage.clear();
});

describe('Objekt ändern', () => {
  it('stores name, legend text, code and standard when a doctor sign is confirmed unchanged', async () => {
    open([sign('s', 'doctor')]);
    useDocumentStore.getState().setObjectDialog('s');
    render(<SymbolDialogs notify={vi.fn()} />);
    expect(screen.getByRole('dialog', { name: 'Objekt ändern' })).toBeTruthy();
    expect((screen.getByLabelText('Name') as HTMLInputElement).readOnly).toBe(true);
    await userEvent.click(screen.getByRole('button', { name: 'OK' }));
    expect(first()).toMatchObject({
      info: { description: 'Arzt', legendTexts: { de: 'Arzt' }, number: 'E009', norm: 'DIN EN ISO 7010' },
    });
    expect(useDocumentStore.getState().objectDialogId).toBeNull();
  });

  it('scales a locked sign by the factor and stores only what the evaluation tab left', async () => {
    open([sign('s', 'stairs', { noScale: true })]);
    useDocumentStore.getState().setObjectDialog('s');
    render(<SymbolDialogs notify={vi.fn()} />);
    // The factor is typed with a decimal comma.
    fireEvent.change(screen.getByLabelText(/mit diesem Faktor/), { target: { value: '2,5' } });
    await userEvent.click(screen.getByRole('tab', { name: 'Auswertung' }));
    expect(screen.getByLabelText('Anzahl').textContent).toBe('1');
    fireEvent.change(screen.getByLabelText('Benennung'), { target: { value: '' } });
    fireEvent.change(screen.getByLabelText('Legendentext-DE'), { target: { value: '' } });
    await userEvent.click(screen.getByLabelText('Symbolbeschreibung für die Auswertung verwenden'));
    await userEvent.click(screen.getByRole('button', { name: 'Übernehmen' }));
    expect(first()).toMatchObject({ size: 2000, info: { noScale: true, useForEvaluation: false } });
    expect(Object.keys((first() as { info: object }).info).sort()).toEqual(['noScale', 'useForEvaluation']);
    // The factor acts once per apply.
    await userEvent.click(screen.getByRole('tab', { name: 'Objekt' }));
    expect((screen.getByLabelText(/mit diesem Faktor/) as HTMLInputElement).value).toBe('1');
  });

  it('recolours lines inside nested groups and leaves texts as they are', async () => {
    const inner: Entity = {
      type: 'group',
      id: 'in',
      children: [
        { type: 'line', id: 'l', points: [P(0, 0), P(10, 0)], closed: false, stroke: '#111111', width: 0.2 },
      ],
    };
    const text: Entity = { type: 'text', id: 't', position: P(0, 0), text: 'A', size: 100 };
    open([{ type: 'group', id: 'g', name: 'Tisch', children: [inner, text] }]);
    useDocumentStore.getState().setObjectDialog('g');
    render(<SymbolDialogs notify={vi.fn()} />);
    await userEvent.selectOptions(screen.getByLabelText('Stiftfarbe'), 'change');
    await userEvent.selectOptions(screen.getByLabelText('Linienart'), 'dotted');
    await userEvent.click(screen.getByRole('button', { name: 'OK' }));
    const g = first() as Extract<Entity, { type: 'group' }>;
    const line = (g.children[0] as Extract<Entity, { type: 'group' }>).children[0];
    expect(line).toMatchObject({ stroke: '#000000', dash: 'dotted' });
    expect(g.children[1]).toEqual(text);
    expect(g.name).toBe('Tisch');
  });

  it('offers no locked layer and moves the object to the chosen one', async () => {
    const p = page('p1', [sign('s', 'exit')]);
    const doc = planDoc('EG', [
      {
        ...p,
        layers: [
          ...p.layers,
          { id: 'lk', name: 'Fest', visible: true, locked: true, entities: [] },
          { id: 'lh', name: 'Aus', visible: false, locked: false, entities: [] },
        ],
      },
    ]);
    useDocumentStore.getState().load(doc, null);
    useDocumentStore.getState().setObjectDialog('s');
    render(<SymbolDialogs notify={vi.fn()} />);
    await userEvent.click(screen.getByRole('tab', { name: 'Ebene' }));
    expect((screen.getByRole('radio', { name: 'Fest (gesperrt)' }) as HTMLInputElement).disabled).toBe(true);
    await userEvent.click(screen.getByRole('radio', { name: 'Aus (ausgeblendet)' }));
    await userEvent.click(screen.getByRole('button', { name: 'OK' }));
    const layers = useDocumentStore.getState().doc!.pages[0].layers;
    expect(layers[0].entities).toHaveLength(0);
    expect(layers[2].entities.map((e) => e.id)).toEqual(['s']);
  });

  it('shows nothing for an id that is not a top-level sign or group', () => {
    open([{ type: 'text', id: 't', position: P(0, 0), text: 'A', size: 1 }]);
    useDocumentStore.getState().setObjectDialog('t');
    render(<SymbolDialogs notify={vi.fn()} />);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('dissolves a group with "Auflösen"', async () => {
    open([{ type: 'group', id: 'g', children: [sign('a', 'exit'), sign('b', 'aed')] }]);
    useDocumentStore.getState().setObjectDialog('g');
    render(<SymbolDialogs notify={vi.fn()} />);
    await userEvent.click(screen.getByRole('button', { name: 'Auflösen' }));
    expect(layerEntities().map((e) => e.id)).toEqual(['a', 'b']);
  });
});

describe('own symbols', () => {
  it('asks to select objects first when the selection is empty', async () => {
    open([]);
    const notify = vi.fn();
    useDocumentStore.getState().setSymbolDialog({ mode: 'create' });
    render(<SymbolDialogs notify={notify} />);
    const dialog = screen.getByRole('dialog', { name: 'Neues eigenes Symbol' });
    expect((within(dialog).getByLabelText('Name') as HTMLInputElement).value).toBe('Eigenes Symbol');
    await userEvent.click(within(dialog).getByRole('button', { name: 'OK' }));
    expect(notify).toHaveBeenCalledWith(
      'Bitte zuerst die Objekte markieren, aus denen das Symbol bestehen soll.',
    );
    expect(useDocumentStore.getState().doc!.customSymbols ?? []).toHaveLength(0);
  });

  it('saves the selection centred on its middle, into the plan and the library', async () => {
    open([
      {
        type: 'line',
        id: 'l',
        points: [P(1000, 500), P(3000, 500)],
        closed: false,
        stroke: '#000',
        width: 0.2,
      },
    ]);
    useDocumentStore.getState().select('l');
    const notify = vi.fn();
    useDocumentStore.getState().setSymbolDialog({ mode: 'create' });
    render(<SymbolDialogs notify={notify} />);
    expect(screen.getByRole('img', { name: 'Vorschau des Symbols' })).toBeTruthy();
    const name = screen.getByLabelText('Name');
    fireEvent.change(name, { target: { value: '  ' } });
    expect(screen.getByText('Bitte einen Namen eingeben.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'OK' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(name, { target: { value: ' Ventil ' } });
    await userEvent.click(screen.getByRole('button', { name: 'OK' }));
    const made = useDocumentStore.getState().doc!.customSymbols![0];
    expect(made.name).toBe('Ventil');
    expect(made.info).toEqual({ description: 'Ventil', legendTexts: { de: 'Eigenes Symbol' } });
    expect((made.children[0] as { points: unknown }).points).toEqual([P(-1000, 0), P(1000, 0)]);
    expect(first()).toMatchObject({ points: [P(1000, 500), P(3000, 500)] });
    expect(useSymbolLibrary.getState().library.symbols.map((s) => s.id)).toEqual([made.id]);
    expect(notify).toHaveBeenCalledWith(
      '„Ventil“ gespeichert – zu finden unter „Eigene Symbole“ (in allen Plänen verfügbar).',
    );
  });

  it('removes a library-only symbol from the library when unticked, without the plan suffix', async () => {
    open([]);
    await useSymbolLibrary.getState().put({ id: 'lib', name: 'Schieber', children: [] }, {});
    const notify = vi.fn();
    useDocumentStore.getState().setSymbolDialog({ mode: 'edit', id: 'lib' });
    render(<SymbolDialogs notify={notify} />);
    expect(screen.getByRole('dialog', { name: 'Eigenes Symbol bearbeiten' })).toBeTruthy();
    await userEvent.click(screen.getByLabelText(/In meiner Symbolbibliothek speichern/));
    await userEvent.click(screen.getByRole('button', { name: 'OK' }));
    expect(useSymbolLibrary.getState().library.symbols).toHaveLength(0);
    expect(notify).toHaveBeenCalledWith('„Schieber“ aus deiner Symbolbibliothek entfernt.');
  });

  it('edits a plan symbol and puts the updated copy into the library', async () => {
    open([], { customSymbols: [{ id: 'own', name: 'Alt', children: [] }] });
    const notify = vi.fn();
    useDocumentStore.getState().setSymbolDialog({ mode: 'edit', id: 'own' });
    render(<SymbolDialogs notify={notify} />);
    await userEvent.click(screen.getByLabelText(/In meiner Symbolbibliothek speichern/));
    fireEvent.change(screen.getByLabelText('Name'), { target: { value: 'Neu' } });
    await userEvent.click(screen.getByRole('button', { name: 'OK' }));
    expect(useDocumentStore.getState().doc!.customSymbols![0].name).toBe('Neu');
    expect(useSymbolLibrary.getState().library.symbols[0].name).toBe('Neu');
    expect(notify).toHaveBeenCalledWith(
      '„Neu“ in deiner Symbolbibliothek gespeichert. Bereits eingefügte Exemplare behalten ihre Angaben.',
    );
  });
});
