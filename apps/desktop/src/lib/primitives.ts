// A page as plain polylines and single-line texts in world millimetres, one list per plan layer, for
// CAD programs. Construction objects go through the same parts as the page drawing, so door swings,
// stair lines and dimension texts look the same; images cannot be expressed and are only counted.

import type { Entity, Page, Point, Primitive, PrimitiveLayer } from '@/app/types';
import {
  apply,
  ellipsePoints,
  fachParts,
  isClosedEllipse,
  isFach,
  MAX_GROUP_DEPTH,
  rotation,
  DEG,
} from './geometry';
import { SYMBOL_BY_ID } from './symbols';

export interface PrimitiveResult {
  layers: PrimitiveLayer[];
  skippedUnderlays: number;
}

export interface PrimitiveCounter {
  underlays: number;
}

/** Length of the escape-route arrow head on paper, sheet mm. */
const ARROW_MM = 3;
/** Half opening angle of the arrow head, radians. */
const ARROW_SPREAD = 0.45;

const MM_PER_UNIT: Record<string, number> = { mm: 1, cm: 10, m: 1000 };

const poly = (points: Point[], closed: boolean): Primitive => ({ kind: 'polyline', points, closed });

/** Lines of text stepping down in the text's own reading direction, turned about its position. */
function textLines(text: string, at: Point, size: number, deg: number): Primitive[] {
  const turn = rotation(deg, at);
  return text.split('\n').map((line, i) => ({
    kind: 'text',
    position: apply(turn, { x: at.x, y: at.y + i * 1.2 * size }),
    text: line,
    size,
    rotation: deg,
  }));
}

function arrowHead(points: readonly Point[], ratio: number): Primitive | null {
  if (points.length < 2) return null;
  const last = points[points.length - 1];
  const prev = points[points.length - 2];
  const phi = Math.atan2(last.y - prev.y, last.x - prev.x);
  const len = ARROW_MM * ratio;
  const p = (a: number) => ({ x: last.x - len * Math.cos(phi + a), y: last.y - len * Math.sin(phi + a) });
  return poly([p(ARROW_SPREAD), last, p(-ARROW_SPREAD)], false);
}

function symbolPrimitives(e: Extract<Entity, { type: 'symbol' }>): Primitive[] {
  const h = e.size / 2;
  const { x, y } = e.position;
  const turn = rotation(e.rotation, e.position);
  const square = [
    { x: x - h, y: y - h },
    { x: x + h, y: y - h },
    { x: x + h, y: y + h },
    { x: x - h, y: y + h },
  ].map((p) => apply(turn, p));
  const name = SYMBOL_BY_ID.get(e.symbolId)?.name ?? e.symbolId;
  return [poly(square, true), ...textLines(name, { x: x - h, y: y + h + 0.3 * e.size }, 0.18 * e.size, 0)];
}

function fachPrimitives(e: Entity, ratio: number, mmPerUnit: number): Primitive[] {
  const out: Primitive[] = [];
  for (const part of fachParts(e, ratio, mmPerUnit)) {
    if (part.kind === 'poly') out.push(poly(part.points, part.closed));
    else if (part.kind === 'text') {
      // DXF texts are left-aligned: move the anchor back along the reading direction.
      const w = part.text.length * part.size * 0.6;
      const dx = part.anchor === 'middle' ? -w / 2 : part.anchor === 'end' ? -w : 0;
      const r = (part.rotation ?? 0) * DEG;
      out.push({
        kind: 'text',
        position: { x: part.position.x + dx * Math.cos(r), y: part.position.y + dx * Math.sin(r) },
        text: part.text,
        size: part.size,
        rotation: part.rotation ?? 0,
      });
    }
  }
  return out;
}

export function entityPrimitives(
  e: Entity,
  ratio: number,
  counter: PrimitiveCounter,
  mmPerUnit = 1000,
  depth = 0,
): Primitive[] {
  switch (e.type) {
    case 'wall':
      return [{ kind: 'polyline', points: e.points, closed: false, width: e.thickness }];
    case 'escapeRoute': {
      const head = arrowHead(e.points, ratio);
      return head ? [poly(e.points, false), head] : [poly(e.points, false)];
    }
    case 'area':
      return [poly(e.points, true), ...(e.holes ?? []).map((h) => poly(h, true))];
    case 'line':
      return [poly(e.points, e.closed)];
    case 'ellipse': {
      const pts = ellipsePoints(e);
      return isClosedEllipse(e) ? [poly(pts.slice(0, -1), true)] : [poly(pts, false)];
    }
    case 'text':
      return textLines(e.text, e.position, e.size, e.rotation ?? 0);
    case 'symbol':
      return symbolPrimitives(e);
    case 'group':
      if (depth >= MAX_GROUP_DEPTH) return [];
      return e.children.flatMap((c) => entityPrimitives(c, ratio, counter, mmPerUnit, depth + 1));
    case 'underlay':
      counter.underlays += 1;
      return [];
    default:
      return isFach(e) ? fachPrimitives(e, ratio, mmPerUnit) : [];
  }
}

/** Every layer of the page in page order, hidden and locked ones included. */
export function pagePrimitives(page: Page): PrimitiveResult {
  const ratio = page.setup.scale.ratio;
  const mmPerUnit = MM_PER_UNIT[page.setup.units.length] ?? 1000;
  const counter: PrimitiveCounter = { underlays: 0 };
  const layers = page.layers.map((l) => ({
    name: l.name,
    visible: l.visible,
    items: l.entities.flatMap((e) => entityPrimitives(e, ratio, counter, mmPerUnit)),
  }));
  return { layers, skippedUnderlays: counter.underlays };
}
