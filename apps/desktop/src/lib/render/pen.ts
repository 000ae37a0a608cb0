import type { Dash, Pen } from '@/app/types';
import { safeColor } from './safety';

/** Dash patterns in sheet mm. */
export const DASH: Readonly<Record<Dash, readonly number[] | null>> = {
  solid: null,
  dashed: [3, 1.5],
  dotted: [0.4, 1],
  dashDot: [3, 1, 0.4, 1],
};

/** Width 0 is the hairline, drawn this wide (sheet mm) on screen and in every export. */
export const HAIRLINE = 0.18;

export const DEFAULT_STROKE = '#1f2937';

export function dashPattern(dash: Dash | undefined): readonly number[] | null {
  return (dash && Object.hasOwn(DASH, dash) ? DASH[dash] : null) ?? null;
}

export interface PenAttrs {
  stroke: string;
  strokeWidth: number;
  strokeDasharray?: string;
  strokeLinecap: 'round' | 'butt';
  strokeLinejoin: 'round';
  fill: string;
  fillOpacity?: number;
  opacity: number;
}

/** SVG attributes of a pen in world units; the fill only for closed shapes. */
export function penProps(pen: Pen, ratio: number, closed: boolean, ghost = false): PenAttrs {
  const w = (pen.width > 0 ? pen.width : HAIRLINE) * ratio;
  const pattern = dashPattern(pen.dash);
  const fill = closed && pen.fill ? safeColor(pen.fill, 'none') : 'none';
  const out: PenAttrs = {
    stroke: safeColor(pen.stroke, DEFAULT_STROKE),
    strokeWidth: w,
    strokeLinecap: pen.dash === 'dotted' ? 'round' : 'butt',
    strokeLinejoin: 'round',
    fill,
    opacity: ghost ? 0.5 : 1,
  };
  if (pattern) out.strokeDasharray = pattern.map((v) => v * ratio).join(' ');
  if (fill !== 'none') out.fillOpacity = 0.5;
  return out;
}
