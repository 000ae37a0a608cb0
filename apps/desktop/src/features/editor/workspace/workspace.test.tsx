import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, within } from '@testing-library/react';
import { useDocumentStore } from '@/app/store/documentStore';
import { line, page } from '@/test/fixtures';
import { current, layer, open, pageWith, st } from '@/test/storeFixtures';
import { Editor, fileLabel, measureMessage } from '../Editor';
import { defaultLayout } from '../dock/layout';
import { boxCommand, liveValues } from './InputBar';
import { editorMenus, type MenuHandlers, type MenuState } from './menus';
import { dropIndex } from './PageTabs';
import { shortcutFor } from './shortcuts';
import { cursorText } from './StatusLine';

const key = (k: string, mods: Partial<{ ctrl: boolean; shift: boolean; alt: boolean }> = {}) => ({
  key: k,
  ctrlKey: !!mods.ctrl,
  metaKey: false,
  altKey: !!mods.alt,
  shiftKey: !!mods.shift,
});

describe('shortcuts', () => {
  it.each<[string, ReturnType<typeof key>, boolean, unknown]>([
    ['Ctrl+S while typing saves', key('s', { ctrl: true }), true, 'save'],
    ['Ctrl+Shift+S', key('S', { ctrl: true, shift: true }), false, 'saveAs'],
    ['Ctrl+Z while typing does nothing', key('z', { ctrl: true }), true, null],
    ['Ctrl+Y', key('y', { ctrl: true }), false, 'redo'],
    ['Ctrl+Shift+Z', key('Z', { ctrl: true, shift: true }), false, 'redo'],
    ['Ctrl+Shift+G', key('G', { ctrl: true, shift: true }), false, 'ungroup'],
    ['Shift+L', key('L', { shift: true }), false, { tool: 'line' }],
    ['Alt+L', key('l', { alt: true }), false, null],
    ['Ctrl+L', key('l', { ctrl: true }), false, null],
    ['L while typing', key('l'), true, null],
    ['K', key('k'), false, { tool: 'measure' }],
    ['Escape belongs to the canvas', key('Escape'), false, null],
    ['F6 reaches the coordinate field', key('F6'), false, 'coordinates'],
    ['F6 also from another field', key('F6'), true, 'coordinates'],
    ['Shift+F6 does not', key('F6', { shift: true }), false, null],
  ])('%s', (_n, e, typing, action) => {
    expect(shortcutFor(e, typing)).toEqual(action);
  });
});

describe('menus', () => {
  const state = (over: Partial<MenuState> = {}): MenuState => ({
    count: 0,
    canUndo: false,
    canRedo: false,
    hasClipboard: false,
    hasViews: false,
    showGuides: true,
    rulers: true,
    theme: 'system',
    hasGuides: false,
    hasLegend: false,
    tavoRunning: false,
    findings: 0,
    hasWalk: false,
    pins: true,
    layout: defaultLayout(),
    hasTemplates: false,
    hasUpdates: false,
    ...over,
  });
  const handlers = new Proxy({}, { get: () => vi.fn() }) as MenuHandlers;
  const entry = (s: MenuState, menu: string, label: string) => {
    const m = editorMenus(s, handlers).find((x) => x.label === menu)!;
    return m.items.find((i) => i !== 'separator' && i.label === label) as Exclude<
      (typeof m.items)[number],
      'separator'
    >;
  };

  it('has the fourteen menus in order', () => {
    expect(editorMenus(state(), handlers).map((m) => m.label)).toEqual([
      'Datei',
      'Bearbeiten',
      'Ansicht',
      'Zeichnen',
      'Plan',
      'Konstruieren',
      'Transformieren',
      'Auswertung',
      'Begehung',
      'Anordnen',
      'Import',
      'Export',
      'Fenster',
      'Hilfe',
    ]);
  });

  it.each<[string, string, Partial<MenuState>, boolean]>([
    ['Plan', 'Legende bearbeiten …', {}, true],
    ['Plan', 'Legende bearbeiten …', { hasLegend: true }, false],
    ['Anordnen', 'Gruppieren', { count: 1 }, true],
    ['Anordnen', 'Gruppieren', { count: 2 }, false],
    ['Anordnen', 'Horizontal verteilen', { count: 2 }, true],
    ['Anordnen', 'Objekt ändern …', { count: 2 }, true],
    ['Transformieren', 'Drehen …', {}, true],
    ['Begehung', 'Befunde vom Server abholen', {}, true],
    ['Begehung', 'Mängelbericht als PDF …', { findings: 2 }, false],
    ['Datei', 'Schriftfeld-Vorlagen …', {}, true],
    ['Hilfe', 'Nach Updates suchen …', { hasUpdates: true }, false],
    ['Konstruieren', 'Alle Hilfslinien löschen', {}, true],
  ])('%s › %s with %j disabled: %s', (menu, label, over, disabled) => {
    expect(!!entry(state(over), menu, label).disabled).toBe(disabled);
  });

  it('marks the legend hint, the redo shortcut and the current design', () => {
    expect(entry(state(), 'Plan', 'Legende bearbeiten …').hint).toBe('Vorlage ohne Legende');
    expect(entry(state(), 'Bearbeiten', 'Wiederholen').shortcut).toBe('Strg+Y');
    expect(entry(state({ theme: 'dark' }), 'Ansicht', '✓ Design: Dunkel')).toBeDefined();
    expect(entry(state({ findings: 3 }), 'Begehung', 'Befunde …').hint).toBe('3 im Plan');
    const w = editorMenus(state(), handlers).find((m) => m.label === 'Fenster')!.items;
    expect(w.slice(0, 5).map((i) => i !== 'separator' && [i.label, i.checked])).toEqual([
      ['Werkzeuge', true],
      ['Werkzeugoptionen', true],
      ['Eigenschaften', true],
      ['Ebenen', true],
      ['Symbolbibliothek', true],
    ]);
  });
});

