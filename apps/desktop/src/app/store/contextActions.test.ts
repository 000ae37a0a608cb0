import { beforeEach, describe, expect, it } from 'vitest';
import { initialDocumentState, useDocumentStore } from './documentStore';
import { selectedEntities, selectPage } from './queries';
import { line } from '@/test/fixtures';
import { current, ids, layer, open, pageWith, rect, st } from '@/test/storeFixtures';
import type { Entity } from '../types';

function standard() {
  return open([
    pageWith('p1', [
      layer('g', 'Grundriss', [line('a', 0), line('b', 2000)]),
      layer('s', 'Symbole & Text', [line('c', 4000)]),
      layer('h', 'Hidden', [line('d', 0)], { visible: false }),
      layer('k', 'Locked', [line('x', 0)], { locked: true }),
    ]),
  ]);
}

beforeEach(() => useDocumentStore.setState(initialDocumentState()));

describe('selection actions', () => {
  it('selects one id, a list, or nothing', () => {
    standard();
    st().select('a');
    expect(st().selection).toEqual(['a']);
    st().select(['a']);
    expect(st().selection).toEqual(['a']);
    st().select(null);
    expect(st().selection).toEqual([]);
  });

  it('toggles ids in and out, moving a selected one to the end on re-toggle', () => {
    standard();
    st().select(['a', 'b']);
    st().toggleSelect('c');
    st().toggleSelect('c');
    expect(st().selection).toEqual(['a', 'b']);
    st().toggleSelect('a');
    st().toggleSelect('a');
    expect(st().selection).toEqual(['b', 'a']);
  });

  it('selects all and inverts only on visible, unlocked layers', () => {
    standard();
    st().selectAll();
    expect(st().selection).toEqual(['a', 'b', 'c']);
    st().select('b');
    st().invertSelection();
    expect(st().selection).toEqual(['a', 'c']);
    st().select(null);
    st().invertSelection();
    expect(st().selection).toEqual(['a', 'b', 'c']);
  });

  it.each([
    ['every layer open', false, ['a', 'b']],
    ['a locked layer sharing an id', true, ['a', 'b', 'b']],
  ])('selects all with the entities the panels ask for: %s', (_, shared, picked) => {
    const layers = [layer('o', 'O', [line('a'), line('b')])];
    if (shared) layers.push(layer('k', 'K', [line('b')], { locked: true }));
    open([pageWith('p1', layers)]);
    st().selectAll();
    const s = st();
    expect(selectedEntities(selectPage(s), s.selection).map((e) => e.id)).toEqual(picked);
  });

  it('selects nothing when every layer is hidden or locked', () => {
    open([
      pageWith('p1', [
        layer('h', 'H', [line('d')], { visible: false }),
        layer('k', 'K', [line('x')], { locked: true }),
      ]),
    ]);
    st().selectAll();
    expect(st().selection).toEqual([]);
  });

  it.each([
    ['window takes only what lies wholly inside', { x: -10, y: -10, w: 1020, h: 20 }, false, ['r1']],
    ['window misses what sticks out', { x: 0, y: 0, w: 999, h: 100 }, false, []],
    ['crossing takes what only touches the edge', { x: 1000, y: -5, w: 10, h: 10 }, true, ['r1']],
  ])('rectangle selection: %s', (_, r, crossing, expected) => {
    open([
      pageWith('p1', [layer('g', 'Grundriss', [rect('r1', 0, 0, 1000, 10), rect('r2', 5000, 0, 10, 10)])]),
    ]);
    st().selectInRect(r, crossing, false);
    expect(st().selection).toEqual(expected);
  });

  it('adds to the selection in its order without repeating an id', () => {
    open([pageWith('p1', [layer('g', 'Grundriss', [rect('r1', 0, 0, 10, 10), rect('r2', 50, 0, 10, 10)])])]);
    st().select(['r2']);
    st().selectInRect({ x: -1, y: -1, w: 100, h: 100 }, false, true);
    expect(st().selection).toEqual(['r2', 'r1']);
  });
});

