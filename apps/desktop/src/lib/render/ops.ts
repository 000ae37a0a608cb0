// The drawing of a page as a list of draw operations in painting order: the one place where the look
// of every entity kind and of the sheet's parts is written. The SVG writer (export, print, phones,
// the small previews) and the canvas painter both read these lists, so the screen shows what prints.
// An entity's operations are made once per record and drawing scale; records are immutable, so
// identity tells when to make them again.
//
// Paint attributes (`Style`) are kept as the drawing writes them: camelCase names in the order they
// are written, values as written. Styles shared by many entities are one object, which the canvas
// recognises by identity when it batches.

import type { Asset, Dash, Entity, Layer, Point, Rect } from '@/app/types';
import {
  ellipsePoints,
  fachParts,
  isClosedEllipse,
  isFach,
  MAX_GROUP_DEPTH,
  type Part,
} from '@/lib/geometry';
import { penProps } from './pen';
import { safeColor, xmlText } from './safety';
import { pictureAddress } from './pendingPictures';

export const PAGE_FONT = 'Segoe UI, sans-serif';
export const WALL_COLOR = '#1e293b';
export const ROUTE_COLOR = '#16a34a';
export const TEXT_COLOR = '#0f172a';
export const MERGE_THRESHOLD = 500;

export type AssetMap = Readonly<Record<string, Asset>>;

/** Unit factor of dimension texts by the page's length unit. */
export const MM_PER_UNIT: Readonly<Record<string, number>> = { mm: 1, cm: 10, m: 1000 };

export function mmPerUnitOf(unit: string | undefined): number {
  return unit !== undefined && Object.hasOwn(MM_PER_UNIT, unit) ? MM_PER_UNIT[unit] : 1000;
}

export type Matrix = readonly [number, number, number, number, number, number];
export type AttrValue = string | number;
/** Attributes in the order they are written; undefined ones are left out. */
export type Style = Readonly<Record<string, AttrValue | undefined>>;

/** A turn `rotate(deg x y)` about a point, written after the geometry. */
export interface Turn {
  deg: number;
  x: number;
  y: number;
}

/** A polyline, or a polygon when closed. */
export interface PolyOp {
  k: 'poly';
  closed: boolean;
  pts: readonly Point[];
  st: Style;
}

/** Closed rings as one path (an area with holes). */
export interface RingsOp {
  k: 'rings';
  rings: readonly (readonly Point[])[];
  st: Style;
}

/** Lines of one pen as one path (a large layer's merged lines). */
export interface LinesOp {
  k: 'lines';
  lines: readonly LineEntity[];
  st: Style;
}

export interface EllipseOp {
  k: 'ellipse';
  cx: number;
  cy: number;
  rx: number;
  ry: number;
  turn?: Turn;
  st: Style;
}

export interface RectOp {
  k: 'rect';
  x: number;
  y: number;
  w: number;
  h: number;
  st: Style;
}

export interface SegOp {
  k: 'seg';
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  st: Style;
}

/** A text at its baseline start; `spans` for several lines, each moved down by its dy. */
export interface TextOp {
  k: 'text';
  x: number;
  y: number;
  st: Style;
  turn?: Turn;
  text: string;
  spans?: readonly { dy: number; text: string }[];
}

export interface ImageOp {
  k: 'image';
  href: string;
  x: number;
  y: number;
  w: number;
  h: number;
  fit: 'none' | 'xMidYMid meet';
  opacity?: number;
}

/** A catalogue sign centred on (x, y), edge `size`, turned clockwise. */
export interface SignOp {
  k: 'sign';
  id: string;
  x: number;
  y: number;
  size: number;
  rotation: number;
}

export interface GroupOp {
  k: 'group';
  /** The group's attributes as written. */
  a: Style;
  ops: readonly Op[];
  /** What the attributes mean for painting: opacity, a clip rectangle, a transform, greyed. */
  opacity: number;
  clip?: { x: number; y: number; w: number; h: number };
  m?: Matrix;
  grey?: boolean;
}

