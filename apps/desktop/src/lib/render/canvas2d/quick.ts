// The drawing of the most frequent entity kinds (lines, walls, plain areas) written out directly:
// what the description of their SVG elements gives, without making and reading those elements.
// A unit test holds each one to the description of the renderer's own element.

import type { Entity, Point } from '@/app/types';
import { penProps } from '../pen';
import { safeColor } from '../safety';
import { WALL_COLOR } from '../shapes';
import type { Item, ShapeStyle } from './describe';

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

/** The items of an entity of a kind drawn here; undefined for every other kind. */
export function quickItems(e: Entity, ratio: number): Item[] | undefined {
  switch (e.type) {
    case 'line': {
      const xy = flat(e.points);
      if (xy === null) return [];
      const p = penProps(e, ratio, e.closed);
      const dash = p.strokeDasharray ? p.strokeDasharray.split(' ').map(Number) : null;
      const st = style({
        fill: p.fill === 'none' ? null : p.fill,
        fillOpacity: p.fillOpacity ?? 1,
        stroke: p.stroke,
        width: finiteOr(p.strokeWidth, 1),
        dash:
          dash && dash.every((n) => Number.isFinite(n) && n >= 0) && !dash.every((n) => n === 0)
            ? dash
            : null,
        cap: p.strokeLinecap,
        join: p.strokeLinejoin,
      });
      return [{ k: 'shape', d: '', m: null, st, xy, closed: e.closed }];
    }
    case 'wall': {
      const xy = flat(e.points);
      if (xy === null) return [];
      const st = style({ stroke: WALL_COLOR, width: finiteOr(e.thickness, 1), cap: 'square', join: 'miter' });
      return [{ k: 'shape', d: '', m: null, st, xy, closed: false }];
    }
    case 'area': {
      if ((e.holes ?? []).length > 0) return undefined;
      const xy = flat(e.points);
      if (xy === null) return [];
      const fill = safeColor(e.fill, '#94a3b8');
      const st = style({ fill, fillOpacity: 0.35, stroke: fill, width: finiteOr(0.3 * ratio, 1) });
      return [{ k: 'shape', d: '', m: null, st, xy, closed: true }];
    }
    default:
      return undefined;
  }
}
