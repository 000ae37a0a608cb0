// A uniform grid over item bounds that is kept up to date item by item: inserting or removing one
// item touches only the cells it covers, so an edit of a few entities in a large plan costs a few
// cells, not a new index. Items that would cover too many cells (a page-wide underlay, a long wall)
// sit in one list that every query looks at.

import type { Rect } from '@/app/types';

/** An item covering more cells than this is kept apart; it would cost more in cells than it saves. */
export const MAX_CELLS_PER_ITEM = 64;

const SPAN = 1 << 15;

interface Slot {
  /** The cell keys it was entered under; empty for a wide item. */
  keys: number[];
  bounds: Rect;
}

export class SpatialIndex<T> {
  private cells = new Map<number, T[]>();
  private wide = new Set<T>();
  private slots = new Map<T, Slot>();

  /** `side` is the cell edge; `x0`, `y0` a corner the grid counts from. */
  constructor(
    readonly side: number,
    readonly x0 = 0,
    readonly y0 = 0,
  ) {
    if (!(side > 0) || !Number.isFinite(side)) this.side = 1;
    if (!Number.isFinite(x0)) this.x0 = 0;
    if (!Number.isFinite(y0)) this.y0 = 0;
  }

  /** A grid whose cells suit `count` items spread over `extent`. */
  static fitting<T>(extent: Rect, count: number): SpatialIndex<T> {
    const size = Math.max(extent.w, extent.h);
    const side = size / Math.max(1, Math.sqrt(count) / 2);
    return new SpatialIndex<T>(side > 0 && Number.isFinite(side) ? side : 1, extent.x, extent.y);
  }

  get size(): number {
    return this.slots.size;
  }

  has(item: T): boolean {
    return this.slots.has(item);
  }

  boundsOf(item: T): Rect | undefined {
    return this.slots.get(item)?.bounds;
  }

  private range(r: Rect): [number, number, number, number] | null {
    const c0 = Math.floor((r.x - this.x0) / this.side);
    const c1 = Math.floor((r.x + r.w - this.x0) / this.side);
    const r0 = Math.floor((r.y - this.y0) / this.side);
    const r1 = Math.floor((r.y + r.h - this.y0) / this.side);
    if (![c0, c1, r0, r1].every(Number.isFinite)) return null;
    if (c0 < -SPAN || r0 < -SPAN || c1 >= SPAN || r1 >= SPAN) return null;
    return [c0, c1, r0, r1];
  }

  insert(item: T, bounds: Rect): void {
    if (this.slots.has(item)) this.remove(item);
    const g = this.range(bounds);
    if (g === null || (g[1] - g[0] + 1) * (g[3] - g[2] + 1) > MAX_CELLS_PER_ITEM) {
      this.wide.add(item);
      this.slots.set(item, { keys: [], bounds });
      return;
    }
    const keys: number[] = [];
    for (let c = g[0]; c <= g[1]; c++) {
      for (let r = g[2]; r <= g[3]; r++) {
        const key = (c + SPAN) * 2 * SPAN + (r + SPAN);
        keys.push(key);
        const list = this.cells.get(key);
        if (list) list.push(item);
        else this.cells.set(key, [item]);
      }
    }
    this.slots.set(item, { keys, bounds });
  }

  remove(item: T): boolean {
    const slot = this.slots.get(item);
    if (!slot) return false;
    this.slots.delete(item);
    if (slot.keys.length === 0) this.wide.delete(item);
    for (const key of slot.keys) {
      const list = this.cells.get(key);
      if (!list) continue;
      const i = list.lastIndexOf(item);
      if (i >= 0) {
        list[i] = list[list.length - 1];
        list.pop();
      }
      if (list.length === 0) this.cells.delete(key);
    }
    return true;
  }

  /** Every item whose bounds meet the rectangle, each once, in no particular order. */
  query(r: Rect): T[] {
    const out: T[] = [];
    const meets = (b: Rect) => b.x <= r.x + r.w && r.x <= b.x + b.w && b.y <= r.y + r.h && r.y <= b.y + b.h;
    for (const item of this.wide) if (meets(this.slots.get(item)!.bounds)) out.push(item);
    const g = this.range(r);
    const cellCount = g === null ? Infinity : (g[1] - g[0] + 1) * (g[3] - g[2] + 1);
    if (cellCount > this.cells.size) {
      // A rectangle wider than the occupied cells: walking the items is cheaper than the cells.
      for (const [item, slot] of this.slots) if (slot.keys.length > 0 && meets(slot.bounds)) out.push(item);
      return out;
    }
    const seen = new Set<T>();
    for (let c = g![0]; c <= g![1]; c++) {
      for (let row = g![2]; row <= g![3]; row++) {
        const list = this.cells.get((c + SPAN) * 2 * SPAN + (row + SPAN));
        if (!list) continue;
        for (const item of list) {
          if (seen.has(item)) continue;
          seen.add(item);
          if (meets(this.slots.get(item)!.bounds)) out.push(item);
        }
      }
    }
    return out;
  }
}
