import { describe, expect, it } from 'vitest';
import { line } from '@/test/fixtures';
import { current, ids, layer, open, pageWith, st } from '@/test/storeFixtures';
import { defaultLayerFor } from './queries';
import type { Entity } from '../types';

const NEW_PLAN = ['Hintergrund', 'Grundriss', 'Flächen', 'Fluchtwege', 'Symbole & Text'];
const wall: Entity = {
  type: 'wall',
  id: 'w',
  points: [
    { x: 0, y: 0 },
    { x: 1, y: 0 },
  ],
  thickness: 240,
};
const text: Entity = { type: 'text', id: 't', position: { x: 0, y: 0 }, text: 'A', size: 300 };

function plan(names = NEW_PLAN, flags: Record<string, object> = {}) {
  return open([
    pageWith(
      'p1',
      names.map((n, i) => layer(`L${i}`, n, [], flags[n] ?? {})),
    ),
  ]);
}

describe('defaultLayerFor', () => {
  it.each([
    ['dimension', ['Bemaßung', 'Symbole & Text', 'A'], 'Bemaßung'],
    ['dimension', ['A', 'Symbole & Text'], 'Symbole & Text'],
    ['dimension', ['A', 'B'], 'A'],
    ['fireGrid', ['A', 'Feuerwehrraster'], 'Feuerwehrraster'],
    ['wall', ['A', 'B'], 'A'],
    ['underlay', NEW_PLAN, 'Hintergrund'],
  ] as const)('%s on %j goes to %s', (type, names, expected) => {
    plan([...names]);
    expect(defaultLayerFor(current(), type)?.name).toBe(expected);
  });
});

describe('addEntity', () => {
  it('puts a wall on the ground plan and selects it', () => {
    plan();
    st().addEntity(wall);
    expect(ids(current().layers[1])).toEqual(['w']);
    expect(st().selection).toEqual(['w']);
  });

  it('refuses a wall whose ground-plan layer is locked', () => {
    plan(NEW_PLAN, { Grundriss: { locked: true } });
    st().addEntity(wall);
    expect(st().past).toHaveLength(0);
    expect(st().selection).toEqual([]);
  });

  it('uses a visible active layer whatever its name, and skips a hidden one', () => {
    plan();
    st().setActiveLayer('L2');
    st().addEntity(text);
    expect(ids(current().layers[2])).toEqual(['t']);
    st().setLayerFlag('L2', 'visible', false);
    st().addEntity({ ...text, id: 't2' });
    expect(ids(current().layers[4])).toEqual(['t2']);
  });

  it('refuses a named locked layer without falling back', () => {
    plan(NEW_PLAN, { Flächen: { locked: true } });
    st().addEntity(text, 'L2');
    expect(st().past).toHaveLength(0);
  });
});

describe('changing and removing entities', () => {
  function two() {
    return open([
      pageWith('p1', [
        layer('a', 'Grundriss', [line('e1'), line('e2'), line('e3')]),
        layer('k', 'K', [line('e9')], { locked: true }),
      ]),
    ]);
  }

  it('leaves an entity of a locked layer unchanged without a step', () => {
    two();
    st().updateEntity('e9', (e) => void ((e as { stroke: string }).stroke = '#dc2626'));
    expect(st().past).toHaveLength(0);
    st().updateEntity('e1', (e) => void ((e as { stroke: string }).stroke = '#dc2626'));
    expect(st().past).toHaveLength(1);
  });

  it('applies an object change but keeps the entity off a locked target', () => {
    two();
    st().editObject('e1', (e) => void ((e as { width: number }).width = 2), 'k');
    expect(current().layers[0].entities[0]).toMatchObject({ id: 'e1', width: 2 });
    expect(st().past).toHaveLength(1);
  });

  it('moves an entity to another unlocked layer in the same step', () => {
    open([pageWith('p1', [layer('a', 'A', [line('e1')]), layer('b', 'B')])]);
    st().editObject('e1', () => {}, 'b');
    expect(ids(current().layers[1])).toEqual(['e1']);
    expect(st().past).toHaveLength(1);
  });

  it('records a step for deleteEntities even when no id matches', () => {
    two();
    const before = current();
    st().deleteEntities(['nope']);
    expect(st().past).toHaveLength(1);
    // The step changes nothing, so every layer keeps its record and nothing is drawn again.
    expect(current()).toBe(before);
    st().deleteEntities([]);
    expect(st().past).toHaveLength(1);
  });

  it.each([
    ['deleteEntities', () => st().deleteEntities(['a2'])],
    ['replaceEntities', () => st().replaceEntities([{ id: 'a2', with: [line('n1'), line('n2')] }])],
  ])('%s rebuilds only the layers it changes', (_name, act) => {
    open([
      pageWith('p1', [layer('a', 'A', [line('a1'), line('a2')]), layer('b', 'B', [line('b1'), line('b2')])]),
    ]);
    const before = current();
    act();
    expect(st().past).toHaveLength(1);
    expect(current().layers[0]).not.toBe(before.layers[0]);
    expect(current().layers[0].entities[0]).toBe(before.layers[0].entities[0]);
    expect(current().layers[1]).toBe(before.layers[1]);
  });

  it('replaces a line by two parts at its place and prunes the selection', () => {
    two();
    st().select(['e2', 'e3']);
    st().replaceEntities([{ id: 'e2', with: [line('p1'), line('p2')] }]);
    expect(ids(current().layers[0])).toEqual(['e1', 'p1', 'p2', 'e3']);
    expect(st().selection).toEqual(['e3']);
  });

  it('keeps a replaced id selected when a replacement carries it', () => {
    two();
    st().select(['e2']);
    st().replaceEntities([{ id: 'e2', with: [line('e2'), line('n')] }]);
    expect(st().selection).toEqual(['e2']);
  });
});

