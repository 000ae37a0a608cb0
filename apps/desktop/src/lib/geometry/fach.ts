// Construction objects (openings, stairs and ramps, scale bars, fire-brigade grids, dimensions) are
// stored as parameters; their drawing is derived here once, so that screen, print, export, hit tests
// and snapping all see the same parts. The geometry does not depend on the scale; only line widths
// and the scale bar's title do.

import type { Entity, Point } from '@/app/types';
import {
  clampCount,
  DIMENSION_DECIMALS_MAX,
  FIRE_GRID_COLS_MAX,
  FIRE_GRID_ROWS_MAX,
  SCALE_BAR_DIVISIONS_MAX,
  SCALE_BAR_DIVISIONS_MIN,
  STAIR_STEPS_MAX,
  STAIR_STEPS_MIN,
} from './counts';
import { formatGerman } from './numberFormat';
import { DEG, nz } from './basics';

export type TextAnchor = 'start' | 'middle' | 'end';

export interface PolyPart {
  kind: 'poly';
  points: Point[];
  closed: boolean;
  stroke: string;
  /** World mm. */
  width: number;
  fill?: string;
  dash?: boolean;
}

export interface MaskPart {
  kind: 'mask';
  points: Point[];
}

export interface TextPart {
  kind: 'text';
  position: Point;
  text: string;
  size: number;
  anchor: TextAnchor;
  color: string;
  bold?: boolean;
  rotation?: number;
}

export type Part = PolyPart | MaskPart | TextPart;

type FachType = 'opening' | 'stair' | 'scaleBar' | 'fireGrid' | 'dimension';
export type FachEntity = Extract<Entity, { type: FachType }>;
export type DimensionEntity = Extract<Entity, { type: 'dimension' }>;
type Opening = Extract<Entity, { type: 'opening' }>;
type Stair = Extract<Entity, { type: 'stair' }>;
type ScaleBar = Extract<Entity, { type: 'scaleBar' }>;
type FireGrid = Extract<Entity, { type: 'fireGrid' }>;

export const LINE = '#1e293b';
export const DIM = '#1e3a8a';
const LIGHT = '#ffffff';

export function isFach(e: Entity): e is FachEntity {
  return (
    e.type === 'opening' ||
    e.type === 'stair' ||
    e.type === 'scaleBar' ||
    e.type === 'fireGrid' ||
    e.type === 'dimension'
  );
}

type Frame = (u: number, v: number) => Point;

function frame(o: Point, deg: number): Frame {
  const r = deg * DEG;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  return (u, v) => ({ x: nz(o.x + u * cos - v * sin), y: nz(o.y + u * sin + v * cos) });
}

function arc(c: Point, r: number, startDeg: number, endDeg: number, k = 24): Point[] {
  const pts: Point[] = [];
  for (let i = 0; i <= k; i++) {
    const a = (startDeg + ((endDeg - startDeg) * i) / k) * DEG;
    pts.push({ x: nz(c.x + r * Math.cos(a)), y: nz(c.y + r * Math.sin(a)) });
  }
  return pts;
}

function poly(points: Point[], closed: boolean, stroke: string, width: number, fill?: string): PolyPart {
  const p: PolyPart = { kind: 'poly', points, closed, stroke, width };
  if (fill !== undefined) p.fill = fill;
  return p;
}

function text(
  position: Point,
  value: string,
  size: number,
  anchor: TextAnchor,
  color: string,
  extra: { bold?: boolean; rotation?: number } = {},
): TextPart {
  return { kind: 'text', position, text: value, size, anchor, color, ...extra };
}

// ---------------------------------------------------------------------------------------------------
// Formatting

export function niceLength(target: number): number {
  if (!(target > 0) || !Number.isFinite(target)) return 0;
  const p = 10 ** Math.floor(Math.log10(target));
  const m = target / p;
  if (m < 1.5) return p;
  if (m < 3.5) return 2 * p;
  if (m < 7.5) return 5 * p;
  return 10 * p;
}

export function columnLabel(index: number): string {
  if (!Number.isFinite(index) || index < 0) return '';
  let n = Math.floor(index);
  let label = '';
  while (n >= 0) {
    label = String.fromCharCode(65 + (n % 26)) + label;
    n = Math.floor(n / 26) - 1;
  }
  return label;
}

function fmtMeters(mm: number): string {
  return formatGerman(mm / 1000, 0, 2);
}

export function formatMeasure(mm: number, mmPerUnit: number, decimals: number): string {
  const d = clampCount(decimals, 0, DIMENSION_DECIMALS_MAX);
  return formatGerman(mm / mmPerUnit, d, d);
}

/** An angle for text that never stands upside down, in (−90, 90]. */
export function readable(deg: number): number {
  let a = ((deg % 360) + 360) % 360;
  if (a > 90 && a <= 270) a -= 180;
  if (a > 180) a -= 360;
  return nz(a);
}

