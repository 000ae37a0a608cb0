// What the canvas derives from a page, owned in one place: the layers in drawing order, each with a
// version that moves only when that layer's record changes, the entities each version added and
// removed, and one spatial index over the cached entity bounds for hit tests, snapping, band
// selection, the nearest wall and culling. A new page record is taken in by comparing records by
// identity (the store keeps unchanged records), so an edit costs in proportion to what it changed.

import type { Entity, Layer, Page, Point, Rect } from '@/app/types';
import { entityBounds, hitsEntity } from '@/lib/geometry';
import { SpatialIndex } from '@/lib/geometry/spatialIndex';

/** How many versions of a layer's changes are kept for a reader that is a few steps behind. */
export const CHANGE_LOG_LENGTH = 16;
/** Up to this many entities a lookup asked for is built at once; beyond, pointer moves do not wait. */
const BUILD_AT_ONCE = 20_000;
/** How long one slice of building the index may run while the page is idle (ms). */
const INDEX_SLICE_MS = 8;

export interface LayerChange {
  /** The version these changes lead to; they start from `version - 1`. */
  version: number;
  removed: readonly Entity[];
  added: readonly Entity[];
}

/** One layer of the scene; the same object for as long as the layer stays on the page. */
export class SceneLayer {
  version = 0;
  /** Changes of the latest versions, oldest first. */
  log: LayerChange[] = [];

  constructor(public layer: Layer) {}

  get id(): string {
    return this.layer.id;
  }

  /**
   * The changes from `since` up to the current version, or null when they are no longer known and
   * the reader must take the layer whole.
   */
  changesSince(since: number): LayerChange[] | null {
    if (since === this.version) return [];
    const first = this.log.findIndex((c) => c.version === since + 1);
    return first < 0 ? null : this.log.slice(first);
  }
}

export interface EntityChanges {
  removed: Entity[];
  added: Entity[];
}

/**
 * What differs between two entity lists by identity. Equal heads and tails are skipped; a middle of
 * equal length (records changed in place) is compared position by position, any other by sets.
 */
export function diffEntities(a: readonly Entity[], b: readonly Entity[]): EntityChanges {
  const removed: Entity[] = [];
  const added: Entity[] = [];
  if (a === b) return { removed, added };
  let head = 0;
  const n = Math.min(a.length, b.length);
  while (head < n && a[head] === b[head]) head++;
  let tail = 0;
  while (tail < n - head && a[a.length - 1 - tail] === b[b.length - 1 - tail]) tail++;
  const aEnd = a.length - tail;
  const bEnd = b.length - tail;
  if (aEnd - head === bEnd - head) {
    for (let i = head; i < aEnd; i++) {
      if (a[i] !== b[i]) {
        removed.push(a[i]);
        added.push(b[i]);
      }
    }
    return { removed, added };
  }
  const before = new Set<Entity>();
  for (let i = head; i < aEnd; i++) before.add(a[i]);
  const after = new Set<Entity>();
  for (let i = head; i < bEnd; i++) after.add(b[i]);
  for (let i = head; i < aEnd; i++) if (!after.has(a[i])) removed.push(a[i]);
  for (let i = head; i < bEnd; i++) if (!before.has(b[i])) added.push(b[i]);
  return { removed, added };
}

export type LayerTest = (layer: Layer) => boolean;

export const visibleLayers: LayerTest = (l) => l.visible;
export const openLayers: LayerTest = (l) => l.visible && !l.locked;

export class PageScene {
  page: Page;
  layers: SceneLayer[];
  private index: SpatialIndex<Entity> | null = null;
  /** The scene layer of every indexed entity; kept with the index. */
  private owner = new Map<Entity, SceneLayer>();
  private builtFor = 0;

  constructor(page: Page) {
    this.page = page;
    this.layers = page.layers.map((l) => new SceneLayer(l));
  }

  /** Takes in a newer record of the same page. */
  update(page: Page): void {
    if (page === this.page) return;
    this.page = page;
    // Layers are matched by id, in order where ids repeat.
    const byId = new Map<string, SceneLayer[]>();
    for (const s of this.layers) {
      const list = byId.get(s.layer.id);
      if (list) list.push(s);
      else byId.set(s.layer.id, [s]);
    }
    const next: SceneLayer[] = [];
    for (const layer of page.layers) {
      let slot = byId.get(layer.id)?.shift();
      if (slot) {
        if (slot.layer !== layer) {
          const change = diffEntities(slot.layer.entities, layer.entities);
          this.move(slot, change);
          slot.layer = layer;
          slot.version += 1;
          slot.log.push({ version: slot.version, ...change });
          if (slot.log.length > CHANGE_LOG_LENGTH) slot.log.shift();
        }
      } else {
        slot = new SceneLayer(layer);
        this.move(slot, { removed: [], added: layer.entities as Entity[] });
      }
      next.push(slot);
    }
    for (const gone of byId.values()) {
      for (const s of gone) this.move(s, { removed: s.layer.entities as Entity[], added: [] });
    }
    this.layers = next;
  }

  private move(slot: SceneLayer, change: EntityChanges): void {
    const ix = this.index;
    if (!ix) return;
    // A change of most of a large page (all of it moved) is cheaper to index anew, while idle.
    if (change.removed.length + change.added.length > Math.max(BUILD_AT_ONCE, this.builtFor)) {
      this.index = null;
      this.owner = new Map();
      return;
    }
    for (const e of change.removed) {
      if (this.owner.get(e) === slot) {
        ix.remove(e);
        this.owner.delete(e);
      }
    }
    for (const e of change.added) {
      ix.insert(e, entityBounds(e));
      this.owner.set(e, slot);
    }
    // A page that grew far beyond the grid it was built for gets a grid to its size.
    if (ix.size > 4 * Math.max(1000, this.builtFor)) this.index = null;
  }

