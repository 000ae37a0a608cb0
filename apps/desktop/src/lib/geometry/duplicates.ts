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
/**
 * Cells are numbered by position over the span of all segments that may be stored, up to this many
 * and up to a few per segment; a wider span numbers only the cells in use.
 */
const MAX_FLAT_CELLS = 1 << 22;
/** Cell indices up to this size are exact in a double; a span beyond it is searched without a grid. */
const MAX_CELL_INDEX = 2 ** 52;

/**
 * Segments as one flat array of coordinates, x0, y0, x1, y1 of segment k at 4k … 4k + 3. Imports bring
 * tens of thousands of lines; one array keeps each segment in one place of memory and the walk over
 * them free of garbage.
 */
class Segments {
  readonly xy: Float64Array;
  n = 0;

  /** Room for this many segments. */
  constructor(capacity: number) {
    this.xy = new Float64Array(4 * capacity);
  }

  /** Appends a→b unless it has length zero. */
  push(a: Point, b: Point): void {
    if (a.x === b.x && a.y === b.y) return;
    const i = 4 * this.n++;
    this.xy[i] = a.x;
    this.xy[i + 1] = a.y;
    this.xy[i + 2] = b.x;
    this.xy[i + 3] = b.y;
  }

  /** Appends the segments of a line, closing segment included when closed with more than two points. */
  pushLine(l: Line): void {
    const p = l.points;
    for (let i = 1; i < p.length; i++) this.push(p[i - 1], p[i]);
    if (l.closed && p.length > 2) this.push(p[p.length - 1], p[0]);
  }
}

/** How many segments a line has at most (those of length zero are dropped). */
const segmentRoom = (l: Line) => Math.max(0, l.points.length - 1) + (l.closed && l.points.length > 2 ? 1 : 0);

const sameNumber = (u: number, v: number) => u === v || (u !== u && v !== v);

/**
 * Whether two lines have the same identity key: the same closed flag and, in the same or in reverse
 * order, the same points, each coordinate divided by the tolerance and rounded. Compared as numbers:
 * equal numbers write equal texts, and NaN writes one text too.
 */
function sameKey(a: Line, b: Line, tol: number): boolean {
  const p = a.points;
  const q = b.points;
  const n = p.length;
  if (!a.closed !== !b.closed || q.length !== n) return false;
  let i = 0;
  while (i < n && samePoint(p[i], q[i], tol)) i++;
  if (i === n) return true;
  for (i = 0; i < n; i++) if (!samePoint(p[i], q[n - 1 - i], tol)) return false;
  return true;
}

const samePoint = (a: Point, b: Point, tol: number) =>
  sameNumber(Math.round(a.x / tol), Math.round(b.x / tol)) &&
  sameNumber(Math.round(a.y / tol), Math.round(b.y / tol));

/** Reused buffers of the cover test, grown to the most candidates met. */
class Intervals {
  lo = new Float64Array(64);
  hi = new Float64Array(64);
  private order = new Int32Array(64);
  private tmp = new Float64Array(64);

  /** Makes room for n intervals. */
  reserve(n: number): void {
    if (n <= this.lo.length) return;
    let capacity = this.lo.length;
    while (capacity < n) capacity *= 2;
    this.lo = new Float64Array(capacity);
    this.hi = new Float64Array(capacity);
    this.order = new Int32Array(capacity);
    this.tmp = new Float64Array(capacity);
  }

  /**
   * Sorts the first n intervals by their lower station. Intervals of equal lower station may come in
   * any order: the cover test reaches the same answer for each.
   */
  sort(n: number): void {
    const { lo, hi } = this;
    if (n <= 32) {
      for (let i = 1; i < n; i++) {
        const l = lo[i];
        const h = hi[i];
        let j = i - 1;
        for (; j >= 0 && lo[j] > l; j--) {
          lo[j + 1] = lo[j];
          hi[j + 1] = hi[j];
        }
        lo[j + 1] = l;
        hi[j + 1] = h;
      }
      return;
    }
    const order = this.order.subarray(0, n);
    for (let i = 0; i < n; i++) order[i] = i;
    order.sort((i, j) => lo[i] - lo[j]);
    const tmp = this.tmp;
    for (let i = 0; i < n; i++) tmp[i] = hi[order[i]];
    hi.set(tmp.subarray(0, n));
    for (let i = 0; i < n; i++) tmp[i] = lo[order[i]];
    lo.set(tmp.subarray(0, n));
  }
}

