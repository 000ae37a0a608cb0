// The canvas painter of a page: the sheet's description is taken from the renderer's elements, the
// layers are kept as tiles of batched drawing, each tile rebuilt only when an entity in it changed.
// `update` answers which parts of the sheet must be painted again; `paint` paints all of it or only
// those parts.

import { createElement, type ReactNode } from 'react';
import type { Entity, Layer, Rect } from '@/app/types';
import { entityBounds, entityBoundsWith } from '@/lib/geometry';
import type { PageScene, SceneLayer } from '@/lib/scene/pageScene';
import { EntityShape, MERGE_THRESHOLD, type AssetMap } from '../shapes';
import {
  describe,
  apply,
  multiply,
  newDefs,
  scaleOf,
  type Defs,
  type Item,
  type LayerItem,
  type Matrix,
  type TextItem,
} from './describe';
import { quickDrawing } from './quick';
import { batchKey, compile, meets, Painter, rankOf, unproject, type Batch, type LayerSource } from './paint';

interface Drawn {
  ratio: number;
  mm: number;
  assets: AssetMap | undefined;
  items: Item[];
  /** The entity's bounds (`entityBounds`). */
  outline: Rect;
  /** Bounds grown by what strokes and texts reach beyond the geometry. */
  bounds: Rect;
}

const drawn = new WeakMap<Entity, Drawn>();
/** Entities define nothing of their own: one set of definitions (the markers) serves them all. */
let entityDefs: Defs | null = null;

const union = (a: Rect | null, b: Rect): Rect => {
  if (a === null) return b;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
};

function reach(items: readonly Item[]): number {
  let r = 0;
  for (const i of items) {
    if (i.k === 'shape') r = Math.max(r, 2 * i.st.width * scaleOf(i.m));
    else if (i.k === 'text') r = Math.max(r, i.size * scaleOf(i.m));
    else if (i.k === 'group') r = Math.max(r, reach(i.items));
  }
  return r;
}

/**
 * A box sure to hold what a text paints, whatever the font: no glyph is wider than 1.1 em, rises
 * higher than 1.2 em above the baseline or reaches lower than 0.5 em below it. An entity's bounds
 * reckon with an average glyph; what is left out of a repaint must not reach into it.
 */
function textBox(t: TextItem): Rect {
  const w = 1.1 * t.size * t.text.length;
  const x0 = t.anchor === 'start' ? t.x : t.anchor === 'end' ? t.x - w : t.x - w / 2;
  const y0 = t.y - 1.2 * t.size;
  const y1 = t.y + 0.5 * t.size;
  let box: Rect | null = null;
  for (const [x, y] of [
    [x0, y0],
    [x0 + w, y0],
    [x0 + w, y1],
    [x0, y1],
  ]) {
    const [px, py] = apply(t.m, x, y);
    box = union(box, { x: px, y: py, w: 0, h: 0 });
  }
  const g = t.stroke !== null ? t.strokeWidth * scaleOf(t.m) : 0;
  return { x: box!.x - g, y: box!.y - g, w: box!.w + 2 * g, h: box!.h + 2 * g };
}

function withTexts(b: Rect, items: readonly Item[]): Rect {
  for (const i of items) {
    if (i.k === 'text') b = union(b, textBox(i));
    else if (i.k === 'group') b = withTexts(b, i.items);
  }
  return b;
}

