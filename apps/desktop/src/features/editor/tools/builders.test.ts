import { describe, expect, it } from 'vitest';
import { DEFAULT_PEN, DEFAULT_TOOL_OPTIONS, type Tool } from '@/app/store/editing';
import type { Entity } from '@/app/types';
import {
  buildClickEntity,
  buildDimension,
  buildEntity,
  buildOpening,
  buildScaleBar,
  regularPolygon,
} from './builders';

const P = (x: number, y: number) => ({ x, y });
const build = (tool: Tool, pts: [number, number][], opts = DEFAULT_TOOL_OPTIONS) =>
  buildEntity(
    tool,
    pts.map(([x, y]) => P(x, y)),
    DEFAULT_PEN,
    'e',
    opts,
    100,
  );

describe('buildEntity', () => {
  it.each<[string, Tool, [number, number][], boolean]>([
    [
      'rect on one horizontal line',
      'rect',
      [
        [0, 0],
        [100, 0],
      ],
      false,
    ],
    ['rect with one point', 'rect', [[0, 0]], false],
    [
      'rect',
      'rect',
      [
        [0, 0],
        [100, 50],
      ],
      true,
    ],
    [
      'circle of radius 0',
      'circle',
      [
        [5, 5],
        [5, 5],
      ],
      false,
    ],
    [
      'ellipse with no height',
      'ellipse',
      [
        [0, 0],
        [10, 0],
      ],
      false,
    ],
    [
      'area of two points',
      'area',
      [
        [0, 0],
        [1, 1],
      ],
      false,
    ],
    [
      'wall',
      'wall',
      [
        [0, 0],
        [1000, 0],
      ],
      true,
    ],
    [
      'stair of length 0',
      'stair',
      [
        [3, 3],
        [3, 3],
      ],
      false,
    ],
  ])('%s', (_n, tool, pts, built) => {
    expect(build(tool, pts) !== null).toBe(built);
  });

  it.each([
    [2, 3],
    [100, 64],
    [6.4, 6],
  ])('polygon with %s sides has %s corners', (sides, corners) => {
    const e = build(
      'polygon',
      [
        [0, 0],
        [100, 0],
      ],
      { ...DEFAULT_TOOL_OPTIONS, polygonSides: sides },
    );
    expect(e?.type === 'line' && e.points.length).toBe(corners);
    expect(regularPolygon(P(0, 0), P(10, 0), sides)[0]).toEqual(P(10, 0));
  });

  it.each([
    ['same direction', [10, 0], 0, 360],
    [
      '10° counter-clockwise',
      [Math.cos((-10 * Math.PI) / 180) * 10, Math.sin((-10 * Math.PI) / 180) * 10],
      0,
      350,
    ],
  ])('arc with the end at %s', (_n, end, start, span) => {
    const e = build('arc', [[0, 0], [10, 0], end as [number, number]]) as Extract<
      Entity,
      { type: 'ellipse' }
    >;
    expect(e.startAngle).toBeCloseTo(start);
    expect(e.endAngle - e.startAngle).toBeCloseTo(span);
  });

  it.each([
    [1000, 4],
    [300, 2],
  ])('a stair %s mm long has %s steps', (len, steps) => {
    const e = build('stair', [
      [0, 0],
      [len, 0],
    ]);
    expect(e?.type === 'stair' && e.steps).toBe(steps);
  });

  it.each<[number, number, number | null, number | null]>([
    [100000, 25000, 10, 3],
    [4000, 25000, null, null],
    [600000, 25000, 52, 3],
  ])('fire grid %s × %s', (w, h, cols, rows) => {
    const e = build('fireGrid', [
      [0, 0],
      [w, h],
    ]);
    if (cols === null) expect(e).toBeNull();
    else expect(e?.type === 'fireGrid' && [e.cols, e.rows]).toEqual([cols, rows]);
  });
});

describe('buildDimension', () => {
  const pts = [P(0, 0), P(1000, 500), P(500, 800)];
  it.each<[Tool, number]>([
    ['dimHorizontal', 800],
    ['dimVertical', -500],
  ])('%s offset', (tool, offset) => {
    const e = buildDimension(tool, pts, 'd');
    expect(e?.type === 'dimension' && e.offset).toBeCloseTo(offset);
  });

  it('chain of four points measures three and is placed by the fourth', () => {
    const e = buildDimension('dimChain', [P(0, 0), P(100, 0), P(200, 0), P(100, 50)], 'd');
    expect(e?.type === 'dimension' && [e.kind, e.points.length, e.offset]).toEqual(['aligned', 3, 50]);
  });

  it('angle preview takes 0.6 of the second leg as radius', () => {
    const e = buildDimension('dimAngle', [P(0, 0), P(100, 0), P(0, 100)], 'd');
    expect(e?.type === 'dimension' && [e.kind, e.offset, e.decimals]).toEqual(['angle', 60, 1]);
  });
});

describe('click tools, openings and scale bars', () => {
  it.each([
    ['E', 7, 'E7'],
    ['', 7, '7'],
  ])('numbering with prefix %j', (prefix, next, text) => {
    const e = buildClickEntity(
      'numbering',
      P(1, 2),
      'n',
      { ...DEFAULT_TOOL_OPTIONS, numberPrefix: prefix, numberNext: next },
      100,
    );
    expect(e?.type === 'text' && [e.text, e.size]).toEqual([text, 350]);
  });

  it('places nothing for an unknown furniture or no custom symbol', () => {
    expect(
      buildClickEntity('furniture', P(0, 0), 'f', { ...DEFAULT_TOOL_OPTIONS, furnitureId: 'nope' }, 100),
    ).toBeNull();
    expect(buildClickEntity('customSymbol', P(0, 0), 'f', DEFAULT_TOOL_OPTIONS, 100)).toBeNull();
  });

  it('furniture takes the builder id; the number drawn for the outer group goes unused', () => {
    const e = buildClickEntity('furniture', P(0, 0), 'f', DEFAULT_TOOL_OPTIONS, 100);
    expect(e?.type === 'group' && [e.id, e.children[0].id]).toEqual(['f', 'f-2']);
  });

  it('an opening away from any wall lies free', () => {
    expect(buildOpening('door', P(5, 6), null, 900, 'o')).toMatchObject({
      position: P(5, 6),
      depth: 240,
      rotation: 0,
      width: 900,
    });
    expect(
      buildOpening('window', P(5, 6), { point: P(5, 0), angle: 90, thickness: 300 }, 900, 'o'),
    ).toMatchObject({ position: P(5, 0), depth: 300, rotation: 90 });
  });

  it.each([
    [100, 5000, 5, 250],
    [50, 2000, 4, 125],
    [250, 10000, 5, 625],
  ])('scale bar at 1:%s', (ratio, length, divisions, height) => {
    expect(buildScaleBar(P(0, 0), ratio, 's')).toMatchObject({ length, divisions, height });
  });
});
