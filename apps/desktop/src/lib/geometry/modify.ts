// The geometry of the modify tools: split, trim, extend, corner, fillet and chamfer of chains (lines,
// walls and escape routes). Each returns replacement entities, null when there is nothing to do, or a
// German message for the user; nothing is ever changed in place.

import type { Entity, Point } from '@/app/types';
import { allFinite, DEG } from './basics';
import { segmentsOf, type Segment } from './entityGeometry';

export type Chain = Extract<Entity, { type: 'line' | 'wall' | 'escapeRoute' }>;
export type RoundMode = 'fillet' | 'chamfer';

export interface RoundResult {
  changes: { id: string; with: Entity[] }[];
}

export interface Projection {
  /** Station of the nearest point: arc length from the first point. */
  s: number;
  point: Point;
  distance: number;
  /** Index of the segment the nearest point lies on, from 0. */
  segment: number;
}

export const EPS = 1e-6;
/** Least distance of a split or cut from the ends, least gap between cuts, shortest piece left. */
const MIN_PIECE = 1000 * EPS;
const PARALLEL = 1e-12;
const CORNER_PARALLEL = 1e-9;
const MIN_CORNER_ANGLE = 0.001;

export const MSG_SIZE = 'Radius bzw. Abstand muss größer als 0 sein.';
export const MSG_ZERO_SIDE = 'Die Ecke hat eine Seite der Länge 0.';
export const MSG_PARALLEL = 'Die Linien sind parallel – hier gibt es keine Ecke.';
export const MSG_RADIUS_TOO_LARGE = 'Radius zu groß für diese Ecke.';
export const MSG_CHAMFER_TOO_LARGE = 'Fase zu groß für diese Ecke.';
export const MSG_NOT_CHAINS = 'Bitte Linien, Polylinien, Rechtecke, Wände oder Fluchtwege anklicken.';
export const MSG_NOT_ADJACENT = 'Bitte zwei aneinandergrenzende Seiten anklicken.';
export const MSG_NO_CORNER = 'Keine Ecke möglich (parallel oder geschlossene Form).';

// ---------------------------------------------------------------------------------------------------
// Chains and stations

export function asChain(e: Entity): Chain | null {
  return e.type === 'line' || e.type === 'wall' || e.type === 'escapeRoute' ? e : null;
}

function isClosed(c: Chain): boolean {
  return c.type === 'line' && c.closed && c.points.length > 2;
}

function unrolled(c: Chain): Point[] {
  return isClosed(c) ? [...c.points, c.points[0]] : c.points;
}

const len = (a: Point, b: Point) => Math.hypot(b.x - a.x, b.y - a.y);

function stationsOf(points: readonly Point[]): number[] {
  const out = [0];
  for (let i = 1; i < points.length; i++) out.push(out[i - 1] + len(points[i - 1], points[i]));
  return out;
}

export function project(points: readonly Point[], p: Point): Projection {
  if (points.length === 0) return { s: 0, point: p, distance: Infinity, segment: 0 };
  let best: Projection = { s: 0, point: points[0], distance: len(points[0], p), segment: 0 };
  let station = 0;
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1];
    const b = points[i];
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const l2 = dx * dx + dy * dy;
    const t = l2 === 0 ? 0 : Math.min(1, Math.max(0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2));
    const q = { x: a.x + t * dx, y: a.y + t * dy };
    const d = len(q, p);
    const l = Math.sqrt(l2);
    if (i === 1 || d < best.distance) best = { s: station + t * l, point: q, distance: d, segment: i - 1 };
    station += l;
  }
  return best;
}

function pointAt(points: readonly Point[], stations: readonly number[], s: number): Point {
  for (let i = 1; i < points.length; i++) {
    if (stations[i] >= s - EPS) {
      const a = points[i - 1];
      const b = points[i];
      const l = stations[i] - stations[i - 1];
      if (l === 0) return { x: b.x, y: b.y };
      const t = Math.min(1, Math.max(0, (s - stations[i - 1]) / l));
      return { x: a.x + t * (b.x - a.x), y: a.y + t * (b.y - a.y) };
    }
  }
  const last = points[points.length - 1];
  return { x: last.x, y: last.y };
}

