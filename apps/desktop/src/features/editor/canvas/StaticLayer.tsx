// The page at rest, painted on a canvas from the page's draw operations. The bitmap covers
// the view and a margin around it; while the view moves it is shifted and scaled by a CSS transform
// and painted anew once the view rests, a piece in each frame, so a new gesture is not held up. A
// large page is painted whole in slices as well. An edit paints again only the parts of the sheet it
// touched.
// Without a canvas (the unit tests' document) nothing is painted.

import { memo, useEffect, useLayoutEffect, useRef } from 'react';
import type { Page, Rect } from '@/app/types';
import { sheetOps, type AssetMap, type Matrix } from '@/lib/render';
import { ScenePainter, type Damage } from '@/lib/render/canvas2d/scenePainter';
import { sceneOf, type PageScene } from '@/lib/scene/pageScene';
import { markOpenStage } from '@/lib/openStages';

/** The margin painted around the view on each side, as a share of its width and height. */
export const OVERSCAN = 0.25;
/** How long the view must rest before the moved bitmap is painted anew (ms). */
export const SETTLE_MS = 120;
/** The bitmap painted anew after a move is painted over several frames, this long in each (ms), so
 *  that a gesture that starts again is not held up. */
export const SLICE_MS = 8;
/** A large drawing painted whole takes this long in each turn of the event loop (ms); between two
 *  such turns a frame is shown, so input is answered and shown while it paints. */
