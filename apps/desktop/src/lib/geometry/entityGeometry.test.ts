import { describe, expect, it } from 'vitest';
import { produce } from 'immer';
import type { Entity } from '@/app/types';
import {
  boundsOfPoints,
  ellipsePoints,
  entityBounds,
  hitsEntity,
  isClosedEllipse,
  nearestWall,
  rectContains,
  rectsIntersect,
  segmentsOf,
  textLineCount,
  textWidth,
  unionBounds,
  frameOf,
} from './entityGeometry';
import { area, ellipse, group, line, pt, pts, text, underlay, wall } from './testing';

describe('ellipses and texts', () => {
  it.each([
    ['an arc of 10°', 0, 10, 9],
    ['an arc of 100°', 0, 100, 21],
    ['a full ellipse', 0, 360, 73],
    ['a span beyond 360° is clamped', -90, 500, 73],
  ])('%s has %i points', (_name, startAngle, endAngle, n) => {
    expect(ellipsePoints(ellipse({ startAngle, endAngle }))).toHaveLength(n);
  });

  it('a full ellipse closes on its first point; an arc to 359.9999999995° counts as closed', () => {
    const p = ellipsePoints(ellipse({ center: pt(5, 5), rx: 20, ry: 10, rotation: 30 }));
    expect(p[72].x).toBeCloseTo(p[0].x, 9);
    expect(p[72].y).toBeCloseTo(p[0].y, 9);
    expect(isClosedEllipse(ellipse({ endAngle: 359.9999999995 }))).toBe(true);
    expect(isClosedEllipse(ellipse({ endAngle: 359.99 }))).toBe(false);
  });

  it.each([
    ['ab\ncdef', 10, 24, 2],
    ['ab', 10, 12, 1],
  ])('text %j at size %d: width %d, %d lines', (t, size, w, n) => {
    expect(textWidth(t, size)).toBe(w);
    expect(textLineCount(t)).toBe(n);
  });
});

describe('bounds', () => {
  it.each([
    ['a single-line text of size 10', text(), { x: 0, y: -10, w: 12, h: 12 }],
    ['a wall of thickness 240', wall(pts(0, 0, 1000, 0), 240), { x: -120, y: -120, w: 1240, h: 240 }],
    ['an underlay', underlay({ rect: { x: 5, y: 6, w: 7, h: 8 } }), { x: 5, y: 6, w: 7, h: 8 }],
    [
      'a group of two lines',
      group([line(pts(0, 0, 10, 0)), line(pts(-5, 3, 0, 7))]),
      { x: -5, y: 0, w: 15, h: 7 },
    ],
    ['an empty group', group([]), { x: 0, y: 0, w: 0, h: 0 }],
  ] as [string, Entity, object][])('%s', (_name, e, r) => {
    expect(entityBounds(e)).toEqual(r);
  });

  it('caches per object: the same entity gives the same rect, an equal copy a new one', () => {
    const l = line(pts(0, 0, 10, 10));
    expect(entityBounds(l)).toBe(entityBounds(l));
    expect(entityBounds({ ...l })).not.toBe(entityBounds(l));
  });

  it('frames entities as their outlines do, leaving out those without a finite point', () => {
    const list: Entity[] = [
      line(pts(0.1, 0.7, 10.3, 3.3)),
      { ...line(pts(-4.2, NaN, 2, 2)) },
      group([]),
      { type: 'wall', id: 'w', points: pts(100.1, 50.05, 130.7, 50.05), thickness: 240 } as Entity,
    ];
    for (const n of [1, 2, 3, 4]) {
      const want = unionBounds(list.slice(0, n));
      const got = frameOf(list.slice(0, n));
      for (const k of ['x', 'y', 'w', 'h'] as const) expect(got[k]).toBeCloseTo(want[k], 9);
    }
    expect(frameOf([group([])])).toEqual({ x: 0, y: 0, w: 0, h: 0 });
  });

  it('no points and no entities give the empty rect; points that are not finite are left out', () => {
    expect(boundsOfPoints([])).toEqual({ x: 0, y: 0, w: 0, h: 0 });
    expect(unionBounds([])).toEqual({ x: 0, y: 0, w: 0, h: 0 });
    expect(boundsOfPoints([pt(1, 2), pt(NaN, 5), pt(3, Infinity)])).toEqual({ x: 1, y: 2, w: 0, h: 0 });
    expect(boundsOfPoints([pt(-1.7e308, 0), pt(1.7e308, 0)]).w).toBe(Number.MAX_VALUE);
  });

  it.each([
    ['sharing an edge', { x: 0, y: 0, w: 10, h: 10 }, { x: 10, y: 0, w: 5, h: 5 }, true],
    ['apart', { x: 0, y: 0, w: 10, h: 10 }, { x: 10.1, y: 0, w: 5, h: 5 }, false],
  ])('rectsIntersect %s', (_name, a, b, hit) => {
    expect(rectsIntersect(a, b)).toBe(hit);
  });

  it('a rect contains itself', () => {
    const r = { x: 1, y: 2, w: 3, h: 4 };
    expect(rectContains(r, r)).toBe(true);
  });
});

