import { describe, expect, it } from 'vitest';
import type { Entity, Primitive } from '@/app/types';
import { line, page } from '@/test/fixtures';
import { layer, pageWith } from '@/test/storeFixtures';
import { entityPrimitives, pagePrimitives } from './primitives';

const prims = (e: Entity, ratio = 100) => entityPrimitives(e, ratio, { underlays: 0 });
const near = (p: { x: number; y: number }) => ({
  x: Math.round(p.x * 1e6) / 1e6 + 0,
  y: Math.round(p.y * 1e6) / 1e6 + 0,
});

describe('pagePrimitives', () => {
  it('keeps every layer, hidden and locked ones too, and counts underlays instead of drawing them', () => {
    const underlay: Entity = {
      type: 'underlay',
      id: 'u',
      assetId: 'a',
      rect: { x: 0, y: 0, w: 10, h: 10 },
      opacity: 1,
    };
    const p = pageWith('p', [
      layer('l1', 'Hintergrund', [underlay]),
      layer('l2', 'Versteckt', [line('e1')], { visible: false, locked: true }),
    ]);
    const r = pagePrimitives(p);
    expect(r.skippedUnderlays).toBe(1);
    expect(r.layers.map((l) => [l.name, l.visible, l.items.length])).toEqual([
      ['Hintergrund', true, 0],
      ['Versteckt', false, 1],
    ]);
  });

  it('walks groups without a trace of the group itself', () => {
    const g: Entity = {
      type: 'group',
      id: 'g',
      name: 'Tisch',
      children: [line('a'), { type: 'group', id: 'h', children: [line('b')] }],
    };
    expect(pagePrimitives(page('p', [g])).layers[0].items).toHaveLength(2);
  });
});

describe('entityPrimitives', () => {
  it.each<[string, Entity, Primitive[]]>([
    [
      'a wall carries its thickness as width',
      {
        type: 'wall',
        id: 'w',
        points: [
          { x: 0, y: 0 },
          { x: 5000, y: 0 },
        ],
        thickness: 240,
      },
      [
        {
          kind: 'polyline',
          points: [
            { x: 0, y: 0 },
            { x: 5000, y: 0 },
          ],
          closed: false,
          width: 240,
        },
      ],
    ],
    [
      'a closed line stays closed',
      {
        ...line('l'),
        points: [
          { x: 0, y: 0 },
          { x: 1000, y: 0 },
          { x: 1000, y: 1000 },
        ],
        closed: true,
      },
      [
        {
          kind: 'polyline',
          points: [
            { x: 0, y: 0 },
            { x: 1000, y: 0 },
            { x: 1000, y: 1000 },
          ],
          closed: true,
        },
      ],
    ],
    [
      'a two-line text steps down by 1.2 sizes',
      { type: 'text', id: 't', position: { x: 100, y: 200 }, text: 'A\nB', size: 5 },
      [
        { kind: 'text', position: { x: 100, y: 200 }, text: 'A', size: 5, rotation: 0 },
        { kind: 'text', position: { x: 100, y: 206 }, text: 'B', size: 5, rotation: 0 },
      ],
    ],
  ])('%s', (_, e, expected) => {
    const got = prims(e).map((p) => (p.kind === 'text' ? { ...p, position: near(p.position) } : p));
    expect(got).toEqual(expected);
  });

  it('turns the lines of a rotated text about its position', () => {
    const t: Entity = {
      type: 'text',
      id: 't',
      position: { x: 0, y: 0 },
      text: 'A\nB',
      size: 10,
      rotation: 90,
    };
    const [, second] = prims(t);
    expect(second.kind === 'text' && near(second.position)).toEqual({ x: -12, y: 0 });
    expect(second.kind === 'text' && second.rotation).toBe(90);
  });

  it('draws a sign as its square and its catalogue name below', () => {
    const s: Entity = {
      type: 'symbol',
      id: 's',
      position: { x: 0, y: 0 },
      symbolId: 'kein-solches-zeichen',
      size: 500,
      rotation: 0,
    };
    const [square, name] = prims(s);
    expect(square).toMatchObject({ kind: 'polyline', closed: true });
    expect(square.kind === 'polyline' && square.points.map(near)).toEqual([
      { x: -250, y: -250 },
      { x: 250, y: -250 },
      { x: 250, y: 250 },
      { x: -250, y: 250 },
    ]);
    expect(name).toEqual({
      kind: 'text',
      position: { x: -250, y: 400 },
      text: 'kein-solches-zeichen',
      size: 90,
      rotation: 0,
    });
  });

  it('gives an escape route an arrow head of 3 sheet mm at its end', () => {
    const r: Entity = {
      type: 'escapeRoute',
      id: 'r',
      points: [
        { x: 0, y: 0 },
        { x: 1000, y: 0 },
      ],
    };
    const [, head] = prims(r, 100);
    expect(head.kind === 'polyline' && head.points.map(near)).toEqual([
      near({ x: 1000 - 300 * Math.cos(0.45), y: -300 * Math.sin(0.45) }),
      { x: 1000, y: 0 },
      near({ x: 1000 - 300 * Math.cos(-0.45), y: -300 * Math.sin(-0.45) }),
    ]);
  });

  it('closes a full ellipse without repeating its first point and leaves an arc open', () => {
    const base = {
      type: 'ellipse' as const,
      id: 'e',
      center: { x: 0, y: 0 },
      rx: 100,
      ry: 50,
      rotation: 0,
      stroke: '#000',
      width: 0,
    };
    const [full] = prims({ ...base, startAngle: 0, endAngle: 360 });
    const [arc] = prims({ ...base, startAngle: 0, endAngle: 90 });
    expect(full.kind === 'polyline' && [full.closed, near(full.points[full.points.length - 1])]).toEqual([
      true,
      near({ x: 100 * Math.cos((355 * Math.PI) / 180), y: 50 * Math.sin((355 * Math.PI) / 180) }),
    ]);
    expect(arc).toMatchObject({ kind: 'polyline', closed: false });
  });

  it('decomposes a door into polylines and left-aligned texts only', () => {
    const door: Entity = {
      type: 'opening',
      id: 'o',
      kind: 'door',
      position: { x: 0, y: 0 },
      width: 885,
      depth: 240,
      rotation: 0,
      flipHinge: false,
      flipSwing: false,
    };
    const out = prims(door);
    expect(out.length).toBeGreaterThan(0);
    expect(out.every((p) => p.kind === 'polyline' || p.kind === 'text')).toBe(true);
  });

  it('moves a centred dimension text back by half its width', () => {
    const dim: Entity = {
      type: 'dimension',
      id: 'd',
      kind: 'horizontal',
      points: [
        { x: 0, y: 0 },
        { x: 5000, y: 0 },
      ],
      offset: 500,
      textSize: 250,
    };
    const texts = prims(dim).filter((p) => p.kind === 'text');
    expect(texts).toHaveLength(1);
    const t = texts[0];
    // The centre of the measured span is 2500; the left end lies half the text's width before it.
    expect(t.kind === 'text' && t.position.x).toBeCloseTo(2500 - (t.text.length * t.size * 0.6) / 2);
  });
});
