import { describe, expect, it } from 'vitest';
import { line } from '@/test/fixtures';
import { current, ids, layer, open, pageWith, rect, st } from '@/test/storeFixtures';
import { rotation, translation } from '@/lib/geometry';
import type { Entity } from '../types';

type Line = Extract<Entity, { type: 'line' }>;
const wall: Entity = {
  type: 'wall',
  id: 'w',
  points: [
    { x: 0, y: 0 },
    { x: 1000, y: 0 },
  ],
  thickness: 240,
  material: 'Beton',
};
const underlay: Entity = {
  type: 'underlay',
  id: 'u',
  assetId: 'a',
  rect: { x: 0, y: 0, w: 100, h: 100 },
  opacity: 1,
};
const text: Entity = { type: 'text', id: 't', position: { x: 0, y: 0 }, text: 'A', size: 10 };

describe('delete and transform', () => {
  it('removes nothing on locked layers but still empties the selection', () => {
    open([pageWith('p1', [layer('k', 'K', [line('e1')], { locked: true })])]);
    st().select('e1');
    st().deleteSelection();
    expect(st().past).toHaveLength(0);
    expect(st().selection).toEqual([]);
  });

  it('counts underlays a rotation leaves untouched', () => {
    open([pageWith('p1', [layer('a', 'A', [wall, underlay])])]);
    st().select(['w', 'u']);
    expect(st().transformSelection(rotation(90, { x: 0, y: 0 }))).toBe(1);
    expect(current().layers[0].entities[1]).toBe(underlay);
    expect(st().transformSelection(translation(5, 5))).toBe(0);
    expect((current().layers[0].entities[1] as Extract<Entity, { type: 'underlay' }>).rect.x).toBe(5);
  });
});

describe('moving the selection where it stands', () => {
  const xs = () => current().layers.map((l) => l.entities.map((e) => `${e.id}:${(e as Line).points[0].x}`));

  it('moves the selected entities of unlocked layers, also after their places changed', () => {
    open([
      pageWith('p1', [
        layer('a', 'A', [line('a1'), line('a2'), line('a3')]),
        layer('k', 'K', [line('k1')], { locked: true }),
        layer('b', 'B', [line('b1'), line('a2')]),
      ]),
    ]);
    st().select(['a2', 'k1', 'b1']);
    st().transformSelection(translation(10, 0));
    // Both entities with the selected id move; the locked layer keeps its own.
    expect(xs()).toEqual([['a1:0', 'a2:10', 'a3:0'], ['k1:0'], ['b1:10', 'a2:10']]);
    st().transformSelection(translation(5, 0));
    expect(xs()).toEqual([['a1:0', 'a2:15', 'a3:0'], ['k1:0'], ['b1:15', 'a2:15']]);
    // An entity deleted ahead of them shifts their places.
    st().select('a1');
    st().deleteSelection();
    st().select(['a2', 'b1']);
    st().transformSelection(translation(1, 0));
    expect(xs()).toEqual([['a2:16', 'a3:0'], ['k1:0'], ['b1:16', 'a2:16']]);
    st().undo();
    expect(xs()).toEqual([['a2:15', 'a3:0'], ['k1:0'], ['b1:15', 'a2:15']]);
  });

  // A layer where many entities move has its list written whole; one where few do, place by place.
  it.each([10, 300, 1000])('moves %i of a layer and keeps the rest as they were', (moved) => {
    const many = Array.from({ length: 1000 }, (_, i) => line(`m${i}`, i));
    const pictures = Array.from({ length: 400 }, (_, i) => ({ ...underlay, id: `u${i}` }));
    open([
      pageWith('p1', [
        layer('a', 'A', many),
        layer('u', 'U', pictures),
        layer('k', 'K', [line('k1')], { locked: true }),
      ]),
    ]);
    const before = current();
    const chosen = many.filter((_, i) => i % Math.floor(1000 / moved) === 0).slice(0, moved);
    st().select([...chosen.map((e) => e.id), 'k1']);
    expect(st().transformSelection(translation(10, 0))).toBe(0);
    const after = current();
    const picked = new Set(chosen.map((e) => e.id));
    after.layers[0].entities.forEach((e, i) => {
      if (picked.has(e.id)) expect((e as Line).points[0].x).toBe(i + 10);
      else expect(e).toBe(before.layers[0].entities[i]);
    });
    expect(after.layers.slice(1)).toEqual(before.layers.slice(1));
    expect(after.layers[1]).toBe(before.layers[1]);
    expect(after.layers[2]).toBe(before.layers[2]);
    // Pictures a rotation leaves alone make no step, however many they are.
    st().select(pictures.map((e) => e.id));
    expect(st().transformSelection(rotation(90, { x: 0, y: 0 }))).toBe(400);
    expect(current()).toBe(after);
    expect(st().past).toHaveLength(1);
    st().undo();
    expect(current()).toBe(before);
  });
});