// ---------------------------------------------------------------------------------------------------
// Openings

function openingParts(e: Opening, lw: number): Part[] {
  const L = frame(e.position, e.rotation);
  const w = e.width / 2;
  const d = e.depth / 2;
  const ext = 0.08 * e.depth;
  const s = e.flipSwing ? -1 : 1;
  const parts: Part[] = [
    { kind: 'mask', points: [L(-w, -d - ext), L(w, -d - ext), L(w, d + ext), L(-w, d + ext)] },
    poly([L(-w, -d), L(-w, d)], false, LINE, lw),
    poly([L(w, -d), L(w, d)], false, LINE, lw),
  ];
  const leaf = (h: number, len: number, c: number) => {
    const H = L(h, s * d);
    const P = L(h, s * (d + len));
    const Q = L(h + c * len, s * d);
    const start = Math.atan2(P.y - H.y, P.x - H.x) / DEG;
    let end = Math.atan2(Q.y - H.y, Q.x - H.x) / DEG;
    while (end - start > 180) end -= 360;
    while (start - end > 180) end += 360;
    parts.push(poly([H, P], false, LINE, 1.4 * lw));
    parts.push({ ...poly(arc(H, len, start, end, 24), false, LINE, 0.7 * lw), dash: false });
  };
  switch (e.kind) {
    case 'door':
      if (e.flipHinge) leaf(w, e.width, -1);
      else leaf(-w, e.width, 1);
      break;
    case 'doubleDoor':
      leaf(-w, w, 1);
      leaf(w, w, -1);
      break;
    case 'window':
      for (const v of [-d, -d / 4, d / 4, d]) parts.push(poly([L(-w, v), L(w, v)], false, LINE, 0.8 * lw));
      break;
    default:
      break;
  }
  return parts;
}

// ---------------------------------------------------------------------------------------------------
// Stairs and ramps

function stairParts(e: Stair, lw: number): Part[] {
  const len = Math.hypot(e.end.x - e.start.x, e.end.y - e.start.y);
  if (len === 0) return [];
  const L = frame(e.start, Math.atan2(e.end.y - e.start.y, e.end.x - e.start.x) / DEG);
  const h = e.width / 2;
  const parts: Part[] = [poly([L(0, -h), L(len, -h), L(len, h), L(0, h)], true, LINE, lw)];
  if (e.kind === 'stair') {
    const n = clampCount(e.steps, STAIR_STEPS_MIN, STAIR_STEPS_MAX);
    for (let i = 1; i < n; i++) {
      const u = (len * i) / n;
      parts.push(poly([L(u, -h), L(u, h)], false, LINE, 0.7 * lw));
    }
  }
  parts.push(poly([L(0, 0), L(len, 0)], false, LINE, 0.8 * lw));
  const head = Math.min(0.15 * len, 0.5 * h);
  parts.push(
    poly([L(len - head, -0.45 * head), L(len, 0), L(len - head, 0.45 * head)], false, LINE, 0.8 * lw),
  );
  parts.push(poly(arc(L(0, 0), 0.08 * h, 0, 360, 16), true, LINE, 0.6 * lw, LINE));
  if (e.kind === 'ramp') parts.push(text(L(len / 2, 0.25 * h), 'Rampe', 0.35 * h, 'middle', LINE));
  return parts;
}

// ---------------------------------------------------------------------------------------------------
// Scale bars

function scaleBarParts(e: ScaleBar, lw: number, ratio: number): Part[] {
  const { x, y } = e.position;
  const H = e.height;
  const n = clampCount(e.divisions, SCALE_BAR_DIVISIONS_MIN, SCALE_BAR_DIVISIONS_MAX);
  const seg = e.length / n;
  const ts = 0.9 * H;
  const parts: Part[] = [];
  for (let i = 0; i < n; i++) {
    const x0 = x + i * seg;
    const x1 = x + (i + 1) * seg;
    const pts = [
      { x: x0, y },
      { x: x1, y },
      { x: x1, y: y + H },
      { x: x0, y: y + H },
    ];
    parts.push(poly(pts, true, LINE, 0.8 * lw, i % 2 === 0 ? LINE : LIGHT));
  }
  const base = y + H + 1.2 * ts;
  parts.push(text({ x, y: base }, '0', ts, 'middle', LINE));
  parts.push(text({ x: x + e.length / 2, y: base }, fmtMeters(e.length / 2), ts, 'middle', LINE));
  parts.push(text({ x: x + e.length, y: base }, `${fmtMeters(e.length)} m`, ts, 'middle', LINE));
  parts.push(
    text({ x, y: y - 0.6 * ts }, `Maßstab 1:${formatGerman(ratio, 0, 0, false)}`, ts, 'start', LINE, {
      bold: true,
    }),
  );
  return parts;
}

