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

const MAX_CELLS = 4096;
/** Cells are kept in one flat array over the span of all tested segments, up to this many. */
const MAX_FLAT_CELLS = 1 << 22;

/**
 * Segments as four coordinate columns. Imports bring tens of thousands of lines, and the longest-first
 * order visits them out of document order; flat columns keep that walk cheap.
 */
class Segments {
  x0: Float64Array;
  y0: Float64Array;
  x1: Float64Array;
  y1: Float64Array;
  n = 0;

  constructor(capacity: number) {
    this.x0 = new Float64Array(capacity);
    this.y0 = new Float64Array(capacity);
    this.x1 = new Float64Array(capacity);
    this.y1 = new Float64Array(capacity);
  }

  push(a: Point, b: Point): void {
    const i = this.n++;
    this.x0[i] = a.x;
    this.y0[i] = a.y;
    this.x1[i] = b.x;
    this.y1[i] = b.y;
  }

  length(i: number): number {
    return Math.hypot(this.x1[i] - this.x0[i], this.y1[i] - this.y0[i]);
  }
}

/** The segments of a line, closing segment included when closed with more than two points; zero-length ones dropped. */
function eachSegment(l: Line, visit: (a: Point, b: Point) => void): void {
  const p = l.points;
  const add = (a: Point, b: Point) => {
    if (a.x !== b.x || a.y !== b.y) visit(a, b);
  };
  for (let i = 1; i < p.length; i++) add(p[i - 1], p[i]);
  if (l.closed && p.length > 2) add(p[p.length - 1], p[0]);
}

function segmentCount(l: Line): number {
  let n = 0;
  eachSegment(l, () => n++);
  return n;
}

function identityKey(l: Line, tol: number): string {
  const keys = l.points.map((p) => `${Math.round(p.x / tol) + 0},${Math.round(p.y / tol) + 0}`);
  const fwd = keys.join(';');
  const rev = [...keys].reverse().join(';');
  return (l.closed ? 'c|' : 'o|') + (rev < fwd ? rev : fwd);
}

/** Reused buffers of the cover test. */
class Intervals {
  lo: number[] = [];
  hi: number[] = [];
  order: number[] = [];
}

/** Whether the candidates (indices into segs), collinear within tol with gaps of at most tol, cover s. */
function covered(
  ax: number,
  ay: number,
  bx: number,
  by: number,
  segs: Segments,
  candidates: readonly number[],
  count: number,
  tol: number,
  buf: Intervals,
): boolean {
  const L = Math.hypot(bx - ax, by - ay);
  if (L === 0) return true;
  const ux = (bx - ax) / L;
  const uy = (by - ay) / L;
  let n = 0;
  for (let c = 0; c < count; c++) {
    const k = candidates[c];
    const px = segs.x0[k] - ax;
    const py = segs.y0[k] - ay;
    const qx = segs.x1[k] - ax;
    const qy = segs.y1[k] - ay;
    if (!(Math.abs(-px * uy + py * ux) <= tol && Math.abs(-qx * uy + qy * ux) <= tol)) continue;
    const sp = px * ux + py * uy;
    const sq = qx * ux + qy * uy;
    buf.lo[n] = Math.min(sp, sq);
    buf.hi[n] = Math.max(sp, sq);
    buf.order[n] = n;
    n++;
  }
  if (n === 0) return false;
  const order = n === 1 ? [0] : buf.order.slice(0, n).sort((i, j) => buf.lo[i] - buf.lo[j]);
  let reach = 0;
  for (const i of order) {
    if (buf.lo[i] > reach + tol) return false;
    reach = Math.max(reach, buf.hi[i]);
    if (reach >= L - tol) return true;
  }
  return reach >= L - tol;
}

/** Stored segments by the square cells their boxes meet; a segment meeting too many is shared by all. */
class SegmentGrid {
  private readonly flat: (number[] | undefined)[] | null;
  private readonly hashed = new Map<string, number[]>();
  private readonly shared: number[] = [];
  private readonly stored: number[] = [];
  private readonly seen: Int32Array;
  private readonly i0: number;
  private readonly j0: number;
  private readonly ni: number;
  private readonly nj: number;
  private query = 0;
  readonly found: number[] = [];

  constructor(
    private readonly side: number,
    private readonly segs: Segments,
  ) {
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    for (let k = 0; k < segs.n; k++) {
      x0 = Math.min(x0, segs.x0[k], segs.x1[k]);
      y0 = Math.min(y0, segs.y0[k], segs.y1[k]);
      x1 = Math.max(x1, segs.x0[k], segs.x1[k]);
      y1 = Math.max(y1, segs.y0[k], segs.y1[k]);
    }
    this.i0 = Math.floor(x0 / side);
    this.j0 = Math.floor(y0 / side);
    this.ni = Math.floor(x1 / side) - this.i0 + 1;
    this.nj = Math.floor(y1 / side) - this.j0 + 1;
    this.flat = this.ni * this.nj <= MAX_FLAT_CELLS ? new Array(this.ni * this.nj) : null;
    this.seen = new Int32Array(segs.n);
  }

