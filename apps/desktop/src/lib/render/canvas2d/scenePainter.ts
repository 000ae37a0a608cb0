// The canvas painter of a page: the sheet's draw operations painted in their order, each layer kept
// as pieces of batched drawing that follow its entities' order (a large layer's merged lines first,
// as the export draws them). Pieces serve to skip what is out of view and to bound a repaint; they
// never change the order. `update` answers which parts of the sheet must be painted again; `paint`
// paints all of it or only those parts.

import type { Entity, Layer, Rect } from '@/app/types';
import type { LayerChange, PageScene, SceneLayer } from '@/lib/scene/pageScene';
import { boundsOfEntity, lineBounds, multiply } from '../bounds';
import {
  entityOps,
  isMergedLine,
  mergeLines,
  MERGE_THRESHOLD,
  type AssetMap,
  type LayerOp,
  type Matrix,
  type Op,
  type Style,
  usesAssets,
} from '../ops';
import {
  compile,
  meets,
  Painter,
  prepareSigns,
  scaleOf,
  unproject,
  type Batch,
  type LayerSource,
} from './paint';

export type { Matrix } from '../ops';

const NOWHERE: Rect = { x: 0, y: 0, w: -1, h: -1 };

const union = (a: Rect | null, b: Rect): Rect => {
  if (a === null) return b;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
};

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
    this.box = box ?? NOWHERE;
    this.n = Math.max(1, Math.min(32, Math.ceil(Math.sqrt(rects.length))));
    this.cw = this.box.w / this.n || 1;
    this.ch = this.box.h / this.n || 1;
    this.cells = Array.from({ length: this.n * this.n }, () => []);
    rects.forEach((r, k) => this.some(r, (c) => void this.cells[c].push(k)));
  }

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
}

// ---------------------------------------------------------------------------------------------------
// Layers

/**
 * Entities per piece, on average. Pieces are cut after an entity whose id says so, not at fixed
 * counts, so an entity added, removed or changed changes only the piece it is in.
 */
export const PIECE_ENTITIES = 256;
const MAX_PIECE = 4 * PIECE_ENTITIES;
/** Up to this many entities replaced where they stand are put into their pieces one by one. */
const IN_PLACE_CHANGES = 64;

/** How many of an id's last characters decide where pieces are cut. */
const ID_TAIL = 12;

/** Whether a piece ends after this entity: one id in `PIECE_ENTITIES`, by a hash of the id. */
function cutsAfter(e: Entity): boolean {
  const id = typeof e.id === 'string' ? e.id : '';
  // The last characters of an id are the ones that tell ids apart (counters, random ids alike).
  let h = Math.imul(0x811c9dc5 ^ id.length, 0x01000193);
  for (let i = Math.max(0, id.length - ID_TAIL); i < id.length; i++)
    h = Math.imul(h ^ id.charCodeAt(i), 0x01000193);
  return (h >>> 0) % PIECE_ENTITIES === 0;
}

/** A run of a layer's drawing in its order: entities, or merged lines of one pen. */
interface Piece {
  entities: readonly Entity[];
  /** For merged lines: their pen. */
  st: Style | null;
  /** Each entity's box (x0, y0, x1, y1) and the piece's, once measured (null: none painted). */
  boxes: Float64Array | null;
  bounds: Rect | null;
  batches: Batch[] | null;
}

/** A painting is limited to the entities of a piece that it meets where they are few. */
const PART_SHARE = 0.5;

function cut(list: readonly Entity[], out: Entity[][]): void {
  let run: Entity[] = [];
  for (const e of list) {
    run.push(e);
    if (run.length >= MAX_PIECE || cutsAfter(e)) {
      out.push(run);
      run = [];
    }
  }
  if (run.length > 0) out.push(run);
}

class LayerDrawing {
  private cut: Piece[] | null = null;
  constructor(
    public layer: Layer,
    public version: number,
    readonly ratio: number,
    readonly mm: number,
    public assets: AssetMap | undefined,
    public hidden: ReadonlySet<string> | undefined,
  ) {
    // The layer is cut into pieces when it is first painted, in a slice of that painting of its
    // own, so taking in a large layer does not hold up the window. The signs' drawings load
    // meanwhile.
    prepareSigns(signsOf(layer.entities));
  }

  get grouped(): boolean {
    return this.layer.entities.length >= MERGE_THRESHOLD;
  }

