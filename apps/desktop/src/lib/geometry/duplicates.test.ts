import { describe, expect, it } from 'vitest';
import type { Entity } from '@/app/types';
import { findDuplicateLines, isDuplicateOf } from './duplicates';
import { line, pts, text } from './testing';

const l = (id: string, ...xy: number[]) => line(pts(...xy), { id });
const rect = (id: string, ...xy: number[]) => line(pts(...xy), { id, closed: true });

describe('findDuplicateLines', () => {
  it.each([
    ['two equal lines', [l('a', 0, 0, 10, 0), l('b', 0, 0, 10, 0)], ['b'], 1],
    ['a reversed copy', [l('a', 0, 0, 10, 0), l('b', 10, 0, 0, 0)], ['b'], 1],
    ['a line 0.8 mm beside a longer one', [l('a', 0, 0, 100, 0), l('b', 10, 0.8, 90, 0.8)], ['b'], 0],
    ['a line 1.2 mm beside a longer one', [l('a', 0, 0, 100, 0), l('b', 10, 1.2, 90, 1.2)], [], 0],
    ['a copy shifted 0.4 mm along', [l('a', 0, 0, 10, 0), l('b', 0.4, 0, 10.4, 0)], ['b'], 1],
    [
      'a line below two polylines with a gap of 0.9',
      [l('p', 0, 0, 49.5, 0, 49.5, 60), l('q', 50.4, 0, 100, 0, 100, 60), l('x', 0, 0, 100, 0)],
      ['x'],
      0,
    ],
    [
      'a line below two polylines with a gap of 1.1',
      [l('p', 0, 0, 49.5, 0, 49.5, 60), l('q', 50.6, 0, 100, 0, 100, 60), l('x', 0, 0, 100, 0)],
      [],
      0,
    ],
    [
      'a closed rectangle drawn twice from another corner',
      [rect('a', 0, 0, 10, 0, 10, 5, 0, 5), rect('b', 10, 0, 10, 5, 0, 5, 0, 0)],
      ['b'],
      0,
    ],
    [
      'a closed line with a fill on another',
      [rect('a', 0, 0, 10, 0, 10, 5, 0, 5), { ...rect('b', 0, 0, 10, 0, 10, 5, 0, 5), fill: '#ff0000' }],
      [],
      0,
    ],
    [
      'a copy whose first side has length 0',
      [l('k', 0.3, 0, 0, 0, 10, 0), l('d', 0, 0, 0, 0, 10, 0)],
      ['d'],
      1,
    ],
    [
      'a covered line equal to none',
      [l('a', 0, 0, 10, 0), l('b', 2, 0, 8, 0), l('c', 2.2, 0, 8.2, 0)],
      ['b', 'c'],
      0,
    ],
    ['an empty list', [], [], 0],
    ['a list without lines', [text()], [], 0],
    ['a line whose points are all equal', [l('a', 5, 5, 5, 5), l('b', 5, 5, 5, 5)], [], 0],
    [
      'the shorter of two is reported, whatever their order',
      [l('s', 2, 0, 8, 0), l('long', 0, 0, 10, 0)],
      ['s'],
      0,
    ],
  ] as [string, Entity[], string[], number][])('%s', (_name, entities, ids, identical) => {
    expect(findDuplicateLines(entities)).toEqual({ ids, identical });
  });

  it('finds a line whose box meets too many cells when shorter stored lines cover it', () => {
    // Each covering polyline is longer in total (its tail) than the diagonal, so it is tested and stored first.
    const step = 100_000;
    const cover = Array.from({ length: 20 }, (_, i) =>
      l(
        `p${i}`,
        i * step,
        i * step,
        (i + 1) * step,
        (i + 1) * step,
        (i + 1) * step,
        (i + 1) * step + 3_000_000,
      ),
    );
    const diagonal = l('long', 0, 0, 20 * step, 20 * step);
    expect(findDuplicateLines([diagonal, ...cover])).toEqual({ ids: ['long'], identical: 0 });
  });

  it('lines inside groups are neither tested nor cover', () => {
    const g: Entity = { type: 'group', id: 'g', children: [l('a', 0, 0, 10, 0)] };
    expect(findDuplicateLines([g, l('b', 0, 0, 10, 0)]).ids).toEqual([]);
  });
});

describe('isDuplicateOf', () => {
  it.each([
    [
      'covered by a filled closed line',
      l('n', 0, 0, 10, 0),
      [{ ...rect('a', 0, 0, 10, 0, 10, 5), fill: '#f00' }],
      true,
    ],
    ['only by itself', l('n', 0, 0, 10, 0), [l('n', 0, 0, 10, 0)], false],
    ['partly covered', l('n', 0, 0, 10, 0), [l('a', 0, 0, 5, 0)], false],
    ['not a line', text(), [l('a', 0, 0, 10, 0)], false],
    ['without segments', l('n', 3, 3, 3, 3), [l('a', 0, 0, 10, 0)], false],
  ] as [string, Entity, Entity[], boolean][])('%s', (_name, e, existing, dup) => {
    expect(isDuplicateOf(e, existing)).toBe(dup);
  });
});
