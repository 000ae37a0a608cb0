// What each drawing tool makes of the points the canvas collected: the entity for the preview (id
// "preview", cursor appended) and for the finished input. Pure: nothing here touches the store.

import type { CustomSymbol, DimensionKind, Entity, OpeningKind, Pen, Point } from '@/app/types';
import { DEFAULT_TOOL_OPTIONS, type Tool, type ToolOptions } from '@/app/store/editing';
import { clampCount, niceLength, type WallHit } from '@/lib/geometry';
import {
  FURNITURE_BY_ID,
  callout,
  customSymbolGroup,
  furnitureGroup,
  revisionCloud,
  seatingInCircle,
  seatingInRect,
} from '@/lib/furniture';

export const WALL_THICKNESS_WORLD_MM = 240;
export const STEP_DEPTH_MM = 280;
export const TEXT_SIZE_PAGE_MM = 3.5;
export const DIM_TEXT_PAGE_MM = 2.5;

/** Identifiers of a group's parts: "{id}-1", "{id}-2", … in the order they are asked for. */
export function partIds(id: string): () => string {
  let n = 0;
  return () => `${id}-${++n}`;
}

/** The group builders draw their own id first; the built group takes the builder's id instead. */
function asOwn(e: Entity | null, id: string): Entity | null {
  return e ? { ...e, id } : null;
}

const dist = (a: Point, b: Point) => Math.hypot(b.x - a.x, b.y - a.y);
/** Degrees from +x towards +y (clockwise on screen). */
const dir = (a: Point, b: Point) => (Math.atan2(b.y - a.y, b.x - a.x) * 180) / Math.PI;

function penFields(pen: Pen, withFill: boolean) {
  return {
    stroke: pen.stroke,
    width: pen.width,
    dash: pen.dash ?? 'solid',
    fill: withFill ? (pen.fill ?? null) : null,
  };
}

export function regularPolygon(centre: Point, corner: Point, sides: number): Point[] {
  const n = clampCount(Math.round(sides), 3, 64);
  const r = dist(centre, corner);
  const a0 = Math.atan2(corner.y - centre.y, corner.x - centre.x);
  const out: Point[] = [corner];
  for (let i = 1; i < n; i++) {
    const a = a0 + (2 * Math.PI * i) / n;
    out.push({ x: centre.x + r * Math.cos(a), y: centre.y + r * Math.sin(a) });
  }
  return out;
}

export function buildDimension(tool: Tool, points: readonly Point[], id: string, ratio = 100): Entity | null {
  const textSize = DIM_TEXT_PAGE_MM * ratio;
  if (tool === 'dimAngle') {
    if (points.length < 3) return null;
    const [c, a, b, r] = points;
    const radius = r ? dist(c, r) : 0.6 * dist(c, b);
    if (!(radius > 0)) return null;
    return { type: 'dimension', id, kind: 'angle', points: [c, a, b], offset: radius, textSize, decimals: 1 };
  }
  const kind: DimensionKind =
    tool === 'dimHorizontal' ? 'horizontal' : tool === 'dimVertical' ? 'vertical' : 'aligned';
  const measuring = points.length >= 3 ? points.slice(0, -1) : points.slice();
  const placing = points.length >= 3 ? points[points.length - 1] : null;
  if (measuring.length < 2) return null;
  const first = measuring[0];
  const last = measuring[measuring.length - 1];
  const len = dist(first, last);
  if (!(len > 0)) return null;
  const d =
    kind === 'horizontal'
      ? { x: 1, y: 0 }
      : kind === 'vertical'
        ? { x: 0, y: 1 }
        : { x: (last.x - first.x) / len, y: (last.y - first.y) / len };
  const n = { x: -d.y, y: d.x };
  const offset = placing ? (placing.x - first.x) * n.x + (placing.y - first.y) * n.y : 0;
  return { type: 'dimension', id, kind, points: measuring, offset: offset + 0, textSize, decimals: 2 };
}

