// Guides are endless construction lines of a page. For snapping, trimming and extending they stand in
// as very long line entities that never enter the document.

import type { Entity, Guide, Page, Point } from '@/app/types';
import { sheetSize } from '@/lib/sheet';
import { DEG } from './basics';

export const GUIDE_PREFIX = 'guide:';
const GUIDE_STROKE = '#0ea5e9';

// Far beyond any sheet the editor allows (A0 at 1:10000 reaches about 4.4e7 mm); only a crafted scale
// ratio gets near it, and it keeps the ends of a guide finite.
const MAX_REACH = 1e12;

/** Half the length of the segment standing for a guide: three sheet diagonals in world mm. */
export function guideReach(page: Page): number {
  const [w, h] = sheetSize(page.setup.format, page.setup.orientation);
  const r = Math.hypot(w, h) * page.setup.scale.ratio * 3;
  return r > 0 ? Math.min(r, MAX_REACH) : 0;
}

/** Horizontal and vertical guides get exactly horizontal and vertical ends, free of rounding residue. */
function exact(v: number): number {
  if (Math.abs(v) < 1e-12) return 0;
  if (Math.abs(Math.abs(v) - 1) < 1e-12) return Math.sign(v);
  return v;
}

export function guideEnds(g: Guide, reach: number): [Point, Point] {
  const a = g.angle * DEG;
  const dx = exact(Math.cos(a)) * reach;
  const dy = exact(Math.sin(a)) * reach;
  const ends: [Point, Point] = [
    { x: g.point.x - dx, y: g.point.y - dy },
    { x: g.point.x + dx, y: g.point.y + dy },
  ];
  return ends.every((p) => Number.isFinite(p.x) && Number.isFinite(p.y)) ? ends : [g.point, g.point];
}

export function guideEntities(page: Page): Entity[] {
  const reach = guideReach(page);
  return (page.guides ?? []).map((g) => ({
    type: 'line',
    id: GUIDE_PREFIX + g.id,
    points: guideEnds(g, reach),
    closed: false,
    stroke: GUIDE_STROKE,
    width: 0,
  }));
}

export function guideThrough(a: Point, b: Point, id: string): Guide | null {
  if (!(Math.hypot(b.x - a.x, b.y - a.y) >= 1e-6)) return null;
  return { id, point: a, angle: Math.atan2(b.y - a.y, b.x - a.x) / DEG };
}

export function distanceToGuide(g: Guide, p: Point): number {
  const a = g.angle * DEG;
  return Math.abs(-(p.x - g.point.x) * Math.sin(a) + (p.y - g.point.y) * Math.cos(a));
}

export function nearestGuide(page: Page, p: Point, tol: number): Guide | null {
  let best: Guide | null = null;
  let bestD = Infinity;
  for (const g of page.guides ?? []) {
    const d = distanceToGuide(g, p);
    if (d <= tol && d < bestD) {
      best = g;
      bestD = d;
    }
  }
  return best;
}
