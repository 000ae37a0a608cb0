// Parallel copies: a polyline moved sideways with mitred corners, bevelled where a mitre would reach
// too far, and the copy of an entity built on it. A copy moved further than a shape is wide comes out
// with sides running backwards (a turned-over loop); such a copy is refused rather than drawn.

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

/** Pushes the join's points; returns where the first side now ends and the second one begins. */
function join(s1: Moved, s2: Moved, corner: Point, dist: number, out: Point[]): Moved {
  const [a1, b1] = s1;
  const [a2, b2] = s2;
  const d1x = b1.x - a1.x;
  const d1y = b1.y - a1.y;
  const d2x = b2.x - a2.x;
  const d2y = b2.y - a2.y;
  const d = d1x * d2y - d1y * d2x;
  if (Math.abs(d) < PARALLEL) {
    out.push(b1);
    return [b1, b1];
  }
  const t = ((a2.x - a1.x) * d2y - (a2.y - a1.y) * d2x) / d;
  const x = { x: a1.x + t * d1x, y: a1.y + t * d1y };
  if (Math.hypot(x.x - corner.x, x.y - corner.y) > MITRE_LIMIT * Math.abs(dist)) {
    out.push(b1, a2);
    return [b1, a2];
  }
  out.push(x);
  return [x, x];
}

interface Offset {
  points: Point[];
  /** Per input side: that side's input ends and where its copy now runs between its joins. */
  sides: { from: Moved; to: Moved }[];
}

function offsetPoints(points: readonly Point[], dist: number, closed: boolean): Offset | null {
  const pts = withoutRepeats(points, closed);
  const n = pts.length;
  if (n < 2 || dist === 0) return { points: pts, sides: [] };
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
  const starts: Point[] = moved.map((m) => m[0]);
  const ends: Point[] = moved.map((m) => m[1]);
  const joinAt = (i: number, j: number, corner: Point) => {
    [ends[i], starts[j]] = join(moved[i], moved[j], corner, dist, out);
  };
  if (closed) {
    for (let i = 1; i < n; i++) joinAt(i - 1, i, pts[i]);
    joinAt(n - 1, 0, pts[0]);
    out.unshift(out.pop() as Point);
  } else {
    out.push(moved[0][0]);
    for (let i = 1; i < count; i++) joinAt(i - 1, i, pts[i]);
    out.push(moved[count - 1][1]);
  }
  if (!allFinite(out)) return null;
  return {
    points: out.map((p) => ({ x: p.x + 0, y: p.y + 0 })),
    sides: moved.map((_, i) => ({ from: [pts[i], pts[(i + 1) % n]], to: [starts[i], ends[i]] })),
  };
}

/**
 * Whether some side of the copy has shrunk to nothing or runs against its input side: the joins of
 * its neighbours have crossed over it, so the copy folds back over itself there. The slack is
 * relative to the side's length, since the joins carry rounding of the order of the coordinates.
 */
function foldsOver(sides: Offset['sides']): boolean {
  return sides.some(({ from: [a, b], to: [p, q] }) => {
    const ux = b.x - a.x;
    const uy = b.y - a.y;
    return (q.x - p.x) * ux + (q.y - p.y) * uy <= 1e-9 * (ux * ux + uy * uy);
  });
}

/** Twice the signed area of a ring (shoelace); its sign gives the drawing direction. */
function signedArea2(points: readonly Point[]): number {
  let sum = 0;
  for (let i = 0; i < points.length; i++) {
    const p = points[i];
    const q = points[(i + 1) % points.length];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum;
}

/**
 * The polyline moved by dist to the right of its drawing direction (negative: to the left). A
 * distance that would carry it beyond the float range leaves the points where they are.
 */
export function offsetPolyline(points: readonly Point[], dist: number, closed: boolean): Point[] {
  return offsetPoints(points, dist, closed)?.points ?? withoutRepeats(points, closed);
}

/**
 * The points of a parallel copy, or null when there is none: the copy would be empty, beyond the
 * float range, fold back over itself anywhere, or, for a closed shape, enclose nothing or run the
 * other way round than the shape (an inward copy of a shape narrower than twice the distance).
 */
function parallelPoints(points: readonly Point[], dist: number, closed: boolean): Point[] | null {
  const r = offsetPoints(points, dist, closed);
  if (r === null || r.points.length === 0 || foldsOver(r.sides)) return null;
  if (closed && r.points.length > 2) {
    const before = signedArea2(withoutRepeats(points, true));
    const after = signedArea2(r.points);
    if (before !== 0 && !(Math.sign(after) === Math.sign(before))) return null;
  }
  return r.points;
}

/**
 * A copy at distance dist with a fresh id, or null for a type without one or when the copy would be
 * empty or turned inside out.
 */
export function parallelOf(e: Entity, dist: number, newId: () => string): Entity | null {
  switch (e.type) {
    case 'wall':
    case 'escapeRoute':
    case 'line':
    case 'area': {
      const closed = e.type === 'area' || (e.type === 'line' && e.closed);
      const points = parallelPoints(e.points, dist, closed);
      if (points === null) return null;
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