/** An entity's drawing, described once per record and drawing scale. */
export function drawingOf(e: Entity, ratio: number, mm: number, assets: AssetMap | undefined): Drawn {
  const d = drawn.get(e);
  if (d && d.ratio === ratio && d.mm === mm && d.assets === assets) return d;
  const quick = quickDrawing(e, ratio, mm);
  let items: Item[];
  let b: Rect;
  if (quick !== undefined) {
    items = quick.items;
    b = entityBoundsWith(e, quick.outline);
  } else {
    entityDefs ??= newDefs();
    items = describe(createElement(EntityShape, { entity: e, ratio, mmPerUnit: mm, assets }), {
      defs: entityDefs,
    });
    b = entityBounds(e);
  }
  const g = reach(items) + (e.type === 'symbol' ? 0.1 * e.size : 0);
  const bounds = withTexts({ x: b.x - g, y: b.y - g, w: b.w + 2 * g, h: b.h + 2 * g }, items);
  const next = { ratio, mm, assets, items, outline: b, bounds };
  drawn.set(e, next);
  return next;
}

/** Entities per tile of a large layer: small enough to rebuild at once, large enough to batch. */
export const TILE_ENTITIES = 256;

interface Tile {
  entities: Set<Entity>;
  bounds: Rect | null;
  batches: Batch[] | null;
  /** Where each style and font comes in the tile's batches, so that a part keeps that order. */
  rank: Map<string, number> | null;
  /** The shown entities in painting order with their drawn bounds (x0, y0, x1, y1 each). */
  boxes: { list: Entity[]; at: Float64Array } | null;
}

/** A tile is painted in part only where that leaves out most of it. */
const PART_SHARE = 0.5;

/** Rectangles to paint again, with a coarse grid over them to tell at once whether a box meets one. */
class Region {
  readonly box: Rect;
  private readonly cells: number[][];
  private readonly n: number;
  private readonly cw: number;
  private readonly ch: number;

  constructor(readonly rects: readonly Rect[]) {
    let box: Rect | null = null;
    for (const r of rects) box = union(box, r);
    this.box = box ?? { x: 0, y: 0, w: 0, h: 0 };
    this.n = Math.max(1, Math.min(32, Math.ceil(Math.sqrt(rects.length))));
    this.cw = this.box.w / this.n || 1;
    this.ch = this.box.h / this.n || 1;
    this.cells = Array.from({ length: this.n * this.n }, () => []);
    rects.forEach((r, k) => this.some(r, (c) => void this.cells[c].push(k)));
  }

  /** Visits the cells `r` reaches into until `visit` answers true. */
  private some(r: Rect, visit: (cell: number) => boolean | void): boolean {
    const at = (v: number, size: number) => Math.max(0, Math.min(this.n - 1, Math.floor(v / size)));
    const i0 = at(r.x - this.box.x, this.cw);
    const i1 = at(r.x + r.w - this.box.x, this.cw);
    const j0 = at(r.y - this.box.y, this.ch);
    const j1 = at(r.y + r.h - this.box.y, this.ch);
    for (let j = j0; j <= j1; j++) for (let i = i0; i <= i1; i++) if (visit(j * this.n + i)) return true;
    return false;
  }

  meets(r: Rect): boolean {
    if (!meets(r, this.box)) return false;
    return this.some(r, (c) => this.cells[c].some((k) => meets(this.rects[k], r)));
  }

  /** Like `meets`, for a box given by its corners. */
  meetsBox(x0: number, y0: number, x1: number, y1: number): boolean {
    const b = this.box;
    if (x0 > b.x + b.w || x1 < b.x || y0 > b.y + b.h || y1 < b.y) return false;
    return this.meets({ x: x0, y: y0, w: x1 - x0, h: y1 - y0 });
  }
}

class LayerDrawing {
  tiles = new Map<number, Tile>();
  private home = new Map<Entity, Tile>();
  private x0 = 0;
  private y0 = 0;
  private side = 1;
  readonly grouped: boolean;
  /** For a small layer: its entities in order, one tile. */
  private ordered: readonly Entity[] = [];

  constructor(
    readonly layer: Layer,
    readonly version: number,
    readonly ratio: number,
    readonly mm: number,
    readonly assets: AssetMap | undefined,
    readonly hidden: ReadonlySet<string> | undefined,
  ) {
    this.grouped = layer.entities.length >= MERGE_THRESHOLD;
    this.fill(layer);
  }

