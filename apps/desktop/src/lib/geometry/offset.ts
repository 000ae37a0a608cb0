// Parallel copies: a polyline moved sideways with mitred corners, bevelled where a mitre would reach
// too far, and the copy of an entity built on it.

import type { Entity, Point } from '@/app/types';
import { allFinite } from './basics';

const REPEAT = 1e-9;
const PARALLEL = 1e-12;
const MITRE_LIMIT = 4;

function withoutRepeats(points: readonly Point[], closed: boolean): Point[] {
  const out: Point[] = [];
  for (const p of points) {
    const last = out[out.length - 1];
    if (!last || Math.hypot(p.x - last.x, p.y - last.y) > REPEAT) out.push({ x: p.x, y: p.y });
  }
  if (closed && out.length > 2) {
    const a = out[0];
    const z = out[out.length - 1];
    if (Math.hypot(z.x - a.x, z.y - a.y) <= REPEAT) out.pop();
  }
  return out;
}

type Moved = [Point, Point];

function join(s1: Moved, s2: Moved, corner: Point, dist: number, out: Point[]): void {
  const [a1, b1] = s1;
  const [a2, b2] = s2;
  const d1x = b1.x - a1.x;
  const d1y = b1.y - a1.y;
  const d2x = b2.x - a2.x;
  const d2y = b2.y - a2.y;
  const d = d1x * d2y - d1y * d2x;
  if (Math.abs(d) < PARALLEL) {
    out.push(b1);
    return;
  }
  const t = ((a2.x - a1.x) * d2y - (a2.y - a1.y) * d2x) / d;
  const x = { x: a1.x + t * d1x, y: a1.y + t * d1y };
  if (Math.hypot(x.x - corner.x, x.y - corner.y) > MITRE_LIMIT * Math.abs(dist)) out.push(b1, a2);
  else out.push(x);
}

function offsetPoints(points: readonly Point[], dist: number, closed: boolean): Point[] | null {
  const pts = withoutRepeats(points, closed);
  const n = pts.length;
  if (n < 2 || dist === 0) return pts;
  const count = closed ? n : n - 1;
  const moved: Moved[] = [];
  for (let i = 0; i < count; i++) {
    const a = pts[i];
    const b = pts[(i + 1) % n];
    const len = Math.hypot(b.x - a.x, b.y - a.y);
    const vx = (-(b.y - a.y) / len) * dist;
    const vy = ((b.x - a.x) / len) * dist;
    moved.push([
      { x: a.x + vx, y: a.y + vy },
      { x: b.x + vx, y: b.y + vy },
    ]);
  }
  const out: Point[] = [];
  if (closed) {
    for (let i = 1; i < n; i++) join(moved[i - 1], moved[i], pts[i], dist, out);
    join(moved[n - 1], moved[0], pts[0], dist, out);
    out.unshift(out.pop() as Point);
  } else {
    out.push(moved[0][0]);
    for (let i = 1; i < count; i++) join(moved[i - 1], moved[i], pts[i], dist, out);
    out.push(moved[count - 1][1]);
  }
  return allFinite(out) ? out.map((p) => ({ x: p.x + 0, y: p.y + 0 })) : null;
}

/**
 * The polyline moved by dist to the right of its drawing direction (negative: to the left). A
 * distance that would carry it beyond the float range leaves the points where they are.
 */
export function offsetPolyline(points: readonly Point[], dist: number, closed: boolean): Point[] {
  return offsetPoints(points, dist, closed) ?? withoutRepeats(points, closed);
}

/** A copy at distance dist with a fresh id, or null for a type without one or an empty copy. */
export function parallelOf(e: Entity, dist: number, newId: () => string): Entity | null {
  switch (e.type) {
    case 'wall':
    case 'escapeRoute':
    case 'line':
    case 'area': {
      const closed = e.type === 'area' || (e.type === 'line' && e.closed);
      const points = offsetPoints(e.points, dist, closed);
      if (points === null || points.length === 0) return null;
      if (e.type === 'area') {
        const copy = { ...e, id: newId(), points };
        delete copy.holes;
        return copy;
      }
      return { ...e, id: newId(), points };
    }
    case 'ellipse': {
      const rx = e.rx + dist;
      const ry = e.ry + dist;
      if (!(rx > 0 && ry > 0) || !Number.isFinite(rx) || !Number.isFinite(ry)) return null;
      return { ...e, id: newId(), rx, ry };
    }
    default:
      return null;
  }
}
