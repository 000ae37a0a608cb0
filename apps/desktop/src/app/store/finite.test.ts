import { describe, expect, it } from 'vitest';
import { findNonFinite } from './finite';

/** An entity whose coordinates count how often they are read. */
function watched() {
  const reads = { n: 0 };
  const e = {
    id: 'w',
    get x() {
      reads.n += 1;
      return 1;
    },
  };
  return { e, reads };
}

describe('findNonFinite', () => {
  it('reads nothing of the records a change kept, down through lists changed in place', () => {
    const { e: kept, reads } = watched();
    const moved = { id: 'm', x: 1 };
    const before = { pages: [{ layers: [{ id: 'L', entities: [moved, kept] }] }] };
    const after = { pages: [{ layers: [{ id: 'L', entities: [{ ...moved, x: 2 }, kept] }] }] };
    expect(findNonFinite(after, before)).toBeNull();
    expect(reads.n).toBe(0);
  });

  it.each([
    ['changed in place', [{ id: 'a', p: [{ x: 0 }, { x: NaN }] }], 'pages[0].layers[0].entities[0].p[1].x'],
    [
      'inserted before the rest',
      [
        { id: 'n', x: Infinity },
        { id: 'a', p: [{ x: 0 }, { x: 1 }] },
      ],
      'pages[0].layers[0].entities[0].x',
    ],
  ])('finds a non-finite number %s', (_name, entities, path) => {
    const before = { pages: [{ layers: [{ entities: [{ id: 'a', p: [{ x: 0 }, { x: 1 }] }] }] }] };
    expect(findNonFinite({ pages: [{ layers: [{ entities }] }] }, before)).toBe(path);
  });
});
