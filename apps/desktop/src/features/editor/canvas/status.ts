import type { Point } from '@/app/types';

/** What the drawing area reports to the status line and the input line. */
export interface CanvasStatus {
  cursorWorld: Point | null;
  hint: string;
  /** From the last placed point to the cursor: world mm, and degrees counter-clockwise from right. */
  segment: { length: number; angle: number } | null;
}

export const EMPTY_STATUS: CanvasStatus = { cursorWorld: null, hint: '', segment: null };
