// The drawing description the canvas paints, read from the renderer's own SVG elements: the same
// React element trees that the SVG serialiser writes are walked here (components called, attributes
// inherited as SVG inherits them, transforms multiplied out) into a flat list of shapes, texts,
// images and signs. What the screen shows therefore follows the export's drawing by construction;
// only layers and signs are handed over by reference, so they can be cached and painted in bulk.

import { createElement, Fragment, type ReactElement, type ReactNode } from 'react';
import { LayerShapes, type LayerShapesProps } from '../shapes';
import { SvgDefs } from '../sheet';
import { SymbolGlyph } from '@/lib/symbols';

export type Matrix = readonly [number, number, number, number, number, number];

export const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

export interface ShapeStyle {
  fill: string | null;
  fillOpacity: number;
  fillRule: CanvasFillRule;
  stroke: string | null;
  strokeOpacity: number;
  width: number;
  dash: readonly number[] | null;
  cap: CanvasLineCap;
  join: CanvasLineJoin;
  miter: number;
  opacity: number;
}

export interface ShapeItem {
  k: 'shape';
  /** SVG path data in the item's own coordinates; empty where `xy` holds the outline. */
  d: string;
  /** A polyline as x, y pairs, closed when `closed`; read without the detour through path text. */
  xy?: readonly number[];
  closed?: boolean;
  /** From the item's coordinates into those of the list; null for none. */
  m: Matrix | null;
  st: ShapeStyle;
}

export interface TextItem {
  k: 'text';
  text: string;
  x: number;
  y: number;
  m: Matrix | null;
  size: number;
  weight: number;
  family: string;
  anchor: 'start' | 'middle' | 'end';
  fill: string | null;
  stroke: string | null;
  strokeWidth: number;
  /** Stroke painted under the fill (paint-order: stroke). */
  strokeFirst: boolean;
  opacity: number;
}

export interface ImageItem {
  k: 'image';
  href: string;
  x: number;
  y: number;
  w: number;
  h: number;
  m: Matrix | null;
  opacity: number;
  /** Keep the picture's proportions, centred in the box. */
  meet: boolean;
}

/** A catalogue sign, painted from its own cached drawing. */
export interface SignItem {
  k: 'sign';
  id: string;
  x: number;
  y: number;
  size: number;
  rotation: number;
  m: Matrix | null;
}

export interface GroupItem {
  k: 'group';
  opacity: number;
  /** Painted without colour (the faded trace page). */
  grey: boolean;
  /** Painting is clipped to this shape, in the list's coordinates. */
  clip: ShapeItem | null;
  items: Item[];
}

/** A layer of entities, painted from the painter's cache of it. */
export interface LayerItem {
  k: 'layer';
  m: Matrix | null;
  props: LayerShapesProps;
}

export type Item = ShapeItem | TextItem | ImageItem | SignItem | GroupItem | LayerItem;

// ---------------------------------------------------------------------------------------------------
// Matrices

export function multiply(a: Matrix | null, b: Matrix | null): Matrix | null {
  if (a === null) return b;
  if (b === null) return a;
  return [
    a[0] * b[0] + a[2] * b[1],
    a[1] * b[0] + a[3] * b[1],
    a[0] * b[2] + a[2] * b[3],
    a[1] * b[2] + a[3] * b[3],
    a[0] * b[4] + a[2] * b[5] + a[4],
    a[1] * b[4] + a[3] * b[5] + a[5],
  ];
}