describe('align, distribute, stack', () => {
  it('aligns left edges and needs two items', () => {
    open([pageWith('p1', [layer('a', 'A', [rect('r1', 0, 0, 10, 10), rect('r2', 50, 20, 30, 10)])])]);
    st().select('r2');
    st().align('left');
    expect(st().past).toHaveLength(0);
    st().select(['r1', 'r2']);
    st().align('left');
    expect((current().layers[0].entities[1] as Line).points[0].x).toBe(0);
  });

  it('distributes centres evenly between the outer two', () => {
    open([
      pageWith('p1', [
        layer('a', 'A', [rect('a', -5, 0, 10, 10), rect('c', 45, 0, 10, 10), rect('b', 5, 0, 10, 10)]),
      ]),
    ]);
    st().select(['a', 'b', 'c']);
    st().distribute('x');
    const xs = current().layers[0].entities.map((e) => (e as Line).points[0].x);
    expect(xs).toEqual([-5, 45, 20]);
  });

  it.each([
    ['forward of the topmost', ['d'], 'forward', ['a', 'b', 'c', 'd']],
    ['forward of the two lowest', ['a', 'b'], 'forward', ['c', 'a', 'b', 'd']],
    ['backward', ['c'], 'backward', ['a', 'c', 'b', 'd']],
    ['front', ['a', 'c'], 'front', ['b', 'd', 'a', 'c']],
    ['back', ['b', 'd'], 'back', ['b', 'd', 'a', 'c']],
  ] as const)('stack %s', (_, sel, kind, expected) => {
    open([
      pageWith('p1', [
        layer(
          'l',
          'L',
          ['a', 'b', 'c', 'd'].map((id) => line(id)),
        ),
      ]),
    ]);
    st().select([...sel]);
    st().stack(kind);
    expect(ids(current().layers[0])).toEqual(expected);
    expect(st().past).toHaveLength(1);
  });

  it('keeps each entity on its own layer when bringing to front', () => {
    open([
      pageWith('p1', [layer('a', 'A', [line('a1'), line('a2')]), layer('b', 'B', [line('b1'), line('b2')])]),
    ]);
    st().select(['a1', 'b1']);
    st().stack('front');
    expect(current().layers.map(ids)).toEqual([
      ['a2', 'a1'],
      ['b2', 'b1'],
    ]);
  });
});

describe('group and ungroup', () => {
  it('groups onto the upper layer and selects the group', () => {
    open([pageWith('p1', [layer('a', 'A', [line('e1'), line('e2')]), layer('b', 'B', [line('e3')])])]);
    st().select(['e3', 'e1', 'e2']);
    st().group();
    const [a, b] = current().layers;
    expect(a.entities).toEqual([]);
    expect(b.entities).toHaveLength(1);
    const g = b.entities[0] as Extract<Entity, { type: 'group' }>;
    expect(g.children.map((c) => c.id)).toEqual(['e1', 'e2', 'e3']);
    expect(st().selection).toEqual([g.id]);
    st().ungroup();
    expect(st().selection).toEqual(['e1', 'e2', 'e3']);
    expect(ids(current().layers[1])).toEqual(['e1', 'e2', 'e3']);
  });

  it('does not group across a locked layer', () => {
    open([pageWith('p1', [layer('a', 'A', [line('e1')]), layer('k', 'K', [line('e2')], { locked: true })])]);
    st().select(['e1', 'e2']);
    st().group();
    expect(st().past).toHaveLength(0);
  });
});

describe('materials and pens', () => {
  it('clears the material on the material kinds only', () => {
    const t = { ...text, material: 'X' } as unknown as Entity;
    open([pageWith('p1', [layer('a', 'A', [wall, t])])]);
    st().select(['w', 't']);
    st().setMaterialOnSelection('  ');
    const [w2, t2] = current().layers[0].entities;
    expect('material' in w2).toBe(false);
    expect(t2).toBe(t);
  });

  it('sets only the given pen fields on lines, into groups', () => {
    const dashed: Line = { ...line('l1'), dash: 'dashed', fill: '#ffffff' };
    const g: Entity = { type: 'group', id: 'g', children: [line('l2'), text] };
    open([pageWith('p1', [layer('a', 'A', [dashed, g])])]);
    st().select(['l1', 'g']);
    st().applyPenToSelection({ width: 1 });
    const [l, gg] = current().layers[0].entities;
    expect(l).toMatchObject({ width: 1, dash: 'dashed', fill: '#ffffff', stroke: '#1f2937' });
    expect((gg as Extract<Entity, { type: 'group' }>).children[0]).toMatchObject({ width: 1 });
  });

  it('transfers a whole pen to one entity and says whether it took it', () => {
    const area: Entity = {
      type: 'area',
      id: 'ar',
      points: [
        { x: 0, y: 0 },
        { x: 1, y: 0 },
        { x: 0, y: 1 },
      ],
      fill: '#ff0000',
    };
    const g: Entity = { type: 'group', id: 'g', children: [line('l2'), text] };
    open([pageWith('p1', [layer('a', 'A', [g, area])])]);
    expect(st().applyPenToEntity('g', { stroke: '#dc2626', width: 0.5 })).toBe(true);
    const child = (current().layers[0].entities[0] as Extract<Entity, { type: 'group' }>).children;
    expect(child[0]).toMatchObject({ stroke: '#dc2626', width: 0.5, dash: 'solid', fill: null });
    expect(child[1]).toBe(text);
    expect(st().applyPenToEntity('ar', { stroke: '#000000', width: 1 })).toBe(false);
  });
});
