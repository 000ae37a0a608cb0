// The drawing of the most frequent entity kinds (lines, walls, plain areas) written out directly:
// what the description of their SVG elements gives, without making and reading those elements.
// A unit test holds each one to the description of the renderer's own element.

import type { Entity, Pen, Point, Rect } from '@/app/types';
import {
  boundsOfPoints,
  ellipsePoints,
  fachParts,
  isClosedEllipse,
  isFach,
  MAX_GROUP_DEPTH,
  partPoints,
  type Part,
} from '@/lib/geometry';
import { penProps } from '../pen';
import { safeColor, xmlText } from '../safety';
import { PAGE_FONT, TEXT_COLOR, WALL_COLOR } from '../shapes';
import { ellipseD, parseTransform, rotate, type Item, type Matrix, type ShapeStyle } from './describe';

function flat(points: readonly Point[]): number[] | null {
  const v: number[] = new Array(2 * points.length);
  for (let i = 0; i < points.length; i++) {
    const p = points[i];
    const x = p?.x;
    const y = p?.y;
    if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y))
      return null;
    v[2 * i] = x;
    v[2 * i + 1] = y;
  }
  return v.length >= 2 ? v : null;
}

const finiteOr = (v: number, fallback: number) => (Number.isFinite(v) ? v : fallback);

function style(s: Partial<ShapeStyle> & { width: number }): ShapeStyle {
  return {
    fill: null,
    fillOpacity: 1,
    fillRule: 'nonzero',
    stroke: null,
    strokeOpacity: 1,
    dash: null,
    cap: 'butt',
    join: 'miter',
    miter: 4,
    opacity: 1,
    ...s,
    ...(s.width > 0 ? {} : { stroke: null }),
  };
}

/**
 * The matrix of the transform attribute `rotate(deg x y)` as the description reads it back: numbers
 * that are not finite make it none. Plain numbers skip the detour through the text.
 */
function turned(deg: unknown, x: unknown, y: unknown): Matrix | null {
  if (typeof deg !== 'number' || typeof x !== 'number' || typeof y !== 'number')
    return parseTransform(`rotate(${String(deg)} ${String(x)} ${String(y)})`);
  if (!Number.isFinite(deg) || !Number.isFinite(x) || !Number.isFinite(y)) return null;
  // Written out, -0 reads back as 0.
  return rotate(deg || 0, x || 0, y || 0);
}

/** A colour attribute as the description reads it: these words paint nothing. */
const paintOf = (c: string): string | null => (c === 'none' || c === 'transparent' || c === '' ? null : c);

/** A number attribute as the description reads it: anything not finite keeps what is inherited. */
const numOr = (v: unknown, fallback: number): number =>
  typeof v === 'number' && Number.isFinite(v) ? v : fallback;

const ANCHORS = new Set(['start', 'middle', 'end']);

/** The parts of a construction object (openings, stairs, dimensions …) as their elements describe. */
function partItems(parts: readonly Part[]): Item[] {
  const out: Item[] = [];
  for (const part of parts) {
    if (part.kind === 'text') {
      const text = xmlText(part.text);
      if (text.trim() === '') continue;
      const { x, y } = part.position;
      out.push({
        k: 'text',
        text,
        x: numOr(x, 0),
        y: numOr(y, 0),
        m: part.rotation ? turned(part.rotation, x, y) : null,
        size: numOr(part.size, 16),
        weight: part.bold ? 700 : 400,
        family: PAGE_FONT,
        anchor: ANCHORS.has(part.anchor) ? part.anchor : 'start',
        fill: paintOf(safeColor(part.color, TEXT_COLOR)),
        stroke: null,
        strokeWidth: 1,
        strokeFirst: false,
        opacity: 1,
      });
      continue;
    }
    const xy = flat(part.points);
    if (xy === null) continue;
    if (part.kind === 'mask') {
      const st = shared('m', true, () => style({ fill: '#ffffff', width: 1 }));
      out.push({ k: 'shape', d: '', m: null, st, xy, closed: true });
      continue;
    }
    const plain =
      typeof part.stroke === 'string' &&
      typeof part.width === 'number' &&
      (part.fill === undefined || typeof part.fill === 'string');
    const st = shared(`p|${part.fill}|${part.stroke}|${part.width}`, plain, () =>
      style({
        fill: part.fill ? paintOf(safeColor(part.fill, 'none')) : null,
        stroke: paintOf(safeColor(part.stroke, WALL_COLOR)),
        width: numOr(part.width, 1),
        cap: 'round',
        join: 'round',
      }),
    );
    out.push({ k: 'shape', d: '', m: null, st, xy, closed: part.closed });
  }
  return out;
}