/**
 * Whether the candidates (segment numbers into xy), collinear within tol with gaps of at most tol,
 * cover a→b of length L.
 */
function covered(
  ax: number,
  ay: number,
  bx: number,
  by: number,
  L: number,
  xy: Float64Array,
  candidates: Int32Array,
  count: number,
  tol: number,
  buf: Intervals,
): boolean {
  if (L === 0) return true;
  const ux = (bx - ax) / L;
  const uy = (by - ay) / L;
  buf.reserve(count);
  const { lo, hi } = buf;
  let n = 0;
  for (let c = 0; c < count; c++) {
    const k = 4 * candidates[c];
    const px = xy[k] - ax;
    const py = xy[k + 1] - ay;
    const qx = xy[k + 2] - ax;
    const qy = xy[k + 3] - ay;
    if (!(Math.abs(-px * uy + py * ux) <= tol && Math.abs(-qx * uy + qy * ux) <= tol)) continue;
    const sp = px * ux + py * uy;
    const sq = qx * ux + qy * uy;
    lo[n] = Math.min(sp, sq);
    hi[n] = Math.max(sp, sq);
    n++;
  }
  if (n === 0) return false;
  buf.sort(n);
  let reach = 0;
  for (let i = 0; i < n; i++) {
    if (lo[i] > reach + tol) return false;
    reach = Math.max(reach, hi[i]);
    if (reach >= L - tol) return true;
  }
  return reach >= L - tol;
}

/** Open addressing from a cell's two indices (counted from the span's corner) to a dense cell number. */
class CellNumbers {
  private readonly ki: Float64Array;
  private readonly kj: Float64Array;
  private readonly id: Int32Array;
  private readonly mask: number;
  size = 0;

  constructor(cells: number) {
    let capacity = 16;
    while (capacity < 2 * cells) capacity *= 2;
    this.ki = new Float64Array(capacity);
    this.kj = new Float64Array(capacity);
    this.id = new Int32Array(capacity).fill(-1);
    this.mask = capacity - 1;
  }

  private slot(i: number, j: number): number {
    let h =
      Math.imul(i | 0, 0x9e3779b1) ^
      Math.imul((i / 0x100000000) | 0, 0x85ebca6b) ^
      Math.imul(j | 0, 0xc2b2ae35) ^
      Math.imul((j / 0x100000000) | 0, 0x27d4eb2f);
    h = Math.imul(h ^ (h >>> 15), 0x2c1b3c6d);
    let s = (h ^ (h >>> 13)) & this.mask;
    while (this.id[s] !== -1 && (this.ki[s] !== i || this.kj[s] !== j)) s = (s + 1) & this.mask;
    return s;
  }

  /** The cell's number, or -1 when it has none. */
  get(i: number, j: number): number {
    return this.id[this.slot(i, j)];
  }

  add(i: number, j: number): number {
    const s = this.slot(i, j);
    if (this.id[s] === -1) {
      this.ki[s] = i;
      this.kj[s] = j;
      this.id[s] = this.size++;
    }
    return this.id[s];
  }
}

/**
 * Stored segments by the square cells their boxes meet; a segment meeting too many is shared by all.
 * Every segment that may be stored is known in advance, so each cell gets its place in one array up
 * front (counted once) and stored segments fill it in the order they come.
 */
class SegmentGrid {
  /** Cell range of the last `range` call. */
  private rx0 = 0;
  private rx1 = 0;
  private ry0 = 0;
  private ry1 = 0;
  private readonly i0: number;
  private readonly j0: number;
  private readonly ni: number;
  private readonly nj: number;
  /** Whether the span is small enough for cell numbers by position; else `numbers` gives them. */
  private readonly flat: boolean;
  /** Whether cells are used at all: not when the span is too wide for exact cell indices. */
  private readonly gridded: boolean;
  private readonly numbers: CellNumbers | null = null;
  /** Cell c holds slots cell[2c] … cell[2c + 1] − 1 (its first slot, the next free one). */
  private readonly cell: Int32Array;
  private readonly slots: Int32Array;
  private readonly shared: Int32Array;
  private sharedN = 0;
  private readonly stored: Int32Array;
  private storedN = 0;
  private readonly seen: Int32Array;
  private query = 0;
  readonly found: Int32Array;
  /** The cells of each segment for margin 0 (at 4k: first and last column, first and last row), or NaN. */
  private readonly box: Float64Array;

