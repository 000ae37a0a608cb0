// The sheet of a page and the visible part of it: paper sizes, the drawing area, world ↔ sheet
// millimetres, grid snap, the orthogonal constraint, zoom and fit. World origin is the top-left corner
// of the drawing area; one sheet millimetre holds `scale.ratio` world millimetres.

import type { Orientation, PageSetup, PaperFormat, PlanDocument, Point, Rect } from '@/app/types';
import { clamp } from './geometry/basics';

export { clamp, distance, distanceToSegment, pointInPolygon } from './geometry/basics';

/** Portrait width × height in mm. */
const PORTRAIT: Record<PaperFormat, [number, number]> = {
  A0: [841, 1189],
  A1: [594, 841],
  A2: [420, 594],
  A3: [297, 420],
  A4: [210, 297],
};

export function sheetSize(format: PaperFormat, orientation: Orientation): [number, number] {
  const [w, h] = PORTRAIT[format];
  return orientation === 'landscape' ? [h, w] : [w, h];
}

/** The sheet less its margins, in sheet mm; never of negative size. */
export function drawingArea(setup: PageSetup): Rect {
  const [W, H] = sheetSize(setup.format, setup.orientation);
  const m = setup.margins;
  return {
    x: m.left,
    y: m.top,
    w: Math.max(0, W - m.left - m.right),
    h: Math.max(0, H - m.top - m.bottom),
  };
}

export function worldToPage(p: Point, setup: PageSetup): Point {
  const a = drawingArea(setup);
  const r = setup.scale.ratio;
  return { x: a.x + p.x / r, y: a.y + p.y / r };
}

export function pageToWorld(p: Point, setup: PageSetup): Point {
  const a = drawingArea(setup);
  const r = setup.scale.ratio;
  return { x: (p.x - a.x) * r, y: (p.y - a.y) * r };
}

/** Halfway goes up, towards positive infinity (−2.5 → −2), as Math.round does. */
export function snapToGrid(p: Point, step: number): Point {
  if (!(step > 0)) return p;
  return { x: Math.round(p.x / step) * step, y: Math.round(p.y / step) * step };
}

/** The point moved onto the horizontal or vertical through `from`; a tie is horizontal. */
export function constrainOrtho(from: Point, p: Point): Point {
  return Math.abs(p.x - from.x) >= Math.abs(p.y - from.y) ? { x: p.x, y: from.y } : { x: from.x, y: p.y };
}

/**
 * Zooms by `factor` (> 1 zooms in) about the anchor, which keeps its place in the view; the limits
 * bound the new width and the height follows by the zoom actually applied.
 */
export function zoomView(
  view: Rect,
  factor: number,
  anchor: Point,
  limits: { min: number; max: number },
): Rect {
  const w = clamp(view.w / factor, limits.min, limits.max);
  const k = view.w / w;
  return {
    x: anchor.x - (anchor.x - view.x) / k,
    y: anchor.y - (anchor.y - view.y) / k,
    w,
    h: view.h / k,
  };
}

/** The view of the given aspect (width ÷ height) that shows the target with padding, centred on it. */
export function fitView(target: Rect, aspect: number, padding = 0.04): Rect {
  let w = target.w + 2 * target.w * padding;
  let h = target.h + 2 * target.h * padding;
  if (w / h > aspect) h = w / aspect;
  else w = h * aspect;
  return { x: target.x + target.w / 2 - w / 2, y: target.y + target.h / 2 - h / 2, w, h };
}

/** "Ganzes Blatt": the whole sheet with a margin, at the given width-to-height ratio. */
export function wholeSheetView(setup: Pick<PageSetup, 'format' | 'orientation'>, aspect: number): Rect {
  const [w, h] = sheetSize(setup.format, setup.orientation);
  return fitView({ x: 0, y: 0, w, h }, aspect);
}

/**
 * A freshly created plan as it opens: every page shown as "Ganzes Blatt", so the rulers lie on the
 * margin around the sheet instead of on its edges.
 */
export function openedAsWholeSheet(doc: PlanDocument): PlanDocument {
  return {
    ...doc,
    pages: doc.pages.map((p) => ({ ...p, view: wholeSheetView(p.setup, p.view.w / Math.max(1, p.view.h)) })),
  };
}

export function newId(): string {
  const c = typeof globalThis !== 'undefined' ? globalThis.crypto : undefined;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  return `id-${Date.now()}-${Math.random().toString(16).slice(2)}`;
}
