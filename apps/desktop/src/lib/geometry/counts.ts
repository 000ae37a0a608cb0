// Counts stored in a plan file drive loops and number formats. A crafted file may hold any unsigned
// 32-bit value, so every count is held within what the editor itself lets the user enter.

export const STAIR_STEPS_MIN = 1;
export const STAIR_STEPS_MAX = 60;
export const SCALE_BAR_DIVISIONS_MIN = 1;
export const SCALE_BAR_DIVISIONS_MAX = 20;
export const FIRE_GRID_COLS_MAX = 52;
export const FIRE_GRID_ROWS_MAX = 99;
export const DIMENSION_DECIMALS_MAX = 4;
export const POLYGON_SIDES_MIN = 3;
export const POLYGON_SIDES_MAX = 64;
/** Nesting bound of group walks, the same as the JSON nesting bound of the host. */
export const MAX_GROUP_DEPTH = 128;

/** v rounded and held within [min, max]; a value that is not a number gives min. */
export function clampCount(v: number, min: number, max: number): number {
  if (Number.isNaN(v)) return min;
  return Math.min(max, Math.max(min, Math.round(v)));
}