  bounds(e: Entity): Rect {
    return boundsOfEntity(e, this.ratio, this.mm, this.assets);
  }

  /** Whether the layer is cut into pieces yet. */
  get arranged(): boolean {
    return this.cut !== null;
  }

  get pieces(): Piece[] {
    if (this.cut === null) this.arrange();
    return this.cut!;
  }

  /** Cuts the layer into pieces in its order; a piece with the same entities as before is kept. */
  arrange(): void {
    const before = new Map<Entity, Piece>();
    for (const p of this.cut ?? []) if (p.entities.length > 0) before.set(p.entities[0], p);
    const runs: { list: Entity[]; st: Style | null }[] = [];
    let rest: readonly Entity[];
    if (this.grouped) {
      const { merged, rest: r } = mergeLines(this.layer.entities, this.ratio, this.hidden);
      for (const m of merged) {
        const lists: Entity[][] = [];
        cut(m.lines, lists);
        for (const list of lists) runs.push({ list, st: m.st });
      }
      rest = r;
    } else {
      const hidden = this.hidden;
      rest = hidden ? this.layer.entities.filter((e) => !hidden.has(e.id)) : this.layer.entities;
    }
    const lists: Entity[][] = [];
    cut(rest, lists);
    for (const list of lists) runs.push({ list, st: null });
    this.cut = runs.map(({ list, st }) => {
      const old = before.get(list[0]);
      if (
        old &&
        old.st === st &&
        old.entities.length === list.length &&
        old.entities.every((e, i) => e === list[i])
      )
        return old;
      return this.piece(list, st);
    });
  }

  /** How an entity takes part in the layer's drawing: merged with the lines of its pen, or alone. */
  private mergeKey(e: Entity): string | null {
    if (!this.grouped || !isMergedLine(e)) return null;
    return `${e.stroke}|${e.width}|${e.dash ?? 'solid'}`;
  }

  /**
   * Takes in changes that replace entities where they stand by ones of the same id that take part
   * in the drawing alike (a nudge, an edit of a field, its undo): only the pieces holding them
   * change, and the layer is not cut anew. False where a change is of another kind; the caller
   * arranges the layer whole then.
   */
  replaceInPlace(changes: readonly LayerChange[]): boolean {
    // Not cut yet: the layer is cut as it is when first painted.
    if (!this.arranged) return true;
    let n = 0;
    for (const c of changes) {
      if (c.removed.length !== c.added.length) return false;
      n += c.added.length;
      for (let i = 0; i < c.added.length; i++) {
        const a = c.removed[i];
        const b = c.added[i];
        if (a.id !== b.id || this.mergeKey(a) !== this.mergeKey(b)) return false;
      }
    }
    if (n > IN_PLACE_CHANGES) return false;
    const fresh = new Set<Piece>();
    for (const c of changes) {
      for (let i = 0; i < c.added.length; i++) {
        const a = c.removed[i];
        let k = -1;
        let at = -1;
        for (let j = 0; j < this.pieces.length && at < 0; j++) {
          at = this.pieces[j].entities.indexOf(a);
          k = j;
        }
        if (at < 0) {
          // Entities the layer leaves out are in no piece.
          if (this.hidden?.has(a.id)) continue;
          return false;
        }
        let p = this.pieces[k];
        if (!fresh.has(p)) {
          p = this.piece(p.entities.slice(), p.st);
          fresh.add(p);
          this.pieces[k] = p;
        }
        (p.entities as Entity[])[at] = c.added[i];
      }
    }
    return true;
  }

  private piece(entities: Entity[], st: Style | null): Piece {
    return { entities, st, boxes: null, bounds: null, batches: null };
  }

  /** A piece's boxes, taken with its entities' drawings, when it is first painted. */
  private measure(p: Piece): Float64Array {
    if (p.boxes !== null) return p.boxes;
    const { entities, st } = p;
    const boxes = new Float64Array(4 * entities.length);
    let bounds: Rect | null = null;
    entities.forEach((e, i) => {
      const b = st !== null && isMergedLine(e) ? (lineBounds(e, st) ?? NOWHERE) : this.bounds(e);
      boxes[4 * i] = b.x;
      boxes[4 * i + 1] = b.y;
      boxes[4 * i + 2] = b.x + b.w;
      boxes[4 * i + 3] = b.y + b.h;
      if (b.w >= 0) bounds = union(bounds, b);
    });
    p.bounds = bounds;
    p.boxes = boxes;
    return boxes;
  }

