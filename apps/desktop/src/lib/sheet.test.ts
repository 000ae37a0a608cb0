import { describe, expect, it, vi } from 'vitest';
import type { PageSetup, Rect } from '@/app/types';
import { page, planDoc } from '@/test/fixtures';
import shared from '../../../../modules/model/tests/data/page_setups.json';
import {
  constrainOrtho,
  drawingArea,
  fitView,
  newId,
  openedAsWholeSheet,
  pageToWorld,
  sheetSize,
  snapToGrid,
  worldToPage,
  zoomView,
} from './sheet';

const setup = (over: Partial<PageSetup> = {}): PageSetup => ({
  format: 'A3',
  orientation: 'landscape',
  margins: { top: 10, right: 10, bottom: 10, left: 10 },
  scale: { ratio: 100 },
  units: { length: 'm', angle: 'deg' },
  ...over,
});

describe('sheetSize', () => {
  it.each([
    ['A4', 'portrait', [210, 297]],
    ['A4', 'landscape', [297, 210]],
    ['A0', 'landscape', [1189, 841]],
    ['A1', 'portrait', [594, 841]],
    ['A2', 'portrait', [420, 594]],
  ] as const)('%s %s', (format, orientation, size) => {
    expect(sheetSize(format, orientation)).toEqual(size);
  });
});

describe('drawingArea', () => {
  it.each((shared.cases as { setup: PageSetup; drawable: Rect }[]).map((c) => [c.setup, c.drawable]))(
    'equals the host drawable rect for %j',
    (s, drawable) => {
      expect(drawingArea(s)).toEqual(drawable);
    },
  );
});

describe('world and sheet', () => {
  it.each([
    [
      { x: 0, y: 0 },
      { x: 10, y: 10 },
    ],
    [
      { x: 1000, y: 2500 },
      { x: 20, y: 35 },
    ],
    [
      { x: -500, y: 12.34 },
      { x: 5, y: 10.1234 },
    ],
  ])('world %j is sheet %j and back', (world, sheet) => {
    const s = setup();
    const page = worldToPage(world, s);
    expect(page.x).toBeCloseTo(sheet.x, 9);
    expect(page.y).toBeCloseTo(sheet.y, 9);
    const back = pageToWorld(page, s);
    expect(back.x).toBeCloseTo(world.x, 9);
    expect(back.y).toBeCloseTo(world.y, 9);
  });
});

describe('snapToGrid', () => {
  it.each([
    [{ x: 7.5, y: -7.5 }, 5, { x: 10, y: -5 }],
    [{ x: 2.4, y: 2.6 }, 1, { x: 2, y: 3 }],
    [{ x: 7.5, y: -7.5 }, 0, { x: 7.5, y: -7.5 }],
    [{ x: 7.5, y: -7.5 }, -5, { x: 7.5, y: -7.5 }],
  ])('%j at step %s → %j', (p, step, snapped) => {
    expect(snapToGrid(p, step)).toEqual(snapped);
  });

  it('a step of zero answers the point itself', () => {
    const p = { x: 1, y: 2 };
    expect(snapToGrid(p, 0)).toBe(p);
  });
});

describe('constrainOrtho', () => {
  it.each([
    [
      { x: 3, y: 3 },
      { x: 3, y: 0 },
    ],
    [
      { x: 2, y: 3 },
      { x: 0, y: 3 },
    ],
    [
      { x: -4, y: 1 },
      { x: -4, y: 0 },
    ],
  ])('from the origin to %j → %j', (p, out) => {
    expect(constrainOrtho({ x: 0, y: 0 }, p)).toEqual(out);
  });
});

describe('zoomView', () => {
  const view = { x: 0, y: 0, w: 400, h: 200 };

  it('keeps the anchor in place', () => {
    const z = zoomView(view, 2, { x: 100, y: 50 }, { min: 1, max: 10000 });
    expect(z).toEqual({ x: 50, y: 25, w: 200, h: 100 });
  });

  it('stops at the minimum width and scales the height by the clamped zoom', () => {
    const z = zoomView(view, 100, { x: 0, y: 0 }, { min: 50, max: 10000 });
    expect(z.w).toBe(50);
    expect(z.h).toBe(25);
  });

  it('stops at the maximum width when zooming out', () => {
    const z = zoomView(view, 0.01, { x: 200, y: 100 }, { min: 1, max: 800 });
    expect(z).toEqual({ x: -200, y: -100, w: 800, h: 400 });
  });
});

describe('fitView', () => {
  it.each([
    [{ x: 0, y: 0, w: 100, h: 50 }, 1, undefined, { x: -4, y: -29, w: 108, h: 108 }],
    [{ x: 0, y: 0, w: 100, h: 50 }, 2, 0, { x: 0, y: 0, w: 100, h: 50 }],
    [{ x: 10, y: 10, w: 100, h: 100 }, 2, 0, { x: -40, y: 10, w: 200, h: 100 }],
  ])('%j at aspect %s, padding %s', (target, aspect, padding, out) => {
    const v = fitView(target, aspect, padding);
    for (const k of ['x', 'y', 'w', 'h'] as const) expect(v[k]).toBeCloseTo(out[k], 9);
  });
});

describe('openedAsWholeSheet', () => {
  it('shows each sheet whole with a margin on every side, at the aspect the page had', () => {
    const portrait = { ...page('p2'), view: { x: 0, y: 0, w: 297, h: 420 } };
    portrait.setup = { ...portrait.setup, format: 'A3', orientation: 'portrait' };
    const doc = planDoc('EG', [page('p1'), portrait]);
    const opened = openedAsWholeSheet(doc);
    for (const [i, [w, h]] of [
      [420, 297],
      [297, 420],
    ].entries()) {
      const v = opened.pages[i].view;
      expect(v.x).toBeLessThan(-0.03 * w);
      expect(v.y).toBeLessThan(-0.03 * h);
      expect(v.x + v.w).toBeGreaterThan(1.03 * w);
      expect(v.y + v.h).toBeGreaterThan(1.03 * h);
      expect(v.w / v.h).toBeCloseTo(w / h, 9);
    }
    expect(doc.pages[0].view).toEqual({ x: 0, y: 0, w: 420, h: 297 });
  });
});

describe('newId', () => {
  it('is a lower-case version-4 UUID where the platform has one', () => {
    expect(newId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it('falls back to time and a random fraction', () => {
    const restore = Object.getOwnPropertyDescriptor(globalThis, 'crypto')!;
    Object.defineProperty(globalThis, 'crypto', { value: {}, configurable: true });
    vi.spyOn(Date, 'now').mockReturnValue(1700000000000);
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    try {
      expect(newId()).toBe('id-1700000000000-8');
    } finally {
      Object.defineProperty(globalThis, 'crypto', restore);
      vi.restoreAllMocks();
    }
  });
});