export function buildEntity(
  tool: Tool,
  points: readonly Point[],
  pen: Pen,
  id: string,
  options: ToolOptions = DEFAULT_TOOL_OPTIONS,
  ratio = 100,
): Entity | null {
  if (tool.startsWith('dim')) return buildDimension(tool, points, id, ratio);
  const [p0, p1, p2] = points;
  const pts = points.map((p) => ({ x: p.x, y: p.y }));
  switch (tool) {
    case 'wall':
      return points.length >= 2
        ? { type: 'wall', id, points: pts, thickness: WALL_THICKNESS_WORLD_MM }
        : null;
    case 'escapeRoute':
      return points.length >= 2 ? { type: 'escapeRoute', id, points: pts } : null;
    case 'area':
      return points.length >= 3 ? { type: 'area', id, points: pts, fill: '#22c55e' } : null;
    case 'line':
    case 'polyline':
      return points.length >= 2
        ? { type: 'line', id, points: pts, closed: false, ...penFields(pen, false) }
        : null;
    case 'rect':
      if (!p0 || !p1 || p0.x === p1.x || p0.y === p1.y) return null;
      return {
        type: 'line',
        id,
        points: [{ ...p0 }, { x: p1.x, y: p0.y }, { ...p1 }, { x: p0.x, y: p1.y }],
        closed: true,
        ...penFields(pen, true),
      };
    case 'polygon':
      if (!p0 || !p1 || (p0.x === p1.x && p0.y === p1.y)) return null;
      return {
        type: 'line',
        id,
        points: regularPolygon(p0, p1, options.polygonSides),
        closed: true,
        ...penFields(pen, true),
      };
    case 'circle': {
      if (!p0 || !p1) return null;
      const r = dist(p0, p1);
      if (!(r > 0)) return null;
      return {
        type: 'ellipse',
        id,
        center: { ...p0 },
        rx: r,
        ry: r,
        rotation: 0,
        startAngle: 0,
        endAngle: 360,
        ...penFields(pen, true),
      };
    }
    case 'ellipse': {
      if (!p0 || !p1) return null;
      const rx = Math.abs(p1.x - p0.x);
      const ry = Math.abs(p1.y - p0.y);
      if (!(rx > 0) || !(ry > 0)) return null;
      return {
        type: 'ellipse',
        id,
        center: { ...p0 },
        rx,
        ry,
        rotation: 0,
        startAngle: 0,
        endAngle: 360,
        ...penFields(pen, true),
      };
    }
    case 'arc': {
      if (!p0 || !p1) return null;
      const r = dist(p0, p1);
      if (!(r > 0)) return null;
      const start = dir(p0, p1);
      let end = p2 ? dir(p0, p2) : start + 90;
      while (end <= start) end += 360;
      return {
        type: 'ellipse',
        id,
        center: { ...p0 },
        rx: r,
        ry: r,
        rotation: 0,
        startAngle: start,
        endAngle: end,
        ...penFields(pen, false),
      };
    }
    case 'stair':
    case 'ramp': {
      if (!p0 || !p1) return null;
      const len = dist(p0, p1);
      if (!(len > 0)) return null;
      return {
        type: 'stair',
        id,
        kind: tool,
        start: { ...p0 },
        end: { ...p1 },
        width: options.stairWidth,
        steps: Math.max(2, Math.round(len / STEP_DEPTH_MM)),
      };
    }
    case 'fireGrid': {
      if (!p0 || !p1) return null;
      const cell = options.gridCell;
      const w = Math.abs(p1.x - p0.x);
      const h = Math.abs(p1.y - p0.y);
      if (!(cell > 0) || w < cell / 2 || h < cell / 2) return null;
      return {
        type: 'fireGrid',
        id,
        origin: { x: Math.min(p0.x, p1.x), y: Math.min(p0.y, p1.y) },
        cell,
        cols: clampCount(Math.ceil(w / cell), 1, 52),
        rows: clampCount(Math.ceil(h / cell), 1, 99),
        stroke: '#dc2626',
      };
    }
    case 'seatingRect':
    case 'seatingCircle': {
      if (!p0 || !p1) return null;
      const opts = { seatWidth: options.seatWidth, rowDistance: options.rowDistance };
      const build = tool === 'seatingRect' ? seatingInRect : seatingInCircle;
      return asOwn(build(p0, p1, opts, partIds(id)), id);
    }
    case 'revisionCloud':
      return p0 && p1 ? revisionCloud(p0, p1, options.cloudArc * ratio, id) : null;
    case 'callout':
      return p0 && p1
        ? asOwn(callout(p0, p1, options.calloutText || 'Hinweis', TEXT_SIZE_PAGE_MM * ratio, partIds(id)), id)
        : null;
    default:
      return null;
  }
}

export function buildClickEntity(
  tool: Tool,
  p: Point,
  id: string,
  options: ToolOptions,
  ratio: number,
  customSymbols: readonly CustomSymbol[] = [],
): Entity | null {
  switch (tool) {
    case 'furniture': {
      const def = FURNITURE_BY_ID.get(options.furnitureId);
      return def ? asOwn(furnitureGroup(def, p, options.furnitureRotation, partIds(id)), id) : null;
    }
    case 'customSymbol': {
      const sym = options.customSymbolId
        ? customSymbols.find((s) => s.id === options.customSymbolId)
        : undefined;
      return sym ? asOwn(customSymbolGroup(sym, p, options.furnitureRotation, partIds(id)), id) : null;
    }
    case 'numbering':
      return {
        type: 'text',
        id,
        position: { x: p.x, y: p.y },
        text: `${options.numberPrefix}${String(options.numberNext)}`,
        size: TEXT_SIZE_PAGE_MM * ratio,
        rotation: 0,
      };
    default:
      return null;
  }
}

export function buildOpening(
  kind: OpeningKind,
  p: Point,
  wall: WallHit | null,
  width: number,
  id: string,
): Entity {
  return {
    type: 'opening',
    id,
    kind,
    position: wall ? { ...wall.point } : { x: p.x, y: p.y },
    width,
    depth: wall ? wall.thickness : WALL_THICKNESS_WORLD_MM,
    rotation: wall ? wall.angle : 0,
    flipHinge: false,
    flipSwing: false,
  };
}

export function buildScaleBar(p: Point, ratio: number, id: string): Entity {
  const length = niceLength(50 * ratio);
  const lead = Number(length.toExponential(0).charAt(0));
  return {
    type: 'scaleBar',
    id,
    position: { x: p.x, y: p.y },
    length,
    divisions: lead === 2 ? 4 : 5,
    height: 2.5 * ratio,
  };
}