/** The points of the piece between the stations s0 < s1. */
export function subChain(points: readonly Point[], s0: number, s1: number): Point[] {
  if (points.length === 0) return [];
  const st = stationsOf(points);
  const out = [pointAt(points, st, s0)];
  for (let i = 0; i < points.length; i++) if (st[i] > s0 + EPS && st[i] < s1 - EPS) out.push(points[i]);
  out.push(pointAt(points, st, s1));
  return out;
}

/** Parameter t along a→b (unbounded) where it crosses the segment p→q; null when parallel or off p→q. */
function crossing(a: Point, b: Point, p: Point, q: Point): number | null {
  const rx = b.x - a.x;
  const ry = b.y - a.y;
  const sx = q.x - p.x;
  const sy = q.y - p.y;
  const d = rx * sy - ry * sx;
  if (!(Math.abs(d) >= PARALLEL)) return null;
  const t = ((p.x - a.x) * sy - (p.y - a.y) * sx) / d;
  const u = ((p.x - a.x) * ry - (p.y - a.y) * rx) / d;
  if (!(u >= -EPS && u <= 1 + EPS) || !Number.isFinite(t)) return null;
  return t;
}

function cuttingSegments(chain: Chain, others: readonly Entity[]): Segment[] {
  const out: Segment[] = [];
  for (const o of others) if (o.id !== chain.id) for (const s of segmentsOf(o)) out.push(s);
  return out;
}

/** A chain result keeps every field of its source; a line result is open. */
function withPoints(c: Chain, points: Point[], id = c.id): Chain {
  return c.type === 'line' ? { ...c, id, points, closed: false } : { ...c, id, points };
}

function finiteAll(chains: Chain[]): Chain[] | null {
  return chains.every((c) => allFinite(c.points)) ? chains : null;
}

// ---------------------------------------------------------------------------------------------------
// Split

export function splitAt(e: Entity, p: Point, newId: () => string): Entity[] | null {
  const c = asChain(e);
  if (!c || c.points.length < 2) return null;
  const u = unrolled(c);
  const total = stationsOf(u)[u.length - 1];
  const s = project(u, p).s;
  if (isClosed(c)) {
    return finiteAll([withPoints(c, [...subChain(u, s, total), ...subChain(u, 0, s).slice(1)])]);
  }
  if (s <= MIN_PIECE || total - s <= MIN_PIECE) return null;
  return finiteAll([withPoints(c, subChain(u, 0, s)), withPoints(c, subChain(u, s, total), newId())]);
}

// ---------------------------------------------------------------------------------------------------
// Trim

interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/**
 * The box in which segment a→b can take part in a crossing: the crossing tolerances let it reach EPS
 * of its length beyond each end; the margin doubles that and adds room for rounding.
 */
function reachBox(a: Point, b: Point): Box {
  const m = 2 * EPS * len(a, b) + 1e-9 * (1 + Math.abs(a.x) + Math.abs(a.y) + Math.abs(b.x) + Math.abs(b.y));
  return {
    x0: Math.min(a.x, b.x) - m,
    y0: Math.min(a.y, b.y) - m,
    x1: Math.max(a.x, b.x) + m,
    y1: Math.max(a.y, b.y) + m,
  };
}

/**
 * Visits every pair (i of as, j of bs) whose boxes overlap, or with bs omitted every pair i < j of as,
 * by a sweep along x: long imported polylines and crowded pages would otherwise cost a product of
 * their segment counts on every click.
 */
function overlappingPairs(
  as: readonly Box[],
  bs: readonly Box[] | null,
  visit: (i: number, j: number) => void,
): void {
  type Item = { box: Box; index: number; side: 0 | 1 };
  const items: Item[] = as.map((box, index) => ({ box, index, side: 0 }));
  if (bs) bs.forEach((box, index) => items.push({ box, index, side: 1 }));
  items.sort((p, q) => p.box.x0 - q.box.x0);
  const active: [Item[], Item[]] = [[], []];
  for (const it of items) {
    const other = bs ? 1 - it.side : 0;
    const list = active[other].filter((o) => o.box.x1 >= it.box.x0);
    active[other] = list;
    for (const o of list) {
      if (o.box.y0 > it.box.y1 || it.box.y0 > o.box.y1) continue;
      if (!bs) visit(Math.min(o.index, it.index), Math.max(o.index, it.index));
      else if (it.side === 0) visit(it.index, o.index);
      else visit(o.index, it.index);
    }
    active[bs ? it.side : 0].push(it);
  }
}

