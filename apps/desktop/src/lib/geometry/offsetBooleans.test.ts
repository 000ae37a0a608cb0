import { describe, expect, it } from 'vitest';
import type { Entity, Point } from '@/app/types';
import { combine, MSG_NOT_FINITE, polygonOf, ringArea, type CombinedArea, type Polygon } from './booleans';
import { offsetPolyline, parallelOf } from './offset';
import { area, ellipse, idMaker, line, pt, pts, text, wall } from './testing';

const square = (x: number, y: number, s: number) => pts(x, y, x + s, y, x + s, y + s, x, y + s);
const poly = (p: Point[]): Polygon => polygonOf(area(p)) as Polygon;
const areas = (r: CombinedArea[] | string) => r as CombinedArea[];

describe('offsetPolyline', () => {
  it.each([
    ['an open corner', pts(0, 0, 10, 0, 10, 10), 1, false, pts(0, 1, 9, 1, 9, 10)],
    ['a closed square inwards', square(0, 0, 10), 1, true, pts(1, 1, 9, 1, 9, 9, 1, 9)],
    ['a closed square outwards', square(0, 0, 10), -1, true, pts(-1, -1, 11, -1, 11, 11, -1, 11)],
    [
      'a closed square given with its first point repeated',
      [...square(0, 0, 10), pt(0, 0)],
      1,
      true,
      pts(1, 1, 9, 1, 9, 9, 1, 9),
    ],
    ['dist 0 only removes repeated points', pts(0, 0, 0, 0, 5, 5), 0, false, pts(0, 0, 5, 5)],
    ['three collinear points keep their joint', pts(0, 0, 5, 0, 10, 0), 2, false, pts(0, 2, 5, 2, 10, 2)],
    [
      'a reversal keeps only the end of the first segment',
      pts(0, 0, 10, 0, 0, 0),
      1,
      false,
      pts(0, 1, 10, 1, 0, -1),
    ],
    ['a single point', pts(3, 3), 5, false, pts(3, 3)],
  ])('%s', (_name, p, dist, closed, out) => {
    const r = offsetPolyline(p, dist, closed);
    expect(r).toHaveLength(out.length);
    r.forEach((q, i) => {
      expect(q.x).toBeCloseTo(out[i].x, 9);
      expect(q.y).toBeCloseTo(out[i].y, 9);
    });
  });

  it('bevels the spike (0, 0), (10, 0), (0, 1) at its tip: four points', () => {
    expect(offsetPolyline(pts(0, 0, 10, 0, 0, 1), 1, false)).toHaveLength(4);
  });

  it('a distance beyond the float range leaves the points in place', () => {
    const p = pts(0, 0, 10, 0, 10, 10);
    expect(offsetPolyline(p, Infinity, false)).toEqual(p);
    expect(parallelOf(line(p), 1e308 * 10, idMaker())).toBeNull();
  });
});

describe('parallelOf', () => {
  it.each([
    ['a circle of radius 300 at −300', ellipse({ rx: 300, ry: 300 }), -300, null],
    [
      'a circle of radius 300 at −200',
      ellipse({ rx: 300, ry: 300, center: pt(7, 8) }),
      -200,
      { rx: 100, ry: 100, center: pt(7, 8) },
    ],
    ['a text', text(), 10, null],
  ] as [string, Entity, number, object | null][])('%s', (_name, e, dist, want) => {
    const r = parallelOf(e, dist, idMaker());
    if (want === null) expect(r).toBeNull();
    else expect(r).toMatchObject({ ...want, id: 'n1' });
  });

  it('an area with holes gives an area without holes, the fields kept', () => {
    const a = area(square(0, 0, 10), { holes: [square(2, 2, 2)], material: 'Beton' });
    const r = parallelOf(a, 1, idMaker()) as typeof a;
    expect(r).toMatchObject({ id: 'n1', fill: a.fill, material: 'Beton' });
    expect('holes' in r).toBe(false);
    expect(a.holes).toHaveLength(1);
  });

  it('a wall keeps its thickness and is offset as an open polyline', () => {
    expect(parallelOf(wall(pts(0, 0, 100, 0), 175), -50, idMaker())).toMatchObject({
      points: [pt(0, -50), pt(100, -50)],
      thickness: 175,
    });
  });
});

