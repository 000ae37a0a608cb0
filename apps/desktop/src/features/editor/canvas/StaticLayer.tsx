// The page at rest, painted on a canvas from the page's draw operations. The bitmap covers
// the view and a margin around it; while the view moves it is shifted and scaled by a CSS transform
// and painted anew once the view rests, a piece in each frame, so a new gesture is not held up. An
// edit paints again only the parts of the sheet it touched.
// Without a canvas (the unit tests' document) nothing is painted.

import { memo, useEffect, useLayoutEffect, useRef } from 'react';
import type { Page, Rect } from '@/app/types';
import { sheetOps, type AssetMap, type Matrix } from '@/lib/render';
import { ScenePainter, type Damage } from '@/lib/render/canvas2d/scenePainter';
import { sceneOf, type PageScene } from '@/lib/scene/pageScene';

/** The margin painted around the view on each side, as a share of its width and height. */
export const OVERSCAN = 0.25;
/** How long the view must rest before the moved bitmap is painted anew (ms). */
export const SETTLE_MS = 120;
/** The bitmap painted anew after a move is painted over several frames, this long in each (ms), so
 *  that a gesture that starts again is not held up. */
export const SLICE_MS = 8;

export interface StaticLayerProps {
  page: Page;
  /** The shown part of the sheet (mm), of the canvas's proportions. */
  view: Rect;
  size: { width: number; height: number };
  assets?: AssetMap;
  hiddenIds?: ReadonlySet<string>;
  trace?: { page: Page; opacity: number };
  /** Told after each painting, with the time it took (ms). */
  onPainted?: (ms: number, whole: boolean) => void;
}

interface Painted {
  view: Rect;
  width: number;
  height: number;
  dpr: number;
}

/** While a picture the bitmap left out is still being decoded, the canvas says it is not complete. */
function markPictures(el: HTMLCanvasElement, painter: ScenePainter): void {
  if (painter.waitsForPictures()) el.setAttribute('aria-busy', 'true');
  else el.removeAttribute('aria-busy');
}

const canPaint = () => typeof Path2D !== 'undefined' && typeof DOMMatrix !== 'undefined';

function sameIds(a: ReadonlySet<string> | undefined, b: ReadonlySet<string> | undefined): boolean {
  if (a === b) return true;
  if (!a || !b || a.size !== b.size) return (a?.size ?? 0) === 0 && (b?.size ?? 0) === 0;
  for (const id of a) if (!b.has(id)) return false;
  return true;
}

function bitmapMatrix(p: Painted): Matrix {
  const k = (p.dpr * p.width) / p.view.w;
  const ox = OVERSCAN * p.width * p.dpr;
  const oy = OVERSCAN * p.height * p.dpr;
  return [k, 0, 0, k, ox - p.view.x * k, oy - p.view.y * k];
}

