import { describe, expect, it } from 'vitest';
import type { Entity } from '@/app/types';
import {
  columnLabel,
  fachParts,
  formatMeasure,
  isFach,
  niceLength,
  partPoints,
  readable,
  type Part,
} from './fach';
import { entityBounds, hitsEntity, segmentsOf } from './entityGeometry';
import { dimension, fireGrid, line, opening, pt, pts, scaleBar, stair } from './testing';

const texts = (parts: Part[]) => parts.flatMap((p) => (p.kind === 'text' ? [p.text] : []));
const polys = (parts: Part[]) => parts.filter((p) => p.kind === 'poly');

describe('part counts', () => {
  it.each([
    ['door', opening({ kind: 'door' }), 5],
    ['double door', opening({ kind: 'doubleDoor' }), 7],
    ['window', opening({ kind: 'window' }), 7],
    ['passage', opening({ kind: 'passage' }), 3],
    ['ramp', stair({ kind: 'ramp' }), 5],
    ['stair of 10 steps', stair({ steps: 10 }), 13],
    ['stair of 0 steps (no treads)', stair({ steps: 0 }), 4],
    ['stair of 1 step (no treads)', stair({ steps: 1 }), 4],
    ['stair of 2 steps', stair({ steps: 2 }), 5],
    ['stair whose start is its end', stair({ end: pt(0, 0) }), 0],
    ['scale bar of 0 divisions', scaleBar({ divisions: 0 }), 1 + 4],
    ['scale bar of 25 divisions', scaleBar({ divisions: 25 }), 20 + 4],
    ['fire grid 2 × 1', fireGrid(), 3 + 2 + 4 + 2],
    ['dimension of one point', dimension(pts(0, 0)), 0],
    ['angle dimension of two points', dimension(pts(0, 0, 1, 0), { kind: 'angle' }), 0],
    ['a plain line', line(pts(0, 0, 1, 1)), 0],
  ] as [string, Entity, number][])('%s: %i parts', (_name, e, n) => {
    expect(fachParts(e)).toHaveLength(n);
    expect(isFach(e)).toBe(e.type !== 'line');
  });

  it('a stair of 2 steps has its one tread in the middle of the run', () => {
    const tread = fachParts(stair({ steps: 2, end: pt(3000, 0) }))[1];
    expect(tread).toMatchObject({ points: [pt(1500, -600), pt(1500, 600)] });
  });

  // A crafted plan may carry the largest unsigned 32-bit count; the loops run over the clamped count.
  it.each([
    ['stair steps', stair({ steps: 4294967295 }), 60 + 3],
    ['fire-grid columns', fireGrid({ cols: 4294967295 }), 53 + 2 + 52 * 2 + 2],
    ['fire-grid rows', fireGrid({ rows: 4294967295 }), 3 + 100 + 4 + 99 * 2],
    ['scale-bar divisions', scaleBar({ divisions: 4294967295 }), 20 + 4],
  ] as [string, Entity, number][])(
    '%s of 4,294,967,295 decompose into the clamped number of parts',
    (_n, e, n) => {
      expect(fachParts(e)).toHaveLength(n);
      expect(segmentsOf(e).length).toBeGreaterThan(0);
      expect(hitsEntity(e, pt(-1e6, -1e6), 1)).toBe(false);
      expect(Number.isFinite(entityBounds(e).w)).toBe(true);
    },
  );
});

describe('openings', () => {
  const hinge = (e: Entity) => (fachParts(e)[3] as Extract<Part, { kind: 'poly' }>).points[0];
  it.each([
    ['a door hinges at the left jamb', opening(), pt(-500, 120)],
    ['flipHinge moves it to the right jamb', opening({ flipHinge: true }), pt(500, 120)],
    ['flipSwing puts it on the other face', opening({ flipSwing: true }), pt(-500, -120)],
    ['a double door ignores flipHinge', opening({ kind: 'doubleDoor', flipHinge: true }), pt(-500, 120)],
  ])('%s', (_name, e, h) => {
    expect(hinge(e)).toEqual(h);
  });

  it('the mask reaches 8 % of the wall thickness beyond each face', () => {
    expect(fachParts(opening())[0]).toEqual({
      kind: 'mask',
      points: [pt(-500, -139.2), pt(500, -139.2), pt(500, 139.2), pt(-500, 139.2)],
    });
  });
});