describe('clipboard', () => {
  it('keeps the old clipboard when copying with nothing selected', () => {
    standard();
    st().select('a');
    st().copySelection();
    st().select(null);
    st().copySelection();
    expect(st().clipboard.map((e) => e.id)).toEqual(['a']);
  });

  it('pastes each time with new ids, moved from the clipboard position', () => {
    standard();
    st().select('a');
    st().copySelection();
    st().paste({ x: 10, y: 20 });
    st().paste({ x: 10, y: 20 });
    const g = current().layers[0].entities;
    expect(g).toHaveLength(4);
    const [p1, p2] = g.slice(2) as Extract<Entity, { type: 'line' }>[];
    expect(p1.id).not.toBe(p2.id);
    expect(p1.points[0]).toEqual({ x: 10, y: 20 });
    expect(p2.points[0]).toEqual({ x: 10, y: 20 });
    expect(st().selection).toEqual([p2.id]);
    expect(st().past).toHaveLength(2);
  });

  it('pastes onto a hidden active layer, and by type when the active one is locked', () => {
    standard();
    st().select('a');
    st().copySelection();
    st().setActiveLayer('h');
    st().paste({ x: 0, y: 0 });
    expect(current().layers[2].entities).toHaveLength(2);
    st().setActiveLayer('k');
    st().paste({ x: 0, y: 0 });
    expect(current().layers[0].entities).toHaveLength(3);
    expect(current().layers[3].entities).toHaveLength(1);
  });

  it('drops a copy whose default layer is locked', () => {
    open([pageWith('p1', [layer('g', 'Grundriss', [line('a')], { locked: true })])]);
    useDocumentStore.setState({ clipboard: [line('z')] });
    st().paste({ x: 0, y: 0 });
    expect(st().past).toHaveLength(0);
  });

  it('cuts as one step and pastes into the next plan', () => {
    standard();
    st().select('a');
    st().cutSelection();
    expect(ids(current().layers[0])).toEqual(['b']);
    expect(st().past).toHaveLength(1);
    open();
    useDocumentStore.setState({ clipboard: [line('a')] });
    st().paste({ x: 0, y: 0 });
    expect(current().layers[0].entities).toHaveLength(2);
  });

  it('duplicates each copy onto its source layer and selects all copies', () => {
    standard();
    st().select(['c', 'a', 'x']);
    st().duplicate({ x: 500, y: 500 });
    const [g, s, , k] = current().layers;
    expect(g.entities).toHaveLength(3);
    expect(s.entities).toHaveLength(2);
    expect(k.entities).toHaveLength(1);
    expect(st().selection).toEqual([g.entities[2].id, s.entities[1].id]);
  });

  it('records nothing when duplicating only locked entities', () => {
    standard();
    st().select('x');
    st().duplicate({ x: 1, y: 1 });
    expect(st().past).toHaveLength(0);
  });
});

describe('context', () => {
  it.each([
    ['line', []],
    ['measure', ['a']],
  ] as const)('choosing %s leaves selection %j', (tool, expected) => {
    standard();
    st().select('a');
    st().setPipettePen({ stroke: '#000000', width: 1 });
    st().setTool(tool);
    expect(st().selection).toEqual(expected);
    expect(st().pipettePen).toBeNull();
  });

  it('keeps the selection when choosing a safety sign', () => {
    standard();
    st().select('a');
    st().setActiveSymbol('fire-extinguisher');
    expect(st()).toMatchObject({ tool: 'symbol', activeSymbolId: 'fire-extinguisher', selection: ['a'] });
  });

  it('puts a snap kind switched back on at the end', () => {
    st().toggleSnapKind('end');
    st().toggleSnapKind('end');
    expect(st().snapKinds.at(-1)).toBe('end');
    expect(st().snapKinds).toHaveLength(7);
  });

  it('merges pens and tool options one level deep', () => {
    st().setPen({ width: 1 });
    expect(st().pen).toMatchObject({ stroke: '#1f2937', width: 1 });
    st().setToolOptions({ openingWidth: { door: 900, doubleDoor: 1600, window: 1000, passage: 800 } });
    expect(st().toolOptions.openingWidth.door).toBe(900);
    expect(st().toolOptions.stairWidth).toBe(1200);
    st().setActiveFurniture('table');
    expect(st()).toMatchObject({ tool: 'furniture', toolOptions: { furnitureId: 'table' } });
  });

  it('answers typed coordinates through the registered handler only', () => {
    expect(st().submitCoordinate('1;2')).toBe(false);
    st().setCoordinateHandler((t) => t === '1;2');
    expect(st().submitCoordinate('1;2')).toBe(true);
    expect(st().submitCoordinate('x')).toBe(false);
  });
});
