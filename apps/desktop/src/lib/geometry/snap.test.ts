import { describe, expect, it } from 'vitest';
import type { Entity } from '@/app/types';
import {
  findSnap,
  parseCoordinate,
  perpendicularFoot,
  segmentIntersection,
  snapPointsOf,
  SNAP_LABEL,
} from './snap';
import { ellipse, fireGrid, group, line, pt, pts, symbol, underlay } from './testing';

const kinds = (e: Entity) => snapPointsOf(e).map((s) => s.kind);

describe('snap points', () => {
  it.each([
    [
      'a full circle: centre and four quadrants',
      ellipse(),
      ['center', 'quadrant', 'quadrant', 'quadrant', 'quadrant'],
    ],
    ['an arc: centre and two ends', ellipse({ endAngle: 90 }), ['center', 'end', 'end']],
    [
      'a closed line of two points: no closing midpoint',
      line(pts(0, 0, 10, 0), { closed: true }),
      ['end', 'end', 'mid'],
    ],
    ['a fire grid of 2 × 1: six nodes', fireGrid(), Array(6).fill('intersection')],
    ['a symbol: its insertion point', symbol(), ['insert']],
    [
      'a fire grid of 4,294,967,295 columns: the clamped nodes',
      fireGrid({ cols: 4294967295 }),
      Array(53 * 2).fill('intersection'),
    ],
  ] as [string, Entity, string[]][])('%s', (_name, e, k) => {
    expect(kinds(e)).toEqual(k);
  });

  it('leaves out grid nodes beyond the float range', () => {
    const nodes = snapPointsOf(fireGrid({ cell: 1e308 }));
    expect(nodes.map((n) => n.point)).toEqual([pt(0, 0), pt(0, 1e308), pt(1e308, 0), pt(1e308, 1e308)]);
  });

  it('places the quadrant points on the turned axes', () => {
    const q = snapPointsOf(ellipse({ center: pt(10, 10), rx: 20, ry: 10, rotation: 90 }))[1].point;
    expect(q.x).toBeCloseTo(10, 9);
    expect(q.y).toBeCloseTo(30, 9);
  });

  it('labels every kind in German', () => {
    expect(SNAP_LABEL.intersection).toBe('Schnittpunkt');
    expect(SNAP_LABEL.grid).toBe('Raster');
  });
});

describe('intersections and feet', () => {
  it.each([
    ['crossing', [pt(0, 0), pt(10, 10)], [pt(0, 10), pt(10, 0)], pt(5, 5)],
    ['touching only at their end points', [pt(0, 0), pt(10, 0)], [pt(10, 0), pt(10, 10)], pt(10, 0)],
    ['collinear and overlapping', [pt(0, 0), pt(10, 0)], [pt(5, 0), pt(15, 0)], null],
    ['apart', [pt(0, 0), pt(10, 0)], [pt(20, -5), pt(20, 5)], null],
  ] as const)('%s', (_name, s1, s2, x) => {
    expect(segmentIntersection([s1[0], s1[1]], [s2[0], s2[1]])).toEqual(x);
  });

  it.each([
    [pt(5, 5), pt(5, 0)],
    [pt(11, 5), null],
  ])('perpendicularFoot from %o', (p, f) => {
    expect(perpendicularFoot(p, [pt(0, 0), pt(10, 0)])).toEqual(f);
  });
});

