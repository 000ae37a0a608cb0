// Painting draw operations on a Canvas 2D, in their order. Shapes of one style that follow each
// other go into one path and are painted at once where that gives the same pixels (no fill seen
// through, no fill under a stroke); texts are set at a reference size and scaled, so their lengths are
// those of the export; signs come from bitmaps of their own SVG drawing placed on whole pixels;
// pictures from decoded images, reduced in halving steps where they are shown much smaller.

import type { Rect } from '@/app/types';
import {
  MARKER_BOX,
  MARKER_HEAD_POINTS,
  MARKER_REF,
  MARKERS,
  markerOf,
  ROUTE_COLOR,
  type GroupOp,
  type ImageOp,
  type LayerOp,
  type MarkerId,
  type Matrix,
  type Op,
  type SignOp,
  type Style,
  type TextOp,
} from '../ops';
import { multiply } from '../bounds';
import { signMarkup } from '../svg';
import { MAX_STEPS, pictureOf, Settling, type Picture } from './pictures';

export type { Matrix } from '../ops';

// ---------------------------------------------------------------------------------------------------
// Styles as the canvas takes them

export interface Paint {
  fill: string | null;
  fillAlpha: number;
  rule: CanvasFillRule;
  stroke: string | null;
  width: number;
  dash: number[] | null;
  cap: CanvasLineCap;
  join: CanvasLineJoin;
  miter: number;
  alpha: number;
  marker: MarkerId | null;
  /** Shapes of this style that follow each other may be painted as one path. */
  joins: boolean;
}

const num = (v: unknown, fallback: number): number => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : fallback;
};

const colour = (v: unknown, fallback: string | null): string | null => {
  if (v === undefined) return fallback;
  const s = String(v).trim();
  return s === 'none' || s === 'transparent' || s === '' ? null : s;
};

function dashOf(v: unknown): number[] | null {
  if (v === undefined || v === 'none') return null;
  const parts = String(v)
    .split(/[\s,]+/)
    .filter((s) => s !== '')
    .map(Number);
  if (parts.length === 0 || !parts.every((n) => Number.isFinite(n) && n >= 0) || parts.every((n) => n === 0))
    return null;
  return parts.length % 2 === 1 ? [...parts, ...parts] : parts;
}

const paints = new WeakMap<Style, Paint>();

/** The paint of a style, as SVG takes its attributes (fill black and no stroke unless given). */
export function paintOf(st: Style): Paint {
  let p = paints.get(st);
  if (p === undefined) {
    const width = num(st.strokeWidth, 1);
    const fill = colour(st.fill, '#000000');
    const stroke = width > 0 ? colour(st.stroke, null) : null;
    const fillAlpha = num(st.fillOpacity, 1);
    const alpha = num(st.opacity, 1);
    p = {
      fill,
      fillAlpha,
      rule: st.fillRule === 'evenodd' ? 'evenodd' : 'nonzero',
      stroke,
      width,
      dash: dashOf(st.strokeDasharray),
      cap: st.strokeLinecap === 'round' || st.strokeLinecap === 'square' ? st.strokeLinecap : 'butt',
      join: st.strokeLinejoin === 'round' || st.strokeLinejoin === 'bevel' ? st.strokeLinejoin : 'miter',
      miter: num(st.strokeMiterlimit, 4),
      alpha,
      marker: markerOf(st),
      // One path paints the overlap of two fills once, and a fill over the stroke of the shape
      // before: only opaque fills without strokes, or strokes alone, are joined.
      joins: alpha >= 1 && (fill === null || (stroke === null && fillAlpha >= 1)),
    };
    paints.set(st, p);
  }
  return p;
}

// ---------------------------------------------------------------------------------------------------
// Batches

export type Batch =
  | { k: 'path'; path: Path2D; p: Paint }
  | { k: 'text'; ops: TextOp[] }
  | { k: 'image'; op: ImageOp }
  | { k: 'sign'; op: SignOp }
  | { k: 'group'; op: GroupOp; batches: Batch[] }
  | { k: 'layer'; op: LayerOp };

type Shape = Extract<Op, { k: 'poly' | 'rings' | 'lines' | 'ellipse' | 'rect' | 'seg' }>;