describe('layers', () => {
  it('adds "Neue Ebene" for a blank name and makes it active', () => {
    plan();
    st().addLayer('  ');
    expect(current().layers.at(-1)).toMatchObject({ name: 'Neue Ebene', visible: true, locked: false });
    expect(st().activeLayerId).toBe(current().layers.at(-1)!.id);
  });

  it('ignores a blank rename', () => {
    plan();
    st().renameLayer('L0', ' ');
    expect(st().past).toHaveLength(0);
    st().renameLayer('L0', ' Unten ');
    expect(current().layers[0].name).toBe('Unten');
  });

  it('never deletes the last layer; deletes a locked one and clears the active layer', () => {
    open([pageWith('p1', [layer('a', 'A', [line('e1')])])]);
    st().deleteLayer('a');
    expect(current().layers).toHaveLength(1);
    open([pageWith('p1', [layer('a', 'A'), layer('k', 'K', [line('e9')], { locked: true })])]);
    st().setActiveLayer('k');
    st().select('e9');
    st().deleteLayer('k');
    expect(current().layers.map((l) => l.id)).toEqual(['a']);
    expect(st().activeLayerId).toBeNull();
    expect(st().selection).toEqual([]);
  });

  it('moves a layer towards the end and not beyond it', () => {
    plan(['A', 'B']);
    st().moveLayer('L0', 1);
    expect(current().layers.map((l) => l.name)).toEqual(['B', 'A']);
    st().moveLayer('L0', 1);
    expect(st().past).toHaveLength(1);
  });

  it('takes entities of a layer being hidden out of the selection for good', () => {
    open([pageWith('p1', [layer('a', 'A', [line('e1')]), layer('b', 'B', [line('e2')])])]);
    st().select(['e1', 'e2']);
    st().setLayerFlag('a', 'visible', false);
    expect(st().selection).toEqual(['e2']);
    st().setLayerFlag('a', 'visible', true);
    expect(st().selection).toEqual(['e2']);
    st().setLayerFlag('b', 'visible', true);
    expect(st().past).toHaveLength(2);
  });

  it('moves the selection onto a layer, never onto a locked one', () => {
    open([
      pageWith('p1', [
        layer('a', 'A', [line('e1'), line('e2')]),
        layer('k', 'K', [line('e9')], { locked: true }),
        layer('b', 'B'),
      ]),
    ]);
    st().select(['e2', 'e9', 'e1']);
    st().moveSelectionToLayer('k');
    expect(st().past).toHaveLength(0);
    st().moveSelectionToLayer('b');
    expect(ids(current().layers[2])).toEqual(['e1', 'e2']);
    expect(ids(current().layers[1])).toEqual(['e9']);
  });
});

describe('imports', () => {
  it('inserts imported layers just above the ground plan, the first lowest', () => {
    plan();
    const n = st().importLayers(
      [
        { name: 'Wände', entities: [line('x1'), line('x2')] },
        { name: 'Türen', entities: [line('x3')] },
      ],
      'EG.dxf: ',
      { x: 100, y: 0 },
    );
    expect(n).toBe(3);
    expect(current().layers.map((l) => l.name)).toEqual([
      'Hintergrund',
      'Grundriss',
      'EG.dxf: Wände',
      'EG.dxf: Türen',
      'Flächen',
      'Fluchtwege',
      'Symbole & Text',
    ]);
    const copy = current().layers[2].entities[0] as Extract<Entity, { type: 'line' }>;
    expect(copy.id).not.toBe('x1');
    expect(copy.points[0]).toEqual({ x: 100, y: 0 });
  });

  it('unlocks a locked background layer for an image and selects it', () => {
    plan(NEW_PLAN, { Hintergrund: { locked: true } });
    st().setTool('line');
    const id = st().addUnderlay({ mime: 'image/png', data: 'AAAA' }, { x: 0, y: 0, w: 10, h: 10 });
    const bg = current().layers[0];
    expect(bg.locked).toBe(false);
    expect(bg.entities[0]).toMatchObject({ type: 'underlay', id, opacity: 0.6 });
    const assetId = (bg.entities[0] as Extract<Entity, { type: 'underlay' }>).assetId;
    expect(assetId).toMatch(/^[A-Za-z0-9-]+$/);
    expect(st().doc!.assets![assetId].mime).toBe('image/png');
    expect(st()).toMatchObject({ selection: [id], tool: 'select' });
  });

  it('creates the background layer at the bottom when missing', () => {
    plan(['Grundriss']);
    st().addUnderlay({ mime: 'image/png', data: '' }, { x: 0, y: 0, w: 1, h: 1 });
    expect(current().layers.map((l) => l.name)).toEqual(['Hintergrund', 'Grundriss']);
  });
});