export function apply(m: Matrix | null, x: number, y: number): [number, number] {
  return m === null ? [x, y] : [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

/** The length factor of a matrix (exact for turns, mirrors and even scales). */
export function scaleOf(m: Matrix | null): number {
  return m === null ? 1 : Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
}

const translate = (x: number, y: number): Matrix => [1, 0, 0, 1, x, y];
const scale = (x: number, y: number): Matrix => [x, 0, 0, y, 0, 0];
export function rotate(deg: number, cx = 0, cy = 0): Matrix {
  const r = (deg * Math.PI) / 180;
  const c = Math.cos(r);
  const s = Math.sin(r);
  const m: Matrix = [c, s, -s, c, 0, 0];
  return cx === 0 && cy === 0 ? m : multiply(multiply(translate(cx, cy), m), translate(-cx, -cy))!;
}

const TRANSFORM = /(translate|scale|rotate|matrix)\s*\(([^)]*)\)/g;

/** An SVG transform list; a list it cannot read counts as none. */
export function parseTransform(t: unknown): Matrix | null {
  if (typeof t !== 'string' || t.trim() === '') return null;
  let m: Matrix | null = null;
  for (const [, op, args] of t.matchAll(TRANSFORM)) {
    const v = args
      .split(/[\s,]+/)
      .filter((s) => s !== '')
      .map(Number);
    if (!v.every(Number.isFinite)) continue;
    let step: Matrix;
    if (op === 'translate') step = translate(v[0] ?? 0, v[1] ?? 0);
    else if (op === 'scale') step = scale(v[0] ?? 1, v[1] ?? v[0] ?? 1);
    else if (op === 'rotate') step = rotate(v[0] ?? 0, v[1] ?? 0, v[2] ?? 0);
    else if (v.length === 6) step = [v[0], v[1], v[2], v[3], v[4], v[5]];
    else continue;
    m = multiply(m, step);
  }
  return m;
}

// ---------------------------------------------------------------------------------------------------
// Inherited presentation attributes

interface Inherited {
  fill: string | null;
  fillOpacity: number;
  fillRule: CanvasFillRule;
  stroke: string | null;
  strokeOpacity: number;
  width: number;
  dash: readonly number[] | null;
  cap: CanvasLineCap;
  join: CanvasLineJoin;
  miter: number;
  fontSize: number;
  fontWeight: number;
  fontFamily: string;
  anchor: 'start' | 'middle' | 'end';
  strokeFirst: boolean;
}

const ROOT: Inherited = {
  fill: '#000000',
  fillOpacity: 1,
  fillRule: 'nonzero',
  stroke: null,
  strokeOpacity: 1,
  width: 1,
  dash: null,
  cap: 'butt',
  join: 'miter',
  miter: 4,
  fontSize: 16,
  fontWeight: 400,
  fontFamily: 'serif',
  anchor: 'start',
  strokeFirst: false,
};

type Props = Record<string, unknown>;

const num = (v: unknown, fallback: number): number => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : fallback;
};

const paint = (v: unknown, inherited: string | null): string | null => {
  if (v === undefined || v === null) return inherited;
  const s = String(v).trim();
  return s === 'none' || s === 'transparent' || s === '' ? null : s;
};

function dashOf(v: unknown, inherited: readonly number[] | null): readonly number[] | null {
  if (v === undefined || v === null) return inherited;
  if (v === 'none') return null;
  const parts = String(v)
    .split(/[\s,]+/)
    .filter((s) => s !== '')
    .map(Number);
  if (parts.length === 0 || !parts.every((n) => Number.isFinite(n) && n >= 0)) return null;
  if (parts.every((n) => n === 0)) return null;
  return parts.length % 2 === 1 ? [...parts, ...parts] : parts;
}

function inherit(p: Props, up: Inherited): Inherited {
  if (
    p.fill === undefined &&
    p.stroke === undefined &&
    p.strokeWidth === undefined &&
    p.fontSize === undefined &&
    p.fontFamily === undefined &&
    p.fontWeight === undefined &&
    p.textAnchor === undefined &&
    p.strokeLinecap === undefined &&
    p.strokeLinejoin === undefined &&
    p.strokeDasharray === undefined &&
    p.fillOpacity === undefined &&
    p.strokeOpacity === undefined &&
    p.fillRule === undefined &&
    p.paintOrder === undefined &&
    p.strokeMiterlimit === undefined
  )
    return up;
  const weight =
    p.fontWeight === 'bold' ? 700 : p.fontWeight === 'normal' ? 400 : num(p.fontWeight, up.fontWeight);
  return {
    fill: paint(p.fill, up.fill),
    fillOpacity: num(p.fillOpacity, up.fillOpacity),
    fillRule: p.fillRule === 'evenodd' ? 'evenodd' : p.fillRule === 'nonzero' ? 'nonzero' : up.fillRule,
    stroke: paint(p.stroke, up.stroke),
    strokeOpacity: num(p.strokeOpacity, up.strokeOpacity),
    width: num(p.strokeWidth, up.width),
    dash: dashOf(p.strokeDasharray, up.dash),
    cap: (['butt', 'round', 'square'] as const).find((c) => c === p.strokeLinecap) ?? up.cap,
    join: (['miter', 'round', 'bevel'] as const).find((c) => c === p.strokeLinejoin) ?? up.join,
    miter: num(p.strokeMiterlimit, up.miter),
    fontSize: num(p.fontSize, up.fontSize),
    fontWeight: weight,
    fontFamily: typeof p.fontFamily === 'string' ? p.fontFamily : up.fontFamily,
    anchor: (['start', 'middle', 'end'] as const).find((c) => c === p.textAnchor) ?? up.anchor,
    strokeFirst:
      p.paintOrder === undefined ? up.strokeFirst : String(p.paintOrder).trim().startsWith('stroke'),
  };
}

