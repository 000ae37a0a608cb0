import { describe, expect, it } from 'vitest';
import type { Entity, Guide, Page } from '@/app/types';
import { guideEnds, guideEntities, guideReach, guideThrough, nearestGuide } from './guides';
import { entityArea, entityLength, fmtM, fmtM2, measurePoints, polygonArea } from './measure';
import { niceStep, rulerLabel, rulerTicks } from './rulerTicks';
import { area, ellipse, line, pt, pts, stair } from './testing';

const page = (guides?: Guide[]): Page =>
  ({
    setup: {
      format: 'A3',
      orientation: 'landscape',
      margins: { top: 10, right: 10, bottom: 10, left: 10 },
      scale: { ratio: 100 },
      units: { length: 'm', angle: 'deg' },
    },
    ...(guides ? { guides } : {}),
  }) as Page;

describe('guides', () => {
  it('reaches three sheet diagonals: A3 landscape at 1:100 about 154 320 mm', () => {
    expect(guideReach(page())).toBeCloseTo(Math.hypot(420, 297) * 100 * 3, 6);
    expect(guideReach(page())).toBeCloseTo(154320, -1);
  });

  it.each([
    ['angle 90 keeps x exactly', 90, (e: [{ x: number }, { x: number }]) => [e[0].x, e[1].x], [12.3, 12.3]],
    ['angle 180 keeps y exactly', 180, (e: [{ y: number }, { y: number }]) => [e[0].y, e[1].y], [45.6, 45.6]],
  ])('%s', (_name, angle, pick, expected) => {
    expect(pick(guideEnds({ id: 'g', point: pt(12.3, 45.6), angle }, 1000))).toEqual(expected);
  });

  it('stand in as long line entities with prefixed ids', () => {
    const [e] = guideEntities(page([{ id: 'x', point: pt(0, 0), angle: 0 }]));
    expect(e).toMatchObject({ type: 'line', id: 'guide:x', closed: false, stroke: '#0ea5e9', width: 0 });
  });

  it('a page without guides gives no entities and no nearest guide', () => {
    expect(guideEntities(page())).toEqual([]);
    expect(nearestGuide(page(), pt(0, 0), 1e9)).toBeNull();
  });

  it('guideThrough of two points less than 0.000001 mm apart gives nothing', () => {
    expect(guideThrough(pt(0, 0), pt(5e-7, 0), 'g')).toBeNull();
    expect(guideThrough(pt(0, 0), pt(-1, 0), 'g')).toEqual({ id: 'g', point: pt(0, 0), angle: 180 });
  });

  it('nearestGuide takes the least distance within tol; the earlier guide on a tie', () => {
    const gs = [
      { id: 'a', point: pt(0, 10), angle: 0 },
      { id: 'b', point: pt(0, -10), angle: 0 },
      { id: 'c', point: pt(3, 0), angle: 90 },
    ];
    expect(nearestGuide(page(gs), pt(0, 0), 20)?.id).toBe('c');
    expect(nearestGuide(page(gs.slice(0, 2)), pt(0, 0), 20)?.id).toBe('a');
    expect(nearestGuide(page(gs), pt(0, 0), 2)).toBeNull();
  });

  it('a crafted scale ratio keeps the ends finite', () => {
    const p = page([{ id: 'a', point: pt(0, 0), angle: 30 }]);
    p.setup.scale.ratio = 1e308;
    const [e] = guideEntities(p) as Extract<Entity, { type: 'line' }>[];
    expect(e.points.every((q) => Number.isFinite(q.x) && Number.isFinite(q.y))).toBe(true);
  });
});

describe('measurement', () => {
  const unit = pts(0, 0, 1, 0, 1, 1, 0, 1);
  it('the unit square has area 1 whatever the winding', () => {
    expect(polygonArea(unit)).toBe(1);
    expect(polygonArea([...unit].reverse())).toBe(1);
  });

  it.each([
    ['an area whose holes exceed its outer ring', area(unit, { holes: [pts(0, 0, 5, 0, 5, 5, 0, 5)] }), 0, 4],
    ['an open arc', ellipse({ rx: 10, ry: 10, endAngle: 90 }), 0, 15.7],
    ['an open line', line(pts(0, 0, 10, 0, 10, 10)), 0, 20],
    ['a closed line', line(pts(0, 0, 10, 0, 10, 10), { closed: true }), 50, 20 + Math.hypot(10, 10)],
    ['a full circle', ellipse({ rx: 10, ry: 10 }), Math.PI * 100, 62.8],
    ['a stair', stair({ start: pt(0, 0), end: pt(3, 4) }), 0, 5],
  ] as [string, Entity, number, number][])('%s: area %d, length %d', (_name, e, a, l) => {
    expect(entityArea(e)).toBeCloseTo(a, 6);
    expect(entityLength(e)).toBeCloseTo(l, 1);
  });

  it.each([
    ['length', pts(5, 5), { length: 0, area: 0, segments: 0 }],
    ['area', pts(0, 0, 3, 0, 3, 4), { length: 12, area: 6, segments: 3 }],
  ] as const)('measurePoints %s', (kind, p, r) => {
    expect(measurePoints(kind, p)).toEqual({ kind, ...r });
  });

  it.each([
    [fmtM(1234567), '1.234,57'],
    [fmtM2(2500000), '2,50'],
    [fmtM(1234500), '1.234,50'],
    [fmtM(1500, 0), '2'],
    [fmtM(-1, 2), '0,00'],
  ])('%s is %s', (got, want) => {
    expect(got).toBe(want);
  });
});

describe('ruler ticks', () => {
  it.each([
    [0.5, 200],
    [1, 100],
    [0, 1000],
    [NaN, 1000],
    [1e-320, 1000],
    [3, 50],
  ])('niceStep(%d) = %d', (px, step) => {
    expect(niceStep(px)).toBe(step);
  });

  it('ticks every tenth of the step, the multiples of the step being major', () => {
    const ticks = rulerTicks(0, 200, 1, (v) => v * 2);
    expect(ticks).toHaveLength(21);
    expect(ticks.filter((t) => t.major).map((t) => t.value)).toEqual([0, 100, 200]);
    expect(ticks[3]).toEqual({ pos: 60, value: 30, major: false });
  });

  it('a range that would need more than 5000 ticks gives none', () => {
    expect(rulerTicks(0, 50001, 1, (v) => v)).toEqual([]);
    expect(rulerTicks(0, 50000, 1, (v) => v)).toHaveLength(5001);
  });

  it.each([
    [1500, 1000, 100, '1,5'],
    [2000, 1000, 1000, '2'],
    [-0.0000000001, 1, 1, '0'],
    [1.23456789, 1, 0.00001, '1,2346'],
    [12345000, 1000, 1000, '12345'],
  ])('rulerLabel(%d, %d, %d) = %s', (v, unit, step, s) => {
    expect(rulerLabel(v, unit, step)).toBe(s);
  });
});