describe('findSnap', () => {
  it('an end point beats an intersection at the same distance', () => {
    const a = line(pts(0, 0, 10, 0), { id: 'a' });
    const b = line(pts(5, -5, 5, 5), { id: 'b' });
    const c = line(pts(5, 0, 5, 7), { id: 'c' });
    expect(findSnap([a, b, c], pt(5, 0.5), 2)).toEqual({ point: pt(5, 0), kind: 'end' });
  });

  it('an intersection 0.1 mm away beats a midpoint at distance 0', () => {
    const a = line(pts(0, 0, 10, 0), { id: 'a' });
    const b = line(pts(5.1, -5, 5.1, 5), { id: 'b' });
    const s = findSnap([a, b], pt(5, 0), 1);
    expect(s?.kind).toBe('intersection');
    expect(s?.point.x).toBeCloseTo(5.1, 9);
  });

  it('with more than 200 near segments no intersection is computed, while ends and midpoints still snap', () => {
    const fan = (n: number) =>
      Array.from({ length: n }, (_, i) =>
        line([pt(-10, -10 * i * 1e-4), pt(90, 90 * i * 1e-4)], { id: `l${i}` }),
      );
    const at = pt(0, 0.5);
    expect(findSnap(fan(200), at, 1)?.kind).toBe('intersection');
    expect(findSnap(fan(201), at, 1)).toBeNull();
    const withEnd = [...fan(201), line(pts(0, 0, 0, 10), { id: 'end' })];
    expect(findSnap(withEnd, at, 1)?.kind).toBe('end');
  });

  it('a group with ownSnapOnly offers its own points but no intersection with a crossing line', () => {
    const g = group([line(pts(0, 0, 100, 0))], { info: { ownSnapOnly: true } });
    const crossing = line(pts(50, -50, 50, 50), { id: 'x' });
    expect(findSnap([g, crossing], pt(50, 0.5), 2)?.kind).toBe('mid');
    expect(findSnap([{ ...g, info: {} }, crossing], pt(50, 0.5), 2)?.kind).toBe('intersection');
  });

  it('with kinds {mid} an end point under the cursor is ignored and the nearest midpoint wins', () => {
    const l = line(pts(0, 0, 10, 0));
    expect(findSnap([l], pt(0, 0), 6, null, new Set(['mid']))).toEqual({ point: pt(5, 0), kind: 'mid' });
  });

  it('gives the perpendicular foot from the last point', () => {
    const l = line(pts(0, 0, 100, 0));
    expect(findSnap([l], pt(30, 1), 2, pt(30, 50))).toEqual({ point: pt(30, 0), kind: 'perpendicular' });
  });

  it('the corners of an underlay on a layer never snap; inside a group they snap as end points', () => {
    const u = underlay();
    expect(findSnap([u], pt(0, 0), 1)).toBeNull();
    expect(findSnap([group([u])], pt(0, 0), 1)).toEqual({ point: pt(0, 0), kind: 'end' });
  });

  it('asking again with the same list gives the same answers', () => {
    const list = Array.from({ length: 500 }, (_, i) =>
      line([pt(i * 10, 0), pt(i * 10, 100)], { id: `v${i}` }),
    );
    const probes = [pt(0, 0), pt(1231, 50), pt(4990, 100.5), pt(-3, -3), pt(2500, 49)];
    const first = probes.map((p) => findSnap(list, p, 2));
    for (let round = 0; round < 2; round++) expect(probes.map((p) => findSnap(list, p, 2))).toEqual(first);
    expect(first[1]).toEqual({ point: pt(1230, 50), kind: 'mid' });
  });
});

describe('parseCoordinate', () => {
  const last = pt(0, 0);
  it.each([
    ['1,5;2 with blanks, absolute, in metres', ' 1,5 ; 2 ', null, 1000, pt(1500, 2000)],
    ['relative', '@1;-1', pt(10, 10), 1, pt(11, 9)],
    ['a leading comma', ',5;0', null, 1, pt(0.5, 0)],
    ['relative without a last point', '@1;1', null, 1, null],
    ['polar but absolute', '5<30', last, 1, null],
    ['three numbers', '1;2;3', null, 1, null],
    ['two separators', '1.234,5;0', null, 1, null],
    ['a trailing point', '1.;0', null, 1, null],
    ['a plus sign', '+1;0', null, 1, null],
    ['an exponent', '1e3;0', null, 1, null],
    ['empty', '   ', null, 1, null],
    ['beyond the float range', `${'9'.repeat(308)};0`, null, 1000, null],
  ])('%s', (_name, input, from, unit, q) => {
    expect(parseCoordinate(input, from, unit)).toEqual(q);
  });

  it('@10<90 from (0, 0) points up: (0, −10)', () => {
    const q = parseCoordinate('@10<90', last, 1);
    expect(q?.x).toBeCloseTo(0, 12);
    expect(q?.y).toBe(-10);
  });
});
