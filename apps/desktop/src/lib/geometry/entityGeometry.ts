// The common geometric face of every entity kind: outline points, bounds, straight segments and the
// hit test. Construction objects take all of it from their drawn parts, so that what is seen is what
// is hit and snapped.

import { isDraft } from 'immer';
import type { Entity, Point, Rect } from '@/app/types';
import { allFinite, DEG, distanceToSegment, isFinitePoint, nz, pointInPolygon } from './basics';
import { MAX_GROUP_DEPTH } from './counts';
import { fachParts, isFach, partPoints } from './fach';

export type Segment = [Point, Point];

export interface WallHit {
  point: Point;
  /** Direction of the axis segment in degrees, (−180, 180]. */
  angle: number;
  thickness: number;
}

type Ellipse = Extract<Entity, { type: 'ellipse' }>;

const EMPTY_RECT: Readonly<Rect> = Object.freeze({ x: 0, y: 0, w: 0, h: 0 });

// ---------------------------------------------------------------------------------------------------
// Ellipses and texts

export function ellipsePoints(e: Ellipse): Point[] {
  let span = Math.min(360, Math.max(-360, e.endAngle - e.startAngle));
  if (Number.isNaN(span)) span = 0;
  const n = Math.max(8, Math.ceil(Math.abs(span) / 5));
  const r = e.rotation * DEG;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  const pts: Point[] = [];
  for (let i = 0; i <= n; i++) {
    const a = (e.startAngle + (span * i) / n) * DEG;
    const x = e.rx * Math.cos(a);
    const y = e.ry * Math.sin(a);
    pts.push({ x: nz(e.center.x + x * cos - y * sin), y: nz(e.center.y + x * sin + y * cos) });
  }
  return allFinite(pts) ? pts : [];
}

export function isClosedEllipse(e: Ellipse): boolean {
  return Math.abs(e.endAngle - e.startAngle) >= 360 - 1e-9;
}

export function textWidth(text: string, size: number): number {
  let longest = 0;
  for (const line of text.split('\n')) longest = Math.max(longest, line.length);
  return longest * size * 0.6;
}

export function textLineCount(text: string): number {
  return text.split('\n').length;
}

function rectCorners(x: number, y: number, w: number, h: number, angle: number, o: Point): Point[] {
  const r = angle * DEG;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  const turn = (qx: number, qy: number): Point => ({
    x: nz(o.x + (qx - o.x) * cos - (qy - o.y) * sin),
    y: nz(o.y + (qx - o.x) * sin + (qy - o.y) * cos),
  });
  return [turn(x, y), turn(x + w, y), turn(x + w, y + h), turn(x, y + h)];
}

/** The four corners of the box a symbol or text occupies, turned with it. */
function boxCorners(e: Entity): Point[] {
  if (e.type === 'symbol') {
    const s = e.size;
    return rectCorners(e.position.x - s / 2, e.position.y - s / 2, s, s, e.rotation, e.position);
  }
  if (e.type === 'text') {
    const p = e.position;
    const h = e.size * 1.2 * textLineCount(e.text);
    return rectCorners(p.x, p.y - e.size, textWidth(e.text, e.size), h, e.rotation ?? 0, p);
  }
  return [];
}

// ---------------------------------------------------------------------------------------------------
// Outline and bounds

function outlineInto(e: Entity, out: Point[], depth: number): void {
  switch (e.type) {
    case 'wall': {
      const t = e.thickness / 2;
      for (const p of e.points) out.push({ x: p.x - t, y: p.y - t }, { x: p.x + t, y: p.y + t });
      return;
    }
    case 'escapeRoute':
    case 'area':
    case 'line':
      out.push(...e.points);
      return;
    case 'symbol':
    case 'text':
      out.push(...boxCorners(e));
      return;
    case 'ellipse':
      out.push(...ellipsePoints(e));
      return;
    case 'group':
      if (depth >= MAX_GROUP_DEPTH) return;
      for (const c of e.children) outlineInto(c, out, depth + 1);
      return;
    case 'underlay': {
      const r = e.rect;
      out.push(
        { x: r.x, y: r.y },
        { x: r.x + r.w, y: r.y },
        { x: r.x + r.w, y: r.y + r.h },
        { x: r.x, y: r.y + r.h },
      );
      return;
    }
    default:
      if (isFach(e)) out.push(...partPoints(fachParts(e)));
  }
}

/** Points whose bounds are the entity's bounds; points that are not finite are left out. */
export function outlinePoints(e: Entity): Point[] {
  const out: Point[] = [];
  outlineInto(e, out, 0);
  return allFinite(out) ? out : out.filter(isFinitePoint);
}

export function boundsOfPoints(points: readonly Point[]): Rect {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const p of points) {
    if (!isFinitePoint(p)) continue;
    if (p.x < x0) x0 = p.x;
    if (p.y < y0) y0 = p.y;
    if (p.x > x1) x1 = p.x;
    if (p.y > y1) y1 = p.y;
  }
  if (x0 > x1) return { ...EMPTY_RECT };
  // Extremes a whole float range apart would give an infinite width.
  return { x: x0, y: y0, w: Math.min(x1 - x0, Number.MAX_VALUE), h: Math.min(y1 - y0, Number.MAX_VALUE) };
}