describe('segments', () => {
  it.each([
    ['a closed line of two points', line(pts(0, 0, 10, 0), { closed: true }), 1],
    ['a closed line of three points', line(pts(0, 0, 10, 0, 10, 10), { closed: true }), 3],
    ['an area with a hole', area(pts(0, 0, 10, 0, 10, 10), { holes: [pts(1, 1, 2, 1, 2, 2, 1, 2)] }), 7],
    ['a full ellipse', ellipse(), 72],
    ['a text', text(), 0],
  ] as [string, Entity, number][])('%s has %i', (_name, e, n) => {
    expect(segmentsOf(e)).toHaveLength(n);
  });
});

describe('hitsEntity', () => {
  const square = pts(0, 0, 100, 0, 100, 100, 0, 100);
  const inside = pt(50, 50);
  const onEdge = pt(50, 1);
  it.each([
    ['filled open line, inside', line(square, { fill: '#ff0000' }), inside, false],
    ['filled open line, near a segment', line(square, { fill: '#ff0000' }), onEdge, true],
    ['unfilled closed line, inside', line(square, { closed: true }), inside, false],
    ['unfilled closed line, near the closing segment', line(square, { closed: true }), pt(1, 50), true],
    ['filled closed line, inside', line(square, { closed: true, fill: '#ff0000' }), inside, true],
    ['area, inside its hole', area(square, { holes: [pts(40, 40, 60, 40, 60, 60, 40, 60)] }), inside, false],
    [
      'area, near its hole edge',
      area(square, { holes: [pts(40, 40, 60, 40, 60, 60, 40, 60)] }),
      pt(50, 41),
      true,
    ],
    ['area, inside', area(square), inside, true],
    ['wall, within tol plus half its thickness', wall(pts(0, 0, 100, 0), 20), pt(50, 11.5), true],
    ['wall, beyond', wall(pts(0, 0, 100, 0), 20), pt(50, 12.5), false],
    ['underlay, edge from outside', underlay(), pt(100.01, 10), false],
    ['underlay, on its edge', underlay(), pt(100, 10), true],
    ['text, inside its box', text({ text: 'abcd', size: 10 }), pt(20, -5), true],
    ['group, through a child', group([line(pts(0, 0, 10, 0))]), pt(5, 1), true],
    ['filled full ellipse, centre', ellipse({ fill: '#00ff00' }), pt(0, 0), true],
    ['unfilled ellipse, centre', ellipse(), pt(0, 0), false],
  ] as [string, Entity, { x: number; y: number }, boolean][])('%s', (_name, e, p, hit) => {
    expect(hitsEntity(e, p, 2)).toBe(hit);
  });
});

describe('nearestWall', () => {
  it('gives a plain line the default thickness 240 unless another is given', () => {
    const l = line(pts(0, 0, 1000, 0));
    expect(nearestWall([l], pt(500, 30), 50)).toEqual({ point: pt(500, 0), angle: 0, thickness: 240 });
    expect(nearestWall([l], pt(500, 30), 50, 175)?.thickness).toBe(175);
  });

  it('gives nothing when the foot falls beyond the only segment, even within reach', () => {
    expect(nearestWall([wall(pts(0, 0, 1000, 0), 240)], pt(1010, 0), 50)).toBeNull();
  });

  it('a hit inside a group loses against an earlier hit at the same distance', () => {
    const outside = wall(pts(0, 0, 1000, 0), 240, { id: 'a' });
    const inner = group([wall(pts(0, 100, 1000, 100), 300, { id: 'b' })]);
    expect(nearestWall([outside, inner], pt(500, 50), 100)?.thickness).toBe(240);
    expect(nearestWall([inner, outside], pt(500, 50), 100)?.thickness).toBe(300);
  });

  it('takes the axis direction of the segment', () => {
    expect(nearestWall([wall(pts(0, 0, 0, -1000))], pt(10, -500), 50)?.angle).toBe(-90);
  });
});

describe('bounds of drafts', () => {
  it('are never cached: a draft changed after a first look gives its new bounds', () => {
    const l = line(pts(0, 0, 10, 10));
    const seen: object[] = [];
    const next = produce({ list: [l] }, (d) => {
      const draft = d.list[0] as typeof l;
      seen.push(entityBounds(draft));
      draft.points = pts(0, 0, 50, 50);
      seen.push(entityBounds(draft));
    });
    expect(seen).toEqual([
      { x: 0, y: 0, w: 10, h: 10 },
      { x: 0, y: 0, w: 50, h: 50 },
    ]);
    expect(entityBounds(next.list[0])).toEqual({ x: 0, y: 0, w: 50, h: 50 });
  });
});