export const WHOLE_SLICE_MS = 30;
/** From this many entities on a page it is painted whole in slices. */
export const LARGE_PAGE = 20_000;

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
    /** The frame awaited before the next turn of a painting in turns of the event loop. */
    refiningFrame: 0,
    /** Whether the painting in pieces goes on in animation frames (else in turns of the event loop). */
    byFrame: true,
    pieces: null as Generator<void, void, void> | null,
    /** The page holds enough entities to be painted whole in slices. */
    large: false,
    spare: null as HTMLCanvasElement | null,
    /** Counts the drawings taken in: a painting in pieces of an older one is given up. */
    drawing: 0,
    hidden: undefined as ReadonlySet<string> | undefined,
    /** The scene of the page shown. */
    scene: null as PageScene | null,
    /** The drawing last given, until the painter has taken it in. */
    takeIn: null as (() => void) | null,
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
    s.takeIn?.();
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
    if (whole && s.large) {
      // A large drawing is painted in slices that leave the window answering in between.
      s.damage = [];
      inPieces(want, w, h, WHOLE_SLICE_MS, false);
      return;
    }
    if (whole) stopRefining();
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
      markOpenStage('painted');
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
    if (s.refining !== 0) {
      if (s.byFrame) cancelAnimationFrame(s.refining);
      else clearTimeout(s.refining);
    }
    if (s.refiningFrame !== 0) cancelAnimationFrame(s.refiningFrame);
    s.refining = 0;
    s.refiningFrame = 0;
    s.pieces?.return();
    s.pieces = null;
  };

  /**
   * Paints the view `want` anew a piece at a time into a bitmap of its own, shown once it is whole
   * (the same pixels as painted at once): `sliceMs` in each animation frame, or in each turn of the
   * event loop. Until then the old bitmap stays and the canvas says it is busy; a move or an edit in
   * the meantime gives that painting up.
   */
  const inPieces = (want: Painted, w: number, h: number, sliceMs: number, byFrame: boolean) => {
    const s = state.current;
    const el = canvas.current;
    if (!el || !s.painter) return;
    stopRefining();
    const spare = (s.spare ??= document.createElement('canvas'));
    if (spare.width !== w || spare.height !== h) {
      spare.width = w;
      spare.height = h;
    }
    const ctx = spare.getContext('2d');
    if (!ctx) return;
    const drawing = s.drawing;
    const p = s.painted;
    const pieces = (s.pieces = s.painter.paintPieces(ctx, bitmapMatrix(want)));
    s.byFrame = byFrame;
    el.setAttribute('aria-busy', 'true');
    let busy = 0;
    // A turn right after a frame: a chain of turns alone could hold frames back for as long as the
    // painting lasts. The turn is a timer's, so the frame is shown before the next slice.
    const later = (fn: () => void) => {
      if (byFrame) return requestAnimationFrame(fn);
      s.refiningFrame = requestAnimationFrame(() => {
        s.refiningFrame = 0;
        s.refining = window.setTimeout(fn, 0);
      });
      return 0;
    };
    const slice = () => {
      s.refining = 0;
      if (s.wanted !== want || s.painted !== p || s.drawing !== drawing) {
        stopRefining();
        schedule();
        return;
      }
      const t0 = performance.now();
      let done = false;
      while (!done && performance.now() - t0 < sliceMs) done = pieces.next().done === true;
      busy += performance.now() - t0;
      if (!done) {
        s.refining = later(slice);
        return;
      }
      s.pieces = null;
      const t1 = performance.now();
      if (el.width !== w || el.height !== h) {
        el.width = w;
        el.height = h;
      }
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
      markOpenStage('painted');
      s.scene?.buildSoon();
      s.onPainted?.(busy + performance.now() - t1, true);
    };
    s.refining = later(slice);
  };

  // The view rests: the moved bitmap is painted anew for it, a piece in each frame, so a new gesture
  // is not held up. Whatever else is due is painted at once.
  const refine = () => {
    const s = state.current;
    s.takeIn?.();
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
    if (p.view === want.view) {
      stopRefining();
      return;
    }
    if (!shifted(el, p, want, w, h)) inPieces(want, w, h, SLICE_MS, true);
  };

  /**
   * A view moved by whole device pixels at the same zoom: the bitmap is moved by as much and only the
   * strips it uncovers are painted, in the plan's order as always, so the sharp picture is back at once
   * and is the one a whole painting gives. Answers false where that does not hold.
   */
  const shifted = (el: HTMLCanvasElement, p: Painted, want: Painted, w: number, h: number): boolean => {
    const s = state.current;
    if (p.view.w !== want.view.w || p.view.h !== want.view.h || !s.painter) return false;
    const k = (want.dpr * want.width) / want.view.w;
    const dx = (p.view.x - want.view.x) * k;
    const dy = (p.view.y - want.view.y) * k;
    const rx = Math.round(dx);
    const ry = Math.round(dy);
    if (
      Math.abs(dx - rx) > 1e-3 ||
      Math.abs(dy - ry) > 1e-3 ||
      Math.abs(rx) >= w / 2 ||
      Math.abs(ry) >= h / 2
    )
      return false;
    const ctx = el.getContext('2d');
    const spare = (s.spare ??= document.createElement('canvas'));
    if (spare.width !== w || spare.height !== h) {
      spare.width = w;
      spare.height = h;
    }
    const keep = spare.getContext('2d');
    if (!ctx || !keep) return false;
    stopRefining();
    const t0 = performance.now();
    keep.setTransform(1, 0, 0, 1, 0, 0);
    keep.clearRect(0, 0, w, h);
    keep.drawImage(el, 0, 0);
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, w, h);
    ctx.drawImage(spare, rx, ry);
    ctx.restore();
    // The uncovered strips, in device pixels, then on the sheet.
    const strips: Rect[] = [];
    if (rx > 0) strips.push({ x: 0, y: 0, w: rx, h });
    if (rx < 0) strips.push({ x: w + rx, y: 0, w: -rx, h });
    if (ry > 0) strips.push({ x: 0, y: 0, w, h: ry });
    if (ry < 0) strips.push({ x: 0, y: h + ry, w, h: -ry });
    const m = bitmapMatrix(want);
    const sheet = strips.map((r) => ({
      x: (r.x - m[4]) / m[0],
      y: (r.y - m[5]) / m[3],
      w: r.w / m[0],
      h: r.h / m[3],
    }));
    if (sheet.length > 0) s.painter.paint(ctx, m, sheet);
    s.painted = want;
    el.style.transform = '';
    markPictures(el, s.painter);
    s.onPainted?.(performance.now() - t0, true);
    return true;
  };

  // The drawing: taken in whenever what it shows changed.
  useLayoutEffect(() => {
    // Where nothing can be painted, nobody waits for a painting.
    if (!canPaint()) return markOpenStage('painted');
    const s = state.current;
    s.drawing += 1;
    if (!s.painter)
      s.painter = new ScenePainter(() => {
        s.damage = 'all';
        schedule();
      });
    const hidden = sameIds(s.hidden, hiddenIds) ? s.hidden : hiddenIds;
    s.hidden = hidden;
    s.large = page.layers.reduce((n, l) => n + l.entities.length, 0) >= LARGE_PAGE;
    const scenes = [sceneOf(page)];
    s.scene = scenes[0];
    if (trace) scenes.push(sceneOf(trace.page));
    const painter = s.painter;
    s.takeIn = () => {
      s.takeIn = null;
      const damage = painter.update(sheetOps(page, { assets, hiddenIds: hidden, trace }), scenes);
      markOpenStage('ops');
      if (damage === 'all' || s.damage === 'all') s.damage = 'all';
      else s.damage.push(...damage);
    };
    // A large page's drawing is taken in with its painting, in a turn of its own: together with the
    // rest of a first mount it held the window for longer than a frame may take.
    if (!s.large) s.takeIn();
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
