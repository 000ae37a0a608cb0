import { describe as group, expect, it } from 'vitest';
import { createElement, memo } from 'react';
import type { Entity } from '@/app/types';
import { sampleEntities, samplePage } from '@/test/samplePage';
import { SheetLayers } from '../sheet';
import { EntityShape } from '../shapes';
import { describe, describeAll, parseTransform, type Item, type ShapeItem, type TextItem } from './describe';
import { boundsOfPoints, outlinePoints } from '@/lib/geometry';
import { quickDrawing, quickItems } from './quick';
import {
  dimension,
  ellipse,
  fireGrid,
  group as groupOf,
  opening,
  pts,
  scaleBar,
  stair,
  symbol,
  wall,
} from '@/lib/geometry/testing';

const P = (x: number, y: number) => ({ x, y });
const shapes = (items: Item[]) => items.filter((i): i is ShapeItem => i.k === 'shape');

group('the description of SVG elements', () => {
  it('multiplies transforms out and inherits presentation attributes as SVG does', () => {
    const items = describeAll(
      <g transform="translate(10 20) scale(2)" stroke="#f00" strokeWidth={0.5} fill="none">
        <g transform="rotate(90)">
          <line x1={0} y1={0} x2={1} y2={0} strokeDasharray="1 2 3" />
        </g>
        <rect x={1} y={1} width={2} height={1} fill="#0f0" stroke="none" />
      </g>,
    );
    const [line, rect] = shapes(items);
    expect(line.m!.map((v) => Math.round(v * 1e9) / 1e9)).toEqual([0, 2, -2, 0, 10, 20]);
    expect(line.st).toMatchObject({ stroke: '#f00', width: 0.5, fill: null, dash: [1, 2, 3, 1, 2, 3] });
    expect(rect.st).toMatchObject({ stroke: null, fill: '#0f0' });
    expect(parseTransform('translate(1,2) nonsense(3)')).toEqual([1, 0, 0, 1, 1, 2]);
  });

  it('sets texts line by line from their tspans, and draws the arrowhead at a route end', () => {
    const text: Entity = { type: 'text', id: 't', position: P(5, 10), text: 'A\n\nC', size: 2 };
    const lines = describe(createElement(EntityShape, { entity: text, ratio: 100 })) as TextItem[];
    expect(lines.map((t) => [t.text, t.x, t.y])).toEqual([
      ['A', 5, 10],
      ['\u00a0', 5, 12.4],
      ['C', 5, 14.8],
    ]);
    const route: Entity = { type: 'escapeRoute', id: 'r', points: [P(0, 0), P(0, 100)] };
    const [band, head] = shapes(describe(createElement(EntityShape, { entity: route, ratio: 1 })));
    expect(band.st).toMatchObject({ width: 1.2, dash: [4, 1.5] });
    // The head's tip (10, 5) in marker units lies ahead of the route's end, pointing down.
    const m = head.m!;
    const tip = [m[0] * 10 + m[2] * 5 + m[4], m[1] * 10 + m[3] * 5 + m[5]];
    expect(tip[0]).toBeCloseTo(0);
    expect(tip[1]).toBeGreaterThan(100);
  });

  const line = (extra: Partial<Extract<Entity, { type: 'line' }>>): Entity => ({
    type: 'line',
    id: 'l',
    points: [P(0, 0), P(10, 5), P(20, 0)],
    closed: false,
    stroke: '#1f2937',
    width: 0.35,
    ...extra,
  });
  it.each<[string, Entity]>([
    ['a line', line({})],
    ['a dotted hairline', line({ width: 0, dash: 'dotted' })],
    ['a closed filled dashed line', line({ closed: true, fill: '#fde68a', dash: 'dashDot' })],
    ['a line with an unsafe colour', line({ stroke: 'url(#x)' })],
    ['a line of one point', line({ points: [P(1, 1)] })],
    ['a line with a broken point', line({ points: [P(1, 1), P(NaN, 2)] })],
    ['a wall', { type: 'wall', id: 'w', points: [P(0, 0), P(0, 900)], thickness: 240 }],
    ['a wall without thickness', { type: 'wall', id: 'w', points: [P(0, 0), P(0, 900)], thickness: 0 }],
    ['an area', { type: 'area', id: 'a', points: [P(0, 0), P(9, 0), P(9, 9)], fill: '#22c55e' }],
    ['a turned double door', opening({ kind: 'doubleDoor', rotation: 30, flipSwing: true })],
    ['a window', opening({ kind: 'window' })],
    ['a ramp', stair({ kind: 'ramp' })],
    ['a stair', stair({ kind: 'stair', steps: 5 })],
    ['a scale bar', scaleBar()],
    ['a fire grid', fireGrid()],
    ['an aligned dimension', dimension(pts(0, 0, 3000, 2000), { kind: 'aligned' })],
    ['an angle dimension', dimension(pts(0, 0, 1000, 0, 0, 1000), { kind: 'angle' })],
    ['a dimension with a broken point', dimension(pts(0, 0, NaN, 10))],
    [
      'a turned text of three lines',
      { type: 'text', id: 't', position: P(5, 10), text: 'A\n\nC', size: 2, rotation: 30 },
    ],
    [
      'a group of a wall, a door and a group of a sign',
      groupOf([wall(pts(0, 0, 0, 900)), opening(), groupOf([symbol()])]),
    ],
    ['a group holding an ellipse', groupOf([wall(pts(0, 0, 0, 900)), ellipse()])],
    ['a turned filled dashed ellipse', ellipse({ rotation: 30, fill: '#fde68a', dash: 'dashed', rx: 50 })],
    ['an arc', ellipse({ startAngle: 10, endAngle: 200, rotation: 15 })],
    ['an ellipse without a radius', ellipse({ ry: 0 })],
    ['a blank text', { type: 'text', id: 't', position: P(5, 10), text: '  ', size: 2 }],
    ['a text without a size', { type: 'text', id: 't', position: P(5, 10), text: 'A\nB', size: NaN }],
    [
      'a turned sign',
      { type: 'symbol', id: 's', symbolId: 'exit', position: P(1, 2), size: 800, rotation: 45 },
    ],
    ...sampleEntities().map((e): [string, Entity] => [`the sample ${e.type} ${e.id}`, e]),
  ])('draws %s as the description of its SVG element does', (_, e) => {
    for (const mmPerUnit of [1000, 10]) {
      const quick = quickItems(e, 100, mmPerUnit);
      if (quick === undefined) return;
      expect(quick).toEqual(describe(createElement(EntityShape, { entity: e, ratio: 100, mmPerUnit })));
    }
    // The bounds it gives with the drawing are the entity's own, at any scale.
    for (const ratio of [100, 250]) {
      const outline = quickDrawing(e, ratio)!.outline;
      if (outline !== null) expect(outline).toEqual(boundsOfPoints(outlinePoints(e)));
    }
  });

  it('describes a memoised part again only when its own comparison tells its props apart', () => {
    let walks = 0;
    const Part = memo(
      function Part({ x }: { x: number; other: number }) {
        walks++;
        return (
          <g>
            <clipPath id="part-clip">
              <rect x={0} y={0} width={5} height={5} />
            </clipPath>
            <rect x={x} y={0} width={1} height={1} fill="#f00" />
          </g>
        );
      },
      (a, b) => a.x === b.x,
    );
    // The clip the part defines serves what comes after it, also when the part is not walked.
    const sheet = (x: number, other: number) => (
      <>
        <Part x={x} other={other} />
        <g clipPath="url(#part-clip)">
          <rect x={other} y={0} width={1} height={1} fill="#00f" />
        </g>
      </>
    );
    const first = describe(sheet(1, 1));
    const again = describe(sheet(1, 2));
    expect(walks).toBe(1);
    expect(again[0]).toBe(first[0]);
    expect(again).toHaveLength(2);
    expect(again[1]).toMatchObject({ k: 'group', clip: { k: 'shape' } });
    const moved = describe(sheet(3, 2));
    expect(walks).toBe(2);
    expect(shapes(moved)[0].d).not.toBe(shapes(first)[0].d);
  });

  it('keeps the description of the legend while an edit leaves the signs it lists, and not longer', () => {
    const page = samplePage();
    const legendTexts = (items: Item[]) =>
      JSON.stringify(items.filter((i): i is TextItem => i.k === 'text').map((t) => t.text));
    const before = describe(<SheetLayers page={page} />);
    const at = page.layers.findIndex((l) => l.entities.length > 1);
    const withEntities = (entities: Entity[]) => ({
      ...page,
      layers: page.layers.map((l, i) => (i === at ? { ...l, entities } : l)),
    });
    const [first, ...rest] = page.layers[at].entities;
    const moved = withEntities([...rest, first]);
    expect(legendTexts(describe(<SheetLayers page={moved} />))).toBe(legendTexts(before));
    const sign: Entity = {
      type: 'symbol',
      id: 'new',
      symbolId: 'assembly-point',
      position: P(0, 0),
      size: 800,
      rotation: 0,
    };
    const more = withEntities([...rest, first, sign]);
    expect(legendTexts(describe(<SheetLayers page={more} />))).not.toBe(legendTexts(before));
  });

  it('keeps the shared styles of entities apart that differ in one pen field or the scale', () => {
    const pens: Entity[] = [
      line({}),
      line({ width: 0.5 }),
      line({ dash: 'dashed' }),
      line({ stroke: '#dc2626' }),
      line({ closed: true }),
      line({ closed: true, fill: '#fde68a' }),
      { type: 'wall', id: 'w', points: [P(0, 0), P(0, 900)], thickness: 240 },
      { type: 'wall', id: 'w', points: [P(0, 0), P(0, 900)], thickness: 115 },
      { type: 'area', id: 'a', points: [P(0, 0), P(9, 0), P(9, 9)], fill: '#22c55e' },
      { type: 'area', id: 'a', points: [P(0, 0), P(9, 0), P(9, 9)], fill: '#3b82f6' },
      opening({ kind: 'door' }),
    ];
    for (const ratio of [100, 250, 100])
      for (const e of [...pens, ...[...pens].reverse()])
        expect(quickItems(e, ratio)).toEqual(describe(createElement(EntityShape, { entity: e, ratio })));
  });
});