  private shown(e: Entity): boolean {
    return this.hidden === undefined || !this.hidden.has(e.id);
  }

  private fill(layer: Layer): void {
    this.tiles.clear();
    this.home.clear();
    if (!this.grouped) {
      this.ordered = layer.entities;
      this.tiles.set(0, { entities: new Set(), bounds: null, batches: null, rank: null, boxes: null });
      return;
    }
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    for (const e of layer.entities) {
      const b = this.outline(e);
      if (!(b.w < 1e12 && b.h < 1e12)) continue;
      x0 = Math.min(x0, b.x + b.w / 2);
      y0 = Math.min(y0, b.y + b.h / 2);
      x1 = Math.max(x1, b.x + b.w / 2);
      y1 = Math.max(y1, b.y + b.h / 2);
    }
    if (!(x1 >= x0)) [x0, y0, x1, y1] = [0, 0, 1, 1];
    const across = Math.max(1, Math.ceil(Math.sqrt(layer.entities.length / TILE_ENTITIES)));
    this.x0 = x0;
    this.y0 = y0;
    this.side = Math.max(x1 - x0, y1 - y0, 1) / across;
    for (const e of layer.entities) this.add(e);
  }

  /** The entity's bounds, taken with its drawing, which is made now if it was not yet. */
  private outline(e: Entity): Rect {
    return drawingOf(e, this.ratio, this.mm, this.assets).outline;
  }

  private key(e: Entity): number {
    const b = this.outline(e);
    const cx = Math.floor((b.x + b.w / 2 - this.x0) / this.side);
    const cy = Math.floor((b.y + b.h / 2 - this.y0) / this.side);
    // Entities far outside the grid share its border tiles.
    const c = Number.isFinite(cx) ? Math.max(-64, Math.min(1088, cx)) : 0;
    const r = Number.isFinite(cy) ? Math.max(-64, Math.min(1088, cy)) : 0;
    return (c + 64) * 2048 + (r + 64);
  }

  private add(e: Entity): void {
    const k = this.key(e);
    let t = this.tiles.get(k);
    if (!t)
      this.tiles.set(k, (t = { entities: new Set(), bounds: null, batches: null, rank: null, boxes: null }));
    t.entities.add(e);
    t.batches = null;
    t.rank = null;
    t.boxes = null;
    this.home.set(e, t);
  }

  private remove(e: Entity): void {
    const t = this.home.get(e);
    if (!t) return;
    this.home.delete(e);
    t.entities.delete(e);
    t.batches = null;
    t.rank = null;
    t.boxes = null;
  }

  /** Takes in the layer's changes; answers the rectangles (layer coordinates) they touch. */
  change(layer: Layer, removed: readonly Entity[], added: readonly Entity[]): Rect[] {
    const rects: Rect[] = [];
    for (const e of removed) {
      rects.push(drawingOf(e, this.ratio, this.mm, this.assets).bounds);
      if (this.grouped) this.remove(e);
    }
    for (const e of added) {
      rects.push(drawingOf(e, this.ratio, this.mm, this.assets).bounds);
      if (this.grouped) this.add(e);
    }
    (this as { layer: Layer }).layer = layer;
    (this as { version: number }).version += 1;
    if (!this.grouped) {
      this.ordered = layer.entities;
      this.tiles.get(0)!.batches = null;
    }
    return rects;
  }

  /** Shows or hides entities by id; answers the rectangles touched. */
  rehide(hidden: ReadonlySet<string> | undefined): Rect[] {
    const before = this.hidden;
    (this as { hidden: ReadonlySet<string> | undefined }).hidden = hidden;
    const rects: Rect[] = [];
    for (const e of this.layer.entities) {
      const was = before !== undefined && before.has(e.id);
      const is = hidden !== undefined && hidden.has(e.id);
      if (was === is) continue;
      rects.push(drawingOf(e, this.ratio, this.mm, this.assets).bounds);
      const t = this.grouped ? this.home.get(e) : this.tiles.get(0);
      if (t) {
        t.batches = null;
        t.rank = null;
        t.boxes = null;
      }
    }
    return rects;
  }