describe('small rules of the window', () => {
  it.each([
    [null, 'Unbenannt'],
    ['C:\\Pläne\\EG.skplan', 'EG.skplan'],
    ['/p/OG.skplan', 'OG.skplan'],
  ])('file label of %j', (path, label) => expect(fileLabel(path)).toBe(label));

  it.each<[number, 'mm' | 'cm' | 'm', string]>([
    [12340, 'cm', '1.234'],
    [12345.6, 'm', '12,35'],
    [1234567, 'mm', '1.234.567'],
  ])('cursor %s in %s', (mm, unit, text) => expect(cursorText(mm, unit)).toBe(text));

  it.each([
    ['length', 1234, 0, 1, 'Gemessene Länge: 1,23 m (1 Abschnitt)'],
    ['length', 5000, 0, 3, 'Gemessene Länge: 5,00 m (3 Abschnitte)'],
    ['area', 4000, 1e6, 4, 'Gemessene Fläche: 1,00 m², Umfang 4,00 m'],
  ] as const)('measure %s', (kind, length, area, segments, text) =>
    expect(measureMessage({ kind, length, area, segments })).toBe(text),
  );

  it.each([
    [0, 0, null],
    [0, 1, null],
    [0, 3, 2],
    [2, 0, 0],
    [2, 3, null],
  ])('a tab from %s dropped at slot %s goes to %s', (from, slot, to) =>
    expect(dropIndex(from, slot)).toBe(to),
  );

  it('the boxes submit shown values without thousands separators', () => {
    const live = liveValues({ cursorWorld: { x: 1234500, y: 2000 }, hint: '', segment: null }, 1000);
    expect(live).toEqual({ x: '1234,500', y: '2,000', w: '', l: '' });
    expect(boxCommand('x', { x: '5' }, live)).toBe('5;2,000');
    expect(boxCommand('l', {}, liveValues({ cursorWorld: null, hint: '', segment: null }, 1))).toBe('@<');
    expect(boxCommand('y', { x: '5' }, liveValues({ cursorWorld: null, hint: '', segment: null }, 1))).toBe(
      '5;',
    );
  });
});

const io = () => ({
  api: { loadSymbolLibrary: vi.fn(async () => ({ symbols: [], assets: {} })) } as never,
  dialogs: {} as never,
  notify: vi.fn(),
});
const actions = () => ({ home: vi.fn(), newPlan: vi.fn(), open: vi.fn(), save: vi.fn(), saveAs: vi.fn() });