// ---------------------------------------------------------------------------------------------------
// Fire-brigade grids

/** Column and row counts of a grid as drawn, held within what the editor allows. */
export function fireGridSize(e: FireGrid): { cols: number; rows: number } {
  return { cols: clampCount(e.cols, 1, FIRE_GRID_COLS_MAX), rows: clampCount(e.rows, 1, FIRE_GRID_ROWS_MAX) };
}

function fireGridParts(e: FireGrid, lw: number): Part[] {
  const O = e.origin;
  const { cols, rows } = fireGridSize(e);
  const cell = e.cell;
  const W = cell * cols;
  const H = cell * rows;
  const ts = 0.12 * cell;
  const gap = 0.6 * ts;
  const color = e.stroke;
  const parts: Part[] = [];
  for (let c = 0; c <= cols; c++) {
    const x = O.x + c * cell;
    parts.push(
      poly(
        [
          { x, y: O.y },
          { x, y: O.y + H },
        ],
        false,
        color,
        lw,
      ),
    );
  }
  for (let r = 0; r <= rows; r++) {
    const y = O.y + r * cell;
    parts.push(
      poly(
        [
          { x: O.x, y },
          { x: O.x + W, y },
        ],
        false,
        color,
        lw,
      ),
    );
  }
  for (let c = 0; c < cols; c++) {
    const x = O.x + (c + 0.5) * cell;
    const label = columnLabel(c);
    parts.push(text({ x, y: O.y - gap }, label, ts, 'middle', color, { bold: true }));
    parts.push(text({ x, y: O.y + H + gap + 0.8 * ts }, label, ts, 'middle', color, { bold: true }));
  }
  for (let r = 0; r < rows; r++) {
    const y = O.y + (r + 0.5) * cell + 0.35 * ts;
    const label = String(r + 1);
    parts.push(text({ x: O.x - gap, y }, label, ts, 'end', color, { bold: true }));
    parts.push(text({ x: O.x + W + gap, y }, label, ts, 'start', color, { bold: true }));
  }
  return parts;
}

// ---------------------------------------------------------------------------------------------------
// Dimensions

export function dimensionAxis(e: DimensionEntity): { dir: Point; n: Point } {
  let dir: Point;
  if (e.kind === 'horizontal') dir = { x: 1, y: 0 };
  else if (e.kind === 'vertical') dir = { x: 0, y: 1 };
  else {
    const pts = e.points;
    const first = pts[0];
    const last = pts[pts.length - 1];
    const len = first && last ? Math.hypot(last.x - first.x, last.y - first.y) : 0;
    dir =
      len > 0 && Number.isFinite(len)
        ? { x: (last.x - first.x) / len, y: (last.y - first.y) / len }
        : { x: 0, y: 0 };
  }
  return { dir, n: { x: nz(-dir.y), y: nz(dir.x) } };
}

const dot = (a: Point, b: Point): number => a.x * b.x + a.y * b.y;

function linearDimensionParts(e: DimensionEntity, lw: number, mmPerUnit: number): Part[] {
  if (e.points.length < 2) return [];
  const { dir, n } = dimensionAxis(e);
  const ts = e.textSize;
  const dec = e.decimals ?? 2;
  const c = dot(e.points[0], n) + e.offset;
  const side = e.offset >= 0 ? 1 : -1;
  const gap = 0.25 * ts;
  const over = 0.4 * ts;
  const feet = e.points
    .map((p) => {
      const pn = dot(p, n);
      return { p, t: dot(p, dir), delta: c - pn, foot: { x: p.x + n.x * (c - pn), y: p.y + n.y * (c - pn) } };
    })
    .sort((a, b) => a.t - b.t);
  const parts: Part[] = [];
  for (const f of feet) {
    if (!(Math.abs(f.delta) > gap)) continue;
    const sigma = f.delta > 0 ? 1 : f.delta < 0 ? -1 : side;
    parts.push(
      poly(
        [
          { x: f.p.x + n.x * sigma * gap, y: f.p.y + n.y * sigma * gap },
          { x: f.foot.x + n.x * sigma * over, y: f.foot.y + n.y * sigma * over },
        ],
        false,
        DIM,
        0.5 * lw,
      ),
    );
  }
  const first = feet[0].foot;
  const last = feet[feet.length - 1].foot;
  parts.push(
    poly(
      [
        { x: first.x - dir.x * over, y: first.y - dir.y * over },
        { x: last.x + dir.x * over, y: last.y + dir.y * over },
      ],
      false,
      DIM,
      0.7 * lw,
    ),
  );
  const k = 0.35 * ts;
  const vx = (dir.x + n.x) * 0.7071 * k;
  const vy = (dir.y + n.y) * 0.7071 * k;
  for (const f of feet) {
    parts.push(
      poly(
        [
          { x: f.foot.x - vx, y: f.foot.y - vy },
          { x: f.foot.x + vx, y: f.foot.y + vy },
        ],
        false,
        DIM,
        1.4 * lw,
      ),
    );
  }
  const rotation = readable(Math.atan2(dir.y, dir.x) / DEG);
  const lift = side === 1 ? 1.05 * ts : 0.2 * ts;
  for (let i = 1; i < feet.length; i++) {
    const len = feet[i].t - feet[i - 1].t;
    if (!(len > 0)) continue;
    const a = feet[i - 1].foot;
    const b = feet[i].foot;
    const pos = { x: (a.x + b.x) / 2 + n.x * lift, y: (a.y + b.y) / 2 + n.y * lift };
    parts.push(text(pos, formatMeasure(len, mmPerUnit, dec), ts, 'middle', DIM, { rotation }));
  }
  return parts;
}

