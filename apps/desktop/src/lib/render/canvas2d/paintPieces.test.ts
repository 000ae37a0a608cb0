import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Entity, Page } from '@/app/types';
import { sceneOf } from '@/lib/scene/pageScene';
import { samplePage } from '@/test/samplePage';
import { sheetOps, type Matrix } from '..';
import { ScenePainter, PIECE_ENTITIES } from './scenePainter';

// The test document has no Canvas 2D: paths are kept as what they were made of, and a context
// records every call and setting, in order, so two paintings can be compared step by step.

const partsOf = (a: unknown) => (a !== null && typeof a === 'object' && 'parts' in a ? a.parts : a);

class RecordedPath {
  constructor(d?: string) {
    const parts: unknown[] = d === undefined ? [] : [d];
    return new Proxy(
      { parts },
      {
        get: (t, key) =>
          key === 'parts' ? t.parts : (...args: unknown[]) => void t.parts.push([key, ...args.map(partsOf)]),
      },
    );
  }
}

class RecordedMatrix {
  constructor(readonly values: number[]) {}
}

/** Where the contexts record; bitmaps of the painter's own (for groups seen through) too. */
let log: unknown[] = [];

function recorder(canvas: { width: number; height: number }, tag: string) {
  const ctx = new Proxy({ canvas } as Record<string | symbol, unknown>, {
    get(target, key) {
      if (key in target) return target[key];
      return (...args: unknown[]) => {
        log.push([tag, key, ...args.map((a) => (a === canvas ? tag : partsOf(a)))]);
        return key === 'measureText' ? { width: 10 } : undefined;
      };
    },
    set(_target, key, value) {
      log.push([tag, '=', key, value]);
      return true;
    },
  });
  return ctx as unknown as CanvasRenderingContext2D;
}

/** The calls a painting makes, in order. */
function recorded(paint: (ctx: CanvasRenderingContext2D) => void): unknown[] {
  log = [];
  paint(recorder({ width: 1800, height: 1200 }, 'shown'));
  return log;
}

/** Paths and contexts that record, for the tests of a describe block; the painter's own bitmaps too. */
function useRecordingCanvas(): void {
  beforeAll(() => {
    vi.stubGlobal('Path2D', RecordedPath);
    vi.stubGlobal('DOMMatrix', RecordedMatrix);
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (
      this: HTMLCanvasElement,
    ) {
      return recorder(this, 'own');
    } as unknown as typeof HTMLCanvasElement.prototype.getContext);
  });
  afterAll(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });
}

/** A page whose plan layer is large enough to be kept in many tiles. */
function largePage(): Page {
  const base = samplePage();
  const lines: Entity[] = [];
  for (let i = 0; i < 6 * PIECE_ENTITIES; i++)
    lines.push({
      type: 'line',
      id: `l${i}`,
      points: [
        { x: (i % 60) * 500, y: Math.floor(i / 60) * 500 },
        { x: (i % 60) * 500 + 400, y: Math.floor(i / 60) * 500 + 300 },
      ],
      closed: false,
      stroke: i % 3 === 0 ? '#1f2937' : '#b91c1c',
      width: 0.35,
    });
  return {
    ...base,
    layers: [...base.layers, { id: 'l-many', name: 'Viele', visible: true, locked: false, entities: lines }],
  };
}

describe('painting the sheet in pieces', () => {
  useRecordingCanvas();

  function painterOf(traced: boolean): ScenePainter {
    const page = largePage();
    // Another floor underneath, seen through: painted on a bitmap of its own and laid on.
    const trace = traced ? { page: { ...largePage(), id: 'below' }, opacity: 0.35 } : undefined;
    const painter = new ScenePainter();
    const scenes = trace ? [sceneOf(page), sceneOf(trace.page)] : [sceneOf(page)];
    painter.update(sheetOps(page, { trace }), scenes);
    return painter;
  }

  it.each<[string, Matrix, boolean]>([
    ['the whole sheet', [2, 0, 0, 2, 100, 80], false],
    ['a part of it, enlarged', [12, 0, 0, 12, -1500, -900], false],
    ['over a page traced underneath', [2, 0, 0, 2, 100, 80], true],
  ])('makes the same calls as painting it at once: %s', (_name, m, traced) => {
    const painter = painterOf(traced);
    // What is made once and kept (signs' bitmaps) is made before the two are compared.
    recorded((ctx) => painter.paint(ctx, m));
    const once = recorded((ctx) => painter.paint(ctx, m));
    let count = 0;
    const pieces = recorded((ctx) => {
      const it = painter.paintPieces(ctx, m);
      while (!it.next().done) count++;
    });
    expect(count).toBeGreaterThan(traced ? 12 : 6);
    expect(once.length).toBeGreaterThan(100);
    if (traced) expect(once.some((c) => (c as unknown[])[0] === 'own')).toBe(true);
    expect(pieces).toEqual(once);
  });

  it.each([false, true])('given up half way, leaves the context as it found it (traced: %s)', (traced) => {
    const painter = painterOf(traced);
    const calls = recorded((ctx) => {
      const it = painter.paintPieces(ctx, [2, 0, 0, 2, 100, 80]);
      for (let i = 0; i < 10; i++) it.next();
      it.return();
    });
    const count = (what: string) =>
      calls.filter((c) => (c as unknown[])[0] === 'shown' && (c as unknown[])[1] === what).length;
    expect(count('save')).toBeGreaterThan(0);
    expect(count('restore')).toBe(count('save'));
  });
});

