// What draw operations can paint on, in their own coordinates: generous boxes, so that what a repaint
// or an export leaves out never reaches into what is painted. Strokes reach up to two widths beyond
// their geometry (mitre joins, square caps), an arrowhead three; a text is reckoned with the widest
// glyphs.

import type { Entity, Point, Rect } from '@/app/types';
import {
  entityOps,
  MARKERS,
  markerOf,
  type AssetMap,
  type Matrix,
  type Op,
  type Style,
  type TextOp,
} from './ops';

export type Box = [number, number, number, number];

/** Two rectangles meet (edges included). */
export const meets = (a: Rect, b: Rect) =>
  a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;

const EMPTY = (): Box => [Infinity, Infinity, -Infinity, -Infinity];

function grow(b: Box, x: number, y: number, r = 0): void {
  if (x - r < b[0]) b[0] = x - r;
  if (y - r < b[1]) b[1] = y - r;
  if (x + r > b[2]) b[2] = x + r;
  if (y + r > b[3]) b[3] = y + r;
}

const num = (v: unknown, fallback: number): number => {
  const n = typeof v === 'number' ? v : typeof v === 'string' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : fallback;
};

const reaches = new WeakMap<Style, number>();

/** How far a stroke of this style reaches beyond its geometry. */
export function reachOf(st: Style): number {
  let r = reaches.get(st);
  if (r === undefined) {
    if (st.stroke === undefined || st.stroke === 'none') r = 0;
    else {
      const w = Math.abs(num(st.strokeWidth, 1));
      const m = markerOf(st);
      r = m ? Math.max(2, MARKERS[m].size) * w : 2 * w;
    }
    // A style is never changed once made, and most are shared by many shapes.
    reaches.set(st, r);
  }
  return r;
}

function apply(m: Matrix | null, x: number, y: number): [number, number] {
  return m === null ? [x, y] : [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

function points(b: Box, pts: readonly Point[], r: number, m: Matrix | null): void {
  if (m === null) {
    for (const p of pts) grow(b, p.x, p.y, r);
    return;
  }
  for (const p of pts) {
    const [x, y] = apply(m, p.x, p.y);
    grow(b, x, y, r);
  }
}

/** A box sure to hold a text: no glyph is wider than 1.1 em, higher than 1.2 em or lower than 0.5 em. */
function text(b: Box, t: TextOp, m: Matrix | null): void {
  const size = Math.abs(num(t.st.fontSize, 16));
  const anchor = t.st.textAnchor;
  const lines = t.spans ?? [{ dy: 0, text: t.text }];
  let y = t.y;
  let turn: Matrix | null = null;
  if (t.turn) {
    const r = (t.turn.deg * Math.PI) / 180;
    const c = Math.cos(r);
    const s = Math.sin(r);
    turn = [c, s, -s, c, t.turn.x - c * t.turn.x + s * t.turn.y, t.turn.y - s * t.turn.x - c * t.turn.y];
  }
  const mm = turn === null ? m : m === null ? turn : multiply(m, turn);
  for (const l of lines) {
    y += l.dy;
    const w = 1.1 * size * l.text.length;
    const x0 = anchor === 'end' ? t.x - w : anchor === 'middle' ? t.x - w / 2 : t.x;
    for (const [x, yy] of [
      [x0, y - 1.2 * size],
      [x0 + w, y - 1.2 * size],
      [x0 + w, y + 0.5 * size],
      [x0, y + 0.5 * size],
    ]) {
      const [px, py] = apply(mm, x, yy);
      grow(b, px, py);
    }
  }
}

export function multiply(a: Matrix, b: Matrix): Matrix {
  return [
    a[0] * b[0] + a[2] * b[1],
    a[1] * b[0] + a[3] * b[1],
    a[0] * b[2] + a[2] * b[3],
    a[1] * b[2] + a[3] * b[3],
    a[0] * b[4] + a[2] * b[5] + a[4],
    a[1] * b[4] + a[3] * b[5] + a[5],
  ];
}

function add(b: Box, ops: readonly Op[], m: Matrix | null): void {
  for (const op of ops) {
    switch (op.k) {
      case 'poly':
        points(b, op.pts, reachOf(op.st), m);
        break;
      case 'rings':
        for (const r of op.rings) points(b, r, reachOf(op.st), m);
        break;
      case 'lines':
        for (const l of op.lines) points(b, l.points, reachOf(op.st), m);
        break;
      case 'ellipse': {
        const r = Math.max(Math.abs(op.rx), Math.abs(op.ry)) + reachOf(op.st);
        const [x, y] = apply(m, op.cx, op.cy);
        grow(b, x, y, r);
        break;
      }
      case 'rect':
        points(
          b,
          [
            { x: op.x, y: op.y },
            { x: op.x + op.w, y: op.y + op.h },
          ],
          reachOf(op.st),
          m,
        );
        break;
      case 'seg':
        points(
          b,
          [
            { x: op.x1, y: op.y1 },
            { x: op.x2, y: op.y2 },
          ],
          reachOf(op.st),
          m,
        );
        break;
      case 'text':
        text(b, op, m);
        break;
      case 'image':
        points(
          b,
          [
            { x: op.x, y: op.y },
            { x: op.x + op.w, y: op.y + op.h },
          ],
          0,
          m,
        );
        break;
      case 'sign': {
        // A turned square reaches out to half its diagonal; strokes a little beyond.
        const [x, y] = apply(m, op.x, op.y);
        grow(b, x, y, 0.8 * Math.abs(op.size));
        break;
      }
      case 'group':
        add(b, op.ops, op.m ? (m === null ? op.m : multiply(m, op.m)) : m);
        break;
      default:
        break;
    }
  }
}

/** The box of a list of operations; null where they paint nothing. */
export function boundsOf(ops: readonly Op[]): Rect | null {
  const b = EMPTY();
  add(b, ops, null);
  if (!(b[2] >= b[0] && b[3] >= b[1])) return null;
  return { x: b[0], y: b[1], w: b[2] - b[0], h: b[3] - b[1] };
}

/** The box of one merged line drawn with its pen. */
export function lineBounds(e: Extract<Entity, { type: 'line' }>, st: Style): Rect | null {
  const b = EMPTY();
  points(b, e.points, reachOf(st), null);
  if (!(b[2] >= b[0] && b[3] >= b[1])) return null;
  return { x: b[0], y: b[1], w: b[2] - b[0], h: b[3] - b[1] };
}

const NOWHERE: Rect = { x: 0, y: 0, w: -1, h: -1 };

interface Drawn {
  ratio: number;
  mm: number;
  assets: AssetMap | undefined;
  bounds: Rect;
}

const drawnBounds = new WeakMap<Entity, Drawn>();

/** What an entity can paint on, for its drawing at this scale; a box of negative size for nothing. */
export function boundsOfEntity(e: Entity, ratio: number, mm: number, assets: AssetMap | undefined): Rect {
  const d = drawnBounds.get(e);
  if (d && d.ratio === ratio && d.mm === mm && d.assets === assets) return d.bounds;
  const bounds = boundsOf(entityOps(e, ratio, assets, mm)) ?? NOWHERE;
  drawnBounds.set(e, { ratio, mm, assets, bounds });
  return bounds;
}
