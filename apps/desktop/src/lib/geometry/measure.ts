// Lengths, perimeters and areas of point sequences and entities, and their German texts in metres.

import type { Entity, Point } from '@/app/types';
import { ellipsePoints, isClosedEllipse } from './entityGeometry';
import { formatGerman } from './numberFormat';

export interface MeasureResult {
  kind: 'length' | 'area';
  /** Total length or perimeter, mm. */
  length: number;
  /** mm²; 0 for a length. */
  area: number;
  segments: number;
}

export function polylineLength(points: readonly Point[], closed = false): number {
  let sum = 0;
  for (let i = 1; i < points.length; i++)
    sum += Math.hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  if (closed && points.length > 2) {
    const a = points[points.length - 1];
    sum += Math.hypot(points[0].x - a.x, points[0].y - a.y);
  }
  return sum;
}

/** Shoelace formula; never negative, whatever the winding. */
export function polygonArea(points: readonly Point[]): number {
  const n = points.length;
  if (n < 3) return 0;
  let s = 0;
  for (let i = 0; i < n; i++) {
    const a = points[i];
    const b = points[(i + 1) % n];
    s += a.x * b.y - b.x * a.y;
  }
  return Math.abs(s) / 2;
}

export function entityLength(e: Entity): number {
  switch (e.type) {
    case 'wall':
    case 'escapeRoute':
      return polylineLength(e.points);
    case 'line':
      return polylineLength(e.points, e.closed);
    case 'area':
      return polylineLength(e.points, true);
    case 'ellipse':
      return polylineLength(ellipsePoints(e));
    case 'stair':
      return Math.hypot(e.end.x - e.start.x, e.end.y - e.start.y);
    default:
      return 0;
  }
}

export function entityArea(e: Entity): number {
  switch (e.type) {
    case 'area': {
      let a = polygonArea(e.points);
      for (const h of e.holes ?? []) a -= polygonArea(h);
      return Math.max(0, a);
    }
    case 'line':
      return e.closed ? polygonArea(e.points) : 0;
    case 'ellipse':
      return isClosedEllipse(e) ? Math.PI * e.rx * e.ry : 0;
    default:
      return 0;
  }
}

export function measurePoints(kind: 'length' | 'area', points: readonly Point[]): MeasureResult {
  if (kind === 'length') {
    return { kind, length: polylineLength(points), area: 0, segments: Math.max(0, points.length - 1) };
  }
  return { kind, length: polylineLength(points, true), area: polygonArea(points), segments: points.length };
}

export function fmtM(mm: number, digits = 2): string {
  return formatGerman(mm / 1000, digits, digits);
}

export function fmtM2(mm2: number, digits = 2): string {
  return formatGerman(mm2 / 1_000_000, digits, digits);
}