describe('an edit in place', () => {
  useRecordingCanvas();

  const many = (p: Page) => p.layers.findIndex((l) => l.id === 'l-many');
  /** The page with the entity at `at` of its large layer replaced by what `change` makes of it. */
  const changed = (p: Page, at: number, change: (e: Entity) => Entity): Page => {
    const li = many(p);
    const entities = [...p.layers[li].entities];
    entities[at] = change(entities[at]);
    return { ...p, layers: p.layers.map((l, i) => (i === li ? { ...l, entities } : l)) };
  };
  const moved = (e: Entity): Entity =>
    e.type === 'line' ? { ...e, points: e.points.map((q) => ({ x: q.x + 250, y: q.y })) } : e;
  const redrawn = (e: Entity): Entity => (e.type === 'line' ? { ...e, stroke: '#15803d' } : e);
  const filled = (e: Entity): Entity => (e.type === 'line' ? { ...e, closed: true, fill: '#fde68a' } : e);
  const m: Matrix = [2, 0, 0, 2, 100, 80];

  it.each<[string, ((p: Page, first: Page) => Page)[]]>([
    ['one line moved', [(p) => changed(p, 700, moved)]],
    [
      'two lines of one piece moved, one after the other',
      [(p) => changed(p, 3, moved), (p) => changed(p, 4, moved)],
    ],
    ['a line moved and the move undone', [(p) => changed(p, 700, moved), (_p, first) => first]],
    ['a line given another pen', [(p) => changed(p, 10, redrawn)]],
    ['a line filled, so it no longer merges', [(p) => changed(p, 10, filled)]],
  ])('paints what a painter made anew paints: %s', (_name, steps) => {
    const first = largePage();
    const painter = new ScenePainter();
    painter.update(sheetOps(first), [sceneOf(first)]);
    recorded((ctx) => painter.paint(ctx, m));
    let page = first;
    for (const step of steps) {
      page = step(page, first);
      const damage = painter.update(sheetOps(page), [sceneOf(page)]);
      expect(damage).not.toBe('all');
      recorded((ctx) => painter.paint(ctx, m, damage as never));
    }
    const fresh = new ScenePainter();
    fresh.update(sheetOps(page), [sceneOf({ ...page, id: `${page.id}-fresh` })]);
    recorded((ctx) => fresh.paint(ctx, m));
    expect(recorded((ctx) => painter.paint(ctx, m))).toEqual(recorded((ctx) => fresh.paint(ctx, m)));
  });
});

describe("the plan's pictures coming in", () => {
  useRecordingCanvas();

  it.each([
    // The sample's underlay, 2 m square at (21 m, 0.5 m), at 1:100.
    ['a page showing one draws it anew where it lies', true, [{ x: 220, y: 15, w: 20, h: 20 }]],
    ['a page showing none leaves its drawing', false, []],
  ])('%s', (_name, showsPicture, damage) => {
    const full = largePage();
    const page: Page = showsPicture
      ? full
      : {
          ...full,
          layers: full.layers.map((l) => ({
            ...l,
            entities: l.entities.filter((e) => e.type !== 'underlay'),
          })),
        };
    const painter = new ScenePainter();
    const scenes = [sceneOf(page)];
    painter.update(sheetOps(page, { assets: { missing: { mime: 'image/png', data: '' } } }), scenes);
    recorded((ctx) => painter.paint(ctx, [2, 0, 0, 2, 100, 80]));
    expect(
      painter.update(sheetOps(page, { assets: { missing: { mime: 'image/png', data: 'QUJD' } } }), scenes),
    ).toEqual(damage);
  });
});