// Entities are never changed in place, so a cached value never goes stale; keys held weakly vanish
// with their entities. A draft of the editor's update step is the exception: it may still change, so
// its bounds are computed afresh every time.
const boundsCache = new WeakMap<Entity, Rect>();

/** Cached per entity object. The rect is shared between callers: treat it as read-only. */
export function entityBounds(e: Entity): Rect {
  if (isDraft(e)) return boundsOfPoints(outlinePoints(e));
  let r = boundsCache.get(e);
  if (r === undefined) {
    r = boundsOfPoints(outlinePoints(e));
    boundsCache.set(e, r);
  }
  return r;
}

/**
 * `entityBounds`, where the caller already holds them from work it did anyway (computed exactly as
 * here, or null where it does not know them): kept as the cached value, so the spatial index built
 * later need not derive them again.
 */
export function entityBoundsWith(e: Entity, known: Rect | null): Rect {
  if (known === null || isDraft(e)) return entityBounds(e);
  const r = boundsCache.get(e);
  if (r !== undefined) return r;
  boundsCache.set(e, known);
  return known;
}

export function unionBounds(entities: readonly Entity[]): Rect {
  const pts: Point[] = [];
  for (const e of entities) outlineInto(e, pts, 0);
  return boundsOfPoints(pts);
}

/**
 * The frame around entities, from their kept bounds: what `unionBounds` gives up to rounding in the
 * last digit, without working out every outline again, so a frame around 50,000 entities costs a
 * lookup each. Entities without a finite point have no part in it.
 */
export function frameOf(entities: readonly Entity[]): Rect {
  return frameOfEdges(frameEdges(entities));
}

/** Left, top, right and bottom edge of a frame; left beyond right for a frame around nothing. */
export type FrameEdges = readonly [number, number, number, number];

/** The edges of `frameOf`, so that frames of parts can be joined without rounding. */
export function frameEdges(entities: readonly Entity[]): FrameEdges {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const e of entities) {
    const r = entityBounds(e);
    // The empty rect is also what an entity without a finite point gets.
    if (r.x === 0 && r.y === 0 && r.w === 0 && r.h === 0 && outlinePoints(e).length === 0) continue;
    if (r.x < x0) x0 = r.x;
    if (r.y < y0) y0 = r.y;
    if (r.x + r.w > x1) x1 = r.x + r.w;
    if (r.y + r.h > y1) y1 = r.y + r.h;
  }
  return [x0, y0, x1, y1];
}

/** The frame with the edges, as `frameOf` gives it. */
export function frameOfEdges([x0, y0, x1, y1]: FrameEdges): Rect {
  if (x0 > x1) return { ...EMPTY_RECT };
  return { x: x0, y: y0, w: Math.min(x1 - x0, Number.MAX_VALUE), h: Math.min(y1 - y0, Number.MAX_VALUE) };
}

export function rectCenter(r: Rect): Point {
  return { x: r.x + r.w / 2, y: r.y + r.h / 2 };
}

export function rectContains(outer: Rect, inner: Rect): boolean {
  return (
    inner.x >= outer.x &&
    inner.y >= outer.y &&
    inner.x + inner.w <= outer.x + outer.w &&
    inner.y + inner.h <= outer.y + outer.h
  );
}