export const StaticLayer = memo(function StaticLayer({
  page,
  view,
  size,
  assets,
  hiddenIds,
  trace,
  onPainted,
}: StaticLayerProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const state = useRef({
    painter: null as ScenePainter | null,
    damage: [] as Damage,
    painted: null as Painted | null,
    wanted: null as Painted | null,
    frame: 0,
    settle: 0 as ReturnType<typeof setTimeout> | 0,
    /** The frame of the painting under way in pieces, and the bitmap it paints into. */
    refining: 0,
    pieces: null as Generator<void, void, void> | null,
    spare: null as HTMLCanvasElement | null,
    /** Counts the drawings taken in: a painting in pieces of an older one is given up. */
    drawing: 0,
    hidden: undefined as ReadonlySet<string> | undefined,
    /** The scene of the page shown. */
    scene: null as PageScene | null,
    onPainted,
  });
  state.current.onPainted = onPainted;

  const schedule = () => {
    const s = state.current;
    if (s.frame !== 0) return;
    s.frame = requestAnimationFrame(() => {
      s.frame = 0;
      paint();
    });
  };

  const paint = () => {
    const s = state.current;
    const el = canvas.current;
    const want = s.wanted;
    if (!el || !s.painter || !want) return;
    const t0 = performance.now();
    const w = Math.max(1, Math.round(want.width * (1 + 2 * OVERSCAN) * want.dpr));
    const h = Math.max(1, Math.round(want.height * (1 + 2 * OVERSCAN) * want.dpr));
    const p = s.painted;
    const whole =
      s.damage === 'all' ||
      !p ||
      p.view !== want.view ||
      p.width !== want.width ||
      p.height !== want.height ||
      p.dpr !== want.dpr ||
      el.width !== w ||
      el.height !== h;
    if (!whole && s.damage.length === 0) return;
    if (el.width !== w || el.height !== h) {
      el.width = w;
      el.height = h;
    }
    const ctx = el.getContext('2d');
    if (!ctx) return;
    if (whole) {
      s.painter.paint(ctx, bitmapMatrix(want));
      s.painted = want;
      el.style.transform = '';
      // Once the page is on screen, what pointing at it needs is made ready while it is idle.
      s.scene?.buildSoon();
    } else {
      s.painter.paint(ctx, bitmapMatrix(p!), s.damage as Rect[]);
    }
    s.damage = [];
    markPictures(el, s.painter);
    s.onPainted?.(performance.now() - t0, whole);
  };

  const stopRefining = () => {
    const s = state.current;
    if (s.refining !== 0) cancelAnimationFrame(s.refining);
    s.refining = 0;
    s.pieces?.return();
    s.pieces = null;
  };

  // The view rests: the moved bitmap is painted anew for it, a piece in each frame, into a bitmap of
  // its own that is shown once it is whole (the same pixels as painted at once). Until then the moved
  // one stays; a move or an edit in the meantime gives that painting up. Whatever else is due is
  // painted at once.
  const refine = () => {
    const s = state.current;
    const el = canvas.current;
    const want = s.wanted;
    const p = s.painted;
    if (!el || !s.painter || !want) return;
    const w = Math.max(1, Math.round(want.width * (1 + 2 * OVERSCAN) * want.dpr));
    const h = Math.max(1, Math.round(want.height * (1 + 2 * OVERSCAN) * want.dpr));
    const onlyMoved =
      p !== null &&
      s.damage !== 'all' &&
      s.damage.length === 0 &&
      p.width === want.width &&
      p.height === want.height &&
      p.dpr === want.dpr &&
      el.width === w &&
      el.height === h;
    if (!onlyMoved) {
      schedule();
      return;
    }
    stopRefining();
    if (p.view === want.view) return;
    const spare = (s.spare ??= document.createElement('canvas'));
    if (spare.width !== w || spare.height !== h) {
      spare.width = w;
      spare.height = h;
    }
    const ctx = spare.getContext('2d');
    if (!ctx) {
      schedule();
      return;
    }
    const drawing = s.drawing;
    const pieces = (s.pieces = s.painter.paintPieces(ctx, bitmapMatrix(want)));
    let busy = 0;
    const slice = () => {
      s.refining = 0;
      if (s.wanted !== want || s.painted !== p || s.drawing !== drawing) {
        stopRefining();
        return;
      }
      const t0 = performance.now();
      let done = false;
      while (!done && performance.now() - t0 < SLICE_MS) done = pieces.next().done === true;
      busy += performance.now() - t0;
      if (!done) {
        s.refining = requestAnimationFrame(slice);
        return;
      }
      s.pieces = null;
      const t1 = performance.now();
      const shown = el.getContext('2d');
      if (!shown) return;
      shown.save();
      shown.setTransform(1, 0, 0, 1, 0, 0);
      shown.globalCompositeOperation = 'copy';
      shown.drawImage(spare, 0, 0);
      shown.restore();
      s.painted = want;
      markPictures(el, s.painter!);
      el.style.transform = '';
      s.onPainted?.(busy + performance.now() - t1, true);
    };
    s.refining = requestAnimationFrame(slice);
  };

  // The drawing: taken in whenever what it shows changed.
  useLayoutEffect(() => {
    if (!canPaint()) return;
    const s = state.current;
    s.drawing += 1;
    if (!s.painter)
      s.painter = new ScenePainter(() => {
        s.damage = 'all';
        schedule();
      });
    const hidden = sameIds(s.hidden, hiddenIds) ? s.hidden : hiddenIds;
    s.hidden = hidden;
    const scenes = [sceneOf(page)];
    s.scene = scenes[0];
    if (trace) scenes.push(sceneOf(trace.page));
    const damage = s.painter.update(sheetOps(page, { assets, hiddenIds: hidden, trace }), scenes);
    if (damage === 'all' || s.damage === 'all') s.damage = 'all';
    else s.damage.push(...damage);
    schedule();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [page, trace?.page, trace?.opacity, assets, hiddenIds]);

  // The view: the bitmap follows at once by a transform; painted anew once the view rests.
  useLayoutEffect(() => {
    if (!canPaint()) return;
    const s = state.current;
    const dpr = window.devicePixelRatio || 1;
    const want: Painted = { view, width: size.width, height: size.height, dpr };
    const p = s.painted;
    s.wanted = want;
    const el = canvas.current;
    if (!el) return;
    el.style.left = `${-OVERSCAN * size.width}px`;
    el.style.top = `${-OVERSCAN * size.height}px`;
    el.style.width = `${size.width * (1 + 2 * OVERSCAN)}px`;
    el.style.height = `${size.height * (1 + 2 * OVERSCAN)}px`;
    if (!p || p.width !== size.width || p.height !== size.height || p.dpr !== dpr) {
      schedule();
      return;
    }
    if (p.view.x === view.x && p.view.y === view.y && p.view.w === view.w) {
      s.painted = want;
      el.style.transform = '';
      return;
    }
    const a = p.view.w / view.w;
    const kv = size.width / view.w;
    const ox = OVERSCAN * size.width;
    const oy = OVERSCAN * size.height;
    const tx = (p.view.x - view.x) * kv + ox - ox * a;
    const ty = (p.view.y - view.y) * kv + oy - oy * a;
    el.style.transformOrigin = '0 0';
    el.style.transform = `translate(${tx}px, ${ty}px) scale(${a})`;
    if (s.settle !== 0) clearTimeout(s.settle);
    s.settle = setTimeout(() => {
      s.settle = 0;
      refine();
    }, SETTLE_MS);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [view.x, view.y, view.w, view.h, size.width, size.height]);

  useEffect(() => {
    const s = state.current;
    return () => {
      if (s.frame !== 0) cancelAnimationFrame(s.frame);
      stopRefining();
      if (s.settle !== 0) clearTimeout(s.settle);
    };
  }, []);

  return <canvas ref={canvas} className="ws-canvas-layer ws-canvas-rest" aria-hidden="true" />;
});
