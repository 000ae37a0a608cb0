// The pipette's two pure halves: the pen an entity is drawn with, and its German description.

import type { Dash, Entity, Pen } from '@/app/types';
import { formatGerman, MAX_GROUP_DEPTH } from './geometry';
import { colorLabel } from './penColors';

export const DASH_LABEL: Record<Dash, string> = {
  solid: 'Volllinie',
  dashed: 'Strichlinie',
  dotted: 'Punktlinie',
  dashDot: 'Strich-Punkt',
};

function penAt(e: Entity, depth: number): Pen | null {
  switch (e.type) {
    case 'line':
    case 'ellipse':
      return { stroke: e.stroke, width: e.width, dash: e.dash ?? 'solid', fill: e.fill ?? null };
    case 'area':
      return { stroke: '#000000', width: 0.25, dash: 'solid', fill: e.fill };
    case 'group':
      if (depth >= MAX_GROUP_DEPTH) return null;
      for (const c of e.children) {
        if (c.type === 'area') continue;
        const pen = penAt(c, depth + 1);
        if (pen) return pen;
      }
      return null;
    default:
      return null;
  }
}

export function penOf(e: Entity): Pen | null {
  return penAt(e, 0);
}

export function describePen(pen: Pen): string {
  const width = pen.width === 0 ? 'Haarlinie' : `${formatGerman(pen.width, 0, 3)} mm`;
  const fill = pen.fill ? colorLabel(pen.fill) : 'keine';
  return `${colorLabel(pen.stroke)}, ${DASH_LABEL[pen.dash ?? 'solid'] ?? pen.dash}, ${width}, Füllung ${fill}`;
}