function trace(path: Path2D, op: Shape): void {
  switch (op.k) {
    case 'poly': {
      const p = op.pts;
      if (p.length === 0) return;
      path.moveTo(p[0].x, p[0].y);
      for (let i = 1; i < p.length; i++) path.lineTo(p[i].x, p[i].y);
      if (op.closed) path.closePath();
      return;
    }
    case 'rings':
      for (const r of op.rings) {
        if (r.length === 0) continue;
        path.moveTo(r[0].x, r[0].y);
        for (let i = 1; i < r.length; i++) path.lineTo(r[i].x, r[i].y);
        path.closePath();
      }
      return;
    case 'lines':
      for (const l of op.lines) {
        const p = l.points;
        path.moveTo(p[0].x, p[0].y);
        for (let i = 1; i < p.length; i++) path.lineTo(p[i].x, p[i].y);
        if (l.closed) path.closePath();
      }
      return;
    case 'ellipse':
      if (!(op.rx > 0 && op.ry > 0)) return;
      path.moveTo(op.cx + op.rx * Math.cos(rad(op)), op.cy + op.rx * Math.sin(rad(op)));
      path.ellipse(op.cx, op.cy, op.rx, op.ry, rad(op), 0, 2 * Math.PI);
      path.closePath();
      return;
    case 'rect':
      if (op.w > 0 && op.h > 0) path.rect(op.x, op.y, op.w, op.h);
      return;
    case 'seg':
      path.moveTo(op.x1, op.y1);
      path.lineTo(op.x2, op.y2);
      return;
  }
}

const rad = (op: { turn?: { deg: number } }) => ((op.turn?.deg ?? 0) * Math.PI) / 180;

/** Where the last segment of a shape ends and the direction it ends in; null where it has none. */
function endOf(op: Shape): [number, number, number] | null {
  if (op.k === 'seg') return [op.x2, op.y2, Math.atan2(op.y2 - op.y1, op.x2 - op.x1)];
  if (op.k !== 'poly' || op.pts.length < 2) return null;
  const a = op.pts[op.pts.length - 2];
  const b = op.pts[op.pts.length - 1];
  return [b.x, b.y, Math.atan2(b.y - a.y, b.x - a.x)];
}

/** The arrowhead at a shape's end, sized in units of its stroke width, turned along its last segment. */
function markerBatch(op: Shape, p: Paint): Batch | null {
  const end = p.marker ? endOf(op) : null;
  if (!end || !(p.width > 0)) return null;
  const [x, y, angle] = end;
  const k = (MARKERS[p.marker!].size * p.width) / MARKER_BOX;
  const c = Math.cos(angle) * k;
  const s = Math.sin(angle) * k;
  const path = new Path2D();
  MARKER_HEAD_POINTS.forEach((q, i) => {
    const u = q.x - MARKER_REF;
    const v = q.y - MARKER_REF;
    const px = x + c * u - s * v;
    const py = y + s * u + c * v;
    if (i === 0) path.moveTo(px, py);
    else path.lineTo(px, py);
  });
  path.closePath();
  return { k: 'path', path, p: headPaint(p.alpha) };
}

const heads = new Map<number, Paint>();
function headPaint(alpha: number): Paint {
  let p = heads.get(alpha);
  if (!p) {
    p = { ...paintOf({ fill: ROUTE_COLOR }), alpha, joins: false };
    heads.set(alpha, p);
  }
  return p;
}

/** A box (x0, y0, x1, y1) in the operations' coordinates. */
export type OpBox = readonly [number, number, number, number];

/** How many batches back an operation may join one of its style over batches it does not touch. */
export const LOOK_BACK = 16;

const overlaps = (a: OpBox, b: OpBox) => a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];

/**
 * The one colour a style paints in, fully opaque; null for several, none or any seen through. Two
 * paintings in the same such colour give the same pixels in either order, overlapping or not.
 */
export function inkOf(p: Paint): string | null {
  if (p.alpha !== 1) return null;
  const filled = p.fill !== null && p.fillAlpha > 0;
  const stroked = p.stroke !== null && p.width > 0;
  if (filled && p.fillAlpha !== 1) return null;
  if (filled && stroked) return p.fill === p.stroke ? p.fill : null;
  return filled ? p.fill : stroked ? p.stroke : null;
}

/**
 * The batches of operations in their order. Groups that change nothing of how their content is
 * painted are painted as if their operations stood in their place. With `boxOf` (what operation `i`
 * of `ops` can paint on), a shape or text also joins a batch of its style a few batches back when
 * each batch in between is one it does not touch or one painted in the same opaque colour: painted
 * earlier, it gives the same pixels, and a plan whose kinds alternate is painted in far fewer calls.
 */