  /** The batches of a piece's entities (those `only` accepts, where given), in their order. */
  private compiled(p: Piece, only: ((k: number) => boolean) | null): Batch[] {
    if (p.st !== null) {
      const lines = only ? p.entities.filter((_, k) => only(k)) : p.entities;
      return compile([{ k: 'lines', lines: lines as Extract<Entity, { type: 'line' }>[], st: p.st }]);
    }
    const ops: Op[] = [];
    const owner: number[] = [];
    p.entities.forEach((e, k) => {
      if (only && !only(k)) return;
      for (const o of entityOps(e, this.ratio, this.assets, this.mm)) {
        ops.push(o);
        owner.push(k);
      }
    });
    const b = p.boxes;
    return compile(ops, [], (i) => {
      const k = owner[i];
      // An entity without a box counts as touching everything.
      return b === null || !(b[4 * k + 2] >= b[4 * k])
        ? null
        : [b[4 * k], b[4 * k + 1], b[4 * k + 2], b[4 * k + 3]];
    });
  }

  /**
   * The batches of a piece for painting `visible` and, where given, only `region` again: all of it,
   * or where it meets little of them only its entities that meet them.
   */
  batchesOf(p: Piece, visible: Rect | null, region: Region | null): Batch[] | null {
    const b = this.measure(p);
    if (p.bounds === null) return null;
    if (visible !== null && !meets(p.bounds, visible)) return null;
    if (region !== null && !region.meets(p.bounds)) return null;
    const hit = (k: number) => {
      const r = { x: b[4 * k], y: b[4 * k + 1], w: b[4 * k + 2] - b[4 * k], h: b[4 * k + 3] - b[4 * k + 1] };
      return (visible === null || meets(r, visible)) && (region === null || region.meets(r));
    };
    const small = visible !== null && visible.w * visible.h < 0.25 * p.bounds.w * p.bounds.h;
    if (region !== null || small) {
      let n = 0;
      for (let k = 0; k < p.entities.length; k++) if (hit(k)) n++;
      if (n === 0) return null;
      if (n <= PART_SHARE * p.entities.length) return this.compiled(p, hit);
    }
    return (p.batches ??= this.compiled(p, null));
  }
}

