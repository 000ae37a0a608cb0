// Painting the drawing description on a Canvas 2D: shapes of one style go into one Path2D and are
// filled and stroked at once, texts are set in device pixels with one font switch per font, signs
// come from small bitmaps drawn once per sign and size, pictures from decoded images.

import { createElement } from 'react';
import type { Rect } from '@/app/types';
import { pictureOf, type Picture } from './pictures';
import { SymbolGlyph } from '@/lib/symbols';
import {
  apply,
  describeAll,
  multiply,
  pathText,
  scaleOf,
  type GroupItem,
  type ImageItem,
  type Item,
  type LayerItem,
  type Matrix,
  type ShapeItem,
  type ShapeStyle,
  type SignItem,
  type TextItem,
} from './describe';

export type Batch =
  | { k: 'path'; path: Path2D; st: ShapeStyle }
  | { k: 'text'; font: string; items: TextItem[] }
  | { k: 'image'; item: ImageItem }
  | { k: 'sign'; item: SignItem }
  | { k: 'group'; item: GroupItem; batches: Batch[] }
  | { k: 'layer'; item: LayerItem };

const styleKeys = new WeakMap<ShapeStyle, string>();

/** Styles are never changed once made, and most are shared by many shapes: the key is kept. */
function styleKey(s: ShapeStyle): string {
  let k = styleKeys.get(s);
  if (k === undefined) {
    k = `${s.fill}|${s.fillOpacity}|${s.fillRule}|${s.stroke}|${s.strokeOpacity}|${s.width}|${s.dash}|${s.cap}|${s.join}|${s.miter}|${s.opacity}`;
    styleKeys.set(s, k);
  }
  return k;
}

const outerStyles = new WeakMap<ShapeItem, ShapeStyle>();

/**
 * The style of a shape as drawn in the list's coordinates: widths and dashes scaled with it. Kept
 * per item, as items are, so that a tile built again does not make its styles and keys anew.
 */
function outerStyle(i: ShapeItem): ShapeStyle {
  if (i.m === null) return i.st;
  let st = outerStyles.get(i);
  if (st === undefined) {
    const k = scaleOf(i.m);
    st =
      k === 1
        ? i.st
        : { ...i.st, width: i.st.width * k, dash: i.st.dash ? i.st.dash.map((v) => v * k) : null };
    outerStyles.set(i, st);
  }
  return st;
}

/** Fills seen through each other must not be merged: one fill would paint their overlap once. */
const mergeable = (s: ShapeStyle, grouped: boolean): boolean =>
  s.fillRule === 'nonzero' && (s.fill === null || grouped || (s.fillOpacity >= 1 && s.opacity >= 1));

class PathBuilder {
  private text: string[] = [];
  private lines: ShapeItem[] = [];
  private moved: ShapeItem[] = [];
  constructor(readonly st: ShapeStyle) {}
  add(i: ShapeItem): void {
    if (i.m !== null) this.moved.push(i);
    else if (i.xy) this.lines.push(i);
    else this.text.push(i.d);
  }
  build(): Path2D {
    const p = new Path2D(this.text.join(''));
    for (const i of this.lines) {
      const v = i.xy!;
      p.moveTo(v[0], v[1]);
      for (let k = 2; k < v.length; k += 2) p.lineTo(v[k], v[k + 1]);
      if (i.closed) p.closePath();
    }
    for (const i of this.moved) p.addPath(new Path2D(pathText(i)), new DOMMatrix([...i.m!]));
    return p;
  }
}

const CANVAS_FONTS = new Map<string, string>();