describe('scale bars', () => {
  it('labels 0; 2,5; 5 m from left to right and rounds the ratio in its title', () => {
    const parts = fachParts(scaleBar({ length: 5000 }), 99.6);
    expect(texts(parts)).toEqual(['0', '2,5', '5 m', 'Maßstab 1:100']);
  });

  it('alternates dark and light fields', () => {
    expect(polys(fachParts(scaleBar({ divisions: 3 }))).map((p) => p.kind === 'poly' && p.fill)).toEqual([
      '#1e293b',
      '#ffffff',
      '#1e293b',
    ]);
  });
});

describe('dimensions', () => {
  it('a point within 0.25 × textSize of the dimension line gets no extension line', () => {
    const d = dimension([pt(0, 0), pt(1000, 500 - 50)], { kind: 'horizontal', offset: 500, textSize: 250 });
    const extensions = fachParts(d).filter((p) => p.kind === 'poly' && p.width === 0.5 * 25);
    expect(extensions).toHaveLength(1);
  });

  it('two points with the same station give two slashes and no label for the empty section', () => {
    const d = dimension([pt(0, 0), pt(0, 100), pt(1000, 0)], { kind: 'horizontal', offset: 500 });
    const parts = fachParts(d);
    expect(parts.filter((p) => p.kind === 'poly' && p.width === 1.4 * 25)).toHaveLength(3);
    expect(texts(parts)).toEqual(['1,00']);
  });

  it.each([
    ['a positive offset puts the label 1.05 × textSize below the line', 500, 500 + 1.05 * 250],
    ['a negative offset 0.2 × textSize below it', -500, -500 + 0.2 * 250],
  ])('%s', (_name, offset, y) => {
    const label = fachParts(dimension(pts(0, 0, 1000, 0), { kind: 'horizontal', offset })).find(
      (p) => p.kind === 'text',
    );
    expect(label?.kind === 'text' && label.position.y).toBeCloseTo(y, 9);
  });

  it('an angle dimension with legs at 350° and 10° measures 20° with an arc of 8 steps', () => {
    const c = pt(0, 0);
    const leg = (deg: number) =>
      pt(1000 * Math.cos((deg * Math.PI) / 180), 1000 * Math.sin((deg * Math.PI) / 180));
    const parts = fachParts(dimension([c, leg(350), leg(10)], { kind: 'angle', offset: 500, decimals: 1 }));
    expect(texts(parts)).toEqual(['20°']);
    expect(parts[0].kind === 'poly' && parts[0].points).toHaveLength(9);
  });

  it('decimals from a crafted file are held within 0 … 4', () => {
    const d = dimension(pts(0, 0, 1234.5678, 0), { kind: 'horizontal', decimals: 4294967295 });
    expect(texts(fachParts(d, 100, 1))).toEqual(['1.234,5678']);
  });
});

describe('formatting', () => {
  it.each([
    [180, 0],
    [270, 90],
    [-45, -45],
    [100, -80],
    [90, 90],
  ])('readable(%d) = %d', (a, r) => {
    expect(readable(a)).toBe(r);
  });

  it.each([
    [1234567, 1000, 2, '1.234,57'],
    [3000, 1000, 0, '3'],
    [-0.001, 1000, 2, '0,00'],
  ])('formatMeasure(%d, %d, %d) = %s', (mm, unit, dec, s) => {
    expect(formatMeasure(mm, unit, dec)).toBe(s);
  });

  it.each([
    [150, 200],
    [149, 100],
    [5000, 5000],
    [7500, 10000],
    [0, 0],
  ])('niceLength(%d) = %d', (t, n) => {
    expect(niceLength(t)).toBe(n);
  });

  it.each([
    [0, 'A'],
    [25, 'Z'],
    [26, 'AA'],
    [701, 'ZZ'],
    [702, 'AAA'],
  ])('columnLabel(%d) = %s', (i, s) => {
    expect(columnLabel(i)).toBe(s);
  });

  it('partPoints of a centred two-character text of size 10 spans its estimated box', () => {
    const t: Part = {
      kind: 'text',
      position: pt(0, 0),
      text: 'ab',
      size: 10,
      anchor: 'middle',
      color: '#000',
    };
    expect(partPoints([t])).toEqual([pt(-6, -10), pt(6, 0)]);
  });

  it('an object whose measures overflow draws nothing', () => {
    expect(fachParts(stair({ width: 1e308, end: pt(1e308, 1e308) }))).toEqual([]);
  });
});
