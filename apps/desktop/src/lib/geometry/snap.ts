// Object snap: the distinguished points of entities near the cursor and the one that wins, and the
// typed coordinates of the input line.

import { isDraft } from 'immer';
import type { Entity, Point, Rect } from '@/app/types';
import { distance, distanceToSegment, isFinitePoint } from './basics';
import { MAX_GROUP_DEPTH } from './counts';
import {
  chainSegments,
  ellipsePoints,
  entityBounds,
  isClosedEllipse,
  rectsIntersect,
  segmentsOf,
  type Segment,
} from './entityGeometry';
import { fireGridSize } from './fach';

export type SnapKind =
  'end' | 'mid' | 'center' | 'quadrant' | 'intersection' | 'perpendicular' | 'insert' | 'grid';

export interface Snap {
  point: Point;
  kind: SnapKind;
}

export const SNAP_LABEL: Readonly<Record<SnapKind, string>> = {
  end: 'Endpunkt',
  mid: 'Mittelpunkt',
  center: 'Mittelpunkt (Kreis)',
  quadrant: 'Quadrantenpunkt',
  intersection: 'Schnittpunkt',
  perpendicular: 'Lotpunkt',
  insert: 'Einfügepunkt',
  grid: 'Raster',
};

const PRIORITY: Readonly<Record<SnapKind, number>> = {
  end: 0,
  intersection: 1,
  center: 2,
  quadrant: 2,
  insert: 2,
  mid: 3,
  perpendicular: 4,
  grid: 9,
};

/** Above this many near segments the pairwise intersections would cost too much per pointer move. */
const MAX_INTERSECTION_SEGMENTS = 200;

// ---------------------------------------------------------------------------------------------------
// Snap points

function chainSnaps(points: readonly Point[], closed: boolean, out: Snap[]): void {
  for (const p of points) out.push({ point: p, kind: 'end' });
  for (const [a, b] of chainSegments(points, closed)) {
    out.push({ point: { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 }, kind: 'mid' });
  }
}

function snapsInto(e: Entity, out: Snap[], depth: number): void {
  switch (e.type) {
    case 'wall':
    case 'escapeRoute':
      chainSnaps(e.points, false, out);
      return;
    case 'line':
      chainSnaps(e.points, e.closed, out);
      return;
    case 'area':
      chainSnaps(e.points, true, out);
      return;
    case 'ellipse':
      out.push({ point: e.center, kind: 'center' });
      if (isClosedEllipse(e)) {
        for (const a of [0, 90, 180, 270]) {
          const q = ellipsePoints({ ...e, startAngle: a, endAngle: a + 1e-9 })[0];
          if (q) out.push({ point: q, kind: 'quadrant' });
        }
      } else {
        const pts = ellipsePoints(e);
        if (pts.length > 0)
          out.push({ point: pts[0], kind: 'end' }, { point: pts[pts.length - 1], kind: 'end' });
      }
      return;
    case 'symbol':
    case 'text':
    case 'opening':
    case 'scaleBar':
      out.push({ point: e.position, kind: 'insert' });
      return;
    case 'group':
      if (depth >= MAX_GROUP_DEPTH) return;
      for (const c of e.children) snapsInto(c, out, depth + 1);
      return;
    case 'underlay': {
      const r = e.rect;
      for (const point of [
        { x: r.x, y: r.y },
        { x: r.x + r.w, y: r.y },
        { x: r.x + r.w, y: r.y + r.h },
        { x: r.x, y: r.y + r.h },
      ]) {
        out.push({ point, kind: 'end' });
      }
      return;
    }
    case 'stair':
      out.push({ point: e.start, kind: 'end' }, { point: e.end, kind: 'end' });
      return;
    case 'dimension':
      for (const point of e.points) out.push({ point, kind: 'end' });
      return;
    case 'fireGrid': {
      const { cols, rows } = fireGridSize(e);
      for (let c = 0; c <= cols; c++) {
        for (let r = 0; r <= rows; r++) {
          out.push({
            point: { x: e.origin.x + c * e.cell, y: e.origin.y + r * e.cell },
            kind: 'intersection',
          });
        }
      }
    }
  }
}

export function snapPointsOf(e: Entity): Snap[] {
  const out: Snap[] = [];
  snapsInto(e, out, 0);
  // A crafted grid cell or position may carry a node beyond the float range.
  return out.every((s) => isFinitePoint(s.point)) ? out : out.filter((s) => isFinitePoint(s.point));
}

// ---------------------------------------------------------------------------------------------------
// Intersections and feet

