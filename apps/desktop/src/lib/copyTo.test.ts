import { describe, expect, it } from 'vitest';
import { line } from '@/test/fixtures';
import { layer, pageWith, rect } from '@/test/storeFixtures';
import type { Entity, Page } from '@/app/types';
import {
  contentBounds,
  niceScale,
  pageFromRegion,
  ROUTE_CARD_TEMPLATE,
  routeCardPages,
  routeCardTabOffset,
  sourceRegion,
  type NewPageSpec,
} from './copyTo';

let n = 0;
const makeId = () => `n${++n}`;

function spec(over: Partial<NewPageSpec> = {}): NewPageSpec {
  return {
    name: 'Neu',
    planType: 'escape-rescue',
    format: 'A4',
    orientation: 'landscape',
    ratio: null,
    template: ROUTE_CARD_TEMPLATE,
    title: 'T',
    values: { group: '12' },
    ...over,
  };
}

describe('niceScale', () => {
  it.each([
    [97, 100],
    [100.0000000001, 100],
    [101, 125],
    [12345, 13000],
    [0.5, 10],
  ])('%s → %s', (need, scale) => {
    expect(niceScale(need)).toBe(scale);
  });
});

describe('pageFromRegion', () => {
  const region = { x: 0, y: 0, w: 40000, h: 20000 };

  it('picks the fitting scale over the usable space', () => {
    const p = pageFromRegion(pageWith('p1', [layer('a', 'A')]), region, spec(), makeId);
    expect(p.setup.scale.ratio).toBe(200);
    expect(p.titleBlock.rect).toEqual({ x: 10, y: 175, w: 277, h: 25 });
    expect(p.titleBlock.fields.map((f) => [f.key, f.value])).toEqual([
      ['group', '12'],
      ['detectors', ''],
      ['detectorType', ''],
      ['room', ''],
      ['floor', ''],
      ['object', ''],
    ]);
    expect(p.view).toEqual({ x: 0, y: 0, w: 297, h: 210 });
    expect(p.sheetTab).toBeNull();
    expect(p.guides).toBeUndefined();
  });

  it('keeps a chosen scale and centres the region', () => {
    const src = pageWith('p1', [layer('a', 'A', [line('e1', 0)])]);
    const p = pageFromRegion(src, { x: 0, y: -10, w: 1000, h: 20 }, spec({ ratio: 50 }), makeId);
    expect(p.setup.scale.ratio).toBe(50);
    const copy = p.layers[0].entities[0] as Extract<Entity, { type: 'line' }>;
    expect(copy.id).not.toBe('e1');
    expect(copy.points[0].x).toBeCloseTo((277 * 50 - 1000) / 2);
    expect(copy.points[0].y).toBeCloseTo((163 * 50 - 20) / 2 + 10);
  });

  it('copies into the first layer of the name and leaves hidden layers empty', () => {
    const src = pageWith('p1', [
      layer('a', 'Grundriss', [line('e1')]),
      layer('b', 'Grundriss', [line('e2')]),
      layer('h', 'Hidden', [line('e3')], { visible: false, locked: true }),
      layer('c', 'Weit', [line('far', 100000)]),
    ]);
    const p = pageFromRegion(src, { x: 0, y: -1, w: 1000, h: 2 }, spec(), makeId);
    expect(p.layers.map((l) => [l.name, l.entities.length, l.visible, l.locked])).toEqual([
      ['Grundriss', 2, true, false],
      ['Grundriss', 0, true, false],
      ['Hidden', 0, true, false],
      ['Weit', 0, true, false],
    ]);
  });

  it('falls back to a 1 × 1 block inside the corner when the template does not fit', () => {
    const p = pageFromRegion(
      pageWith('p1', []),
      region,
      spec({
        format: 'A4',
        orientation: 'portrait',
        template: {
          ...ROUTE_CARD_TEMPLATE,
          titleBlock: { ...ROUTE_CARD_TEMPLATE.titleBlock, logoWidth: 400 },
        },
      }),
      makeId,
    );
    expect(p.titleBlock.rect).toEqual({ x: 199, y: 286, w: 1, h: 1 });
    expect(p.titleBlock.fields).toEqual([]);
  });
});

describe('route cards', () => {
  it.each([
    ['1', 15],
    ['8', 169],
    ['9', 15],
    ['12', 81],
    ['12a', 81],
    ['abc', 15],
    ['0', 15],
  ])('group %j gets tab offset %s', (g, offset) => {
    expect(routeCardTabOffset(g)).toBe(offset);
  });

  it('makes a front and a back page with the red tab', () => {
    const src = pageWith('p1', [layer('a', 'A', [line('e1')])]);
    const card = {
      group: '12',
      detectors: '1–4',
      detectorType: 'Rauchmelder',
      room: 'Lager',
      floor: 'EG',
      object: 'Schule',
    };
    const [front, back] = routeCardPages(
      src,
      contentBounds(src)!,
      { x: 0, y: 0, w: 8000, h: 5000 },
      card,
      makeId,
    );
    expect(front.name).toBe('Laufkarte MG 12 – Vorderseite');
    expect(back.titleBlock.title.value).toBe('Feuerwehr-Laufkarte – Rückseite');
    expect(front.sheetTab).toEqual({ text: 'MG 12', edge: 'right', offset: 81, color: '#dc2626' });
    expect(front).toMatchObject({
      planType: 'fire-brigade',
      setup: { format: 'A4', orientation: 'landscape' },
    });
    expect(back.titleBlock.fields.find((f) => f.key === 'room')?.value).toBe('Lager');
  });
});

describe('sourceRegion', () => {
  const withView = (p: Page, view: Page['view']): Page => ({ ...p, view });

  it('grows the selection bounds by 3 % of the longer side', () => {
    const src = pageWith('p1', [layer('a', 'A', [line('e1')])]);
    expect(sourceRegion(src, ['e1'])).toEqual({
      rect: { x: -30, y: -30, w: 1060, h: 60 },
      origin: 'selection',
    });
  });

  it('uses the overlap of view and content, else the whole view', () => {
    const src = withView(pageWith('p1', [layer('a', 'A', [rect('r', -500, 0, 1500, 500)])]), {
      x: 10,
      y: 10,
      w: 100,
      h: 50,
    });
    expect(sourceRegion(src, []).rect).toEqual({ x: -30, y: -30, w: 1060, h: 560 });
    // A flat line overlaps the view with no height: the whole view is taken.
    const flat = withView(pageWith('p1', [layer('a', 'A', [line('e1')])]), { x: 10, y: 10, w: 100, h: 50 });
    expect(sourceRegion(flat, []).rect).toEqual({ x: 0, y: 0, w: 10000, h: 5000 });
    const empty = withView(pageWith('p1', []), { x: 10, y: 10, w: 100, h: 50 });
    expect(sourceRegion(empty, [])).toEqual({ rect: { x: 0, y: 0, w: 10000, h: 5000 }, origin: 'view' });
  });
});
