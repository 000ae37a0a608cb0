import { describe, expect, it } from 'vitest';
import { current, layer, open, pageWith, rect, st } from '@/test/storeFixtures';
import type { Entity, Point } from '@/app/types';
import * as m from './modifyCommand';

type Line = Extract<Entity, { type: 'line' }>;
const seg = (id: string, a: Point, b: Point): Line => ({
  type: 'line',
  id,
  points: [a, b],
  closed: false,
  stroke: '#000000',
  width: 0.35,
});
const wall: Entity = {
  type: 'wall',
  id: 'w',
  points: [
    { x: 0, y: 0 },
    { x: 5000, y: 0 },
  ],
  thickness: 240,
};

function run(tool: m.ModifyTool, points: Point[], sizes?: m.ModifySizes) {
  const inputs = m.modifyInputs(st())!;
  return m.applyModify(tool, points, inputs.editable, inputs.boundaries, inputs.tol, sizes);
}

describe('pickChain', () => {
  const h = seg('h', { x: 0, y: 0 }, { x: 1000, y: 0 });

  it.each([
    [100, 'h'],
    [200, null],
  ])('a click %s mm beside a line at 1:100 picks %s', (dy, expected) => {
    expect(m.pickChain([h], { x: 500, y: dy }, 150)?.id ?? null).toBe(expected);
  });

  it('takes a click on a wall body before a nearby line', () => {
    const near = seg('l', { x: 0, y: 150 }, { x: 5000, y: 150 });
    expect(m.pickChain([near, wall], { x: 2000, y: 100 }, 150)?.id).toBe('w');
  });

  it('takes the lower of two chains at the same distance', () => {
    const a = seg('a', { x: 0, y: 10 }, { x: 1000, y: 10 });
    const b = seg('b', { x: 0, y: -10 }, { x: 1000, y: -10 });
    expect(m.pickChain([a, b], { x: 500, y: 0 }, 150)?.id).toBe('a');
  });
});

describe('applyModify', () => {
  it('splits a closed rectangle into one open line from the clicked place', () => {
    open([pageWith('p1', [layer('a', 'A', [rect('r', 0, 0, 1000, 500)])])]);
    expect(run('split', [{ x: 400, y: 0 }])).toBeNull();
    const [piece] = current().layers[0].entities as Line[];
    expect(piece.closed).toBe(false);
    expect(piece.points).toEqual([
      { x: 400, y: 0 },
      { x: 1000, y: 0 },
      { x: 1000, y: 500 },
      { x: 0, y: 500 },
      { x: 0, y: 0 },
      { x: 400, y: 0 },
    ]);
    expect(st().selection).toEqual([piece.id]);
    expect(st().past).toHaveLength(1);
  });

  it('refuses to split at an open end and says when nothing is under the click', () => {
    open([pageWith('p1', [layer('a', 'A', [seg('l', { x: 0, y: 0 }, { x: 1000, y: 0 })])])]);
    expect(run('split', [{ x: 0, y: 0 }])).toBe(m.MSG_SPLIT_END);
    expect(run('trim', [{ x: 0, y: 5000 }])).toBe(m.MSG_NO_CHAIN);
  });

  it.each([
    ['locked, visible layer', { locked: true }, null],
    ['hidden layer', { visible: false }, m.MSG_NOTHING_TO_TRIM],
  ])('trims against a crossing on a %s', (_, flags, expected) => {
    open([
      pageWith('p1', [
        layer('a', 'A', [seg('l', { x: 0, y: 0 }, { x: 1000, y: 0 })]),
        layer('k', 'K', [seg('c', { x: 500, y: -100 }, { x: 500, y: 100 })], flags),
      ]),
    ]);
    expect(run('trim', [{ x: 800, y: 0 }])).toBe(expected);
  });

  it('extends up to a shown guide', () => {
    open([pageWith('p1', [layer('a', 'A', [seg('l', { x: 0, y: 0 }, { x: 1000, y: 0 })])])]);
    expect(run('extend', [{ x: 900, y: 0 }])).toBe(m.MSG_NOTHING_TO_EXTEND);
    st().addGuide({ id: 'g', point: { x: 3000, y: 0 }, angle: 90 });
    expect(run('extend', [{ x: 900, y: 0 }])).toBeNull();
    expect((current().layers[0].entities[0] as Line).points[1].x).toBeCloseTo(3000);
  });

  it.each([
    [true, null],
    [false, m.MSG_NOTHING_TO_TRIM],
  ])('trims against a traced page with snapping %s', (snap, expected) => {
    const under = pageWith('p0', [layer('u', 'U', [seg('c', { x: 500, y: -100 }, { x: 500, y: 100 })])]);
    const top = {
      ...pageWith('p1', [layer('a', 'A', [seg('l', { x: 0, y: 0 }, { x: 1000, y: 0 })])]),
      trace: { pageId: 'p0', opacity: 0.35, snap },
    };
    open([top, under]);
    expect(run('trim', [{ x: 800, y: 0 }])).toBe(expected);
  });

  it('needs two different chains for a corner', () => {
    open([pageWith('p1', [layer('a', 'A', [seg('l', { x: 0, y: 0 }, { x: 1000, y: 0 })])])]);
    expect(run('corner', [{ x: 100, y: 0 }])).toBeNull();
    expect(
      run('corner', [
        { x: 100, y: 0 },
        { x: 800, y: 0 },
      ]),
    ).toBe(m.MSG_TWO_CHAINS);
  });

  it('rounds a rectangle corner and refuses a radius too large', () => {
    open([pageWith('p1', [layer('a', 'A', [rect('r', 0, 0, 2000, 300)])])]);
    expect(
      run('fillet', [
        { x: 1000, y: 0 },
        { x: 2000, y: 150 },
      ]),
    ).toBe('Radius zu groß für diese Ecke.');
    expect(
      run(
        'fillet',
        [
          { x: 1000, y: 0 },
          { x: 2000, y: 150 },
        ],
        { filletRadius: 100, chamferDistance: 300 },
      ),
    ).toBeNull();
    expect((current().layers[0].entities[0] as Line).points.length).toBeGreaterThan(4);
  });
});