/** Stations where other entities' segments cross the chain and where it crosses itself, sorted. */
export function cutStations(chain: Chain, others: readonly Entity[]): number[] {
  const u = unrolled(chain);
  const st = stationsOf(u);
  const cuts = cuttingSegments(chain, others);
  const out: number[] = [];
  const nseg = u.length - 1;
  const boxes: Box[] = [];
  for (let i = 0; i < nseg; i++) boxes.push(reachBox(u[i], u[i + 1]));
  overlappingPairs(
    boxes,
    cuts.map(([p, q]) => reachBox(p, q)),
    (i, k) => {
      const t = crossing(u[i], u[i + 1], cuts[k][0], cuts[k][1]);
      if (t !== null && t >= -EPS && t <= 1 + EPS)
        out.push(st[i] + Math.min(1, Math.max(0, t)) * (st[i + 1] - st[i]));
    },
  );
  const closed = isClosed(chain);
  overlappingPairs(boxes, null, (i, j) => {
    if (j < i + 2 || (closed && i === 0 && j === nseg - 1)) return;
    const t = crossing(u[i], u[i + 1], u[j], u[j + 1]);
    if (t === null || !(t > EPS && t < 1 - EPS)) return;
    const x = { x: u[i].x + t * (u[i + 1].x - u[i].x), y: u[i].y + t * (u[i + 1].y - u[i].y) };
    out.push(st[i] + t * (st[i + 1] - st[i]), st[j] + project([u[j], u[j + 1]], x).s);
  });
  out.sort((a, b) => a - b);
  return out.filter((s, i) => i === 0 || s - out[i - 1] > MIN_PIECE);
}

export function trimAt(e: Entity, p: Point, others: readonly Entity[], newId: () => string): Entity[] | null {
  const c = asChain(e);
  if (!c || c.points.length < 2) return null;
  const u = unrolled(c);
  const total = stationsOf(u)[u.length - 1];
  const cuts = cutStations(c, others).filter((s) => s > MIN_PIECE && s < total - MIN_PIECE);
  const s = project(u, p).s;
  const before = cuts.filter((x) => x < s).pop();
  const after = cuts.find((x) => x > s);
  if (isClosed(c)) {
    if (cuts.length < 2) return null;
    if (before === undefined || after === undefined) {
      return finiteAll([withPoints(c, subChain(u, cuts[0], cuts[cuts.length - 1]))]);
    }
    return finiteAll([withPoints(c, [...subChain(u, after, total), ...subChain(u, 0, before).slice(1)])]);
  }
  if (cuts.length === 0) return null;
  const b = before ?? 0;
  const a = after ?? total;
  const pieces: Point[][] = [];
  if (b > MIN_PIECE) pieces.push(subChain(u, 0, b));
  if (a < total - MIN_PIECE) pieces.push(subChain(u, a, total));
  const kept = pieces.filter((pc) => pc.length >= 2 && stationsOf(pc)[pc.length - 1] >= MIN_PIECE);
  return finiteAll(kept.map((pc, i) => (i === 0 ? withPoints(c, pc) : withPoints(c, pc, newId()))));
}

// ---------------------------------------------------------------------------------------------------
// Extend

export function extendAt(e: Entity, p: Point, others: readonly Entity[]): Entity | null {
  const c = asChain(e);
  if (!c || c.points.length < 2 || isClosed(c)) return null;
  const pts = c.points;
  const n = pts.length;
  const atStart = len(p, pts[0]) < len(p, pts[n - 1]);
  const end = atStart ? pts[0] : pts[n - 1];
  const prev = atStart ? pts[1] : pts[n - 2];
  if (prev.x === end.x && prev.y === end.y) return null;
  let best: number | null = null;
  for (const [q0, q1] of cuttingSegments(c, others)) {
    const t = crossing(prev, end, q0, q1);
    if (t !== null && t > 1 + EPS && (best === null || t < best)) best = t;
  }
  if (best === null) return null;
  const x = { x: prev.x + best * (end.x - prev.x), y: prev.y + best * (end.y - prev.y) };
  if (!Number.isFinite(x.x) || !Number.isFinite(x.y)) return null;
  const points = atStart ? [x, ...pts.slice(1)] : [...pts.slice(0, -1), x];
  return { ...c, points };
}