/** The ids of the signs among entities, groups included. */
function signsOf(entities: readonly Entity[], out = new Set<string>(), depth = 0): Set<string> {
  for (const e of entities) {
    if (e.type === 'symbol') out.add(e.symbolId);
    else if (e.type === 'group' && depth < 128) signsOf(e.children, out, depth + 1);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------
// The sheet

/** The parts of the sheet to paint again after an update; 'all' for the whole of it. */
export type Damage = Rect[] | 'all';

/** Beyond this many changed entities a repaint takes the whole sheet. */
const MANY_CHANGES = 4000;

const opIds = new WeakMap<object, number>();
let nextOpId = 1;
const idOf = (o: object) => {
  let id = opIds.get(o);
  if (id === undefined) opIds.set(o, (id = nextOpId++));
  return id;
};

/** The ids of the signs the sheet's own operations (the legend's) draw. */
function signsOfOps(ops: readonly Op[], out = new Set<string>()): Set<string> {
  for (const o of ops) {
    if (o.k === 'sign') out.add(o.id);
    else if (o.k === 'group') signsOfOps(o.ops, out);
  }
  return out;
}

/** What the sheet's operations are, layers' content aside: unchanged parts are the same objects. */
function signature(ops: readonly Op[]): string {
  let s = '';
  for (const o of ops) {
    if (o.k === 'layer') s += `L(${JSON.stringify(o.layer.id)}|${o.ratio}|${o.mm})`;
    else if (o.k === 'clip') s += `C(${JSON.stringify(o.id)}|${o.x}|${o.y}|${o.w}|${o.h})`;
    else if (o.k === 'grey') s += `F(${JSON.stringify(o.id)})`;
    else if (o.k === 'group' && o.ops.some((c) => c.k === 'layer' || c.k === 'group'))
      s += `G(${o.opacity}|${JSON.stringify(o.clip)}|${o.m}|${o.grey})[${signature(o.ops)}]`;
    else s += `#${idOf(o)}`;
  }
  return s;
}

export class ScenePainter implements LayerSource {
  private painter: Painter;
  private ops: readonly Op[] = [];
  private batches: Batch[] = [];
  private shape = '';
  private drawings = new WeakMap<SceneLayer | Layer, LayerDrawing>();
  private slots = new Map<Layer, SceneLayer>();
  /** While only parts of the sheet are painted again: those parts, in sheet coordinates. */
  private repair: Region | null = null;
  private repairOf = new Map<LayerOp, Region | null>();
  /** The matrix from sheet to each layer, while painting. */
  private layerMatrix = new Map<LayerOp, Matrix | null>();

  constructor(onAsset: () => void = () => {}) {
    this.painter = new Painter(this, onAsset);
  }

  /**
   * Takes in the sheet's operations (with the scenes of the pages whose layers they show) and answers
   * what must be painted again, in sheet coordinates.
   */
  update(ops: readonly Op[], scenes: readonly PageScene[]): Damage {
    this.slots = new Map();
    for (const s of scenes) for (const l of s.layers) this.slots.set(l.layer, l);
    const shape = signature(ops);
    let damage: Damage = shape === this.shape ? [] : 'all';
    this.shape = shape;
    this.ops = ops;
    this.batches = compile(ops);
    prepareSigns(signsOfOps(ops));
    this.layerMatrix.clear();
    const visit = (list: readonly Op[], m: Matrix | null) => {
      for (const o of list) {
        if (o.k === 'group') visit(o.ops, o.m ? (m ? multiply(m, o.m) : o.m) : m);
        else if (o.k === 'layer') {
          this.layerMatrix.set(o, m);
          const rects = this.sync(o);
          if (rects === 'all') damage = 'all';
          else if (damage !== 'all') for (const r of rects) damage.push(toOuter(r, m));
        }
      }
    };
    visit(ops, null);
    if (damage !== 'all' && damage.length > MANY_CHANGES) damage = 'all';
    return damage;
  }

  private sync(op: LayerOp): Rect[] | 'all' {
    const slot = this.slots.get(op.layer);
    const owner: SceneLayer | Layer = slot ?? op.layer;
    const have = this.drawings.get(owner);
    const version = slot ? slot.version : 0;
    const fresh = () => {
      this.drawings.set(owner, new LayerDrawing(op.layer, version, op.ratio, op.mm, op.assets, op.hidden));
      return 'all' as const;
    };
    if (!have || have.ratio !== op.ratio || have.mm !== op.mm) return fresh();
    if (have.assets !== op.assets) {
      // Other pictures, or a plan's pictures come in: only a layer that shows some is drawn anew,
      // and of an otherwise unchanged layer only where they lie.
      const showing = have.layer.entities.filter(usesAssets);
      if (have.layer !== op.layer || have.hidden !== op.hidden) {
        if (showing.length > 0 || op.layer.entities.some(usesAssets)) return fresh();
      } else if (showing.length > 0) {
        const rects = showing.map((e) => have.bounds(e));
        fresh();
        const now = this.drawings.get(owner)!;
        for (const e of showing) rects.push(now.bounds(e));
        return rects.length > MANY_CHANGES ? 'all' : rects.filter((r) => r.w >= 0);
      }
      have.assets = op.assets;
    }
    if (have.layer === op.layer && have.hidden === op.hidden) return [];
    const rects: Rect[] = [];
    if (have.layer !== op.layer) {
      const changes = slot ? slot.changesSince(have.version) : null;
      if (changes === null) return fresh();
      let n = 0;
      for (const c of changes) n += c.removed.length + c.added.length;
      if (n > MANY_CHANGES) {
        have.layer = op.layer;
        have.version = version;
        have.hidden = op.hidden;
        if (have.arranged) have.arrange();
        return 'all';
      }
      for (const c of changes) {
        for (const e of c.removed) rects.push(have.bounds(e));
        for (const e of c.added) rects.push(have.bounds(e));
      }
      have.layer = op.layer;
      have.version = version;
      if (have.hidden === op.hidden && have.replaceInPlace(changes)) return rects.filter((r) => r.w >= 0);
    }
    if (have.hidden !== op.hidden) {
      const was = have.hidden;
      const is = op.hidden;
      for (const e of op.layer.entities) {
        const a = was !== undefined && was.has(e.id);
        const b = is !== undefined && is.has(e.id);
        if (a !== b) rects.push(have.bounds(e));
      }
      have.hidden = is;
    }
    if (have.arranged) have.arrange();
    return rects.filter((r) => r.w >= 0);
  }

  private drawingOf(op: LayerOp): LayerDrawing {
    const owner = this.slots.get(op.layer) ?? op.layer;
    let d = this.drawings.get(owner);
    if (!d || d.layer !== op.layer) {
      this.sync(op);
      d = this.drawings.get(owner)!;
    }
    return d;
  }

  private regionOf(op: LayerOp): Region | null {
    const sheet = this.repair;
    if (sheet === null) return null;
    let r = this.repairOf.get(op);
    if (r === undefined) {
      const m = this.layerMatrix.get(op) ?? null;
      const rects: Rect[] = [];
      for (const q of sheet.rects) {
        const u = unproject(q, m);
        if (u !== null) rects.push(u);
      }
      r = rects.length === sheet.rects.length ? new Region(rects) : null;
      this.repairOf.set(op, r);
    }
    return r;
  }

  paintLayer(
    painter: Painter,
    ctx: CanvasRenderingContext2D,
    op: LayerOp,
    m: Matrix,
    visible: Rect | null,
  ): void {
    const d = this.drawingOf(op);
    const region = this.regionOf(op);
    for (const p of d.pieces) {
      const b = d.batchesOf(p, visible, region);
      if (b) painter.paintBatches(ctx, b, m, visible);
    }
  }

  *layerPieces(
    painter: Painter,
    ctx: CanvasRenderingContext2D,
    op: LayerOp,
    m: Matrix,
    visible: Rect | null,
  ): Generator<void, void, void> {
    const d = this.drawingOf(op);
    if (!d.arranged) {
      d.arrange();
      yield;
    }
    for (const p of d.pieces) {
      const b = d.batchesOf(p, visible, null);
      if (!b) continue;
      painter.paintBatches(ctx, b, m, visible);
      yield;
    }
  }

  /** A picture or sign the sheet shows was left out, still loading; it is told through `onAsset`. */
  waitsForPictures(): boolean {
    return this.painter.waitsForPictures();
  }

  /**
   * Paints the sheet under `m` (sheet mm to device pixels). With `only`, just those parts of the
   * sheet are cleared and painted again, unless they cover most of the canvas.
   */
  paint(ctx: CanvasRenderingContext2D, m: Matrix, only?: readonly Rect[]): void {
    const { width, height } = ctx.canvas;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    let visible = unproject({ x: 0, y: 0, w: width, h: height }, m);
    let repair: Region | null = null;
    if (only && only.length > 0 && !coversMost(only, m, width, height)) {
      // What is cleared reaches up to two pixels beyond each part (whole pixels and antialiasing).
      const g = 2 / (scaleOf(m) || 1);
      repair = new Region(only.map((r) => ({ x: r.x - g, y: r.y - g, w: r.w + 2 * g, h: r.h + 2 * g })));
      const clip = new Path2D();
      let box: Rect | null = null;
      for (const r of only) {
        const d = toOuter(r, m);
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

  /** The operations last taken in. */
  get description(): readonly Op[] {
    return this.ops;
  }
}

/** Parts to paint again that together cover most of the canvas: it is painted whole instead. */
function coversMost(only: readonly Rect[], m: Matrix, width: number, height: number): boolean {
  let area = 0;
  for (const r of only) {
    const d = toOuter(r, m);
    const w = Math.min(width, d.x + d.w) - Math.max(0, d.x);
    const h = Math.min(height, d.y + d.h) - Math.max(0, d.y);
    if (w > 0 && h > 0) area += w * h;
    if (area > 0.5 * width * height) return true;
  }
  return false;
}

function toOuter(r: Rect, m: Matrix | null): Rect {
  if (m === null) return r;
  const x0 = m[0] * r.x + m[2] * r.y + m[4];
  const y0 = m[1] * r.x + m[3] * r.y + m[5];
  const x1 = m[0] * (r.x + r.w) + m[2] * (r.y + r.h) + m[4];
  const y1 = m[1] * (r.x + r.w) + m[3] * (r.y + r.h) + m[5];
  return { x: Math.min(x0, x1), y: Math.min(y0, y1), w: Math.abs(x1 - x0), h: Math.abs(y1 - y0) };
}