  constructor(
    private readonly side: number,
    private readonly xy: Float64Array,
    n: number,
  ) {
    this.shared = new Int32Array(n);
    this.stored = new Int32Array(n);
    this.seen = new Int32Array(n);
    this.found = new Int32Array(n);
    this.box = new Float64Array(4 * n);
    let i0 = Infinity;
    let i1 = -Infinity;
    let j0 = Infinity;
    let j1 = -Infinity;
    let total = 0;
    for (let k = 0; k < n; k++) {
      if (!this.range(k, 0)) {
        this.box[4 * k] = NaN;
        continue;
      }
      this.box[4 * k] = this.rx0;
      this.box[4 * k + 1] = this.rx1;
      this.box[4 * k + 2] = this.ry0;
      this.box[4 * k + 3] = this.ry1;
      i0 = Math.min(i0, this.rx0);
      i1 = Math.max(i1, this.rx1);
      j0 = Math.min(j0, this.ry0);
      j1 = Math.max(j1, this.ry1);
      total += (this.rx1 - this.rx0 + 1) * (this.ry1 - this.ry0 + 1);
    }
    this.i0 = i0;
    this.j0 = j0;
    this.ni = i1 - i0 + 1;
    this.nj = j1 - j0 + 1;
    this.gridded = Math.max(-i0, i1, -j0, j1) <= MAX_CELL_INDEX;
    const cells = this.ni * this.nj;
    this.flat = this.gridded && cells <= Math.min(MAX_FLAT_CELLS, 8 * n + 65536);
    if (!this.gridded) total = 0;
    else if (!this.flat) this.numbers = new CellNumbers(total);
    const count = new Int32Array((this.flat ? cells : total) + 1);
    if (this.gridded) {
      const { box, numbers, nj } = this;
      for (let k = 0; k < 4 * n; k += 4) {
        if (box[k] !== box[k]) continue;
        for (let di = box[k] - i0; di <= box[k + 1] - i0; di++) {
          for (let dj = box[k + 2] - j0; dj <= box[k + 3] - j0; dj++) {
            count[numbers ? numbers.add(di, dj) : di * nj + dj]++;
          }
        }
      }
    }
    const used = this.numbers ? this.numbers.size : this.flat ? cells : 0;
    this.cell = new Int32Array(2 * used);
    for (let c = 0, sum = 0; c < used; c++) {
      this.cell[2 * c] = this.cell[2 * c + 1] = sum;
      sum += count[c];
    }
    this.slots = new Int32Array(total);
  }

  /**
   * The cells met by segment k's box widened by m into rx0 … ry1; false when the box meets too many
   * (or its coordinates are not finite).
   */
  private range(k: number, m: number): boolean {
    const { xy, side } = this;
    const ax = xy[4 * k];
    const ay = xy[4 * k + 1];
    const bx = xy[4 * k + 2];
    const by = xy[4 * k + 3];
    this.rx0 = Math.floor((Math.min(ax, bx) - m) / side);
    this.rx1 = Math.floor((Math.max(ax, bx) + m) / side);
    this.ry0 = Math.floor((Math.min(ay, by) - m) / side);
    this.ry1 = Math.floor((Math.max(ay, by) + m) / side);
    return (this.rx1 - this.rx0 + 1) * (this.ry1 - this.ry0 + 1) <= MAX_CELLS;
  }

  add(k: number): void {
    this.stored[this.storedN++] = k;
    if (!this.gridded) return;
    const { slots, cell, numbers, i0, j0, nj, box } = this;
    if (box[4 * k] !== box[4 * k]) {
      this.shared[this.sharedN++] = k;
      return;
    }
    for (let di = box[4 * k] - i0; di <= box[4 * k + 1] - i0; di++) {
      for (let dj = box[4 * k + 2] - j0; dj <= box[4 * k + 3] - j0; dj++) {
        const c = numbers ? numbers.get(di, dj) : di * nj + dj;
        slots[cell[2 * c + 1]++] = k;
      }
    }
  }

  private take(list: Int32Array, from: number, to: number, q: number, n: number): number {
    const { seen, found } = this;
    for (let p = from; p < to; p++) {
      const s = list[p];
      if (seen[s] === q) continue;
      seen[s] = q;
      found[n++] = s;
    }
    return n;
  }

