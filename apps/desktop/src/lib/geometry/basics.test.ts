import { describe, expect, it } from 'vitest';
import { distance, distanceToSegment, pointInPolygon } from './basics';
import { pt, pts } from './testing';

describe('plane helpers', () => {
  it.each([
    [pt(3, 4), pt(0, 0), pt(0, 0), 5],
    [pt(15, 0), pt(0, 0), pt(10, 0), 5],
    [pt(5, 2), pt(0, 0), pt(10, 0), 2],
  ])('distanceToSegment %o', (p, a, b, d) => {
    expect(distanceToSegment(p, a, b)).toBeCloseTo(d);
  });

  it('distance does not overflow on large coordinates', () => {
    expect(distance(pt(0, 0), pt(3e200, 4e200))).toBeCloseTo(5e200, -190);
  });

  const square = pts(0, 0, 10, 0, 10, 10, 0, 10);
  it.each([
    [[], pt(0, 0), false],
    [pts(1, 1), pt(1, 1), false],
    [square, pt(5, 5), true],
    [square, pt(15, 5), false],
  ])('pointInPolygon %#', (poly, p, inside) => {
    expect(pointInPolygon(p, poly)).toBe(inside);
  });
});