describe('the editor window', () => {
  beforeEach(() => localStorage.clear());

  it('shows nothing without an active page', () => {
    useDocumentStore.getState().close();
    const { container } = render(<Editor actions={actions()} io={io()} />);
    expect(container.innerHTML).toBe('');
  });

  it('names an unsaved plan "Unbenannt"; one page has no × and no trace controls', () => {
    open([page('p1', [line('e1')])]);
    useDocumentStore.setState({ path: null, dirty: true });
    render(<Editor actions={actions()} io={io()} />);
    expect(screen.getByTitle('').textContent).toContain('Unbenannt – Seite p1 • ungespeichert');
    const tabs = screen.getByRole('tablist', { name: 'Seiten' });
    expect(within(tabs).queryByRole('button', { name: /löschen$/ })).toBeNull();
    expect(screen.queryByRole('group', { name: 'Pause' })).toBeNull();
  });

  it('Ctrl+S inside a text field saves; Ctrl+Z there leaves the plan alone; a tool letter picks the tool', () => {
    open([page('p1', [line('e1')]), page('p2')]);
    st().apply((d) => {
      d.meta.title = 'geändert';
    });
    const a = actions();
    render(<Editor actions={a} io={io()} />);
    const field = screen.getByLabelText('Titel');
    fireEvent.keyDown(field, { key: 's', ctrlKey: true });
    fireEvent.keyDown(field, { key: 'z', ctrlKey: true });
    expect([a.save.mock.calls.length, st().doc!.meta.title]).toEqual([1, 'geändert']);
    fireEvent.keyDown(window, { key: 'W', shiftKey: true });
    expect(st().tool).toBe('wall');
  });

  it('the trace list never offers the active page and shows "Keine" for a deleted trace page', () => {
    open([page('p1'), page('p2'), page('p3')]);
    st().setTrace({ pageId: 'gone', opacity: 0.35, snap: true });
    render(<Editor actions={actions()} io={io()} />);
    const list = within(screen.getByRole('group', { name: 'Pause' })).getByRole(
      'combobox',
    ) as HTMLSelectElement;
    expect([...list.options].map((o) => o.text)).toEqual(['Keine', 'Seite p2', 'Seite p3']);
    expect(list.value).toBe('');
    fireEvent.change(list, { target: { value: 'p3' } });
    expect(current().trace).toEqual({ pageId: 'p3', opacity: 0.35, snap: true });
  });

  it('page tabs: one Tab stop, arrows switch pages, F2 renames, Delete asks, Shift+F10 opens the tab menu', async () => {
    open([pageWith('p1', [layer('l1', 'Grundriss', [line('e1')])]), page('p2'), page('p3')]);
    st().select('e1');
    render(<Editor actions={actions()} io={io()} />);
    const tabs = within(screen.getByRole('tablist', { name: 'Seiten' })).getAllByRole('tab');
    expect(tabs.map((t) => t.tabIndex)).toEqual([0, -1, -1]);
    tabs[0].focus();
    // Delete on a tab is about the page: the selected line behind stays.
    fireEvent.keyDown(tabs[0], { key: 'Delete' });
    const ask = await screen.findByRole('dialog', { name: 'Seite löschen' });
    fireEvent.click(within(ask).getByRole('button', { name: 'Abbrechen' }));
    expect(st().doc!.pages).toHaveLength(3);
    expect([current().layers[0].entities, st().selection]).toEqual([[line('e1')], ['e1']]);
    tabs[0].focus();
    fireEvent.keyDown(tabs[0], { key: 'ArrowRight' });
    expect(st().pageIndex).toBe(1);
    expect(document.activeElement).toBe(tabs[1]);
    expect(tabs.map((t) => t.tabIndex)).toEqual([-1, 0, -1]);
    fireEvent.keyDown(tabs[1], { key: 'End' });
    fireEvent.keyDown(tabs[2], { key: 'ArrowRight' });
    expect([st().pageIndex, document.activeElement]).toEqual([0, tabs[0]]);

    fireEvent.keyDown(tabs[0], { key: 'F2' });
    const rename = await screen.findByRole('dialog', { name: 'Seite umbenennen' });
    fireEvent.change(within(rename).getByLabelText('Name'), { target: { value: 'Keller' } });
    fireEvent.click(within(rename).getByRole('button', { name: 'OK' }));
    await within(screen.getByRole('tablist')).findByText('Keller');

    tabs[0].focus();
    fireEvent.keyDown(tabs[0], { key: 'F10', shiftKey: true });
    const menu = screen.getByRole('menu', { name: 'Kontextmenü' });
    expect(document.activeElement?.textContent).toBe('Umbenennen …');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    // "Nach links" is disabled on the first page and passed over.
    expect(document.activeElement?.textContent).toBe('Nach rechts');
    fireEvent.click(document.activeElement!, { detail: 0 });
    expect(menu.isConnected).toBe(false);
    expect(st().doc!.pages.map((p) => p.name)).toEqual(['Seite p2', 'Keller', 'Seite p3']);
    // The focus is back on the moved page's tab.
    expect(document.activeElement?.textContent).toContain('Keller');
  });

  it('Tab on the drawing area selects the entities one after another, then lets the focus go on', () => {
    open([
      pageWith('p1', [
        layer('l1', 'Grundriss', [line('a'), line('b')]),
        layer('l2', 'Gesperrt', [line('x')], { locked: true }),
        layer('l3', 'Zeichen', [line('c')]),
      ]),
    ]);
    render(<Editor actions={actions()} io={io()} />);
    const area = screen.getByRole('application', { name: 'Zeichenfläche' });
    expect(area.tabIndex).toBe(0);
    const tab = (shiftKey = false) => fireEvent.keyDown(area, { key: 'Tab', shiftKey });
    const walked = [];
    for (let i = 0; i < 3; i += 1) {
      expect(tab()).toBe(false);
      walked.push(st().selection);
    }
    expect(walked).toEqual([['a'], ['b'], ['c']]);
    // Past the last one the key is not taken: the focus leaves the drawing area.
    expect(tab()).toBe(true);
    expect(st().selection).toEqual(['c']);
    expect(tab(true)).toBe(false);
    expect(st().selection).toEqual(['b']);
  });

  it('"Objekt ändern …" on a line explains where it applies', () => {
    open([pageWith('p1', [layer('l1', 'Grundriss', [line('e1')])])]);
    st().select('e1');
    const o = io();
    render(<Editor actions={actions()} io={o} />);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Anordnen' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Objekt ändern …' }));
    expect(o.notify).toHaveBeenCalledWith(
      '„Objekt ändern“ gibt es für Symbole, eigene Symbole und Gruppen.',
      'info',
    );
  });
});
