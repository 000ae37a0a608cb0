import { describe, expect, it, vi } from 'vitest';
import { produce } from 'immer';
import type { Entity, Page, Rect } from '@/app/types';
import { entityBounds, rectsIntersect } from '@/lib/geometry';
import { SpatialIndex } from '@/lib/geometry/spatialIndex';
import { line, page } from '@/test/fixtures';
import { CHANGE_LOG_LENGTH, PageScene, diffEntities, openLayers } from './pageScene';

/** A small deterministic random source, so a failing case can be run again. */
function random(seed: number) {
  let s = seed;
  return () => (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648;
}

function seg(id: string, x: number, y: number, dx: number, dy: number): Entity {
  return {
    ...line(id),
    points: [
      { x, y },
      { x: x + dx, y: y + dy },
    ],
  };
}

function scatter(n: number, seed: number, prefix = 'e'): Entity[] {
  const r = random(seed);
  const out: Entity[] = [];
  for (let i = 0; i < n; i++) {
    // Mostly short segments, a few that cross the whole plan.
    const long = i % 50 === 0;
    out.push(seg(`${prefix}${i}`, r() * 1e5, r() * 1e5, (r() - 0.5) * (long ? 2e5 : 2e3), (r() - 0.5) * 2e3));
  }
  return out;
}

function twoLayers(a: Entity[], b: Entity[], locked = false): Page {
  return {
    ...page('p1'),
    layers: [
      { id: 'A', name: 'A', visible: true, locked: false, entities: a },
      { id: 'B', name: 'B', visible: true, locked, entities: b },
    ],
  };
}

const ids = (es: readonly Entity[]) => es.map((e) => e.id).sort();
const brute = (p: Page, r: Rect) =>
  ids(
    p.layers
      .filter((l) => l.visible)
      .flatMap((l) => l.entities.filter((e) => rectsIntersect(entityBounds(e), r))),
  );

describe('spatial index', () => {
  it('answers every query as a scan of all bounds does, through inserts and removals', () => {
    const items = scatter(2000, 7);
    const ix = SpatialIndex.fitting<Entity>({ x: 0, y: 0, w: 1e5, h: 1e5 }, items.length);
    for (const e of items) ix.insert(e, entityBounds(e));
    for (const e of items.slice(0, 700)) ix.remove(e);
    const kept = items.slice(700);
    const r = random(3);
    for (let q = 0; q < 60; q++) {
      const box = { x: r() * 1e5, y: r() * 1e5, w: r() * (q % 10 === 0 ? 1e5 : 3e3), h: r() * 3e3 };
      const want = ids(kept.filter((e) => rectsIntersect(entityBounds(e), box)));
      expect(ids(ix.query(box))).toEqual(want);
    }
    expect(ix.size).toBe(kept.length);
  });

  it('keeps items with bounds it cannot grid and finds them where their bounds meet', () => {
    const ix = new SpatialIndex<string>(10);
    ix.insert('huge', { x: -1e300, y: 0, w: 2e300, h: 1 });
    ix.insert('nan', { x: NaN, y: 0, w: 1, h: 1 });
    ix.insert('small', { x: 5, y: 5, w: 1, h: 1 });
    expect(ix.query({ x: 0, y: 0, w: 10, h: 10 }).sort()).toEqual(['huge', 'small']);
    ix.remove('huge');
    expect(ix.query({ x: 0, y: 0, w: 10, h: 10 })).toEqual(['small']);
  });
});

describe('page scene', () => {
  it.each([
    [1000, true],
    [30000, false],
  ])(
    'of %i entities answers lookups at once: %s, until its lookup is built while idle',
    async (n, atOnce) => {
      vi.useFakeTimers();
      try {
        const scene = new PageScene(twoLayers(scatter(n, 1, 'a'), []));
        expect(scene.ready()).toBe(atOnce);
        await vi.runAllTimersAsync();
        expect(scene.ready()).toBe(true);
        expect(scene.query({ x: -1e9, y: -1e9, w: 2e9, h: 2e9 })).toHaveLength(n);
      } finally {
        vi.useRealTimers();
      }
    },
  );

  it('indexes a large page anew while idle after most of it moved, and finds it where it moved to', async () => {
    vi.useFakeTimers();
    try {
      const before = twoLayers(scatter(30000, 3, 'a'), []);
      const scene = new PageScene(before);
      scene.query({ x: 0, y: 0, w: 1, h: 1 });
      const moved = produce(before, (d) => {
        for (const e of d.layers[0].entities) if (e.type === 'line') for (const p of e.points) p.x += 1e6;
      });
      scene.update(moved);
      expect(scene.ready()).toBe(false);
      await vi.runAllTimersAsync();
      expect(scene.ready()).toBe(true);
      expect(scene.query({ x: -1e9, y: -1e9, w: 1e9 + 5e5, h: 2e9 })).toHaveLength(0);
      expect(scene.query({ x: 5e5, y: -1e9, w: 1e9, h: 2e9 })).toHaveLength(30000);
    } finally {
      vi.useRealTimers();
    }
  });

  it('an edit of a few entities changes only their layer, and records exactly what it changed', () => {
    const p0 = twoLayers(scatter(500, 1, 'a'), scatter(500, 2, 'b'));
    const scene = new PageScene(p0);
    scene.query({ x: 0, y: 0, w: 1, h: 1 });
    const [la, lb] = scene.layers;
    const p1 = produce(p0, (d) => {
      for (const i of [3, 200, 499]) d.layers[1].entities[i] = seg(`b${i}`, 10, 10, 5, 5);
      d.layers[1].entities.splice(10, 1);
    });
    scene.update(p1);
    expect(scene.layers[0]).toBe(la);
    expect(la.version).toBe(0);
    expect(scene.layers[1]).toBe(lb);
    expect(lb.version).toBe(1);
    const [change] = lb.changesSince(0)!;
    expect(ids(change.removed)).toEqual(ids([3, 10, 200, 499].map((i) => p0.layers[1].entities[i])));
    expect(ids(change.added)).toEqual(['b200', 'b3', 'b499']);
    for (const box of [
      { x: 0, y: 0, w: 100, h: 100 },
      { x: 2e4, y: 3e4, w: 4e4, h: 1e4 },
    ])
      expect(ids(scene.query(box))).toEqual(brute(p1, box));
  });

  it.each([
    ['left to finish while idle', 'idle'],
    ['asked before it is done', 'early'],
    ['given a newer page half way', 'edited'],
  ] as const)('answers as a scan does when its index is built in slices: %s', async (_name, how) => {
    // The clock stays real, so the slices end after their time as in the page.
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    try {
      const p0 = twoLayers(scatter(20000, 5, 'a'), scatter(20000, 6, 'b'));
      const scene = new PageScene(p0);
      scene.buildSoon();
      let p = p0;
      if (how === 'idle') await vi.runAllTimersAsync();
      if (how === 'edited') {
        await vi.advanceTimersToNextTimerAsync();
        p = produce(p0, (d) => void d.layers[0].entities.splice(0, 15000));
        scene.update(p);
        await vi.runAllTimersAsync();
      }
      for (const box of [
        { x: 0, y: 0, w: 3e4, h: 3e4 },
        { x: 5e4, y: 1e4, w: 5e4, h: 8e4 },
      ])
        expect(ids(scene.query(box))).toEqual(brute(p, box));
    } finally {
      vi.useRealTimers();
    }
  });

  it('follows layers added, removed and reordered, and forgets changes older than its log', () => {
    const p0 = twoLayers(scatter(50, 1, 'a'), scatter(50, 2, 'b'));
    const scene = new PageScene(p0);
    const box = { x: 0, y: 0, w: 1e5, h: 1e5 };
    scene.query(box);
    const c = { id: 'C', name: 'C', visible: true, locked: false, entities: scatter(20, 3, 'c') };
    const p1 = { ...p0, layers: [c, p0.layers[1]] };
    scene.update(p1);
    expect(scene.layers.map((s) => s.id)).toEqual(['C', 'B']);
    expect(ids(scene.query(box))).toEqual(brute(p1, box));
    let p = p1;
    const b = scene.layers[1];
    for (let i = 0; i <= CHANGE_LOG_LENGTH; i++) {
      p = produce(p, (d) => void d.layers[1].entities.push(seg(`n${i}`, i, i, 1, 1)));
      scene.update(p);
    }
    expect(b.changesSince(b.version - 2)).toHaveLength(2);
    expect(b.changesSince(0)).toBeNull();
    expect(ids(scene.query(box))).toEqual(brute(p, box));
  });

  it('picks the topmost hit entity of the open layers', () => {
    const under = seg('under', 0, 0, 100, 0);
    const over = seg('over', 0, 0, 100, 0);
    const locked = seg('locked', 0, 0, 100, 0);
    const p = twoLayers([under, over], [locked], true);
    const scene = new PageScene(p);
    expect(scene.at({ x: 50, y: 1 }, 2)?.id).toBe('locked');
    expect(scene.at({ x: 50, y: 1 }, 2, openLayers)?.id).toBe('over');
    expect(scene.at({ x: 50, y: 10 }, 2, openLayers)).toBeNull();
  });

  it('diffs lists by identity, with moved records counted as removed and added', () => {
    const [a, b, c, d] = scatter(4, 9);
    expect(diffEntities([a, b, c], [a, b, c])).toEqual({ removed: [], added: [] });
    expect(diffEntities([a, b, c], [a, c])).toEqual({ removed: [b], added: [] });
    expect(diffEntities([a, b, c], [c, a, b, d])).toEqual({ removed: [], added: [d] });
    expect(diffEntities([a, b, c], [b, a, c])).toEqual({ removed: [a, b], added: [b, a] });
  });
});