/** An SVG font-family list written as canvas wants it: names with spaces quoted. */
function canvasFamily(family: string): string {
  let f = CANVAS_FONTS.get(family);
  if (f === undefined) {
    f = family
      .split(',')
      .map((s) => s.trim())
      .filter((s) => s !== '')
      .map((s) => (/^["'].*["']$/.test(s) || !/\s/.test(s) ? s : `"${s.replace(/["\\]/g, '')}"`))
      .join(', ');
    CANVAS_FONTS.set(family, f);
  }
  return f;
}

const fontKey = (t: TextItem) => `${t.weight}|${t.family}`;

/**
 * Batches of a list. In order (`grouped` false) only neighbours of one style share a path, so the
 * painting order is the list's; grouped, every style has one path, then signs, then texts by font,
 * the way the serialiser merges the lines of a large layer. Styles and fonts come in the order they
 * first come in the list, or, given `rank`, in its order: a part of a list then paints as the whole.
 */
export function compile(
  items: readonly Item[],
  grouped: boolean,
  rank?: ReadonlyMap<string, number>,
): Batch[] {
  const out: Batch[] = [];
  if (grouped) {
    const paths = new Map<string, PathBuilder>();
    const lone: Batch[] = [];
    const signs: Batch[] = [];
    const texts = new Map<string, TextItem[]>();
    const images: Batch[] = [];
    for (const i of items) {
      if (i.k === 'shape') {
        const st = outerStyle(i);
        const key = styleKey(st);
        let b = paths.get(key);
        if (!b) paths.set(key, (b = new PathBuilder(st)));
        b.add(i);
      } else if (i.k === 'text') {
        const key = fontKey(i);
        const list = texts.get(key);
        if (list) list.push(i);
        else texts.set(key, [i]);
      } else if (i.k === 'sign') signs.push({ k: 'sign', item: i });
      else if (i.k === 'image') images.push({ k: 'image', item: i });
      else if (i.k === 'group') lone.push({ k: 'group', item: i, batches: compile(i.items, false) });
      else lone.push({ k: 'layer', item: i });
    }
    let pathList = [...paths];
    let textList = [...texts];
    if (rank) {
      const at = ([key]: [string, unknown]) => rank.get(key) ?? Infinity;
      pathList = pathList.sort((a, b) => at(a) - at(b));
      textList = textList.sort((a, b) => at(a) - at(b));
    }
    out.push(...images);
    for (const [, b] of pathList) out.push({ k: 'path', path: b.build(), st: b.st });
    out.push(...lone, ...signs);
    for (const [font, list] of textList) out.push({ k: 'text', font, items: list });
    return out;
  }
  let run: { key: string; b: PathBuilder } | null = null;
  const flush = () => {
    if (run) out.push({ k: 'path', path: run.b.build(), st: run.b.st });
    run = null;
  };
  for (const i of items) {
    if (i.k === 'shape') {
      const st = outerStyle(i);
      const key = styleKey(st);
      if (run && run.key === key && mergeable(st, false)) {
        run.b.add(i);
        continue;
      }
      flush();
      run = { key, b: new PathBuilder(st) };
      run.b.add(i);
      continue;
    }
    flush();
    if (i.k === 'text') {
      const last = out[out.length - 1];
      if (last?.k === 'text' && last.font === fontKey(i)) last.items.push(i);
      else out.push({ k: 'text', font: fontKey(i), items: [i] });
    } else if (i.k === 'sign') out.push({ k: 'sign', item: i });
    else if (i.k === 'image') out.push({ k: 'image', item: i });
    else if (i.k === 'group') out.push({ k: 'group', item: i, batches: compile(i.items, false) });
    else out.push({ k: 'layer', item: i });
  }
  flush();
  return out;
}

/** Where each style and font comes in grouped batches, as `compile`'s `rank` takes it. */
export function rankOf(batches: readonly Batch[]): Map<string, number> {
  const rank = new Map<string, number>();
  batches.forEach((b, n) => {
    if (b.k === 'path') rank.set(styleKey(b.st), n);
    else if (b.k === 'text') rank.set(b.font, n);
  });
  return rank;
}

/** What an item is merged by in grouped batches (`compile`'s `rank` orders by it); null for the rest. */
export function batchKey(i: Item): string | null {
  if (i.k === 'shape') return styleKey(outerStyle(i));
  if (i.k === 'text') return fontKey(i);
  return null;
}

// ---------------------------------------------------------------------------------------------------
// Signs

/** Room around a sign's unit square for strokes that reach beyond it. */
const SIGN_MARGIN = 0.08;
/** Above this size in device pixels a sign is painted as shapes, not from a bitmap. */
export const MAX_SPRITE_PX = 256;
const MAX_SPRITES = 2000;

const signBatches = new Map<string, Batch[]>();
const sprites = new Map<string, HTMLCanvasElement | null>();

function batchesOfSign(id: string): Batch[] {
  let b = signBatches.get(id);
  if (b === undefined) {
    b = compile(describeAll(createElement(SymbolGlyph, { id, x: 0.5, y: 0.5, size: 1, rotation: 0 })), false);
    signBatches.set(id, b);
  }
  return b;
}

function sprite(id: string, px: number, host: Painter): HTMLCanvasElement | null {
  const key = `${id}@${px}`;
  let s = sprites.get(key);
  if (s !== undefined) return s;
  if (sprites.size >= MAX_SPRITES) sprites.delete(sprites.keys().next().value!);
  const side = Math.ceil(px * (1 + 2 * SIGN_MARGIN));
  const canvas = document.createElement('canvas');
  canvas.width = side;
  canvas.height = side;
  const ctx = canvas.getContext('2d');
  if (!ctx) s = null;
  else {
    const k = side / (1 + 2 * SIGN_MARGIN);
    host.paintBatches(ctx, batchesOfSign(id), [k, 0, 0, k, SIGN_MARGIN * k, SIGN_MARGIN * k], null);
    s = canvas;
  }
  sprites.set(key, s);
  return s;
}

/** The sizes signs are kept at: exact while small, then in steps, so zooming reuses bitmaps. */
function spriteSize(px: number): number {
  if (px <= 48) return Math.max(4, Math.ceil(px));
  if (px <= 128) return Math.ceil(px / 4) * 4;
  return Math.ceil(px / 16) * 16;
}

// ---------------------------------------------------------------------------------------------------
// Painting

export interface LayerSource {
  /** The batches of a layer item's tiles that meet the rectangle (in the layer's coordinates). */
  batchesOf(item: LayerItem, visible: Rect | null): Batch[][];
}

/** Two rectangles meet (edges included). */
export const meets = (a: Rect, b: Rect) =>
  a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;

/** The rectangle in the coordinates before a translate-and-scale matrix; null for a turned one. */
export function unproject(r: Rect, m: Matrix | null): Rect | null {
  if (m === null) return r;
  if (m[1] !== 0 || m[2] !== 0 || m[0] <= 0 || m[3] <= 0) return null;
  return { x: (r.x - m[4]) / m[0], y: (r.y - m[5]) / m[3], w: r.w / m[0], h: r.h / m[3] };
}

export class Painter {
  private scratch: HTMLCanvasElement | null = null;
  /** The pictures left out of a painting because they were still being decoded. */
  private waiting = new Set<Picture>();

  constructor(
    private layers: LayerSource,
    /** Told when a picture has been decoded and can be painted now. */
    private onAsset: () => void = () => {},
  ) {}

  /**
   * Paints batches under the matrix `m` (list coordinates to device pixels); `visible` is the part
   * of the list's coordinates that will be seen, for skipping layer tiles outside it.
   */
  paintBatches(
    ctx: CanvasRenderingContext2D,
    batches: readonly Batch[],
    m: Matrix,
    visible: Rect | null,
  ): void {
    for (const b of batches) {
      switch (b.k) {
        case 'path':
          this.path(ctx, b.path, b.st, m);
          break;
        case 'text':
          this.texts(ctx, b.items, m);
          break;
        case 'sign':
          this.sign(ctx, b.item, m);
          break;
        case 'image':
          this.image(ctx, b.item, m);
          break;
        case 'group':
          this.group(ctx, b.item, b.batches, m, visible);
          break;
        case 'layer': {
          const lm = multiply(m, b.item.m)!;
          const inner = visible ? unproject(visible, b.item.m) : null;
          for (const tile of this.layers.batchesOf(b.item, inner)) this.paintBatches(ctx, tile, lm, inner);
          break;
        }
      }
    }
  }

  /**
   * Paints like `paintBatches`, a piece at a time: pauses after each tile of a layer and after each
   * other batch, inside groups too, so that a large painting can be spread over several frames.
   * Nothing else may paint with this painter until it is done or given up.
   */
  *paintPieces(
    ctx: CanvasRenderingContext2D,
    batches: readonly Batch[],
    m: Matrix,
    visible: Rect | null,
  ): Generator<void, void, void> {
    for (const b of batches) {
      if (b.k === 'layer') {
        const lm = multiply(m, b.item.m)!;
        const inner = visible ? unproject(visible, b.item.m) : null;
        for (const tile of this.layers.batchesOf(b.item, inner)) {
          this.paintBatches(ctx, tile, lm, inner);
          yield;
        }
      } else if (b.k === 'group') {
        ctx.save();
        try {
          this.clipTo(ctx, b.item, m);
          if (b.item.opacity >= 1 && !b.item.grey) yield* this.paintPieces(ctx, b.batches, m, visible);
          else {
            const sc = this.scratchFor(ctx);
            if (sc) {
              yield* this.paintPieces(sc, b.batches, m, visible);
              this.layOn(ctx, b.item, sc.canvas);
            }
          }
        } finally {
          ctx.restore();
        }
      } else {
        this.paintBatches(ctx, [b], m, visible);
        yield;
      }
    }
  }

  private clipTo(ctx: CanvasRenderingContext2D, g: GroupItem, m: Matrix): void {
    if (!g.clip) return;
    const cm = multiply(m, g.clip.m)!;
    ctx.setTransform(cm[0], cm[1], cm[2], cm[3], cm[4], cm[5]);
    ctx.clip(new Path2D(g.clip.d));
  }

  private path(ctx: CanvasRenderingContext2D, path: Path2D, st: ShapeStyle, m: Matrix): void {
    ctx.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
    if (st.fill !== null && st.fillOpacity > 0) {
      ctx.globalAlpha = st.opacity * st.fillOpacity;
      ctx.fillStyle = st.fill;
      ctx.fill(path, st.fillRule);
    }
    if (st.stroke !== null && st.width > 0 && st.strokeOpacity > 0) {
      ctx.globalAlpha = st.opacity * st.strokeOpacity;
      ctx.strokeStyle = st.stroke;
      ctx.lineWidth = st.width;
      ctx.lineCap = st.cap;
      ctx.lineJoin = st.join;
      ctx.miterLimit = st.miter;
      ctx.setLineDash(st.dash ? (st.dash as number[]) : []);
      ctx.stroke(path);
    }
    ctx.globalAlpha = 1;
  }

  private texts(ctx: CanvasRenderingContext2D, items: readonly TextItem[], m0: Matrix): void {
    // Canvas state is set only where it changes: thousands of texts share font, colour and alignment.
    let font = '';
    let fill = '';
    let align = '';
    let alpha = 1;
    let upright = false;
    ctx.textBaseline = 'alphabetic';
    for (const t of items) {
      const m = t.m === null ? m0 : multiply(m0, t.m)!;
      const k = scaleOf(m);
      const px = t.size * k;
      // Below half a pixel a text is a faint smudge in any painter; it is left out.
      if (!(px >= 0.5) || px > 1e5) continue;
      const [x, y] = apply(m, t.x, t.y);
      const plain = m[1] === 0 && m[2] === 0 && m[0] > 0 && m[0] === m[3];
      if (plain) {
        if (!upright) ctx.setTransform(1, 0, 0, 1, 0, 0);
        upright = true;
      } else {
        ctx.setTransform(m[0] / k, m[1] / k, m[2] / k, m[3] / k, x, y);
        upright = false;
      }
      const at = plain ? x : 0;
      const atY = plain ? y : 0;
      const f = `${t.weight} ${px}px ${canvasFamily(t.family)}`;
      if (f !== font) ctx.font = font = f;
      const a = t.anchor === 'middle' ? 'center' : t.anchor === 'end' ? 'right' : 'left';
      if (a !== align) ctx.textAlign = (align = a) as CanvasTextAlign;
      if (t.opacity !== alpha) ctx.globalAlpha = alpha = t.opacity;
      const stroke = t.stroke !== null && t.strokeWidth > 0;
      if (stroke && t.strokeFirst) this.strokeText(ctx, t, k, at, atY);
      if (t.fill !== null) {
        if (t.fill !== fill) ctx.fillStyle = fill = t.fill;
        ctx.fillText(t.text, at, atY);
      }
      if (stroke && !t.strokeFirst) this.strokeText(ctx, t, k, at, atY);
    }
    ctx.globalAlpha = 1;
  }

  private strokeText(ctx: CanvasRenderingContext2D, t: TextItem, k: number, x: number, y: number): void {
    ctx.strokeStyle = t.stroke!;
    ctx.lineWidth = t.strokeWidth * k;
    ctx.lineJoin = 'miter';
    ctx.setLineDash([]);
    ctx.strokeText(t.text, x, y);
  }

  private sign(ctx: CanvasRenderingContext2D, s: SignItem, m0: Matrix): void {
    let m = multiply(m0, s.m)!;
    const r = (s.rotation * Math.PI) / 180;
    const c = Math.cos(r);
    const n = Math.sin(r);
    m = multiply(m, [c * s.size, n * s.size, -n * s.size, c * s.size, s.x, s.y])!;
    m = multiply(m, [1, 0, 0, 1, -0.5, -0.5])!;
    const px = scaleOf(m);
    if (!(px > 0.5) || !Number.isFinite(px)) return;
    if (px > MAX_SPRITE_PX) {
      this.paintBatches(ctx, batchesOfSign(s.id), m, null);
      return;
    }
    const img = sprite(s.id, spriteSize(px), this);
    if (!img) return;
    if (m[1] === 0 && m[2] === 0 && m[0] > 0 && m[0] === m[3]) {
      // Upright: placed in device pixels, without a transform of its own.
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      const e = SIGN_MARGIN * m[0];
      ctx.drawImage(img, m[4] - e, m[5] - e, m[0] + 2 * e, m[3] + 2 * e);
      return;
    }
    ctx.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
    ctx.drawImage(img, -SIGN_MARGIN, -SIGN_MARGIN, 1 + 2 * SIGN_MARGIN, 1 + 2 * SIGN_MARGIN);
  }

  /** Some picture was left out of a painting since and is still being decoded. */
  waitsForPictures(): boolean {
    return this.waiting.size > 0;
  }

  private image(ctx: CanvasRenderingContext2D, i: ImageItem, m0: Matrix): void {
    const picture = pictureOf(i.href);
    if (!picture.ready) {
      if (!picture.settled && !this.waiting.has(picture)) {
        this.waiting.add(picture);
        picture.whenSettled(() => {
          if (!this.waiting.delete(picture)) return;
          // Painted again for a picture that came, and once nothing is awaited any more.
          if (picture.ready || this.waiting.size === 0) this.onAsset();
        });
      }
      return;
    }
    const img = picture.img;
    let { x, y, w, h } = i;
    if (i.meet) {
      const k = Math.min(w / img.naturalWidth, h / img.naturalHeight);
      const dw = img.naturalWidth * k;
      const dh = img.naturalHeight * k;
      x += (w - dw) / 2;
      y += (h - dh) / 2;
      w = dw;
      h = dh;
    }
    const m = multiply(m0, i.m)!;
    ctx.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
    ctx.globalAlpha = i.opacity;
    ctx.drawImage(img, x, y, w, h);
    ctx.globalAlpha = 1;
  }

  private group(
    ctx: CanvasRenderingContext2D,
    g: GroupItem,
    batches: readonly Batch[],
    m: Matrix,
    visible: Rect | null,
  ): void {
    ctx.save();
    this.clipTo(ctx, g, m);
    if (g.opacity >= 1 && !g.grey) {
      this.paintBatches(ctx, batches, m, visible);
      ctx.restore();
      return;
    }
    const sc = this.scratchFor(ctx);
    if (sc) {
      this.paintBatches(sc, batches, m, visible);
      this.layOn(ctx, g, sc.canvas);
    }
    ctx.restore();
  }

  // A group seen through is painted on its own and laid on as a whole, as SVG composites it.

  /** The bitmap a group seen through is painted on: of the canvas's size, cleared. */
  private scratchFor(ctx: CanvasRenderingContext2D): CanvasRenderingContext2D | null {
    const { width, height } = ctx.canvas;
    let scratch = this.scratch;
    if (!scratch) scratch = this.scratch = document.createElement('canvas');
    if (scratch.width !== width || scratch.height !== height) {
      scratch.width = width;
      scratch.height = height;
    }
    const sc = scratch.getContext('2d');
    if (sc) {
      sc.setTransform(1, 0, 0, 1, 0, 0);
      sc.clearRect(0, 0, width, height);
    }
    return sc;
  }

  private layOn(ctx: CanvasRenderingContext2D, g: GroupItem, scratch: HTMLCanvasElement): void {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = g.opacity;
    if (g.grey) ctx.filter = 'grayscale(1)';
    ctx.drawImage(scratch, 0, 0);
    ctx.filter = 'none';
    ctx.globalAlpha = 1;
  }
}