  /** The stored segments near segment k, each once, into `found`; returns their count. */
  near(k: number, tol: number): number {
    const q = ++this.query;
    // A query too long for its cells looks at every stored segment, so that a long line covered by
    // several shorter ones is still found.
    if (!this.gridded || !this.range(k, tol)) return this.take(this.stored, 0, this.storedN, q, 0);
    let n = this.take(this.shared, 0, this.sharedN, q, 0);
    // Nothing is stored outside the span of the stored segments.
    const { i0, j0, nj, numbers, cell, slots } = this;
    const x0 = Math.max(this.rx0, i0);
    const x1 = Math.min(this.rx1, i0 + this.ni - 1);
    const y0 = Math.max(this.ry0, j0);
    const y1 = Math.min(this.ry1, j0 + nj - 1);
    for (let i = x0; i <= x1; i++) {
      for (let j = y0; j <= y1; j++) {
        const c = numbers ? numbers.get(i - i0, j - j0) : (i - i0) * nj + (j - j0);
        if (c >= 0) n = this.take(slots, cell[2 * c], cell[2 * c + 1], q, n);
      }
    }
    return n;
  }
}

const LITTLE_ENDIAN = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

/**
 * Line numbers by length, longest first, equal lengths in document order. A radix sort over the bits
 * of the lengths (for lengths of at least +0 their order as unsigned integers; sums from 0 are never
 * −0): linear, where a sort with a comparison function costs most of the search on large imports.
 * Lengths that are not finite keep the comparison sort and the order it gives them.
 */
function longestFirst(length: Float64Array): Int32Array {
  const n = length.length;
  let a = new Int32Array(n);
  for (let i = 0; i < n; i++) a[i] = i;
  for (let i = 0; i < n; i++) {
    if (!(length[i] >= 0 && length[i] < Infinity)) {
      return Int32Array.from(Array.from(a).sort((i, j) => length[j] - length[i]));
    }
  }
  const words = new Int32Array(length.buffer, length.byteOffset, 2 * n);
  const low = LITTLE_ENDIAN ? 0 : 1;
  // The bits in which lengths differ: a digit without any needs no pass.
  let lowOr = 0;
  let lowAnd = -1;
  let highOr = 0;
  let highAnd = -1;
  for (let i = 0; i < 2 * n; i += 2) {
    lowOr |= words[i + low];
    lowAnd &= words[i + low];
    highOr |= words[i + 1 - low];
    highAnd &= words[i + 1 - low];
  }
  let b = new Int32Array(n);
  const digit = new Int32Array(n);
  const count = new Int32Array(2048);
  // Six digits of 11 bits, the lowest first; each pass is stable, so the order of equal digits is
  // the order of the lower digits before, and at the start the document order.
  for (let pass = 0; pass < 6; pass++) {
    const word = pass < 3 ? low : 1 - low;
    const shift = (pass % 3) * 11;
    if ((((pass < 3 ? lowOr ^ lowAnd : highOr ^ highAnd) >>> shift) & 2047) === 0) continue;
    count.fill(0);
    for (let p = 0; p < n; p++) {
      const d = 2047 - ((words[2 * a[p] + word] >>> shift) & 2047);
      digit[p] = d;
      count[d]++;
    }
    let sum = 0;
    for (let d = 0; d < 2048; d++) {
      const c = count[d];
      count[d] = sum;
      sum += c;
    }
    for (let p = 0; p < n; p++) b[count[digit[p]]++] = a[p];
    const swap = a;
    a = b;
    b = swap;
  }
  return a;
}

const usableTol = (tol: number) => (tol > 0 && Number.isFinite(tol) ? tol : DUPLICATE_TOLERANCE);

