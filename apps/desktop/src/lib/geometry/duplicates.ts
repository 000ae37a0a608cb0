// Lines lying wholly on other lines (identical copies or covered by longer ones), mostly left by DWG and
// DXF imports and by tracing an edge twice. Only top-level entities of type "line" take part.

import type { Entity, Point } from '@/app/types';

export interface DuplicateResult {
  /** The superfluous lines, longest first. */
  ids: string[];
  /** How many of them equal a line that stays (same points, also reversed). */
  identical: number;
}

export const DUPLICATE_TOLERANCE = 1;

type Line = Extract<Entity, { type: 'line' }>;
type Seg = readonly [Point, Point];

const MAX_CELLS = 4096;
const SHARED = 'shared';

function lineSegments(l: Line): Seg[] {
  const p = l.points;
  const out: Seg[] = [];
  const add = (a: Point, b: Point) => {
    if (a.x !== b.x || a.y !== b.y) out.push([a, b]);
  };
  for (let i = 1; i < p.length; i++) add(p[i - 1], p[i]);
  if (l.closed && p.length > 2) add(p[p.length - 1], p[0]);
  return out;
}

const segLength = ([a, b]: Seg) => Math.hypot(b.x - a.x, b.y - a.y);

function identityKey(l: Line, tol: number): string {
  const keys = l.points.map((p) => `${Math.round(p.x / tol) + 0},${Math.round(p.y / tol) + 0}`);
  const fwd = keys.join(';');
  const rev = [...keys].reverse().join(';');
  return (l.closed ? 'c|' : 'o|') + (rev < fwd ? rev : fwd);
}

/** Whether candidates collinear within tol, with gaps of at most tol, cover s. */
function covered(s: Seg, candidates: Iterable<Seg>, tol: number): boolean {
  const [a, b] = s;
  const L = segLength(s);
  if (L === 0) return true;
  const ux = (b.x - a.x) / L;
  const uy = (b.y - a.y) / L;
  const intervals: [number, number][] = [];
  for (const [p, q] of candidates) {
    const dp = Math.abs(-(p.x - a.x) * uy + (p.y - a.y) * ux);
    const dq = Math.abs(-(q.x - a.x) * uy + (q.y - a.y) * ux);
    if (!(dp <= tol && dq <= tol)) continue;
    const sp = (p.x - a.x) * ux + (p.y - a.y) * uy;
    const sq = (q.x - a.x) * ux + (q.y - a.y) * uy;
    intervals.push(sp <= sq ? [sp, sq] : [sq, sp]);
  }
  if (intervals.length === 0) return false;
  intervals.sort((x, y) => x[0] - y[0]);
  let reach = 0;
  for (const [lo, hi] of intervals) {
    if (lo > reach + tol) return false;
    reach = Math.max(reach, hi);
    if (reach >= L - tol) return true;
  }
  return reach >= L - tol;
}

class SegmentGrid {
  private readonly cells = new Map<string, Seg[]>();
  constructor(private readonly side: number) {}

  /** The cell keys met by the segment's box widened by m, or null when it meets too many. */
  private keys([a, b]: Seg, m: number): string[] | null {
    const s = this.side;
    const x0 = Math.floor((Math.min(a.x, b.x) - m) / s);
    const x1 = Math.floor((Math.max(a.x, b.x) + m) / s);
    const y0 = Math.floor((Math.min(a.y, b.y) - m) / s);
    const y1 = Math.floor((Math.max(a.y, b.y) + m) / s);
    const n = (x1 - x0 + 1) * (y1 - y0 + 1);
    if (!(n <= MAX_CELLS)) return null;
    const out: string[] = [];
    for (let i = x0; i <= x1; i++) for (let j = y0; j <= y1; j++) out.push(`${i},${j}`);
    return out;
  }

  add(seg: Seg): void {
    for (const k of this.keys(seg, 0) ?? [SHARED]) {
      const list = this.cells.get(k);
      if (list) list.push(seg);
      else this.cells.set(k, [seg]);
    }
  }

  near(seg: Seg, tol: number): Set<Seg> {
    const out = new Set<Seg>(this.cells.get(SHARED) ?? []);
    const keys = this.keys(seg, tol);
    if (keys === null) {
      // A query too long for its cells looks at every stored segment, so that a long line covered by
      // several shorter ones is still found.
      for (const list of this.cells.values()) for (const s of list) out.add(s);
      return out;
    }
    for (const k of keys) for (const s of this.cells.get(k) ?? []) out.add(s);
    return out;
  }
}

const usableTol = (tol: number) => (tol > 0 && Number.isFinite(tol) ? tol : DUPLICATE_TOLERANCE);

export function findDuplicateLines(entities: readonly Entity[], tol = DUPLICATE_TOLERANCE): DuplicateResult {
  const t = usableTol(tol);
  const tested = entities
    .filter((e): e is Line => e.type === 'line' && e.points.length >= 2 && !(e.closed && !!e.fill))
    .map((l) => {
      const segs = lineSegments(l);
      return { l, segs, length: segs.reduce((sum, s) => sum + segLength(s), 0) };
    });
  tested.sort((a, b) => b.length - a.length);
  const average = tested.length > 0 ? tested.reduce((sum, x) => sum + x.length, 0) / tested.length : 1000;
  const side = Math.min(20000, Math.max(100, Number.isFinite(average) ? average : 20000));
  const grid = new SegmentGrid(side);
  const keptKeys = new Set<string>();
  const result: DuplicateResult = { ids: [], identical: 0 };
  for (const { l, segs } of tested) {
    const duplicate = segs.length > 0 && segs.every((s) => covered(s, grid.near(s, t), t));
    if (duplicate) {
      result.ids.push(l.id);
      if (keptKeys.has(identityKey(l, t))) result.identical++;
    } else {
      keptKeys.add(identityKey(l, t));
      for (const s of segs) grid.add(s);
    }
  }
  return result;
}

/** Whether a new line lies wholly on the lines of `existing` (other than itself). */
export function isDuplicateOf(line: Entity, existing: readonly Entity[], tol = DUPLICATE_TOLERANCE): boolean {
  if (line.type !== 'line') return false;
  const t = usableTol(tol);
  const segs = lineSegments(line);
  if (segs.length === 0) return false;
  const others: Seg[] = [];
  for (const e of existing) if (e.type === 'line' && e.id !== line.id) others.push(...lineSegments(e));
  return segs.every((s) => covered(s, others, t));
}
