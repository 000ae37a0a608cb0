// Whether the canvas rulers are shown: a per-user switch kept in local storage.

import { create } from 'zustand';
import type { PageSetup, Rect } from '@/app/types';
import { drawingArea } from '@/lib/sheet';

export const RULERS_KEY = 'skarvell.rulers';
export const RULER = 20;

export function readRulers(): boolean {
  try {
    return localStorage.getItem(RULERS_KEY) !== '0';
  } catch {
    return true;
  }
}

export interface RulersStore {
  show: boolean;
  toggle(): void;
}

export const useRulers = create<RulersStore>()((set, get) => ({
  show: readRulers(),
  toggle() {
    const show = !get().show;
    set({ show });
    try {
      localStorage.setItem(RULERS_KEY, show ? '1' : '0');
    } catch {
      // The switch holds for this run.
    }
  },
}));

/** World mm ↔ pixels of the drawing area, for one view and area size. */
export interface RulerMapping {
  toPxX(x: number): number;
  toPxY(y: number): number;
  toWorldX(px: number): number;
  toWorldY(px: number): number;
  pxPerWorldMm: number;
}

export function rulerMapping(
  view: Rect,
  size: { width: number; height: number },
  setup: PageSetup,
): RulerMapping {
  const a = drawingArea(setup);
  const ratio = setup.scale.ratio;
  const s = size.width / view.w;
  return {
    toPxX: (x) => (a.x + x / ratio - view.x) * s,
    toPxY: (y) => (a.y + y / ratio - view.y) * s,
    toWorldX: (px) => (view.x + px / s - a.x) * ratio,
    toWorldY: (px) => (view.y + px / s - a.y) * ratio,
    pxPerWorldMm: s / ratio,
  };
}
