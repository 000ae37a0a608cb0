// Tick marks and labels of the canvas rulers, with a step from the 1-2-5 series fitted to the zoom.

import { formatGerman } from './numberFormat';

export interface Tick {
  /** Screen pixels along the ruler. */
  pos: number;
  /** World mm. */
  value: number;
  major: boolean;
}

const MAX_TICKS = 5000;

/** The smallest step of the 1-2-5 series (world mm) whose spacing on screen reaches minPx. */
export function niceStep(pxPerWorldMm: number, minPx = 70): number {
  if (!(pxPerWorldMm > 0)) return 1000;
  const raw = minPx / pxPerWorldMm;
  // A zoom so far out or a minimum so odd that no step of the series fits falls back like no zoom.
  if (!(raw > 0) || !Number.isFinite(raw)) return 1000;
  const pow = 10 ** Math.floor(Math.log10(raw));
  for (const m of [1, 2, 5, 10]) {
    const step = m * pow;
    if (step >= raw - 1e-12) return step > 0 && Number.isFinite(step) ? step : 1000;
  }
  return 10 * pow;
}

export function rulerTicks(
  from: number,
  to: number,
  pxPerWorldMm: number,
  toPx: (worldMm: number) => number,
  minPx = 70,
): Tick[] {
  const step = niceStep(pxPerWorldMm, minPx);
  const stepPx = step * pxPerWorldMm;
  const div = stepPx / 10 >= 5 ? 10 : stepPx / 5 >= 5 ? 5 : stepPx / 2 >= 5 ? 2 : 1;
  const minor = step / div;
  const start = Math.floor(Math.min(from, to) / minor);
  const end = Math.ceil(Math.max(from, to) / minor);
  if (!Number.isFinite(start) || !Number.isFinite(end) || end - start > MAX_TICKS) return [];
  const ticks: Tick[] = [];
  for (let i = start; i <= end; i++) {
    const value = i * minor;
    ticks.push({ pos: toPx(value), value, major: i % div === 0 });
  }
  return ticks;
}

export function rulerLabel(worldMm: number, mmPerUnit: number, step: number): string {
  const v = worldMm / mmPerUnit;
  const s = step / mmPerUnit;
  const d = -Math.floor(Math.log10(s) + 1e-9);
  const decimals = Number.isFinite(d) ? Math.min(4, Math.max(0, d)) : 4;
  return formatGerman(Math.abs(v) < 1e-9 ? 0 : v, 0, decimals, false);
}