/** The items of an entity of a kind drawn here; undefined for every other kind. */
export function quickItems(e: Entity, ratio: number, mmPerUnit = 1000): Item[] | undefined {
  return quickDrawing(e, ratio, mmPerUnit)?.items;
}

export interface QuickDrawing {
  items: Item[];
  /**
   * The bounds of the entity's geometry, as `entityBounds` gives them, taken from what was drawn
   * anyway; null where only `entityBounds` knows them.
   */
  outline: Rect | null;
}

/** The bounds of x, y pairs grown by `grow` on every side, computed as `boundsOfPoints` does. */
function boundsOfPairs(xy: readonly number[], grow: number): Rect {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (let i = 0; i < xy.length; i += 2) {
    const x = xy[i];
    const y = xy[i + 1];
    if (x < x0) x0 = x;
    if (y < y0) y0 = y;
    if (x > x1) x1 = x;
    if (y > y1) y1 = y;
  }
  x0 -= grow;
  y0 -= grow;
  x1 += grow;
  y1 += grow;
  return { x: x0, y: y0, w: Math.min(x1 - x0, Number.MAX_VALUE), h: Math.min(y1 - y0, Number.MAX_VALUE) };
}

/** The items of an entity of a kind drawn here, with its bounds; undefined for every other kind. */
export function quickDrawing(
  e: Entity,
  ratio: number,
  mmPerUnit = 1000,
  depth = 0,
): QuickDrawing | undefined {
  if (isFach(e)) {
    const parts = fachParts(e, ratio, mmPerUnit);
    // The parts' geometry does not depend on the scale; their texts do, for the scale bar's title
    // and for dimensions in other units than metres.
    const same = e.type !== 'scaleBar' && (e.type !== 'dimension' || mmPerUnit === 1000);
    const outline = same && parts.length > 0 ? boundsOfPoints(partPoints(parts)) : null;
    return { items: partItems(parts), outline };
  }
  switch (e.type) {
    case 'line': {
      const xy = flat(e.points);
      if (xy === null) return { items: [], outline: null };
      const items: Item[] = [
        { k: 'shape', d: '', m: null, st: penStyle(e, e.closed, ratio), xy, closed: e.closed },
      ];
      return { items, outline: boundsOfPairs(xy, 0) };
    }
    case 'wall': {
      const xy = flat(e.points);
      if (xy === null) return { items: [], outline: null };
      const st = shared(`w|${e.thickness}`, typeof e.thickness === 'number', () =>
        style({ stroke: WALL_COLOR, width: finiteOr(e.thickness, 1), cap: 'square', join: 'miter' }),
      );
      const items: Item[] = [{ k: 'shape', d: '', m: null, st, xy, closed: false }];
      const t = e.thickness / 2;
      return { items, outline: Number.isFinite(t) && t >= 0 ? boundsOfPairs(xy, t) : null };
    }
    case 'area': {
      if ((e.holes ?? []).length > 0) return undefined;
      const xy = flat(e.points);
      if (xy === null) return { items: [], outline: null };
      const st = shared(`a|${e.fill}|${ratio}`, typeof e.fill === 'string', () => {
        const fill = safeColor(e.fill, '#94a3b8');
        return style({ fill, fillOpacity: 0.35, stroke: fill, width: finiteOr(0.3 * ratio, 1) });
      });
      const items: Item[] = [{ k: 'shape', d: '', m: null, st, xy, closed: true }];
      return { items, outline: boundsOfPairs(xy, 0) };
    }
    case 'ellipse': {
      if (!isClosedEllipse(e)) {
        const xy = flat(ellipsePoints(e));
        if (xy === null) return { items: [], outline: null };
        const items: Item[] = [
          { k: 'shape', d: '', m: null, st: penStyle(e, false, ratio), xy, closed: false },
        ];
        return { items, outline: null };
      }
      const rx = numOr(e.rx, 0);
      const ry = numOr(e.ry, 0);
      if (!(rx > 0 && ry > 0)) return { items: [], outline: null };
      const { x, y } = e.center;
      const d = ellipseD(numOr(x, 0), numOr(y, 0), rx, ry);
      const m = e.rotation ? turned(e.rotation, x, y) : null;
      return { items: [{ k: 'shape', d, m, st: penStyle(e, true, ratio) }], outline: null };
    }
    case 'symbol': {
      const { x, y } = e.position;
      const items: Item[] = [
        { k: 'sign', id: e.symbolId, x, y, size: e.size, rotation: e.rotation ?? 0, m: null },
      ];
      return { items, outline: null };
    }
    case 'text':
      return { items: textItems(e), outline: null };
    case 'group': {
      // A group draws its members one after the other, as they draw alone; only if all of them
      // are drawn here.
      if (depth >= MAX_GROUP_DEPTH) return { items: [], outline: null };
      const items: Item[] = [];
      for (const c of e.children) {
        const q = quickDrawing(c, ratio, mmPerUnit, depth + 1);
        if (q === undefined) return undefined;
        for (const i of q.items) items.push(i);
      }
      return { items, outline: null };
    }
    default:
      return undefined;
  }
}