/** Touching end points intersect; parallel, collinear and degenerate segments do not. */
export function segmentIntersection(s1: Segment, s2: Segment): Point | null {
  const [p1, p2] = s1;
  const [p3, p4] = s2;
  const d = (p2.x - p1.x) * (p4.y - p3.y) - (p2.y - p1.y) * (p4.x - p3.x);
  if (!(Math.abs(d) >= 1e-12)) return null;
  const t = ((p3.x - p1.x) * (p4.y - p3.y) - (p3.y - p1.y) * (p4.x - p3.x)) / d;
  const u = ((p3.x - p1.x) * (p2.y - p1.y) - (p3.y - p1.y) * (p2.x - p1.x)) / d;
  if (!(t >= -1e-9 && t <= 1 + 1e-9 && u >= -1e-9 && u <= 1 + 1e-9)) return null;
  const q = { x: p1.x + t * (p2.x - p1.x), y: p1.y + t * (p2.y - p1.y) };
  return isFinitePoint(q) ? q : null;
}

export function perpendicularFoot(p: Point, s: Segment): Point | null {
  const [a, b] = s;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len2 = dx * dx + dy * dy;
  if (len2 === 0) return null;
  const t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  if (!(t >= 0 && t <= 1)) return null;
  const q = { x: a.x + t * dx, y: a.y + t * dy };
  return isFinitePoint(q) ? q : null;
}

// ---------------------------------------------------------------------------------------------------
// Near entities

// The canvas asks with the same entity list on every pointer move while nothing changes. A list seen
// a second time gets a grid of its cached bounds, so that a move looks only at the cells around the
// cursor instead of at every entity; lists are immutable, so the grid never goes stale.
interface SnapIndex {
  count: number;
  side: number;
  x0: number;
  y0: number;
  cells: Map<string, number[]>;
  /** Entities spanning too many cells to be filed under each; every query sees them. */
  wide: number[];
}

const seen = new WeakSet<readonly Entity[]>();
const indexes = new WeakMap<readonly Entity[], SnapIndex>();
const MAX_CELLS_PER_ENTITY = 64;

function buildIndex(entities: readonly Entity[]): SnapIndex {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const e of entities) {
    const r = entityBounds(e);
    x0 = Math.min(x0, r.x);
    y0 = Math.min(y0, r.y);
    x1 = Math.max(x1, r.x + r.w);
    y1 = Math.max(y1, r.y + r.h);
  }
  const extent = Math.max(x1 - x0, y1 - y0);
  let side = extent / Math.max(1, Math.sqrt(entities.length));
  if (!(side > 0) || !Number.isFinite(side)) side = 1;
  const index: SnapIndex = {
    count: entities.length,
    side,
    x0: Number.isFinite(x0) ? x0 : 0,
    y0: Number.isFinite(y0) ? y0 : 0,
    cells: new Map(),
    wide: [],
  };
  entities.forEach((e, i) => {
    if (e.type === 'underlay') return;
    const r = entityBounds(e);
    const [c0, c1, r0, r1] = cellRange(index, r);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > MAX_CELLS_PER_ENTITY || !Number.isFinite(c1 - c0 + r1 - r0)) {
      index.wide.push(i);
      return;
    }
    for (let c = c0; c <= c1; c++) {
      for (let rr = r0; rr <= r1; rr++) {
        const key = `${c},${rr}`;
        const list = index.cells.get(key);
        if (list) list.push(i);
        else index.cells.set(key, [i]);
      }
    }
  });
  return index;
}

function cellRange(ix: SnapIndex, r: Rect): [number, number, number, number] {
  return [
    Math.floor((r.x - ix.x0) / ix.side),
    Math.floor((r.x + r.w - ix.x0) / ix.side),
    Math.floor((r.y - ix.y0) / ix.side),
    Math.floor((r.y + r.h - ix.y0) / ix.side),
  ];
}