  private build(t: Tile): Batch[] {
    const items: Item[] = [];
    let bounds: Rect | null = null;
    const list = this.grouped ? t.entities : this.ordered;
    const shown: Entity[] = [];
    const at: number[] = [];
    for (const e of list) {
      if (!this.shown(e)) continue;
      const d = drawingOf(e, this.ratio, this.mm, this.assets);
      for (const i of d.items) items.push(i);
      const b = d.bounds;
      bounds = union(bounds, b);
      if (this.grouped) {
        shown.push(e);
        at.push(b.x, b.y, b.x + b.w, b.y + b.h);
      }
    }
    t.bounds = bounds;
    if (this.grouped) t.boxes = { list: shown, at: new Float64Array(at) };
    t.batches = compile(items, this.grouped);
    // The order of the batches is what a part of the tile keeps to (see `part`).
    if (this.grouped && t.rank === null) t.rank = rankOf(t.batches);
    return t.batches;
  }

  /**
   * The tile's bounds, its entities' bounds and where each style and font first comes in it, which
   * is the order its batches paint them in: enough to paint a part of it without building all of
   * its paths.
   */
  private measure(t: Tile): Map<string, number> {
    const rank = new Map<string, number>();
    let bounds: Rect | null = null;
    const list: Entity[] = [];
    const at: number[] = [];
    for (const e of t.entities) {
      if (!this.shown(e)) continue;
      const d = drawingOf(e, this.ratio, this.mm, this.assets);
      const b = d.bounds;
      bounds = union(bounds, b);
      list.push(e);
      at.push(b.x, b.y, b.x + b.w, b.y + b.h);
      for (const i of d.items) {
        const key = batchKey(i);
        if (key !== null && !rank.has(key)) rank.set(key, rank.size);
      }
    }
    t.bounds = bounds;
    t.boxes = { list, at: new Float64Array(at) };
    t.rank = rank;
    return rank;
  }

  /**
   * The batches of the entities of a tile that meet `region`, in the order the whole tile paints
   * them; null where most of the tile meets it anyway.
   */
  private part(t: Tile, region: Region): Batch[] | null {
    if (t.boxes === null) this.measure(t);
    const { list, at } = t.boxes!;
    const items: Item[] = [];
    const most = PART_SHARE * t.entities.size;
    let n = 0;
    for (let k = 0; k < list.length; k++) {
      if (!region.meetsBox(at[4 * k], at[4 * k + 1], at[4 * k + 2], at[4 * k + 3])) continue;
      if (++n > most) return null;
      for (const i of drawingOf(list[k], this.ratio, this.mm, this.assets).items) items.push(i);
    }
    return compile(items, true, t.rank ?? this.measure(t));
  }

  /**
   * The tiles' batches for painting `visible`. With a `region` to paint again, a tile gives only its
   * entities that meet it: a small repaint does not paint whole tiles under its clip.
   */
  batches(visible: Rect | null, region: Region | null = null): Batch[][] {
    const out: Batch[][] = [];
    const partly = region !== null && this.grouped;
    for (const t of this.tiles.values()) {
      // A tile changed since it was built is only measured where a part of it may be enough.
      if (t.batches === null && t.rank === null) {
        if (partly) this.measure(t);
        else this.build(t);
      }
      if (t.bounds === null || (visible !== null && !meets(t.bounds, visible))) continue;
      if (!partly) out.push(t.batches ?? this.build(t));
      else if (region.meets(t.bounds)) out.push(this.part(t, region) ?? t.batches ?? this.build(t));
    }
    return out;
  }
}