  /**
   * Builds the index in slices while the page is otherwise idle, so the first hover or drag after
   * opening a large plan does not wait for it. Asked for before it is done, it is finished at once;
   * a change of the page meanwhile starts it over when it is next needed.
   */
  buildSoon(): void {
    if (this.index || this.pending) return;
    const page = this.page;
    const work = this.building(page);
    const slice = () => {
      if (this.pending !== slice) return;
      if (this.page !== page) {
        this.pending = null;
        return;
      }
      const end = performance.now() + INDEX_SLICE_MS;
      while (performance.now() < end) {
        if (work.next().done) {
          this.pending = null;
          return;
        }
      }
      setTimeout(slice, 0);
    };
    this.pending = slice;
    setTimeout(slice, 0);
  }

  /** A slice being built, or null. */
  private pending: (() => void) | null = null;

  /** Builds the index for the page as it is, a step of 512 entities at a time. */
  private *building(page: Page): Generator<void, void, void> {
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    let count = 0;
    const layers = this.layers;
    for (const s of layers) {
      for (const e of s.layer.entities) {
        const r = entityBounds(e);
        if (++count % 512 === 0) yield;
        if (!(r.w < 1e12 && r.h < 1e12)) continue;
        x0 = Math.min(x0, r.x);
        y0 = Math.min(y0, r.y);
        x1 = Math.max(x1, r.x + r.w);
        y1 = Math.max(y1, r.y + r.h);
      }
    }
    const extent =
      count > 0 && x1 >= x0 ? { x: x0, y: y0, w: x1 - x0, h: y1 - y0 } : { x: 0, y: 0, w: 1, h: 1 };
    const ix = SpatialIndex.fitting<Entity>(extent, count);
    const owner = new Map<Entity, SceneLayer>();
    let done = 0;
    for (const s of layers) {
      for (const e of s.layer.entities) {
        ix.insert(e, entityBounds(e));
        owner.set(e, s);
        if (++done % 512 === 0) yield;
      }
    }
    // Taken only for the page it was begun for.
    if (this.page !== page) return;
    this.owner = owner;
    this.builtFor = count;
    this.index = ix;
  }

  /**
   * Whether lookups answer at once: the lookup is built, or the page is small enough to build it
   * now. If not, it is being built while the page is idle.
   */
  ready(): boolean {
    if (this.index) return true;
    let n = 0;
    for (const s of this.layers) n += s.layer.entities.length;
    if (n < BUILD_AT_ONCE) return true;
    this.buildSoon();
    return false;
  }

  private indexed(): SpatialIndex<Entity> {
    if (this.index) return this.index;
    this.pending = null;
    const work = this.building(this.page);
    while (!work.next().done);
    return this.index!;
  }

  /** The layer an entity of the page sits on. */
  layerOf(e: Entity): SceneLayer | undefined {
    this.indexed();
    return this.owner.get(e);
  }

  /** Entities on the accepted layers whose bounds meet the rectangle, in no particular order. */
  query(r: Rect, accept: LayerTest = visibleLayers): Entity[] {
    const found = this.indexed().query(r);
    return found.filter((e) => {
      const s = this.owner.get(e);
      return s !== undefined && accept(s.layer);
    });
  }

  /** The same entities in drawing order. */
  queryOrdered(r: Rect, accept: LayerTest = visibleLayers): Entity[] {
    return this.inDrawingOrder(this.query(r, accept));
  }

  /** The given entities of the page in drawing order. */
  inDrawingOrder(found: Entity[]): Entity[] {
    if (found.length <= 1) return found;
    if (found.length > 64) {
      const wanted = new Set(found);
      const out: Entity[] = [];
      for (const s of this.layers) for (const e of s.layer.entities) if (wanted.has(e)) out.push(e);
      return out;
    }
    const rank = new Map<SceneLayer, number>(this.layers.map((s, i) => [s, i]));
    const keyed = found.map((e) => {
      const s = this.owner.get(e)!;
      return { e, layer: rank.get(s) ?? -1, at: s.layer.entities.indexOf(e) };
    });
    keyed.sort((a, b) => a.layer - b.layer || a.at - b.at);
    return keyed.map((k) => k.e);
  }

  /** The topmost entity on the accepted layers that the point hits within the tolerance. */
  at(p: Point, tol: number, accept: LayerTest = visibleLayers): Entity | null {
    const box = { x: p.x - tol, y: p.y - tol, w: 2 * tol, h: 2 * tol };
    const hits = this.query(box, accept).filter((e) => hitsEntity(e, p, tol));
    if (hits.length === 0) return null;
    const ordered = this.inDrawingOrder(hits);
    return ordered[ordered.length - 1];
  }
}

const scenes = new Map<string, PageScene>();

/** The scene of a page, brought up to date with the record given. Pages are told apart by id. */
export function sceneOf(page: Page): PageScene {
  let s = scenes.get(page.id);
  if (s === undefined) {
    s = new PageScene(page);
    scenes.set(page.id, s);
    // Plans opened one after another leave their scenes behind: keep only the recent ones.
    if (scenes.size > 64) scenes.delete(scenes.keys().next().value!);
  } else {
    s.update(page);
  }
  return s;
}

/** Forgets every scene, for a plan that is closed or replaced. */
export function dropScenes(): void {
  scenes.clear();
}