function nearEntities(entities: readonly Entity[], box: Rect): Entity[] {
  // A draft list may still change, so it is never indexed.
  if (isDraft(entities))
    return entities.filter((e) => e.type !== 'underlay' && rectsIntersect(entityBounds(e), box));
  let ix = indexes.get(entities);
  // A list changed in place despite the rule gets a fresh grid rather than a stale one.
  if (ix !== undefined && ix.count !== entities.length) ix = undefined;
  if (ix === undefined && seen.has(entities)) {
    ix = buildIndex(entities);
    indexes.set(entities, ix);
  }
  if (ix === undefined) {
    seen.add(entities);
    return entities.filter((e) => e.type !== 'underlay' && rectsIntersect(entityBounds(e), box));
  }
  const [c0, c1, r0, r1] = cellRange(ix, box);
  const found = new Set<number>(ix.wide);
  if ((c1 - c0 + 1) * (r1 - r0 + 1) > MAX_CELLS_PER_ENTITY || !Number.isFinite(c1 - c0 + r1 - r0)) {
    // A tolerance larger than the cells: looking at every entity is cheaper than at every cell.
    return entities.filter((e) => e.type !== 'underlay' && rectsIntersect(entityBounds(e), box));
  }
  for (let c = c0; c <= c1; c++) {
    for (let r = r0; r <= r1; r++) for (const i of ix.cells.get(`${c},${r}`) ?? []) found.add(i);
  }
  return [...found]
    .sort((a, b) => a - b)
    .map((i) => entities[i])
    .filter((e) => rectsIntersect(entityBounds(e), box));
}

// ---------------------------------------------------------------------------------------------------
// The winning snap

interface Candidate extends Snap {
  d: number;
}

export function findSnap(
  entities: readonly Entity[],
  p: Point,
  tol: number,
  from?: Point | null,
  kinds?: ReadonlySet<SnapKind> | readonly SnapKind[] | null,
): Snap | null {
  if (!(tol >= 0) || !isFinitePoint(p)) return null;
  const box = { x: p.x - tol, y: p.y - tol, w: 2 * tol, h: 2 * tol };
  const near = nearEntities(entities, box);
  const candidates: Candidate[] = [];
  const offer = (point: Point, kind: SnapKind) => {
    const d = distance(point, p);
    if (d <= tol && isFinitePoint(point)) candidates.push({ point, kind, d });
  };
  for (const e of near) for (const s of snapPointsOf(e)) offer(s.point, s.kind);
  const segments: Segment[] = [];
  for (const e of near) {
    if ((e.type === 'group' || e.type === 'symbol') && e.info?.ownSnapOnly) continue;
    for (const s of segmentsOf(e)) if (distanceToSegment(p, s[0], s[1]) <= tol) segments.push(s);
  }
  if (segments.length <= MAX_INTERSECTION_SEGMENTS) {
    for (let i = 0; i < segments.length; i++) {
      for (let j = i + 1; j < segments.length; j++) {
        const x = segmentIntersection(segments[i], segments[j]);
        if (x) offer(x, 'intersection');
      }
    }
  }
  if (from) {
    for (const s of segments) {
      const f = perpendicularFoot(from, s);
      if (f) offer(f, 'perpendicular');
    }
  }
  const allowed = kinds ? new Set(kinds) : null;
  const kept = allowed ? candidates.filter((c) => allowed.has(c.kind)) : candidates;
  if (kept.length === 0) return null;
  kept.sort((a, b) => PRIORITY[a.kind] - PRIORITY[b.kind] || a.d - b.d);
  return { point: kept[0].point, kind: kept[0].kind };
}

// ---------------------------------------------------------------------------------------------------
// Typed coordinates

const NUMBER = /^-?\d*[.,]?\d+$/;

function readNumber(s: string | undefined): number | null {
  if (s === undefined || !NUMBER.test(s)) return null;
  const v = Number(s.replace(',', '.'));
  return Number.isFinite(v) ? v : null;
}

/**
 * "x;y" absolute, "@dx;dy" relative, "@length<angle" polar (counter-clockwise degrees, 0° right);
 * numbers in the plan's display unit with a decimal comma or point. Nothing when unparsable.
 */
export function parseCoordinate(
  input: string,
  last: Point | null | undefined,
  mmPerUnit: number,
): Point | null {
  let body = input.replace(/\s+/g, '');
  if (body === '') return null;
  const relative = body.startsWith('@');
  if (relative) {
    body = body.slice(1);
    if (!last) return null;
  }
  let q: Point;
  if (body.includes('<')) {
    if (!relative || !last) return null;
    const [ls, ws] = body.split('<');
    const l = readNumber(ls);
    const w = readNumber(ws);
    if (l === null || w === null) return null;
    const r = (w * Math.PI) / 180;
    q = { x: last.x + l * mmPerUnit * Math.cos(r), y: last.y - l * mmPerUnit * Math.sin(r) };
  } else {
    const pieces = body.split(';');
    if (pieces.length !== 2) return null;
    const x = readNumber(pieces[0]);
    const y = readNumber(pieces[1]);
    if (x === null || y === null) return null;
    q =
      relative && last
        ? { x: last.x + x * mmPerUnit, y: last.y + y * mmPerUnit }
        : { x: x * mmPerUnit, y: y * mmPerUnit };
  }
  return isFinitePoint(q) ? q : null;
}