/** The parts of the sheet to paint again after an update; 'all' for the whole of it. */
export type Damage = Rect[] | 'all';

/** A description's shape without its layers' content, to tell a change of the sheet around them. */
function outline(items: readonly Item[]): string {
  return JSON.stringify(items, (k, v: unknown) => {
    if (k === 'props' && v && typeof v === 'object' && 'layer' in v) {
      const p = v as { layer: Layer; ratio: number; mmPerUnit?: number };
      return `${p.layer.id}|${p.ratio}|${p.mmPerUnit}`;
    }
    return v;
  });
}

export class ScenePainter implements LayerSource {
  private painter: Painter;
  private items: Item[] = [];
  private batches: Batch[] = [];
  private shape = '';
  private drawings = new WeakMap<SceneLayer | Layer, LayerDrawing>();
  private slots = new Map<Layer, SceneLayer>();
  /** While only parts of the sheet are painted again: those parts, in sheet coordinates. */
  private repair: Region | null = null;
  /** The same parts in each layer's coordinates; null for a layer turned on the sheet. */
  private repairOf = new Map<LayerItem, Region | null>();

  constructor(onAsset: () => void = () => {}) {
    this.painter = new Painter(this, onAsset);
  }

  /**
   * Takes in the sheet's elements (with the scenes of the pages whose layers they show) and answers
   * what must be painted again, in sheet coordinates.
   */
  update(sheet: ReactNode, scenes: readonly PageScene[]): Damage {
    this.slots = new Map();
    for (const s of scenes) for (const l of s.layers) this.slots.set(l.layer, l);
    const items = describe(sheet);
    const shape = outline(items);
    let damage: Damage = shape === this.shape ? [] : 'all';
    this.shape = shape;
    this.items = items;
    this.batches = compile(items, false);
    const visit = (list: readonly Item[], m: Matrix | null) => {
      for (const i of list) {
        if (i.k === 'group') visit(i.items, m);
        else if (i.k === 'layer') {
          const rects = this.sync(i);
          if (rects === 'all') damage = 'all';
          else if (damage !== 'all') {
            const lm = multiply(m, i.m);
            for (const r of rects) damage.push(toOuter(r, lm));
          }
        }
      }
    };
    visit(items, null);
    return damage;
  }

  private sync(item: LayerItem): Rect[] | 'all' {
    const p = item.props;
    const slot = this.slots.get(p.layer);
    const owner: SceneLayer | Layer = slot ?? p.layer;
    const mm = p.mmPerUnit ?? 1000;
    const hidden = p.hiddenIds && p.hiddenIds.size > 0 ? p.hiddenIds : undefined;
    const have = this.drawings.get(owner);
    const version = slot ? slot.version : 0;
    const fresh = () => {
      this.drawings.set(owner, new LayerDrawing(p.layer, version, p.ratio, mm, p.assets, hidden));
      return 'all' as const;
    };
    if (!have || have.ratio !== p.ratio || have.mm !== mm || have.assets !== p.assets) return fresh();
    const rects: Rect[] = [];
    if (have.layer !== p.layer) {
      const changes = slot ? slot.changesSince(have.version) : null;
      if (changes === null) return fresh();
      const grouped = p.layer.entities.length >= MERGE_THRESHOLD;
      if (grouped !== have.grouped) return fresh();
      for (const c of changes) {
        const layer = c.version === slot!.version ? p.layer : have.layer;
        rects.push(...have.change(layer, c.removed, c.added));
      }
      (have as { layer: Layer }).layer = p.layer;
      (have as { version: number }).version = version;
    }
    if (have.hidden !== hidden) rects.push(...have.rehide(hidden));
    return rects;
  }

  batchesOf(item: LayerItem): Batch[][];
  batchesOf(item: LayerItem, visible: Rect | null): Batch[][];
  batchesOf(item: LayerItem, visible: Rect | null = null): Batch[][] {
    const owner = this.slots.get(item.props.layer) ?? item.props.layer;
    let d = this.drawings.get(owner);
    if (!d) {
      this.sync(item);
      d = this.drawings.get(owner)!;
    }
    return d.batches(visible, this.regionOf(item));
  }