/** A text entity, line by line, as its element and the tspans of its lines describe. */
function textItems(e: Extract<Entity, { type: 'text' }>): Item[] {
  const { x, y } = e.position;
  const lines = xmlText(e.text).split('\n');
  const base = {
    k: 'text' as const,
    x: numOr(x, 0),
    m: e.rotation ? turned(e.rotation, x, y) : null,
    size: numOr(e.size, 16),
    weight: 400,
    family: PAGE_FONT,
    anchor: 'start' as const,
    fill: TEXT_COLOR,
    stroke: null,
    strokeWidth: 1,
    strokeFirst: false,
    opacity: 1,
  };
  if (lines.length === 1) return lines[0].trim() === '' ? [] : [{ ...base, text: lines[0], y: numOr(y, 0) }];
  const out: Item[] = [];
  let at = numOr(y, 0);
  const step = numOr(1.2 * e.size, 0);
  for (let i = 0; i < lines.length; i++) {
    if (i > 0) at += step;
    out.push({ ...base, text: lines[i] === '' ? '\u00a0' : lines[i], y: at });
  }
  return out;
}

// Thousands of entities share a handful of pens: their style is made once and the same object is
// handed to all of them, which the painter's batching then recognises by identity.
const styles = new Map<string, ShapeStyle>();
const STYLES_KEPT = 1024;

/** The style made by `make`, kept by key where the values keyed are `plain` (their key names one style). */
function shared(key: string, plain: boolean, make: () => ShapeStyle): ShapeStyle {
  if (!plain) return make();
  let st = styles.get(key);
  if (st === undefined) {
    if (styles.size >= STYLES_KEPT) styles.clear();
    st = make();
    styles.set(key, st);
  }
  return st;
}

/** The style of a pen's line, as the element with its attributes (`penProps`) describes. */
function penStyle(e: Pen & { fill?: string | null }, closed: boolean, ratio: number): ShapeStyle {
  const plain =
    typeof e.stroke === 'string' &&
    typeof e.width === 'number' &&
    (e.dash === undefined || typeof e.dash === 'string') &&
    (e.fill === undefined || e.fill === null || typeof e.fill === 'string') &&
    typeof closed === 'boolean';
  const make = () => {
    const p = penProps(e, ratio, closed);
    const dash = p.strokeDasharray ? p.strokeDasharray.split(' ').map(Number) : null;
    const st = style({
      fill: p.fill === 'none' ? null : p.fill,
      fillOpacity: p.fillOpacity ?? 1,
      stroke: p.stroke,
      width: finiteOr(p.strokeWidth, 1),
      dash:
        dash && dash.every((n) => Number.isFinite(n) && n >= 0) && !dash.every((n) => n === 0) ? dash : null,
      cap: p.strokeLinecap,
      join: p.strokeLinejoin,
    });
    return st;
  };
  const fill = closed ? e.fill : undefined;
  return shared(`l|${e.stroke}|${e.width}|${e.dash}|${closed}|${fill}|${ratio}`, plain, make);
}