function styleOf(s: Inherited, opacity: number): ShapeStyle {
  return {
    fill: s.fill,
    fillOpacity: s.fillOpacity,
    fillRule: s.fillRule,
    stroke: s.width > 0 ? s.stroke : null,
    strokeOpacity: s.strokeOpacity,
    width: s.width,
    dash: s.dash,
    cap: s.cap,
    join: s.join,
    miter: s.miter,
    opacity,
  };
}

// ---------------------------------------------------------------------------------------------------
// Definitions referenced by url(#id)

interface MarkerDef {
  vb: [number, number, number, number] | null;
  refX: number;
  refY: number;
  w: number;
  h: number;
  orient: string;
  children: ReactNode;
}

export interface Defs {
  markers: Map<string, MarkerDef>;
  clips: Map<string, ReactNode>;
  greyFilters: Set<string>;
}

let shared: Defs | null = null;

/** Definitions with the markers every drawing may use (the arrowheads of escape routes). */
export function newDefs(): Defs {
  if (shared === null) {
    shared = { markers: new Map(), clips: new Map(), greyFilters: new Set() };
    new Walker(shared, undefined).node(createElement(SvgDefs), null, ROOT, []);
  }
  return { markers: new Map(shared.markers), clips: new Map(), greyFilters: new Set() };
}