// ---------------------------------------------------------------------------------------------------
// Corner

export function cornerOf(e1: Entity, p1: Point, e2: Entity, p2: Point): [Entity, Entity] | null {
  const c1 = asChain(e1);
  const c2 = asChain(e2);
  if (!c1 || !c2 || c1 === c2 || c1.id === c2.id || isClosed(c1) || isClosed(c2)) return null;
  if (c1.points.length < 2 || c2.points.length < 2) return null;
  const i1 = project(c1.points, p1).segment;
  const i2 = project(c2.points, p2).segment;
  const a1 = c1.points[i1];
  const b1 = c1.points[i1 + 1];
  const a2 = c2.points[i2];
  const b2 = c2.points[i2 + 1];
  const d1 = { x: b1.x - a1.x, y: b1.y - a1.y };
  const d2 = { x: b2.x - a2.x, y: b2.y - a2.y };
  const det = d1.x * d2.y - d1.y * d2.x;
  if (!(Math.abs(det) >= CORNER_PARALLEL)) return null;
  const t = ((a2.x - a1.x) * d2.y - (a2.y - a1.y) * d2.x) / det;
  const x = { x: a1.x + t * d1.x, y: a1.y + t * d1.y };
  if (!Number.isFinite(x.x) || !Number.isFinite(x.y)) return null;
  const keepSide = (c: Chain, i: number, click: Point): Chain => {
    const a = c.points[i];
    const b = c.points[i + 1];
    const along = (q: Point) => (q.x - a.x) * (b.x - a.x) + (q.y - a.y) * (b.y - a.y);
    const points =
      along(x) >= along(click) ? [...c.points.slice(0, i + 1), x] : [x, ...c.points.slice(i + 1)];
    return withPoints(c, points);
  };
  return [keepSide(c1, i1, p1), keepSide(c2, i2, p2)];
}

// ---------------------------------------------------------------------------------------------------
// Angle step

/** p at the same distance from `from`, its direction rounded to a multiple of stepDeg. */
export function snapAngle(from: Point, p: Point, stepDeg: number): Point {
  if (p.x === from.x && p.y === from.y) return p;
  if (!(stepDeg > 0)) return p;
  const r = Math.hypot(p.x - from.x, p.y - from.y);
  const a = Math.round(Math.atan2(p.y - from.y, p.x - from.x) / DEG / stepDeg) * stepDeg * DEG;
  const q = { x: from.x + r * Math.cos(a), y: from.y + r * Math.sin(a) };
  return Number.isFinite(q.x) && Number.isFinite(q.y) ? q : p;
}

// ---------------------------------------------------------------------------------------------------
// Fillet and chamfer