export function rectsIntersect(a: Rect, b: Rect): boolean {
  return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

export function rectFromPoints(p: Point, q: Point): Rect {
  return { x: Math.min(p.x, q.x), y: Math.min(p.y, q.y), w: Math.abs(p.x - q.x), h: Math.abs(p.y - q.y) };
}

// ---------------------------------------------------------------------------------------------------
// Segments

/** The segments of a chain; a closed chain adds its closing segment only when it has more than two points. */
export function chainSegments(points: readonly Point[], closed: boolean, out: Segment[] = []): Segment[] {
  for (let i = 1; i < points.length; i++) out.push([points[i - 1], points[i]]);
  if (closed && points.length > 2) out.push([points[points.length - 1], points[0]]);
  return out;
}

function segmentsInto(e: Entity, out: Segment[], depth: number): void {
  switch (e.type) {
    case 'wall':
    case 'escapeRoute':
      chainSegments(e.points, false, out);
      return;
    case 'line':
      chainSegments(e.points, e.closed, out);
      return;
    case 'area':
      chainSegments(e.points, true, out);
      for (const h of e.holes ?? []) chainSegments(h, true, out);
      return;
    case 'ellipse':
      chainSegments(ellipsePoints(e), false, out);
      return;
    case 'group':
      if (depth >= MAX_GROUP_DEPTH) return;
      for (const c of e.children) segmentsInto(c, out, depth + 1);
      return;
    default:
      if (isFach(e)) {
        for (const part of fachParts(e))
          if (part.kind === 'poly') chainSegments(part.points, part.closed, out);
      }
  }
}

export function segmentsOf(e: Entity): Segment[] {
  const out: Segment[] = [];
  segmentsInto(e, out, 0);
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Hit test

function nearChain(points: readonly Point[], closed: boolean, p: Point, reach: number): boolean {
  const n = points.length;
  for (let i = 1; i < n; i++) if (distanceToSegment(p, points[i - 1], points[i]) <= reach) return true;
  return closed && n > 2 && distanceToSegment(p, points[n - 1], points[0]) <= reach;
}

function hits(e: Entity, p: Point, tol: number, depth: number): boolean {
  switch (e.type) {
    case 'wall':
      return e.points.length > 1 && nearChain(e.points, false, p, tol + e.thickness / 2);
    case 'escapeRoute':
      return e.points.length > 1 && nearChain(e.points, false, p, tol);
    case 'area': {
      const holes = e.holes ?? [];
      if (pointInPolygon(p, e.points) && !holes.some((h) => pointInPolygon(p, h))) return true;
      if (e.points.length > 1 && nearChain(e.points, true, p, tol)) return true;
      return holes.some((h) => h.length > 1 && nearChain(h, true, p, tol));
    }
    case 'line':
      if (e.fill && e.closed && pointInPolygon(p, e.points)) return true;
      return e.points.length > 1 && nearChain(e.points, e.closed, p, tol);
    case 'ellipse': {
      const pts = ellipsePoints(e);
      if (e.fill && isClosedEllipse(e) && pointInPolygon(p, pts)) return true;
      return pts.length > 1 && nearChain(pts, false, p, tol);
    }
    case 'symbol':
    case 'text': {
      const box = boxCorners(e);
      return pointInPolygon(p, box) || nearChain(box, true, p, tol);
    }
    case 'group':
      if (depth >= MAX_GROUP_DEPTH) return false;
      return e.children.some((c) => hits(c, p, tol, depth + 1));
    case 'underlay': {
      const r = e.rect;
      return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
    }
    default:
      if (!isFach(e)) return false;
      for (const part of fachParts(e)) {
        if (part.kind === 'text') continue;
        if ((part.kind === 'mask' || part.closed) && pointInPolygon(p, part.points)) return true;
        if (part.kind === 'poly' && part.points.length > 1 && nearChain(part.points, part.closed, p, tol))
          return true;
      }
      return false;
  }
}

/** Whether p lies on or in e; tol in world mm. */
export function hitsEntity(e: Entity, p: Point, tol: number): boolean {
  // Everything that can be hit lies within the cached bounds widened by tol, so a miss by the bounds
  // settles most calls of a pointer move without decomposing anything.
  const r = entityBounds(e);
  const m = tol > 0 ? tol : 0;
  if (p.x < r.x - m || p.x > r.x + r.w + m || p.y < r.y - m || p.y > r.y + r.h + m) return false;
  return hits(e, p, tol, 0);
}

// ---------------------------------------------------------------------------------------------------
// Nearest wall

interface WallCandidate extends WallHit {
  distance: number;
}

function offerChain(
  points: readonly Point[],
  closed: boolean,
  thickness: number,
  p: Point,
  tol: number,
  best: WallCandidate | null,
): WallCandidate | null {
  for (const [a, b] of chainSegments(points, closed)) {
    const d = distanceToSegment(p, a, b);
    if (d > tol + thickness / 2 || (best !== null && best.distance <= d)) continue;
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const len2 = dx * dx + dy * dy;
    if (len2 === 0) continue;
    const t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    if (!(t >= 0 && t <= 1)) continue;
    const point = { x: a.x + t * dx, y: a.y + t * dy };
    const angle = Math.atan2(dy, dx) / DEG;
    if (!isFinitePoint(point) || !Number.isFinite(angle)) continue;
    best = { point, angle, thickness, distance: d };
  }
  return best;
}

function searchWalls(
  entities: readonly Entity[],
  p: Point,
  tol: number,
  defaultThickness: number,
  depth: number,
): WallCandidate | null {
  let best: WallCandidate | null = null;
  for (const e of entities) {
    if (e.type === 'wall') best = offerChain(e.points, false, e.thickness, p, tol, best);
    else if (e.type === 'line') best = offerChain(e.points, e.closed, defaultThickness, p, tol, best);
    else if (e.type === 'group' && depth < MAX_GROUP_DEPTH) {
      const inner = searchWalls(e.children, p, tol, defaultThickness, depth + 1);
      if (inner !== null) {
        const d = Math.hypot(inner.point.x - p.x, inner.point.y - p.y);
        if (best === null || d < best.distance) best = { ...inner, distance: d };
      }
    }
  }
  return best;
}

export function nearestWall(
  entities: readonly Entity[],
  p: Point,
  tol: number,
  defaultThickness = 240,
): WallHit | null {
  const best = searchWalls(entities, p, tol, defaultThickness, 0);
  return best === null ? null : { point: best.point, angle: best.angle, thickness: best.thickness };
}