/** A clip rectangle's definition. */
export interface ClipDef {
  k: 'clip';
  id: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

/** The definition of the grey filter of a trace page. */
export interface GreyDef {
  k: 'grey';
  id: string;
}

/** A layer of entities; painters keep their own drawing of it. */
export interface LayerOp {
  k: 'layer';
  layer: Layer;
  ratio: number;
  mm: number;
  assets: AssetMap | undefined;
  hidden: ReadonlySet<string> | undefined;
  /** Only what may paint inside this rectangle is drawn (the export leaves out what the clip hides). */
  within?: Rect;
}

export type Op =
  | PolyOp
  | RingsOp
  | LinesOp
  | EllipseOp
  | RectOp
  | SegOp
  | TextOp
  | ImageOp
  | SignOp
  | GroupOp
  | ClipDef
  | GreyDef
  | LayerOp;

type LineEntity = Extract<Entity, { type: 'line' }>;
type TextEntity = Extract<Entity, { type: 'text' }>;

// ---------------------------------------------------------------------------------------------------
// Markers

/** The arrowheads of escape routes and of the legend's escape-route sign. */
export const MARKERS = {
  arrow: { size: 3, orient: 'auto-start-reverse' },
  'arrow-legend': { size: 2.5, orient: 'auto' },
} as const;
export type MarkerId = keyof typeof MARKERS;
/** Every marker: view box 0 0 10 10, reference point (5, 5), this outline. */
export const MARKER_BOX = 10;
export const MARKER_REF = 5;
export const MARKER_HEAD = 'M0,0 L10,5 L0,10 z';
export const MARKER_HEAD_POINTS: readonly Point[] = [
  { x: 0, y: 0 },
  { x: 10, y: 5 },
  { x: 0, y: 10 },
];

export function markerOf(st: Style): MarkerId | null {
  const m = st.markerEnd;
  if (m === 'url(#arrow)') return 'arrow';
  if (m === 'url(#arrow-legend)') return 'arrow-legend';
  return null;
}

// ---------------------------------------------------------------------------------------------------
// Shared styles

const styles = new Map<string, Style>();
const STYLES_KEPT = 4096;

/** One object per key, so that the painter can batch by identity. */
function shared(key: string, make: () => Style): Style {
  let st = styles.get(key);
  if (st === undefined) {
    if (styles.size >= STYLES_KEPT) styles.clear();
    st = Object.freeze(make());
    styles.set(key, st);
  }
  return st;
}

const penStyle = (
  pen: { stroke: string; width: number; dash?: Dash; fill?: string | null },
  ratio: number,
  closed: boolean,
  ghost: boolean,
): Style =>
  shared(
    `p|${pen.stroke}|${pen.width}|${pen.dash}|${closed ? pen.fill : ''}|${closed}|${ratio}|${ghost}`,
    () => ({
      ...penProps(pen, ratio, closed, ghost),
    }),
  );

// ---------------------------------------------------------------------------------------------------
// Entities

function partOps(parts: readonly Part[]): Op[] {
  const out: Op[] = [];
  for (const part of parts) {
    switch (part.kind) {
      case 'mask':
        out.push({
          k: 'poly',
          closed: true,
          pts: part.points,
          st: shared('mask', () => ({ fill: '#ffffff', stroke: 'none' })),
        });
        break;
      case 'poly':
        out.push({
          k: 'poly',
          closed: part.closed,
          pts: part.points,
          st: shared(`part|${part.stroke}|${part.width}|${part.fill}`, () => ({
            stroke: safeColor(part.stroke, WALL_COLOR),
            strokeWidth: part.width,
            fill: part.fill ? safeColor(part.fill, 'none') : 'none',
            strokeLinejoin: 'round',
            strokeLinecap: 'round',
          })),
        });
        break;
      case 'text': {
        const { x, y } = part.position;
        out.push({
          k: 'text',
          x,
          y,
          text: xmlText(part.text),
          turn: part.rotation ? { deg: part.rotation, x, y } : undefined,
          st: shared(`pt|${part.size}|${part.bold}|${part.anchor}|${part.color}`, () => ({
            fontSize: part.size,
            fontWeight: part.bold ? 700 : 400,
            textAnchor: part.anchor,
            fill: safeColor(part.color, TEXT_COLOR),
            fontFamily: PAGE_FONT,
          })),
        });
        break;
      }
    }
  }
  return out;
}

function textOp(e: TextEntity, opacity: number): TextOp {
  const { x, y } = e.position;
  const lines = xmlText(e.text).split('\n');
  const op: TextOp = {
    k: 'text',
    x,
    y,
    text: lines.length === 1 ? lines[0] : '',
    turn: e.rotation ? { deg: e.rotation, x, y } : undefined,
    st: shared(`t|${e.size}|${opacity}`, () => ({
      fontSize: e.size,
      fontWeight: 400,
      fill: TEXT_COLOR,
      fontFamily: PAGE_FONT,
      opacity,
    })),
  };
  if (lines.length > 1)
    op.spans = lines.map((l, i) => ({ dy: i === 0 ? 0 : 1.2 * e.size, text: l === '' ? '\u00a0' : l }));
  return op;
}

const group = (opacity: number, ops: Op[]): GroupOp => ({ k: 'group', a: { opacity }, ops, opacity });

/** The operations of one entity in world coordinates. */
function makeOps(
  e: Entity,
  ratio: number,
  assets: AssetMap | undefined,
  mm: number,
  ghost: boolean,
  depth: number,
): Op[] {
  const opacity = ghost ? 0.5 : 1;
  if (isFach(e)) return [group(opacity, partOps(fachParts(e, ratio, mm)))];
  switch (e.type) {
    case 'wall':
      return [
        {
          k: 'poly',
          closed: false,
          pts: e.points,
          st: shared(`w|${e.thickness}|${opacity}`, () => ({
            fill: 'none',
            stroke: WALL_COLOR,
            strokeWidth: e.thickness,
            strokeLinejoin: 'miter',
            strokeLinecap: 'square',
            opacity,
          })),
        },
      ];
    case 'escapeRoute':
      return [
        {
          k: 'poly',
          closed: false,
          pts: e.points,
          st: shared(`r|${ratio}|${opacity}`, () => ({
            fill: 'none',
            stroke: ROUTE_COLOR,
            strokeWidth: 1.2 * ratio,
            strokeDasharray: `${4 * ratio} ${1.5 * ratio}`,
            markerEnd: 'url(#arrow)',
            opacity,
          })),
        },
      ];
    case 'area': {
      const holes = e.holes ?? [];
      const key = `a|${e.fill}|${ratio}|${opacity}|${holes.length > 0}`;
      const st = shared(key, () => {
        const fill = safeColor(e.fill, '#94a3b8');
        const style = { fill, fillOpacity: 0.35, stroke: fill, strokeWidth: 0.3 * ratio, opacity };
        return holes.length > 0 ? { fillRule: 'evenodd', ...style } : style;
      });
      if (holes.length === 0) return [{ k: 'poly', closed: true, pts: e.points, st }];
      return [{ k: 'rings', rings: [e.points, ...holes], st }];
    }
    case 'text':
      return [textOp(e, opacity)];
    case 'symbol':
      return [
        group(opacity, [
          {
            k: 'sign',
            id: e.symbolId,
            x: e.position.x,
            y: e.position.y,
            size: e.size,
            rotation: e.rotation ?? 0,
          },
        ]),
      ];
    case 'line':
      return [{ k: 'poly', closed: e.closed, pts: e.points, st: penStyle(e, ratio, e.closed, ghost) }];
    case 'ellipse': {
      const closed = isClosedEllipse(e);
      const st = penStyle(e, ratio, closed, ghost);
      if (!closed) return [{ k: 'poly', closed: false, pts: ellipsePoints(e), st }];
      const { x, y } = e.center;
      return [
        {
          k: 'ellipse',
          cx: x,
          cy: y,
          rx: e.rx,
          ry: e.ry,
          turn: e.rotation ? { deg: e.rotation, x, y } : undefined,
          st,
        },
      ];
    }
    case 'group': {
      if (depth >= MAX_GROUP_DEPTH) return [];
      const ops: Op[] = [];
      for (const c of e.children)
        for (const o of entityOps(c, ratio, assets, mm, false, depth + 1)) ops.push(o);
      return [group(opacity, ops)];
    }
    case 'underlay': {
      const { x, y, w, h } = e.rect;
      const asset = assets && Object.hasOwn(assets, e.assetId) ? assets[e.assetId] : undefined;
      // A picture still on its way to the plan just opened: its reduction, if the host has one.
      const href = asset ? pictureAddress(asset) : null;
      if (href === null && asset?.data === '') return [];
      if (href === null)
        return [
          {
            k: 'rect',
            x,
            y,
            w,
            h,
            st: shared(`u|${ratio}|${opacity}`, () => ({
              fill: '#fee2e2',
              stroke: '#b91c1c',
              strokeWidth: 0.3 * ratio,
              opacity,
            })),
          },
        ];
      return [{ k: 'image', href, x, y, w, h, fit: 'none', opacity: e.opacity * opacity }];
    }
    default:
      return [];
  }
}

interface Kept {
  ratio: number;
  mm: number;
  assets: AssetMap | undefined;
  ops: Op[];
}

const kept = new WeakMap<Entity, Kept>();

/** The operations of an entity, made once per record and drawing scale (ghosts are not kept). */
export function entityOps(
  e: Entity,
  ratio: number,
  assets: AssetMap | undefined,
  mm = 1000,
  ghost = false,
  depth = 0,
): Op[] {
  if (ghost) return makeOps(e, ratio, assets, mm, true, depth);
  const k = kept.get(e);
  // Only pictures depend on the asset map.
  if (k && k.ratio === ratio && k.mm === mm && (k.assets === assets || !usesAssets(e))) return k.ops;
  const ops = makeOps(e, ratio, assets, mm, false, depth);
  kept.set(e, { ratio, mm, assets, ops });
  return ops;
}

/** Whether an entity's drawing depends on the plan's assets (it shows a picture). */
export function usesAssets(e: Entity): boolean {
  if (e.type === 'underlay') return true;
  if (e.type === 'group') return e.children.some(usesAssets);
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Layers

export interface MergedLines {
  key: string;
  st: Style;
  lines: LineEntity[];
}

/** A line that a large layer merges: unfilled, with at least two points. */
export function isMergedLine(e: Entity): e is LineEntity {
  return e.type === 'line' && e.points.length >= 2 && !(e.closed && e.fill);
}

/**
 * A large layer's drawing: unfilled lines of one pen as one path each, in the order each pen was
 * first met, under all other entities, which follow one by one in their order.
 */
export function mergeLines(
  entities: readonly Entity[],
  ratio: number,
  hidden?: ReadonlySet<string>,
): { merged: MergedLines[]; rest: Entity[] } {
  const byKey = new Map<string, MergedLines>();
  const rest: Entity[] = [];
  // Neighbouring lines mostly share their pen: the last one's slot is taken without a key.
  let last: { stroke: string; width: number; dash: Dash; slot: MergedLines } | null = null;
  for (const e of entities) {
    if (hidden?.has(e.id)) continue;
    if (!isMergedLine(e)) {
      rest.push(e);
      continue;
    }
    const dash: Dash = e.dash ?? 'solid';
    let slot: MergedLines;
    if (last && last.stroke === e.stroke && last.width === e.width && last.dash === dash) slot = last.slot;
    else {
      const key = `${e.stroke}|${e.width}|${dash}`;
      let found = byKey.get(key);
      if (!found) {
        const pen = { stroke: e.stroke, width: e.width, dash, fill: null };
        found = { key, st: penStyle(pen, ratio, false, false), lines: [] };
        byKey.set(key, found);
      }
      slot = found;
      last = { stroke: e.stroke, width: e.width, dash, slot };
    }
    slot.lines.push(e);
  }
  return { merged: [...byKey.values()], rest };
}

/**
 * The operations of a layer's group: merged lines first in a large layer, then entities in order;
 * only the entities `keep` accepts, where it is given.
 */
export function layerContent(op: LayerOp, keep?: (e: Entity) => boolean): Op[] {
  const { layer, ratio, mm, assets, hidden } = op;
  const out: Op[] = [];
  const all = keep ? layer.entities.filter(keep) : layer.entities;
  let shown: readonly Entity[] = all;
  if (layer.entities.length >= MERGE_THRESHOLD) {
    const { merged, rest } = mergeLines(all, ratio, hidden);
    for (const m of merged) out.push({ k: 'lines', lines: m.lines, st: m.st });
    shown = rest;
  } else if (hidden) shown = all.filter((e) => !hidden.has(e.id));
  for (const e of shown) for (const o of entityOps(e, ratio, assets, mm)) out.push(o);
  return out;
}
