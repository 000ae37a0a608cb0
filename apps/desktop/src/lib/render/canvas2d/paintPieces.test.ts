import { createElement } from 'react';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Entity, Page } from '@/app/types';
import { sceneOf } from '@/lib/scene/pageScene';
import { samplePage } from '@/test/samplePage';
import { SheetLayers } from '../sheet';
import type { Matrix } from './describe';
import { ScenePainter, TILE_ENTITIES } from './scenePainter';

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

function recorder(width: number, height: number) {
  const log: unknown[] = [];
  const ctx = new Proxy({ canvas: { width, height } } as Record<string | symbol, unknown>, {
    get(target, key) {
      if (key in target) return target[key];
      return (...args: unknown[]) => {
        log.push([key, ...args.map(partsOf)]);
        return key === 'measureText' ? { width: 10 } : undefined;
      };
    },
    set(_target, key, value) {
      log.push(['=', key, value]);
      return true;
    },
  });
  return { ctx: ctx as unknown as CanvasRenderingContext2D, log };
}

/** A page whose plan layer is large enough to be kept in many tiles. */
function largePage(): Page {
  const base = samplePage();
  const lines: Entity[] = [];
  for (let i = 0; i < 6 * TILE_ENTITIES; i++)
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
  beforeAll(() => {
    vi.stubGlobal('Path2D', RecordedPath);
    vi.stubGlobal('DOMMatrix', RecordedMatrix);
  });
  afterAll(() => vi.unstubAllGlobals());

  it.each<[string, Matrix]>([
    ['the whole sheet', [2, 0, 0, 2, 100, 80]],
    ['a part of it, enlarged', [12, 0, 0, 12, -1500, -900]],
  ])('makes the same calls as painting it at once: %s', (_name, m) => {
    const page = largePage();
    const painter = new ScenePainter();
    painter.update(createElement(SheetLayers, { page }), [sceneOf(page)]);
    const once = recorder(1800, 1200);
    painter.paint(once.ctx, m);
    const pieces = recorder(1800, 1200);
    let count = 0;
    const it = painter.paintPieces(pieces.ctx, m);
    while (!it.next().done) count++;
    expect(count).toBeGreaterThan(6);
    expect(once.log.length).toBeGreaterThan(100);
    expect(pieces.log).toEqual(once.log);
  });

  it('given up half way, leaves the context as it found it', () => {
    const page = largePage();
    const painter = new ScenePainter();
    painter.update(createElement(SheetLayers, { page }), [sceneOf(page)]);
    const r = recorder(1800, 1200);
    const it = painter.paintPieces(r.ctx, [2, 0, 0, 2, 100, 80]);
    for (let i = 0; i < 4; i++) it.next();
    it.return();
    const saves = r.log.filter((c) => (c as unknown[])[0] === 'save').length;
    const restores = r.log.filter((c) => (c as unknown[])[0] === 'restore').length;
    expect(restores).toBe(saves);
  });
});