  /**
   * The cells met by segment k's box widened by m, as flat indices or string keys into `at`; false
   * when the box meets too many.
   */
  private cells(k: number, m: number, at: (number | string)[]): boolean {
    const { segs, side } = this;
    const x0 = Math.floor((Math.min(segs.x0[k], segs.x1[k]) - m) / side);
    const x1 = Math.floor((Math.max(segs.x0[k], segs.x1[k]) + m) / side);
    const y0 = Math.floor((Math.min(segs.y0[k], segs.y1[k]) - m) / side);
    const y1 = Math.floor((Math.max(segs.y0[k], segs.y1[k]) + m) / side);
    at.length = 0;
    if (!((x1 - x0 + 1) * (y1 - y0 + 1) <= MAX_CELLS)) return false;
    for (let i = x0; i <= x1; i++) {
      for (let j = y0; j <= y1; j++) {
        if (this.flat) {
          const di = i - this.i0;
          const dj = j - this.j0;
          // Nothing is stored outside the span of the tested segments.
          if (di >= 0 && dj >= 0 && di < this.ni && dj < this.nj) at.push(di * this.nj + dj);
        } else {
          at.push(`${i},${j}`);
        }
      }
    }
    return true;
  }

  private readonly at: (number | string)[] = [];

  private list(key: number | string): number[] | undefined {
    return typeof key === 'number' && this.flat ? this.flat[key] : this.hashed.get(String(key));
  }

  add(k: number): void {
    this.stored.push(k);
    if (!this.cells(k, 0, this.at)) {
      this.shared.push(k);
      return;
    }
    for (const key of this.at) {
      const list = this.list(key);
      if (list) list.push(k);
      else if (typeof key === 'number' && this.flat) this.flat[key] = [k];
      else this.hashed.set(String(key), [k]);
    }
  }

  private take(list: readonly number[] | undefined, q: number, n: number): number {
    if (!list) return n;
    for (const s of list) {
      if (this.seen[s] === q) continue;
      this.seen[s] = q;
      this.found[n++] = s;
    }
    return n;
  }

  /** The stored segments near segment k, each once, into `found`; returns their count. */
  near(k: number, tol: number): number {
    const q = ++this.query;
    let n = this.take(this.shared, q, 0);
    // A query too long for its cells looks at every stored segment, so that a long line covered by
    // several shorter ones is still found.
    if (!this.cells(k, tol, this.at)) return this.take(this.stored, q, n);
    for (const key of this.at) n = this.take(this.list(key), q, n);
    return n;
  }
}

const usableTol = (tol: number) => (tol > 0 && Number.isFinite(tol) ? tol : DUPLICATE_TOLERANCE);

export function findDuplicateLines(entities: readonly Entity[], tol = DUPLICATE_TOLERANCE): DuplicateResult {
  const t = usableTol(tol);
  const lines = entities.filter(
    (e): e is Line => e.type === 'line' && e.points.length >= 2 && !(e.closed && !!e.fill),
  );
  let total = 0;
  for (const l of lines) total += segmentCount(l);
  const segs = new Segments(total);
  const tested = lines.map((l) => {
    const first = segs.n;
    eachSegment(l, (a, b) => segs.push(a, b));
    let length = 0;
    for (let k = first; k < segs.n; k++) length += segs.length(k);
    return { l, first, end: segs.n, length };
  });
  tested.sort((a, b) => b.length - a.length);
  const average = tested.length > 0 ? tested.reduce((sum, x) => sum + x.length, 0) / tested.length : 1000;
  const side = Math.min(20000, Math.max(100, Number.isFinite(average) ? average : 20000));
  const grid = new SegmentGrid(side, segs);
  const buf = new Intervals();
  // The owner (index into tested) of every segment, for the identity check below.
  const owner = new Int32Array(segs.n);
  tested.forEach((x, i) => owner.fill(i, x.first, x.end));
  const keys: (string | undefined)[] = [];
  const keyOf = (i: number) => (keys[i] ??= identityKey(tested[i].l, t));
  const mark = new Int32Array(tested.length).fill(-1);
  const result: DuplicateResult = { ids: [], identical: 0 };
  const owners: number[] = [];
  tested.forEach(({ l, first, end }, at) => {
    owners.length = 0;
    let duplicate = end > first;
    for (let k = first; k < end && duplicate; k++) {
      const n = grid.near(k, t);
      duplicate = covered(segs.x0[k], segs.y0[k], segs.x1[k], segs.y1[k], segs, grid.found, n, t, buf);
      for (let c = 0; c < n; c++) {
        const o = owner[grid.found[c]];
        if (mark[o] !== at) {
          mark[o] = at;
          owners.push(o);
        }
      }
    }
    if (duplicate) {
      result.ids.push(l.id);
      // A kept line with the same key has every point within tol of one of this line's points, so its
      // segments are among the candidates met above: comparing with their owners is enough. (A kept
      // line without segments is tested after every line that has some, so it never matters here.)
      const key = keyOf(at);
      if (owners.some((o) => keyOf(o) === key)) result.identical++;
    } else {
      for (let k = first; k < end; k++) grid.add(k);
    }
  });
  return result;
}

/** Whether a new line lies wholly on the lines of `existing` (other than itself). */
export function isDuplicateOf(line: Entity, existing: readonly Entity[], tol = DUPLICATE_TOLERANCE): boolean {
  if (line.type !== 'line') return false;
  const t = usableTol(tol);
  const others = existing.filter((e): e is Line => e.type === 'line' && e.id !== line.id);
  let total = 0;
  for (const o of others) total += segmentCount(o);
  const segs = new Segments(total);
  for (const o of others) eachSegment(o, (a, b) => segs.push(a, b));
  const all = Array.from({ length: segs.n }, (_, i) => i);
  const buf = new Intervals();
  let any = false;
  let ok = true;
  eachSegment(line, (a, b) => {
    any = true;
    if (ok) ok = covered(a.x, a.y, b.x, b.y, segs, all, all.length, t, buf);
  });
  return any && ok;
}