function angleDimensionParts(e: DimensionEntity, lw: number): Part[] {
  if (e.points.length < 3) return [];
  const [C, A, B] = e.points;
  const r = Math.abs(e.offset);
  const ts = e.textSize;
  const dec = clampCount(e.decimals ?? 2, 0, DIMENSION_DECIMALS_MAX);
  const a1 = Math.atan2(A.y - C.y, A.x - C.x);
  let sweep = Math.atan2(B.y - C.y, B.x - C.x) - a1;
  while (sweep > Math.PI) sweep -= 2 * Math.PI;
  while (sweep <= -Math.PI) sweep += 2 * Math.PI;
  const at = (a: number, radius: number): Point => ({
    x: C.x + radius * Math.cos(a),
    y: C.y + radius * Math.sin(a),
  });
  const steps = Math.max(8, Math.ceil(Math.abs(sweep) / (5 * DEG) - 1e-9));
  const arcPts: Point[] = [];
  for (let i = 0; i <= steps; i++) arcPts.push(at(a1 + (sweep * i) / steps, r));
  const parts: Part[] = [poly(arcPts, false, DIM, 0.7 * lw)];
  for (const [leg, dirA] of [
    [A, a1],
    [B, a1 + sweep],
  ] as const) {
    if (r > Math.hypot(leg.x - C.x, leg.y - C.y)) {
      parts.push(poly([leg, at(dirA, r + 0.3 * ts)], false, DIM, 0.5 * lw));
    }
    parts.push(poly([at(dirA, r - 0.35 * ts), at(dirA, r + 0.35 * ts)], false, DIM, lw));
  }
  const mid = at(a1 + sweep / 2, r + 0.9 * ts);
  const label = `${formatGerman(Math.abs(sweep) / DEG, 0, dec)}°`;
  parts.push(text({ x: mid.x, y: mid.y + 0.35 * ts }, label, ts, 'middle', DIM));
  return parts;
}

// ---------------------------------------------------------------------------------------------------
// Entry points

function partsFinite(parts: readonly Part[]): boolean {
  for (const p of parts) {
    if (p.kind === 'text') {
      if (!Number.isFinite(p.position.x) || !Number.isFinite(p.position.y) || !Number.isFinite(p.size))
        return false;
    } else {
      for (const q of p.points) if (!Number.isFinite(q.x) || !Number.isFinite(q.y)) return false;
      if (p.kind === 'poly' && !Number.isFinite(p.width)) return false;
    }
  }
  return true;
}

/**
 * The drawable parts of a construction object in world mm; any other entity gives none. An object
 * whose measures would produce a coordinate that is not finite draws nothing.
 */
export function fachParts(e: Entity, ratio = 100, mmPerUnit = 1000): Part[] {
  const lw = 0.25 * ratio;
  let parts: Part[];
  switch (e.type) {
    case 'opening':
      parts = openingParts(e, lw);
      break;
    case 'stair':
      parts = stairParts(e, lw);
      break;
    case 'scaleBar':
      parts = scaleBarParts(e, lw, ratio);
      break;
    case 'fireGrid':
      parts = fireGridParts(e, lw);
      break;
    case 'dimension':
      parts = e.kind === 'angle' ? angleDimensionParts(e, lw) : linearDimensionParts(e, lw, mmPerUnit);
      break;
    default:
      return [];
  }
  return partsFinite(parts) ? parts : [];
}

export function partPoints(parts: readonly Part[]): Point[] {
  const out: Point[] = [];
  for (const p of parts) {
    if (p.kind === 'text') {
      const w = p.text.length * p.size * 0.6;
      const left =
        p.anchor === 'start' ? p.position.x : p.anchor === 'end' ? p.position.x - w : p.position.x - w / 2;
      out.push({ x: nz(left), y: p.position.y - p.size }, { x: nz(left + w), y: p.position.y });
    } else {
      out.push(...p.points);
    }
  }
  return out;
}
