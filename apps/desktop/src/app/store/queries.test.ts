import { describe, expect, it } from 'vitest';
import { produce } from 'immer';
import type { Entity, Page } from '../types';
import { line, page } from '@/test/fixtures';
import { selectedEntities } from './queries';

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