describe('parallelOf refuses a copy that would be empty or turned inside out', () => {
  // World mm. Drawn like these, a positive distance lies inside a closed shape; reversed, a negative one.
  const strip = pts(0, 0, 10000, 0, 10000, 1000, 0, 1000);
  const ell = pts(0, 0, 3000, 0, 3000, 1000, 1000, 1000, 1000, 3000, 0, 3000);
  const u = pts(0, 0, 0, 5000, 1000, 5000, 1000, 0);
  const reversed = (p: Point[]) => [...p].reverse();
  const ring = area(square(0, 0, 10000), { holes: [square(2000, 2000, 2000), square(6000, 6000, 2000)] });
  const copied = (e: Entity, dist: number) =>
    parallelOf(e, dist, idMaker()) as Extract<Entity, { points: Point[] }> | null;

  it.each([
    ['a 10 m × 1 m area 0.6 m inward', area(strip), 600],
    ['the same area drawn the other way round', area(reversed(strip)), -600],
    ['a 10 m × 1 m closed line 0.6 m inward', line(strip, { closed: true }), 600],
    ['a 10 m × 1 m area 0.5 m inward (nothing left)', area(strip), 500],
    ['an L with 1 m arms 0.7 m inward', area(ell), 700],
    ['the L drawn the other way round', area(reversed(ell)), -700],
    ['an open line bent into a 1 m U, 0.6 m into the U', line(u), -600],
    ['a wall bent into a 1 m U, 0.6 m into the U', wall(u), -600],
    ['a ring with holes shrunk beyond its middle', ring, 6000],
  ] as [string, Entity, number][])('%s gives no copy', (_name, e, dist) => {
    expect(copied(e, dist)).toBeNull();
  });

  it.each([
    ['the area 0.4 m inward', area(strip), 400, 9200 * 200],
    ['the area 0.6 m outward', area(strip), -600, 11200 * 2200],
    ['the L 0.3 m inward', area(ell), 300, 2400 * 400 + 400 * 2000],
    ['the L 0.7 m outward', area(ell), -700, 4400 * 2400 + 2400 * 2000],
    ['the ring with holes 1 m inward, without its holes', ring, 1000, 8000 * 8000],
  ] as [string, Entity, number, number][])('%s still gives a copy', (_name, e, dist, enclosed) => {
    const r = copied(e, dist);
    expect(r).not.toBeNull();
    expect(ringArea(r!.points)).toBeCloseTo(enclosed, 3);
    expect(r).not.toHaveProperty('holes');
  });

  it.each([
    ['the U line out of the U', line(u), 600, 4],
    ['a straight line, either side', line(pts(0, 0, 5000, 0)), -600, 2],
    ['a straight line, far off', line(pts(0, 0, 5000, 0)), 1e6, 2],
    ['a line turning back on itself', line(pts(0, 0, 10, 0, 0, 0)), 1, 3],
  ] as [string, Entity, number, number][])('%s still gives a copy', (_name, e, dist, n) => {
    expect(copied(e, dist)?.points).toHaveLength(n);
  });
});

describe('polygons and booleans', () => {
  it.each([
    ['an open line', line(square(0, 0, 1))],
    ['a closed line of two points', line(pts(0, 0, 1, 1), { closed: true })],
    ['an elliptic arc', ellipse({ endAngle: 180 })],
    ['a text', text()],
  ] as [string, Entity][])('polygonOf %s is null', (_name, e) => {
    expect(polygonOf(e)).toBeNull();
  });

  it('a full ellipse becomes a ring of 72 corners, closed by repeating the first', () => {
    const [ring] = polygonOf(ellipse()) as Polygon;
    expect(ring).toHaveLength(73);
    expect(ring[72]).toEqual(ring[0]);
  });

  it('two overlapping 2 m squares unite into one area of 6 m²', () => {
    const r = areas(combine('union', [poly(square(0, 0, 2000)), poly(square(1000, 0, 2000))]));
    expect(r).toHaveLength(1);
    expect(r[0].holes).toEqual([]);
    expect(ringArea(r[0].points)).toBe(6_000_000);
  });

  it.each([
    ['intersection', 0, 0],
    ['union', 2, 0],
  ] as const)('two disjoint squares by %s give %i areas', (op, n, holes) => {
    const r = areas(combine(op, [poly(square(0, 0, 10)), poly(square(20, 0, 10))]));
    expect(r).toHaveLength(n);
    expect(r.flatMap((a) => a.holes)).toHaveLength(holes);
  });

  it('the difference of a large square and a small one inside gives one area with one hole', () => {
    const r = areas(combine('difference', [poly(square(0, 0, 100)), poly(square(40, 40, 10))]));
    expect(r).toHaveLength(1);
    expect(r[0].holes).toHaveLength(1);
    expect(ringArea(r[0].points) - ringArea(r[0].holes[0])).toBe(9900);
  });

  it('no polygons give no areas', () => {
    expect(combine('union', [])).toEqual([]);
  });

  it.each([
    [
      'a ring without pairs',
      [[]] as Polygon,
      'Die Umrisse lassen sich rechnerisch nicht verknüpfen (Input geometry is not a valid Polygon or MultiPolygon)',
    ],
    [
      'a coordinate that is not a number',
      [pts(0, 0, NaN, 1, 1, 1).map((p) => [p.x, p.y])] as Polygon,
      MSG_NOT_FINITE,
    ],
    [
      'an infinite coordinate',
      [pts(0, 0, Infinity, 1, 1, 1).map((p) => [p.x, p.y])] as Polygon,
      MSG_NOT_FINITE,
    ],
  ])('a failing operation on %s gives a message instead of throwing', (_name, broken, msg) => {
    expect(combine('union', [broken, poly(square(0, 0, 1))])).toBe(msg);
  });

  it.each([square(0, 0, 10), [...square(0, 0, 10)].reverse()])(
    'ringArea is 100 in either direction',
    (...p) => {
      expect(ringArea(p)).toBe(100);
    },
  );
});
