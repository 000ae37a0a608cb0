import { describe, expect, it } from 'vitest';
import { produce } from 'immer';
import type { Entity, Page } from '../types';
import { line, page } from '@/test/fixtures';
import { layer, open, pageWith, rect, st } from '@/test/storeFixtures';
import { frameOf, translation } from '@/lib/geometry';
import {
  findEntity,
  firstSelectedLayer,
  selectedEntities,
  selectionFrame,
  selectionKey,
  selectionKinds,
} from './queries';

function twoLayers(): Page {
  return {
    ...page('p1'),
    layers: [
      {
        id: 'A',
        name: 'A',
        visible: true,
        locked: false,
        entities: ['a0', 'a1', 'a2', 'a3'].map((id) => line(id)),
      },
      { id: 'B', name: 'B', visible: true, locked: true, entities: ['b0', 'b1'].map((id) => line(id)) },
    ],
  };
}

const moved = (e: Entity): Entity => ({ ...e, id: e.id });

describe('selectedEntities', () => {
  it.each<[string, (p: Page) => Page]>([
    [
      'moved in place',
      (p) => produce(p, (d) => void (d.layers[0].entities[1] = moved(p.layers[0].entities[1]))),
    ],
    [
      'after one inserted before them',
      (p) => produce(p, (d) => void d.layers[0].entities.unshift(line('n'))),
    ],
    [
      'with another entity at their place',
      (p) => produce(p, (d) => void (d.layers[0].entities[1] = line('x'))),
    ],
    ['with the layers in another order', (p) => produce(p, (d) => void d.layers.reverse())],
  ])('answers the records of the newer page: %s', (_name, edit) => {
    const before = twoLayers();
    const selection = ['a1', 'b1', 'a3'];
    expect(selectedEntities(before, selection).map((e) => e.id)).toEqual(['a1', 'a3', 'b1']);
    const after = edit(before);
    const want = after.layers.flatMap((l) => l.entities.filter((e) => selection.includes(e.id)));
    const got = selectedEntities(after, selection);
    expect(got).toHaveLength(want.length);
    got.forEach((e, i) => expect(e).toBe(want[i]));
  });
});

/** A page of three layers: lines and a text, a room, and a layer the user has hidden. */
function threeLayers(hiddenHolds: boolean): Page {
  const text: Entity = {
    type: 'text',
    id: 't1',
    position: { x: 9000, y: 9000 },
    text: 'A',
    size: 350,
    rotation: 0,
  };
  return pageWith('p1', [
    layer('A', 'A', [line('a0'), rect('a1', 500, 500, 2000, 1000), text]),
    layer('B', 'B', [rect('b0', -3000, 200, 1000, 1000), line('b1', 4000)]),
    layer('C', 'C', hiddenHolds ? [rect('c0', 50000, 50000, 10, 10)] : [], { visible: false }),
  ]);
}

const actual = () => {
  const s = st();
  const p = s.doc!.pages[s.pageIndex];
  const entities = selectedEntities(p, s.selection);
  const counts: string[] = [];
  for (const e of entities) if (!counts.includes(e.type)) counts.push(e.type);
  return {
    frame: frameOf(entities),
    kinds: counts.map((k) => [k, entities.filter((e) => e.type === k).length]),
  };
};

describe('the frame and the kind counts of a selection', () => {
  it.each<[string, boolean, () => void]>([
    ['all selected', false, () => st().selectAll()],
    ['all selected while a hidden layer holds entities', true, () => st().selectAll()],
    [
      'all selected, then nudged',
      false,
      () => (st().selectAll(), st().transformSelection(translation(250, 0))),
    ],
    [
      'all selected, nudged twice and undone once',
      false,
      () => {
        st().selectAll();
        st().transformSelection(translation(250, 0));
        st().transformSelection(translation(0, -250));
        const selection = st().selection;
        st().undo();
        st().select(selection);
      },
    ],
    ['all selected, then one entity removed', false, () => (st().selectAll(), st().deleteEntity('b0'))],
    [
      'some selected, then nudged',
      false,
      () => (st().select(['b1', 'a1']), st().transformSelection(translation(0, 250))),
    ],
  ])('are those of the selected entities: %s', (_name, hiddenHolds, act) => {
    open([threeLayers(hiddenHolds)]);
    act();
    const s = st();
    const p = s.doc!.pages[s.pageIndex];
    const want = actual();
    // Asked twice: the second answer is the kept one.
    for (let i = 0; i < 2; i++) {
      expect(selectionFrame(p, s.selection)).toEqual(want.frame);
      expect([...selectionKinds(p, s.selection)]).toEqual(want.kinds);
    }
  });

  it('follows the selection after a nudge of all of it', () => {
    open([threeLayers(false)]);
    st().selectAll();
    const page0 = st().doc!.pages[0];
    const before = selectionFrame(page0, st().selection)!;
    st().transformSelection(translation(250, -500));
    const after = selectionFrame(st().doc!.pages[0], st().selection)!;
    expect(after.x).toBeCloseTo(before.x + 250, 9);
    expect(after.y).toBeCloseTo(before.y - 500, 9);
    expect([after.w, after.h]).toEqual([before.w, before.h]);
  });

  it('keys a selection by its ids in order', () => {
    const a = ['x', 'y'];
    expect(selectionKey(a)).toBe(selectionKey(a));
    expect(selectionKey(['x', 'y'])).toBe(selectionKey(a));
    expect(selectionKey(['y', 'x'])).not.toBe(selectionKey(a));
    expect(selectionKey(['x', 'y'])).not.toBe(selectionKey(['y', 'x']));
  });
});

describe('firstSelectedLayer', () => {
  it.each<[string, string[], (p: Page) => Page]>([
    ['on an open layer', ['a2'], (p) => p],
    ['on a locked layer', ['b1'], (p) => p],
    [
      'after it moved in place',
      ['a1'],
      (p) => produce(p, (d) => void (d.layers[0].entities[1] = moved(p.layers[0].entities[1]))),
    ],
    ['after its layers swapped places', ['a3', 'b0'], (p) => produce(p, (d) => void d.layers.reverse())],
    [
      'with its id on two layers',
      ['b0'],
      (p) => produce(p, (d) => void d.layers[0].entities.push(line('b0'))),
    ],
  ])('is the layer findEntity finds: %s', (_name, selection, edit) => {
    const before = twoLayers();
    firstSelectedLayer(before, selection);
    const after = edit(before);
    const first = selectedEntities(after, selection)[0];
    expect(firstSelectedLayer(after, selection)).toBe(findEntity(after, first.id)?.layer);
  });
});