  private regionOf(item: LayerItem): Region | null {
    const sheet = this.repair;
    if (sheet === null || item.m === null) return sheet;
    let r = this.repairOf.get(item);
    if (r === undefined) {
      const rects: Rect[] = [];
      for (const q of sheet.rects) {
        const u = unproject(q, item.m);
        if (u !== null) rects.push(u);
      }
      r = rects.length === sheet.rects.length ? new Region(rects) : null;
      this.repairOf.set(item, r);
    }
    return r;
  }

  /** A picture the sheet shows was left out, still being decoded; it is told through `onAsset`. */
  waitsForPictures(): boolean {
    return this.painter.waitsForPictures();
  }

  /**
   * Paints the sheet under `m` (sheet mm to device pixels). With `only`, just those parts of the
   * sheet are cleared and painted again.
   */
  paint(ctx: CanvasRenderingContext2D, m: Matrix, only?: readonly Rect[]): void {
    const { width, height } = ctx.canvas;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    let visible = unproject({ x: 0, y: 0, w: width, h: height }, m);
    let repair: Region | null = null;
    if (only && only.length > 0) {
      // What is cleared reaches up to two pixels beyond each part (whole pixels and antialiasing).
      const g = 2 / (scaleOf(m) || 1);
      repair = new Region(only.map((r) => ({ x: r.x - g, y: r.y - g, w: r.w + 2 * g, h: r.h + 2 * g })));
      const clip = new Path2D();
      let box: Rect | null = null;
      for (const r of only) {
        const d = toOuter(r, m);
        // Whole pixels, with one to spare for antialiasing at the edges.
        const x = Math.floor(d.x) - 1;
        const y = Math.floor(d.y) - 1;
        const w = Math.ceil(d.x + d.w) + 1 - x;
        const h = Math.ceil(d.y + d.h) + 1 - y;
        clip.rect(x, y, w, h);
        ctx.clearRect(x, y, w, h);
        box = union(box, { x, y, w, h });
      }
      ctx.clip(clip);
      visible = box ? unproject(box, m) : visible;
    } else {
      ctx.clearRect(0, 0, width, height);
    }
    this.repair = repair;
    try {
      this.painter.paintBatches(ctx, this.batches, m, visible);
    } finally {
      this.repair = null;
      this.repairOf.clear();
      ctx.restore();
    }
  }

  /**
   * Paints all of the sheet like `paint`, a piece at a time (see `Painter.paintPieces`); nothing else
   * may paint on the canvas until it is done or given up (`return()`).
   */
  *paintPieces(ctx: CanvasRenderingContext2D, m: Matrix): Generator<void, void, void> {
    const { width, height } = ctx.canvas;
    ctx.save();
    try {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, width, height);
      const visible = unproject({ x: 0, y: 0, w: width, h: height }, m);
      yield* this.painter.paintPieces(ctx, this.batches, m, visible);
    } finally {
      ctx.restore();
    }
  }

  /** The description last taken in. */
  get description(): readonly Item[] {
    return this.items;
  }
}

function toOuter(r: Rect, m: Matrix | null): Rect {
  if (m === null) return r;
  const x0 = m[0] * r.x + m[2] * r.y + m[4];
  const y0 = m[1] * r.x + m[3] * r.y + m[5];
  const x1 = m[0] * (r.x + r.w) + m[2] * (r.y + r.h) + m[4];
  const y1 = m[1] * (r.x + r.w) + m[3] * (r.y + r.h) + m[5];
  return { x: Math.min(x0, x1), y: Math.min(y0, y1), w: Math.abs(x1 - x0), h: Math.abs(y1 - y0) };
}