export function compile(ops: readonly Op[], out: Batch[] = [], boxOf?: (i: number) => OpBox | null): Batch[] {
  const first = out.length;
  const boxes: ([number, number, number, number] | null)[] = [];
  const styleOf: (Style | null)[] = [];
  const inks: (string | null)[] = [];
  let cur: OpBox | null = null;
  const push = (b: Batch, st: Style | null, ink: string | null) => {
    out.push(b);
    boxes.push(cur ? [cur[0], cur[1], cur[2], cur[3]] : null);
    styleOf.push(st);
    inks.push(ink);
  };
  /** Whether the current operation may touch batch `j` (either without a box counts as touching). */
  const touches = (j: number): boolean => {
    const bj = boxes[j - first];
    return cur === null || bj === null || overlaps(bj, cur);
  };
  /**
   * The batch of style `st` (texts: any text batch, `st` null) that an operation with the current
   * box, painting in `ink`, may join, or -1.
   */
  const joinable = (st: Style | null, kind: Batch['k'], ink: string | null): number => {
    for (let j = out.length - 1; j >= first && j >= out.length - LOOK_BACK; j--) {
      const b = out[j];
      if (b.k === kind && (st === null || styleOf[j - first] === st)) return j;
      if (ink !== null && inks[j - first] === ink) continue;
      if (touches(j)) return -1;
    }
    return -1;
  };
  const grow = (j: number) => {
    const b = boxes[j - first];
    if (!b || !cur) return;
    if (cur[0] < b[0]) b[0] = cur[0];
    if (cur[1] < b[1]) b[1] = cur[1];
    if (cur[2] > b[2]) b[2] = cur[2];
    if (cur[3] > b[3]) b[3] = cur[3];
  };
  const visit = (list: readonly Op[], top: boolean) => {
    for (let i = 0; i < list.length; i++) {
      const op = list[i];
      if (top) cur = boxOf ? boxOf(i) : null;
      switch (op.k) {
        case 'poly':
        case 'rings':
        case 'lines':
        case 'ellipse':
        case 'rect':
        case 'seg': {
          const p = paintOf(op.st);
          // A style that paints a shape's overlap with itself differently joins only shapes
          // that touch none of those in its batch.
          const ink = inkOf(p);
          let j = joinable(op.st, 'path', ink);
          if (j >= 0 && !p.joins && touches(j)) j = -1;
          let path: Path2D;
          if (j >= 0) {
            path = (out[j] as Extract<Batch, { k: 'path' }>).path;
            grow(j);
          } else {
            path = new Path2D();
            push({ k: 'path', path, p }, op.st, ink);
          }
          trace(path, op);
          const head = markerBatch(op, p);
          if (head?.k === 'path') push(head, null, inkOf(head.p));
          break;
        }
        case 'text': {
          const tp = textPaintOf(op.st);
          const ink = tp.alpha === 1 ? tp.fill : null;
          const j = joinable(null, 'text', ink);
          if (j >= 0) {
            (out[j] as Extract<Batch, { k: 'text' }>).ops.push(op);
            grow(j);
            if (inks[j - first] !== ink) inks[j - first] = null;
          } else push({ k: 'text', ops: [op] }, null, ink);
          break;
        }
        case 'image':
          push({ k: 'image', op }, null, null);
          break;
        case 'sign':
          push({ k: 'sign', op }, null, null);
          break;
        case 'group':
          if (op.opacity >= 1 && !op.clip && !op.m && !op.grey) visit(op.ops, false);
          else push({ k: 'group', op, batches: compile(op.ops) }, null, null);
          break;
        case 'layer':
          push({ k: 'layer', op }, null, null);
          break;
        default:
          break;
      }
    }
  };
  visit(ops, true);
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Texts

/** Texts are laid out at this size in pixels and scaled: small sizes take hinted, wider glyphs. */
export const TEXT_REFERENCE_PX = 100;

const CANVAS_FONTS = new Map<string, string>();

/** An SVG font-family list written as canvas wants it: names with spaces quoted. */
function canvasFamily(family: string): string {
  let f = CANVAS_FONTS.get(family);
  if (f === undefined) {
    f = family
      .split(',')
      .map((s) => s.trim())
      .filter((s) => s !== '')
      .map((s) => (/^["']/.test(s) || !/\s/.test(s) ? s : `"${s}"`))
      .join(', ');
    CANVAS_FONTS.set(family, f || 'serif');
  }
  return f;
}

interface TextPaint {
  font: string;
  size: number;
  align: CanvasTextAlign;
  fill: string | null;
  alpha: number;
}

const textPaints = new WeakMap<Style, TextPaint>();

function textPaintOf(st: Style): TextPaint {
  let t = textPaints.get(st);
  if (t === undefined) {
    const w = st.fontWeight === 'bold' ? 700 : st.fontWeight === 'normal' ? 400 : num(st.fontWeight, 400);
    const family = typeof st.fontFamily === 'string' ? st.fontFamily : 'serif';
    const a = st.textAnchor;
    t = {
      font: `${w} ${TEXT_REFERENCE_PX}px ${canvasFamily(family)}`,
      size: num(st.fontSize, 16),
      align: a === 'middle' ? 'center' : a === 'end' ? 'right' : 'left',
      fill: colour(st.fill, '#000000'),
      alpha: num(st.opacity, 1),
    };
    textPaints.set(st, t);
  }
  return t;
}

// ---------------------------------------------------------------------------------------------------
// Signs

/** Room around a sign's unit square for strokes that reach beyond it. */
const SIGN_MARGIN = 0.08;
/** Up to this size in device pixels a sign is painted from a bitmap of its own; above, drawn directly. */
export const MAX_SPRITE_PX = 512;
/** The sign bitmaps kept, in pixels: the oldest go beyond it. */
const SPRITE_PIXELS = 24 << 20;
let spritePixels = 0;

/** A sign's own drawing as a picture, loaded once per sign. */
class SignPicture extends Settling {
  readonly img = new Image();
  constructor(id: string) {
    super();
    const side = 1 + 2 * SIGN_MARGIN;
    const svg =
      `<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" ` +
      `viewBox="${-SIGN_MARGIN} ${-SIGN_MARGIN} ${side} ${side}">${signMarkup(id)}</svg>`;
    this.img.onload = () => this.settle(true);
    this.img.onerror = () => this.settle(false);
    this.img.src =
      typeof URL.createObjectURL === 'function'
        ? URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }))
        : `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
  }
}

const signPictures = new Map<string, SignPicture>();
const sprites = new Map<string, HTMLCanvasElement | null>();

/** Starts loading the drawings of signs before they are first painted. */
export function prepareSigns(ids: Iterable<string>): void {
  if (typeof Image === 'undefined') return;
  for (const id of ids) signPicture(id);
}

function signPicture(id: string): SignPicture {
  let s = signPictures.get(id);
  if (!s) signPictures.set(id, (s = new SignPicture(id)));
  return s;
}

/** Sign bitmaps are made for sizes and positions to within these fractions of a pixel. */
const SIZE_STEP = 8;
const PHASE_STEP = 4;

/**
 * The bitmap of a sign whose unit square is `px` device pixels wide, its drawing placed `fx`, `fy`
 * pixels into the bitmap past the margin: painted by the engine's own SVG renderer at that size and
 * position, so a bitmap laid on whole pixels shows exactly what the drawing of the sign would.
 */
function sprite(id: string, pic: SignPicture, px: number, fx: number, fy: number): HTMLCanvasElement | null {
  const key = `${id}@${px}@${fx}@${fy}`;
  let s = sprites.get(key);
  if (s !== undefined) return s;
  for (const [k, old] of sprites) {
    if (spritePixels <= SPRITE_PIXELS) break;
    sprites.delete(k);
    if (old) spritePixels -= old.width * old.height;
  }
  const side = px * (1 + 2 * SIGN_MARGIN);
  const canvas = document.createElement('canvas');
  canvas.width = Math.ceil(side + 1);
  canvas.height = Math.ceil(side + 1);
  const ctx = canvas.getContext('2d');
  if (!ctx) s = null;
  else {
    ctx.drawImage(pic.img, fx, fy, side, side);
    spritePixels += canvas.width * canvas.height;
    s = canvas;
  }
  sprites.set(key, s);
  return s;
}

// ---------------------------------------------------------------------------------------------------
// Painting

export { meets } from '../bounds';

/** The rectangle in the coordinates before a translate-and-scale matrix; null for a turned one. */
export function unproject(r: Rect, m: Matrix | null | undefined): Rect | null {
  if (!m) return r;
  if (m[1] !== 0 || m[2] !== 0 || m[0] <= 0 || m[3] <= 0) return null;
  return { x: (r.x - m[4]) / m[0], y: (r.y - m[5]) / m[3], w: r.w / m[0], h: r.h / m[3] };
}

/** The length factor of a matrix (exact for turns, mirrors and even scales). */
export function scaleOf(m: Matrix): number {
  return Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
}

export interface LayerSource {
  /** Paints a layer under `m`, the part of it in `visible` (layer coordinates; null for all). */
  paintLayer(
    painter: Painter,
    ctx: CanvasRenderingContext2D,
    op: LayerOp,
    m: Matrix,
    visible: Rect | null,
  ): void;
  /** The same a piece at a time. */
  layerPieces(
    painter: Painter,
    ctx: CanvasRenderingContext2D,
    op: LayerOp,
    m: Matrix,
    visible: Rect | null,
  ): Generator<void, void, void>;
}

export class Painter {
  private scratch: HTMLCanvasElement | null = null;
  /** Pictures and signs left out of a painting because they were still being loaded. */
  private waiting = new Set<Settling>();

  constructor(
    private layers: LayerSource,
    /** Told when a picture or sign has loaded and can be painted now. */
    private onAsset: () => void = () => {},
  ) {}

  /** Paints batches under `m` (their coordinates to device pixels); `visible` culls layers. */
  paintBatches(
    ctx: CanvasRenderingContext2D,
    batches: readonly Batch[],
    m: Matrix,
    visible: Rect | null,
  ): void {
    this.forget();
    try {
      for (const b of batches) this.paintOne(ctx, b, m, visible);
    } finally {
      this.forget();
    }
  }

  private paintOne(ctx: CanvasRenderingContext2D, b: Batch, m: Matrix, visible: Rect | null): void {
    if (b.k !== 'path') this.forget();
    switch (b.k) {
      case 'path':
        this.path(ctx, b.path, b.p, m);
        break;
      case 'text':
        this.texts(ctx, b.ops, m);
        break;
      case 'sign':
        this.sign(ctx, b.op, m);
        break;
      case 'image':
        this.image(ctx, b.op, m);
        break;
      case 'group':
        this.group(ctx, b.op, b.batches, m, visible);
        break;
      case 'layer':
        this.layers.paintLayer(this, ctx, b.op, m, visible);
        break;
    }
  }

  /**
   * Paints like `paintBatches`, a piece at a time: pauses after each piece of a layer and after each
   * other batch, so that a large painting can be spread over several frames. Nothing else may paint
   * with this painter until it is done or given up.
   */
  *paintPieces(
    ctx: CanvasRenderingContext2D,
    batches: readonly Batch[],
    m: Matrix,
    visible: Rect | null,
  ): Generator<void, void, void> {
    this.forget();
    try {
      for (const b of batches) {
        if (b.k === 'layer') {
          this.forget();
          yield* this.layers.layerPieces(this, ctx, b.op, m, visible);
        } else if (b.k === 'group') {
          this.forget();
          const { op } = b;
          const gm = op.m ? multiply(m, op.m) : m;
          const inner = visible && op.m ? unproject(visible, op.m) : visible;
          ctx.save();
          try {
            this.clipTo(ctx, op, m);
            if (op.opacity >= 1 && !op.grey) yield* this.paintPieces(ctx, b.batches, gm, inner);
            else {
              const sc = this.scratchFor(ctx);
              if (sc) {
                yield* this.paintPieces(sc, b.batches, gm, inner);
                this.layOn(ctx, op, sc.canvas);
              }
            }
          } finally {
            ctx.restore();
          }
        } else {
          this.paintOne(ctx, b, m, visible);
          yield;
        }
      }
    } finally {
      this.forget();
    }
  }

  private clipTo(ctx: CanvasRenderingContext2D, g: GroupOp, m: Matrix): void {
    if (!g.clip) return;
    ctx.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
    const c = new Path2D();
    c.rect(g.clip.x, g.clip.y, g.clip.w, g.clip.h);
    ctx.clip(c);
  }

  /**
   * What the last paths set on the canvas, so that paths that follow set only what differs; forgotten
   * whenever anything else paints, and at the start of every painting.
   */
  private pen: {
    ctx: CanvasRenderingContext2D;
    m: Matrix | null;
    alpha: number;
    fill: string | null;
    stroke: string | null;
    width: number;
    cap: CanvasLineCap | null;
    join: CanvasLineJoin | null;
    miter: number;
    dash: number[] | null | undefined;
  } | null = null;

  /** Leaves the canvas as other painting expects it (opacity 1) and forgets what paths set. */
  private forget(): void {
    const s = this.pen;
    if (s && s.alpha !== 1) s.ctx.globalAlpha = 1;
    this.pen = null;
  }

  private path(ctx: CanvasRenderingContext2D, path: Path2D, p: Paint, m: Matrix): void {
    let s = this.pen;
    if (s === null || s.ctx !== ctx) {
      this.forget();
      s = this.pen = {
        ctx,
        m: null,
        alpha: 1,
        fill: null,
        stroke: null,
        width: NaN,
        cap: null,
        join: null,
        miter: NaN,
        dash: undefined,
      };
    }
    if (s.m !== m) {
      ctx.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
      s.m = m;
    }
    if (p.fill !== null && p.fillAlpha > 0) {
      const a = p.alpha * p.fillAlpha;
      if (s.alpha !== a) ctx.globalAlpha = s.alpha = a;
      if (s.fill !== p.fill) ctx.fillStyle = s.fill = p.fill;
      ctx.fill(path, p.rule);
    }
    if (p.stroke !== null && p.width > 0) {
      if (s.alpha !== p.alpha) ctx.globalAlpha = s.alpha = p.alpha;
      if (s.stroke !== p.stroke) ctx.strokeStyle = s.stroke = p.stroke;
      if (s.width !== p.width) ctx.lineWidth = s.width = p.width;
      if (s.cap !== p.cap) ctx.lineCap = s.cap = p.cap;
      if (s.join !== p.join) ctx.lineJoin = s.join = p.join;
      if (s.miter !== p.miter) ctx.miterLimit = s.miter = p.miter;
      if (s.dash !== p.dash) {
        ctx.setLineDash(p.dash ?? []);
        s.dash = p.dash;
      }
      ctx.stroke(path);
    }
  }

  private texts(ctx: CanvasRenderingContext2D, ops: readonly TextOp[], m0: Matrix): void {
    // Canvas state is set only where it changes: thousands of texts share font, colour and alignment.
    let font = '';
    let fill = '';
    let align = '';
    let alpha = 1;
    ctx.textBaseline = 'alphabetic';
    for (const t of ops) {
      const tp = textPaintOf(t.st);
      if (tp.fill === null) continue;
      let m = m0;
      if (t.turn) m = multiply(m, turnMatrix(t.turn.deg, t.turn.x, t.turn.y));
      const px = tp.size * scaleOf(m);
      // Below half a pixel a text is a faint smudge in any painter; it is left out.
      if (!(px >= 0.5) || px > 1e5) continue;
      const k = tp.size / TEXT_REFERENCE_PX;
      if (tp.font !== font) ctx.font = font = tp.font;
      if (tp.align !== align) ctx.textAlign = (align = tp.align) as CanvasTextAlign;
      if (tp.alpha !== alpha) ctx.globalAlpha = alpha = tp.alpha;
      if (tp.fill !== fill) ctx.fillStyle = fill = tp.fill;
      let y = t.y;
      for (const line of t.spans ?? [{ dy: 0, text: t.text }]) {
        y += line.dy;
        if (line.text === '') continue;
        // The text's own coordinates, scaled from the reference size about its baseline start.
        const x = t.x;
        ctx.setTransform(
          m[0] * k,
          m[1] * k,
          m[2] * k,
          m[3] * k,
          m[0] * x + m[2] * y + m[4],
          m[1] * x + m[3] * y + m[5],
        );
        ctx.fillText(line.text, 0, 0);
      }
    }
    ctx.globalAlpha = 1;
  }

  private sign(ctx: CanvasRenderingContext2D, s: SignOp, m0: Matrix): void {
    const r = (s.rotation * Math.PI) / 180;
    const c = Math.cos(r);
    const n = Math.sin(r);
    // The sign's unit square into device pixels.
    let m = multiply(m0, [c * s.size, n * s.size, -n * s.size, c * s.size, s.x, s.y]);
    m = multiply(m, [1, 0, 0, 1, -0.5, -0.5]);
    const px = scaleOf(m);
    if (!(px > 0.5) || !Number.isFinite(px)) return;
    const pic = signPicture(s.id);
    if (!this.ready(pic)) return;
    const upright = m[1] === 0 && m[2] === 0 && m[0] > 0 && m[0] === m[3];
    const e = SIGN_MARGIN;
    if (px > MAX_SPRITE_PX) {
      ctx.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
      ctx.drawImage(pic.img, -e, -e, 1 + 2 * e, 1 + 2 * e);
      return;
    }
    if (!upright) {
      ctx.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
      ctx.drawImage(pic.img, -e, -e, 1 + 2 * e, 1 + 2 * e);
      return;
    }
    // Bitmaps made once per sign, size and position within a pixel, laid on whole pixels: as sharp
    // as the drawing itself, and thousands of signs cost a copy each.
    const size = Math.round(px * SIZE_STEP) / SIZE_STEP;
    const left = m[4] - e * size;
    const top = m[5] - e * size;
    let x = Math.floor(left);
    let y = Math.floor(top);
    let fx = Math.round((left - x) * PHASE_STEP) / PHASE_STEP;
    let fy = Math.round((top - y) * PHASE_STEP) / PHASE_STEP;
    if (fx >= 1) [x, fx] = [x + 1, 0];
    if (fy >= 1) [y, fy] = [y + 1, 0];
    const img = sprite(s.id, pic, size, fx, fy);
    if (!img) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(img, x, y);
  }

  /** A picture or sign is loaded; one still loading is awaited and told through `onAsset`. */
  private ready(w: Settling): boolean {
    if (w.ready) return true;
    if (!w.settled && !this.waiting.has(w)) {
      this.waiting.add(w);
      w.whenSettled(() => {
        if (!this.waiting.delete(w)) return;
        // Painted again for one that came, and once nothing is awaited any more.
        if (w.ready || this.waiting.size === 0) this.onAsset();
      });
    }
    return false;
  }

  /** Some picture or sign was left out of a painting since and is still being loaded. */
  waitsForPictures(): boolean {
    return this.waiting.size > 0;
  }

  private image(ctx: CanvasRenderingContext2D, i: ImageOp, m0: Matrix): void {
    const picture: Picture = pictureOf(i.href);
    if (!this.ready(picture)) return;
    let { x, y, w, h } = i;
    const iw = picture.width;
    const ih = picture.height;
    if (i.fit !== 'none') {
      const k = Math.min(w / iw, h / ih);
      x += (w - iw * k) / 2;
      y += (h - ih * k) / 2;
      w = iw * k;
      h = ih * k;
    }
    ctx.setTransform(m0[0], m0[1], m0[2], m0[3], m0[4], m0[5]);
    ctx.globalAlpha = i.opacity ?? 1;
    // Shown at less than half its pixels, the picture is taken from a halved copy: drawn from the
    // full bitmap, most of its pixels would be skipped and fine patterns turn to moiré.
    const shown = Math.min((w * scaleOf(m0)) / iw, (h * scaleOf(m0)) / ih);
    const steps = shown > 0 && shown < 0.5 ? Math.min(MAX_STEPS, Math.floor(Math.log2(1 / shown))) : 0;
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(picture.halved(steps), x, y, w, h);
    ctx.globalAlpha = 1;
    // Shown larger than its reduction has pixels for: painted again once its own are decoded.
    if (!picture.sharpAt(steps)) this.ready(picture.refined());
  }

  private group(
    ctx: CanvasRenderingContext2D,
    g: GroupOp,
    batches: readonly Batch[],
    m: Matrix,
    visible: Rect | null,
  ): void {
    const gm = g.m ? multiply(m, g.m) : m;
    const inner = visible && g.m ? unproject(visible, g.m) : visible;
    ctx.save();
    this.clipTo(ctx, g, m);
    if (g.opacity >= 1 && !g.grey) {
      this.paintBatches(ctx, batches, gm, inner);
      ctx.restore();
      return;
    }
    const sc = this.scratchFor(ctx);
    if (sc) {
      this.paintBatches(sc, batches, gm, inner);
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

  private layOn(ctx: CanvasRenderingContext2D, g: GroupOp, scratch: HTMLCanvasElement): void {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = g.opacity;
    if (g.grey) ctx.filter = 'grayscale(1)';
    ctx.drawImage(scratch, 0, 0);
    ctx.filter = 'none';
    ctx.globalAlpha = 1;
  }
}

export function turnMatrix(deg: number, cx: number, cy: number): Matrix {
  const r = (deg * Math.PI) / 180;
  const c = Math.cos(r);
  const s = Math.sin(r);
  return [c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy];
}