/** The points that replace the corner v between its neighbours a and b, or a message. */
export function roundVertex(a: Point, v: Point, b: Point, mode: RoundMode, size: number): Point[] | string {
  if (!(size > 0)) return MSG_SIZE;
  const la = len(v, a);
  const lb = len(v, b);
  if (!(la >= EPS && lb >= EPS)) return MSG_ZERO_SIDE;
  const u1 = { x: (a.x - v.x) / la, y: (a.y - v.y) / la };
  const u2 = { x: (b.x - v.x) / lb, y: (b.y - v.y) / lb };
  const theta = Math.acos(Math.min(1, Math.max(-1, u1.x * u2.x + u1.y * u2.y)));
  if (theta < MIN_CORNER_ANGLE || Math.PI - theta < MIN_CORNER_ANGLE) return MSG_PARALLEL;
  const tooLarge = mode === 'fillet' ? MSG_RADIUS_TOO_LARGE : MSG_CHAMFER_TOO_LARGE;
  const t = mode === 'fillet' ? size / Math.tan(theta / 2) : size;
  if (!(t <= la + EPS && t <= lb + EPS)) return tooLarge;
  const t1 = { x: v.x + u1.x * t, y: v.y + u1.y * t };
  const t2 = { x: v.x + u2.x * t, y: v.y + u2.y * t };
  if (mode === 'chamfer') return allFinite([t1, t2]) ? [t1, t2] : tooLarge;
  const bx = u1.x + u2.x;
  const by = u1.y + u2.y;
  const bl = Math.hypot(bx, by);
  const reach = size / Math.sin(theta / 2);
  const c = { x: v.x + (bx / bl) * reach, y: v.y + (by / bl) * reach };
  const a1 = Math.atan2(t1.y - c.y, t1.x - c.x);
  let sweep = Math.atan2(t2.y - c.y, t2.x - c.x) - a1;
  while (sweep > Math.PI) sweep -= 2 * Math.PI;
  while (sweep < -Math.PI) sweep += 2 * Math.PI;
  // The slack keeps a right angle at 9 steps despite the rounding of π.
  const n = Math.max(4, Math.ceil(Math.abs(sweep) / (10 * DEG) - 1e-9));
  const arc: Point[] = [];
  for (let i = 0; i <= n; i++) {
    const ang = a1 + (sweep * i) / n;
    arc.push({ x: c.x + size * Math.cos(ang), y: c.y + size * Math.sin(ang) });
  }
  arc[0] = t1;
  arc[n] = t2;
  return allFinite(arc) ? arc : tooLarge;
}

function nearerFirst(points: readonly Point[], x: Point): boolean {
  return len(points[0], x) < len(points[points.length - 1], x);
}

export function roundCorner(
  e1: Entity,
  p1: Point,
  e2: Entity,
  p2: Point,
  mode: RoundMode,
  size: number,
  newId: () => string,
): RoundResult | string {
  const c1 = asChain(e1);
  const c2 = asChain(e2);
  if (!c1 || !c2) return MSG_NOT_CHAINS;
  if (c1 === c2 || c1.id === c2.id) {
    const pts = c1.points;
    const n = pts.length;
    const closed = isClosed(c1);
    const u = unrolled(c1);
    const segs = closed ? n : n - 1;
    let i = project(u, p1).segment;
    let j = project(u, p2).segment;
    if (j === i - 1 || (closed && i === 0 && j === segs - 1)) [i, j] = [j, i];
    if (!(j === i + 1 || (closed && i === segs - 1 && j === 0))) return MSG_NOT_ADJACENT;
    const vi = (i + 1) % n;
    const r = roundVertex(pts[(vi - 1 + n) % n], pts[vi], pts[(vi + 1) % n], mode, size);
    if (typeof r === 'string') return r;
    return {
      changes: [{ id: c1.id, with: [{ ...c1, points: [...pts.slice(0, vi), ...r, ...pts.slice(vi + 1)] }] }],
    };
  }
  const cornered = cornerOf(c1, p1, c2, p2);
  if (!cornered) return MSG_NO_CORNER;
  const k1 = cornered[0] as Chain;
  const k2 = cornered[1] as Chain;
  const e1s = [k1.points[0], k1.points[k1.points.length - 1]];
  const e2s = [k2.points[0], k2.points[k2.points.length - 1]];
  let x = e1s[0];
  let best = Infinity;
  for (const q1 of e1s) {
    for (const q2 of e2s) {
      const d = len(q1, q2);
      if (d < best) {
        best = d;
        x = q1;
      }
    }
  }
  const first1 = nearerFirst(k1.points, x);
  const first2 = nearerFirst(k2.points, x);
  const n1 = first1 ? k1.points[1] : k1.points[k1.points.length - 2];
  const n2 = first2 ? k2.points[1] : k2.points[k2.points.length - 2];
  const r = roundVertex(n1, x, n2, mode, size);
  if (typeof r === 'string') return r;
  const moveEnd = (c: Chain, atFirst: boolean, to: Point): Chain =>
    withPoints(c, atFirst ? [to, ...c.points.slice(1)] : [...c.points.slice(0, -1), to]);
  return {
    changes: [
      { id: c1.id, with: [moveEnd(k1, first1, r[0]), withPoints(k1, r, newId())] },
      { id: c2.id, with: [moveEnd(k2, first2, r[r.length - 1])] },
    ],
  };
}