export function findDuplicateLines(entities: readonly Entity[], tol = DUPLICATE_TOLERANCE): DuplicateResult {
  const t = usableTol(tol);
  const lines: Line[] = [];
  for (const e of entities) {
    if (e.type === 'line' && e.points.length >= 2 && !(e.closed && !!e.fill)) lines.push(e);
  }
  const n = lines.length;
  let room = 0;
  for (let i = 0; i < n; i++) room += segmentRoom(lines[i]);
  // Each line's length, from its segments in document order (line i's from from[i]).
  const byDocument = new Segments(room);
  const docXy = byDocument.xy;
  const from = new Int32Array(n + 1);
  const length = new Float64Array(n);
  const docLength = new Float64Array(room);
  for (let i = 0; i < n; i++) {
    byDocument.pushLine(lines[i]);
    from[i + 1] = byDocument.n;
    let sum = 0;
    for (let d = from[i]; d < byDocument.n; d++) {
      docLength[d] = Math.hypot(docXy[4 * d + 2] - docXy[4 * d], docXy[4 * d + 3] - docXy[4 * d + 1]);
      sum += docLength[d];
    }
    length[i] = sum;
  }
  // The test order: longest first, equal lengths in document order. The segments are copied into it
  // (the line at position `at` has those from first[at]), so that the test walks memory in one
  // direction; owner gives each segment's line number.
  const order = longestFirst(length);
  const total = byDocument.n;
  const xy = new Float64Array(4 * total);
  const segLength = new Float64Array(total);
  const owner = new Int32Array(total);
  const first = new Int32Array(n + 1);
  let sum = 0;
  for (let at = 0, k = 0; at < n; at++) {
    const i = order[at];
    for (let d = from[i]; d < from[i + 1]; d++, k++) {
      xy[4 * k] = docXy[4 * d];
      xy[4 * k + 1] = docXy[4 * d + 1];
      xy[4 * k + 2] = docXy[4 * d + 2];
      xy[4 * k + 3] = docXy[4 * d + 3];
      segLength[k] = docLength[d];
      owner[k] = i;
    }
    first[at + 1] = k;
    sum += length[i];
  }
  const average = n > 0 ? sum / n : 1000;
  const side = Math.min(20000, Math.max(100, Number.isFinite(average) ? average : 20000));
  const grid = new SegmentGrid(side, xy, total);
  const buf = new Intervals();
  const found = grid.found;
  const mark = new Int32Array(n).fill(-1);
  const owners = new Int32Array(n);
  const result: DuplicateResult = { ids: [], identical: 0 };
  for (let at = 0; at < n; at++) {
    const end = first[at + 1];
    let duplicate = end > first[at];
    let ownersN = 0;
    for (let k = first[at]; k < end && duplicate; k++) {
      const count = grid.near(k, t);
      duplicate = covered(
        xy[4 * k],
        xy[4 * k + 1],
        xy[4 * k + 2],
        xy[4 * k + 3],
        segLength[k],
        xy,
        found,
        count,
        t,
        buf,
      );
      if (!duplicate) break;
      for (let c = 0; c < count; c++) {
        const o = owner[found[c]];
        if (mark[o] !== at) {
          mark[o] = at;
          owners[ownersN++] = o;
        }
      }
    }
    if (duplicate) {
      const l = lines[order[at]];
      result.ids.push(l.id);
      // A kept line with the same key has every point within tol of one of this line's points, so its
      // segments are among the candidates met above: comparing with their owners is enough. (A kept
      // line without segments is tested after every line that has some, so it never matters here.)
      for (let c = 0; c < ownersN; c++) {
        if (sameKey(lines[owners[c]], l, t)) {
          result.identical++;
          break;
        }
      }
    } else {
      for (let k = first[at]; k < end; k++) grid.add(k);
    }
  }
  return result;
}

/** Whether a new line lies wholly on the lines of `existing` (other than itself). */
export function isDuplicateOf(line: Entity, existing: readonly Entity[], tol = DUPLICATE_TOLERANCE): boolean {
  if (line.type !== 'line') return false;
  const t = usableTol(tol);
  const others = existing.filter((e): e is Line => e.type === 'line' && e.id !== line.id);
  let room = 0;
  for (const o of others) room += segmentRoom(o);
  const segs = new Segments(room);
  for (const o of others) segs.pushLine(o);
  const all = new Int32Array(segs.n);
  for (let i = 0; i < all.length; i++) all[i] = i;
  const own = new Segments(segmentRoom(line));
  own.pushLine(line);
  const buf = new Intervals();
  const xy = own.xy;
  for (let k = 0; k < 4 * own.n; k += 4) {
    const L = Math.hypot(xy[k + 2] - xy[k], xy[k + 3] - xy[k + 1]);
    if (!covered(xy[k], xy[k + 1], xy[k + 2], xy[k + 3], L, segs.xy, all, all.length, t, buf)) return false;
  }
  return own.n > 0;
}
