// Closed shapes as polygons with holes, and their union, difference and intersection into new areas.

import polygonClipping from 'polygon-clipping';
import type { Pair, Polygon, Ring } from 'polygon-clipping';
import type { Entity, Point } from '@/app/types';
import { ellipsePoints, isClosedEllipse } from './entityGeometry';

export type BooleanOp = 'union' | 'difference' | 'intersection';

export interface CombinedArea {
  /** Outer contour, without a repeated closing point. */
  points: Point[];
  holes: Point[][];
}

export type { Polygon };

export const MSG_NOT_FINITE = 'Eine Fläche hat Koordinaten außerhalb des Zahlenbereichs.';
export const MSG_NOT_COMBINABLE = 'Die Umrisse lassen sich rechnerisch nicht verknüpfen';

const finiteRing = (ring: Ring) => ring.every(([x, y]) => Number.isFinite(x) && Number.isFinite(y));

function toRing(points: readonly Point[]): Ring {
  const ring: Ring = points.map((p): Pair => [p.x, p.y]);
  const first = ring[0];
  const last = ring[ring.length - 1];
  if (first && (first[0] !== last[0] || first[1] !== last[1])) ring.push([first[0], first[1]]);
  return ring;
}

function fromRing(ring: Ring): Point[] {
  return ring.slice(0, -1).map(([x, y]) => ({ x, y }));
}

/** The area a closed shape encloses: outer ring first, then its holes; null for anything else. */
export function polygonOf(e: Entity): Polygon | null {
  if (e.type === 'area' && e.points.length >= 3) return [toRing(e.points), ...(e.holes ?? []).map(toRing)];
  if (e.type === 'line' && e.closed && e.points.length >= 3) return [toRing(e.points)];
  if (e.type === 'ellipse' && isClosedEllipse(e)) {
    const pts = ellipsePoints(e);
    return pts.length > 3 ? [toRing(pts.slice(0, -1))] : null;
  }
  return null;
}

/**
 * "union" unites all polygons, "difference" subtracts all others from the first, "intersection" keeps
 * what they all share. When the boolean operation fails, its message text comes back instead.
 */
export function combine(op: BooleanOp, polygons: readonly Polygon[]): CombinedArea[] | string {
  if (polygons.length === 0) return [];
  // The library lets a coordinate beyond the float range through into its result.
  if (!polygons.every((poly) => poly.every(finiteRing))) return MSG_NOT_FINITE;
  const [first, ...rest] = polygons;
  let result: Polygon[];
  try {
    result = polygonClipping[op](first, ...rest);
  } catch (err) {
    // The library's messages are English; the user reads the German first.
    const raw = (err instanceof Error ? err.message : String(err)).trim();
    return raw ? `${MSG_NOT_COMBINABLE} (${raw})` : MSG_NOT_COMBINABLE;
  }
  return result
    .filter((poly) => poly.length > 0 && poly[0].length >= 4 && poly.every(finiteRing))
    .map((poly) => ({ points: fromRing(poly[0]), holes: poly.slice(1).map(fromRing) }));
}

/** Shoelace area of a ring given without its closing point; always positive. */
export function ringArea(points: readonly Point[]): number {
  const n = points.length;
  let s = 0;
  for (let i = 0; i < n; i++) {
    const a = points[i];
    const b = points[(i + 1) % n];
    s += a.x * b.y - b.x * a.y;
  }
  return Math.abs(s) / 2;
}