const urlId = (v: unknown): string | null => {
  const m = typeof v === 'string' ? /^url\(#([^)]+)\)$/.exec(v.trim()) : null;
  return m ? m[1] : null;
};

function collectDefs(type: string, p: Props, defs: Defs): boolean {
  const id = typeof p.id === 'string' ? p.id : null;
  if (type === 'marker') {
    if (id) {
      const vb = typeof p.viewBox === 'string' ? p.viewBox.split(/[\s,]+/).map(Number) : null;
      defs.markers.set(id, {
        vb: vb && vb.length === 4 && vb.every(Number.isFinite) ? [vb[0], vb[1], vb[2], vb[3]] : null,
        refX: num(p.refX, 0),
        refY: num(p.refY, 0),
        w: num(p.markerWidth, 3),
        h: num(p.markerHeight, 3),
        orient: typeof p.orient === 'string' ? p.orient : '0',
        children: p.children as ReactNode,
      });
    }
    return true;
  }
  if (type === 'clipPath') {
    if (id) defs.clips.set(id, p.children as ReactNode);
    return true;
  }
  if (type === 'filter') {
    if (id && /saturate/.test(JSON.stringify(p.children ?? null))) defs.greyFilters.add(id);
    return true;
  }
  return type === 'title' || type === 'desc';
}

// ---------------------------------------------------------------------------------------------------
// Shapes to path data

const pointsOf = (v: unknown): number[] => {
  if (typeof v !== 'string') return [];
  const n = v
    .trim()
    .split(/[\s,]+/)
    .filter((s) => s !== '')
    .map(Number);
  return n.length >= 2 && n.every(Number.isFinite) ? n.slice(0, n.length - (n.length % 2)) : [];
};

export function ellipseD(cx: number, cy: number, rx: number, ry: number): string {
  return `M${cx - rx} ${cy}A${rx} ${ry} 0 1 0 ${cx + rx} ${cy}` + `A${rx} ${ry} 0 1 0 ${cx - rx} ${cy}Z`;
}

function rectD(x: number, y: number, w: number, h: number, rx: number, ry: number): string {
  if (rx <= 0 && ry <= 0) return `M${x} ${y}H${x + w}V${y + h}H${x}Z`;
  const a = Math.min(rx > 0 ? rx : ry, w / 2);
  const b = Math.min(ry > 0 ? ry : rx, h / 2);
  return (
    `M${x + a} ${y}H${x + w - a}A${a} ${b} 0 0 1 ${x + w} ${y + b}V${y + h - b}` +
    `A${a} ${b} 0 0 1 ${x + w - a} ${y + h}H${x + a}A${a} ${b} 0 0 1 ${x} ${y + h - b}` +
    `V${y + b}A${a} ${b} 0 0 1 ${x + a} ${y}Z`
  );
}

/** Path data of a basic shape and the last segment's end and direction, for a marker at the end. */
interface Geometry {
  d: string;
  xy?: number[];
  closed?: boolean;
  end: [number, number, number] | null;
}

function geometry(type: string, p: Props): Geometry | null {
  switch (type) {
    case 'path':
      return typeof p.d === 'string' && p.d.trim() !== '' ? { d: p.d, end: null } : null;
    case 'polyline':
    case 'polygon': {
      const v = pointsOf(p.points);
      if (v.length < 2) return null;
      const n = v.length;
      const end: [number, number, number] | null =
        n >= 4 ? [v[n - 2], v[n - 1], Math.atan2(v[n - 1] - v[n - 3], v[n - 2] - v[n - 4])] : null;
      return { d: '', xy: v, closed: type === 'polygon', end };
    }
    case 'line': {
      const [x1, y1, x2, y2] = [num(p.x1, 0), num(p.y1, 0), num(p.x2, 0), num(p.y2, 0)];
      return { d: '', xy: [x1, y1, x2, y2], end: [x2, y2, Math.atan2(y2 - y1, x2 - x1)] };
    }
    case 'rect': {
      const w = num(p.width, 0);
      const h = num(p.height, 0);
      if (!(w > 0 && h > 0)) return null;
      return { d: rectD(num(p.x, 0), num(p.y, 0), w, h, num(p.rx, 0), num(p.ry, 0)), end: null };
    }
    case 'circle': {
      const r = num(p.r, 0);
      return r > 0 ? { d: ellipseD(num(p.cx, 0), num(p.cy, 0), r, r), end: null } : null;
    }
    case 'ellipse': {
      const rx = num(p.rx, 0);
      const ry = num(p.ry, 0);
      return rx > 0 && ry > 0 ? { d: ellipseD(num(p.cx, 0), num(p.cy, 0), rx, ry), end: null } : null;
    }
    default:
      return null;
  }
}

/** A shape's outline as path text. */
export function pathText(i: ShapeItem): string {
  const v = i.xy;
  if (!v) return i.d;
  let d = `M${v[0]} ${v[1]}`;
  for (let k = 2; k < v.length; k += 2) d += `L${v[k]} ${v[k + 1]}`;
  return i.closed ? d + 'Z' : d;
}

// ---------------------------------------------------------------------------------------------------
// The walk

type Intercept = (el: ReactElement, m: Matrix | null, out: Item[]) => boolean;

export interface DescribeOptions {
  defs?: Defs;
  /** Handles an element before the walk does; answers whether it did. */
  intercept?: Intercept;
}

const MEMO = Symbol.for('react.memo');

interface MemoType {
  type: unknown;
  compare: ((a: Props, b: Props) => boolean) | null;
}

/** The last description of each memoised component, with the definitions it made. */
type KeptParts = WeakMap<
  MemoType,
  {
    props: Props;
    m: Matrix | null;
    s: Inherited;
    items: Item[];
    clips: [string, ReactNode][];
    markers: [string, MarkerDef][];
    greyFilters: string[];
  }
>;

/** Memoised parts as `describe` sees them (signs left as signs, layers as layers). */
const keptForDescribe: KeptParts = new WeakMap();

const sameMatrix = (a: Matrix | null, b: Matrix | null) =>
  a === b || (a !== null && b !== null && a.every((v, i) => v === b[i]));

function textContent(node: ReactNode, out: string[]): void {
  if (node === null || node === undefined || typeof node === 'boolean') return;
  if (typeof node === 'string' || typeof node === 'number') out.push(String(node));
  else if (Array.isArray(node)) for (const n of node) textContent(n, out);
}

class Walker {
  constructor(
    readonly defs: Defs,
    readonly intercept: Intercept | undefined,
    /** Where memoised parts are kept, for a walk whose interception is always the same; or none. */
    readonly kept: KeptParts | null = null,
  ) {}

  node(n: ReactNode, m: Matrix | null, s: Inherited, out: Item[]): void {
    if (
      n === null ||
      n === undefined ||
      typeof n === 'boolean' ||
      typeof n === 'string' ||
      typeof n === 'number'
    )
      return;
    if (Array.isArray(n)) {
      for (const c of n) this.node(c as ReactNode, m, s, out);
      return;
    }
    if (typeof n !== 'object' || !('type' in n)) return;
    const el = n as ReactElement<Props>;
    if (this.intercept?.(el, m, out)) return;
    const type = el.type as unknown;
    const p = el.props;
    if (type === Fragment) {
      this.node(p.children as ReactNode, m, s, out);
      return;
    }
    if (typeof type === 'function') {
      this.node((type as (p: Props) => ReactNode)(p), m, s, out);
      return;
    }
    if (type !== null && typeof type === 'object' && (type as { $$typeof?: symbol }).$$typeof === MEMO) {
      this.memo(type as MemoType, el, m, s, out);
      return;
    }
    if (typeof type === 'string') this.svg(type, p, m, s, out);
  }

  /**
   * A memoised component is described again only when its own comparison tells its props apart
   * from the last ones described (in the same place, under the same styles), as React would
   * render it again: the legend of a large plan is not walked at every edit of an entity.
   */
  private memo(type: MemoType, el: ReactElement<Props>, m: Matrix | null, s: Inherited, out: Item[]): void {
    const kept = type.compare ? this.kept : null;
    const last = kept?.get(type);
    if (last && last.s === s && sameMatrix(last.m, m) && type.compare!(last.props, el.props)) {
      for (const i of last.items) out.push(i);
      for (const [k, v] of last.clips) this.defs.clips.set(k, v);
      for (const [k, v] of last.markers) this.defs.markers.set(k, v);
      for (const k of last.greyFilters) this.defs.greyFilters.add(k);
      return;
    }
    const defs = this.defs;
    const before = {
      clips: new Map(defs.clips),
      markers: new Map(defs.markers),
      grey: new Set(defs.greyFilters),
    };
    const items: Item[] = [];
    this.node({ ...el, type: type.type } as ReactNode, m, s, items);
    for (const i of items) out.push(i);
    kept?.set(type, {
      props: el.props,
      m,
      s,
      items,
      clips: [...defs.clips].filter(([k, v]) => before.clips.get(k) !== v),
      markers: [...defs.markers].filter(([k, v]) => before.markers.get(k) !== v),
      greyFilters: [...defs.greyFilters].filter((k) => !before.grey.has(k)),
    });
  }

  private svg(type: string, p: Props, m0: Matrix | null, up: Inherited, out: Item[]): void {
    if (type === 'defs') {
      // Only definitions live here; nothing in them is painted where it stands.
      this.node(p.children as ReactNode, m0, up, []);
      return;
    }
    if (collectDefs(type, p, this.defs)) return;
    const m = multiply(m0, parseTransform(p.transform));
    const s = inherit(p, up);
    const opacity = num(p.opacity, 1);
    if (opacity <= 0 || p.display === 'none' || p.visibility === 'hidden') return;
    if (type === 'g' || type === 'svg') {
      const clipId = urlId(p.clipPath);
      const grey = urlId(p.filter);
      const isGrey = grey !== null && this.defs.greyFilters.has(grey);
      if (opacity === 1 && clipId === null && !isGrey) {
        this.node(p.children as ReactNode, m, s, out);
        return;
      }
      const items: Item[] = [];
      this.node(p.children as ReactNode, m, s, items);
      let clip: ShapeItem | null = null;
      if (clipId !== null) {
        const parts: Item[] = [];
        this.node(this.defs.clips.get(clipId) ?? null, m0, ROOT, parts);
        const shapes = parts.filter((i): i is ShapeItem => i.k === 'shape');
        clip = {
          k: 'shape',
          d: shapes.map(pathText).join(''),
          m: shapes[0]?.m ?? m0,
          st: styleOf(ROOT, 1),
        };
        // A clip that points nowhere hides everything, as in SVG.
        if (shapes.length === 0) return;
      }
      out.push({ k: 'group', opacity, grey: isGrey, clip, items });
      return;
    }
    if (type === 'text') {
      this.text(p, m, s, opacity, out);
      return;
    }
    if (type === 'image') {
      const href = typeof p.href === 'string' ? p.href : null;
      const w = num(p.width, 0);
      const h = num(p.height, 0);
      if (href && w > 0 && h > 0)
        out.push({
          k: 'image',
          href,
          x: num(p.x, 0),
          y: num(p.y, 0),
          w,
          h,
          m,
          opacity,
          meet: p.preserveAspectRatio !== 'none',
        });
      return;
    }
    const g = geometry(type, p);
    if (!g) return;
    const item: ShapeItem = { k: 'shape', d: g.d, m, st: styleOf(s, opacity) };
    if (g.xy) {
      item.xy = g.xy;
      item.closed = g.closed;
    }
    out.push(item);
    const marker = urlId(p.markerEnd);
    const def = marker !== null ? this.defs.markers.get(marker) : undefined;
    if (def && g.end && s.width > 0) {
      const [x, y, angle] = g.end;
      const vb = def.vb ?? [0, 0, def.w, def.h];
      const k = Math.min((def.w * s.width) / vb[2], (def.h * s.width) / vb[3]);
      const turn = def.orient.startsWith('auto') ? (angle * 180) / Math.PI : num(def.orient, 0);
      let mm = multiply(m, translate(x, y));
      mm = multiply(mm, rotate(turn));
      mm = multiply(mm, scale(k, k));
      mm = multiply(mm, translate(-def.refX, -def.refY));
      this.node(def.children, mm, ROOT, out);
    }
  }

  private text(p: Props, m: Matrix | null, s: Inherited, opacity: number, out: Item[]): void {
    const x0 = num(p.x, 0);
    let y = num(p.y, 0);
    const base = {
      k: 'text' as const,
      m,
      size: s.fontSize,
      weight: s.fontWeight,
      family: s.fontFamily,
      anchor: s.anchor,
      fill: s.fill,
      stroke: s.width > 0 ? s.stroke : null,
      strokeWidth: s.width,
      strokeFirst: s.strokeFirst,
      opacity,
    };
    const direct: string[] = [];
    const kids = ([] as ReactNode[]).concat(p.children as ReactNode);
    for (const kid of kids.flat(Infinity as 1) as ReactNode[]) {
      if (
        kid !== null &&
        typeof kid === 'object' &&
        'type' in kid &&
        (kid as ReactElement).type === 'tspan'
      ) {
        const tp = (kid as ReactElement<Props>).props;
        const ts = inherit(tp, s);
        y += num(tp.dy, 0);
        const parts: string[] = [];
        textContent(tp.children as ReactNode, parts);
        const text = parts.join('');
        if (text !== '')
          out.push({
            ...base,
            text,
            x: num(tp.x, x0),
            y,
            size: ts.fontSize,
            weight: ts.fontWeight,
            family: ts.fontFamily,
            anchor: ts.anchor,
            fill: ts.fill,
          });
      } else {
        textContent(kid, direct);
      }
    }
    const text = direct.join('');
    if (text.trim() !== '') out.push({ ...base, text, x: x0, y: num(p.y, 0) });
  }
}

/** The items of an element tree; signs and layers come out as references unless intercepted. */
export function describe(node: ReactNode, options: DescribeOptions = {}): Item[] {
  const out: Item[] = [];
  const defs = options.defs ?? newDefs();
  const own = options.intercept;
  new Walker(
    defs,
    (el, m, o) => {
      if (own?.(el, m, o)) return true;
      if (el.type === LayerShapes) {
        o.push({ k: 'layer', m, props: el.props as LayerShapesProps });
        return true;
      }
      if (el.type === SymbolGlyph) {
        const p = el.props as { id: string; x: number; y: number; size: number; rotation?: number };
        o.push({ k: 'sign', id: p.id, x: p.x, y: p.y, size: p.size, rotation: p.rotation ?? 0, m });
        return true;
      }
      return false;
    },
    own ? null : keptForDescribe,
  ).node(node, null, ROOT, out);
  return out;
}

/** The items of an element tree with signs drawn out in full (for a sign's own cached drawing). */
export function describeAll(node: ReactNode, defs: Defs = newDefs()): Item[] {
  const out: Item[] = [];
  new Walker(defs, undefined).node(node, null, ROOT, out);
  return out;
}
