import { describe, expect, it } from 'vitest';
import { isDraft, produce } from 'immer';
import type { Entity } from '@/app/types';
import {
  apply,
  compose,
  IDENTITY,
  mirroring,
  rotation,
  scaling,
  transformEntity,
  translation,
  violatesLock,
  cloneWithNewIds,
  type Mat,
} from './transform';
import { entityBounds, rectCenter } from './entityGeometry';
import {
  dimension,
  ellipse,
  fireGrid,
  group,
  idMaker,
  line,
  opening,
  pt,
  pts,
  symbol,
  text,
  underlay,
  wall,
} from './testing';

const O = pt(0, 0);
const close = (a: { x: number; y: number }, b: { x: number; y: number }) => {
  expect(a.x).toBeCloseTo(b.x, 9);
  expect(a.y).toBeCloseTo(b.y, 9);
};

describe('matrices', () => {
  it.each([
    [
      'rotation applies before the translation',
      compose(translation(5, 0), rotation(90, O)),
      pt(1, 0),
      pt(5, 1),
    ],
    ['rotation(90) turns clockwise on screen', rotation(90, pt(10, 10)), pt(11, 10), pt(10, 11)],
    ['scaling about a point', scaling(2, 3, pt(1, 1)), pt(2, 2), pt(3, 4)],
    ['vertical mirroring swaps left and right', mirroring('vertical', pt(10, 0)), pt(12, 5), pt(8, 5)],
    ['horizontal mirroring swaps top and bottom', mirroring('horizontal', pt(0, 10)), pt(3, 12), pt(3, 8)],
  ])('%s', (_name, m, p, q) => {
    close(apply(m, p), q);
  });

  it('apply refuses an image beyond the float range by returning the point itself', () => {
    const p = pt(1e300, 0);
    expect(apply(scaling(1e10, 1, O), p)).toBe(p);
  });

  const flags = [{}, { noMirror: true }, { noRotate: true }, { noScale: true }];
  it.each([
    ['translation violates nothing', translation(5, 7), [false, false, false, false]],
    ['mirroring violates only noMirror', mirroring('vertical', O), [false, true, false, false]],
    ['rotation violates only noRotate', rotation(90, O), [false, false, true, false]],
    ['scaling(2, 2) violates only noScale', scaling(2, 2, O), [false, false, false, true]],
    ['scaling(−1, −1) counts as a rotation by 180°', scaling(-1, -1, O), [false, false, true, false]],
  ] as [string, Mat, boolean[]][])('violatesLock: %s', (_name, m, expected) => {
    expect(flags.map((f) => violatesLock(f, m))).toEqual(expected);
  });

  it('violatesLock gives false for every flag combination under a pure translation', () => {
    for (let bits = 0; bits < 8; bits++) {
      const info = {
        noMirror: !!(bits & 1),
        noRotate: !!(bits & 2),
        noScale: !!(bits & 4),
        ownSnapOnly: true,
      };
      expect(violatesLock(info, translation(-3, 4))).toBe(false);
    }
  });
});

describe('transformEntity', () => {
  it.each([
    ['rotation(360) keeps rotation 0, not 360', text({ rotation: 0 }), rotation(360, pt(3, 4)), 0],
    ['rotation(−90) maps 0 to 270', text({ rotation: 0 }), rotation(-90, O), 270],
    ['a text without rotation gets 0 when mirrored', text(), mirroring('vertical', O), 0],
    ['a text without rotation gets 45 under rotation(45)', text(), rotation(45, O), 45],
    ['a mirrored text keeps rotation 30', text({ rotation: 30 }), mirroring('vertical', pt(50, 0)), 30],
    ['a mirrored symbol keeps rotation 30', symbol({ rotation: 30 }), mirroring('vertical', pt(50, 0)), 30],
  ] as [string, Entity, Mat, number][])('%s', (_name, e, m, rot) => {
    const out = transformEntity(e, m) as Extract<Entity, { type: 'text' | 'symbol' }>;
    expect(out.rotation).toBe(rot);
  });

  it('mirrors the position of a text and keeps its size', () => {
    const out = transformEntity(
      text({ position: pt(10, 5), rotation: 30 }),
      mirroring('vertical', pt(50, 0)),
    );
    expect(out).toMatchObject({ position: { x: 90, y: 5 }, size: 10, rotation: 30 });
  });

  it('mirrors an elliptic arc by negating and swapping its angles; the radii stay', () => {
    const arc = ellipse({ rx: 30, ry: 20, startAngle: 0, endAngle: 90 });
    expect(transformEntity(arc, mirroring('vertical', O))).toMatchObject({
      rotation: 180,
      startAngle: -90,
      endAngle: 0,
      rx: 30,
      ry: 20,
    });
  });

  it('mirroring a door turns it to 180 and inverts only flipHinge', () => {
    const door = opening({ position: pt(500, 0), flipSwing: true });
    expect(transformEntity(door, mirroring('vertical', pt(500, 0)))).toMatchObject({
      rotation: 180,
      flipHinge: true,
      flipSwing: true,
      kind: 'door',
    });
  });

  it('scales wall thickness by the length scale', () => {
    const out = transformEntity(wall(pts(0, 0, 100, 0), 240), scaling(2, 2, O));
    expect(out).toMatchObject({ points: [pt(0, 0), pt(200, 0)], thickness: 480 });
  });

  it.each([
    ['rotation by 90 turns a horizontal dimension into an aligned one', rotation(90, O), 'aligned', 500],
    ['rotation by 180 keeps it horizontal with the offset negated', rotation(180, O), 'horizontal', -500],
    ['a translation keeps kind and offset', translation(30, 40), 'horizontal', 500],
  ])('%s', (_name, m, kind, offset) => {
    const d = dimension(pts(0, 0, 1000, 0), { kind: 'horizontal', offset: 500 });
    const out = transformEntity(d, m) as typeof d;
    expect(out.kind).toBe(kind);
    expect(out.offset).toBeCloseTo(offset, 6);
  });

  it('an angle dimension scaled by 2 doubles offset and text size', () => {
    const d = dimension(pts(0, 0, 100, 0, 0, 100), { kind: 'angle', offset: 50, textSize: 10 });
    expect(transformEntity(d, scaling(2, 2, O))).toMatchObject({ offset: 100, textSize: 20 });
  });

  const grid = fireGrid({ origin: pt(10, 20), cell: 1000 });
  const image = underlay();
  it.each([
    ['fire grid, rotation', grid, rotation(90, O)],
    ['fire grid, mirroring', grid, mirroring('vertical', O)],
    ['fire grid, scaling(2, 3)', grid, scaling(2, 3, O)],
    ['underlay, rotation', image, rotation(90, O)],
    ['underlay, mirroring', image, mirroring('horizontal', O)],
    ['wall carried beyond the float range', wall(pts(1e300, 0, 1e300, 1)), scaling(1e10, 1e10, O)],
  ] as [string, Entity, Mat][])('refuses by returning the same object: %s', (_name, e, m) => {
    expect(transformEntity(e, m)).toBe(e);
  });

  it('follows the matrices a fire grid and an underlay accept', () => {
    expect(transformEntity(grid, scaling(2, 2, O))).toMatchObject({ origin: { x: 20, y: 40 }, cell: 2000 });
    expect(transformEntity(image, scaling(2, 3, O))).toMatchObject({ rect: { x: 0, y: 0, w: 200, h: 150 } });
  });

  it('a group holding only an underlay gives a new group with the unchanged underlay', () => {
    const g = group([image]);
    const out = transformEntity(g, rotation(90, O)) as typeof g;
    expect(out).not.toBe(g);
    expect(out.children[0]).toBe(image);
  });

  it.each([
    [
      'noRotate under rotation(90, c) only moves',
      { noRotate: true },
      rotation(90, pt(100, 0)),
      pt(100, -100),
      30,
    ],
    [
      'noRotate under a mirroring is mirrored',
      { noRotate: true },
      mirroring('vertical', pt(100, 0)),
      pt(200, 0),
      30,
    ],
    [
      'noRotate under scaling(−1, −1, c) only moves',
      { noRotate: true },
      scaling(-1, -1, pt(100, 0)),
      pt(200, 0),
      30,
    ],
    [
      'noScale under a mirroring is mirrored',
      { noScale: true },
      mirroring('vertical', pt(100, 0)),
      pt(200, 0),
      30,
    ],
  ])('locked symbol: %s', (_name, info, m, pos, rot) => {
    const s = symbol({ position: pt(0, 0), rotation: 30, size: 100, info });
    const out = transformEntity(s, m) as typeof s;
    close(out.position, pos);
    expect(out.rotation).toBe(rot);
    expect(out.size).toBe(100);
    expect(out.info).toBe(s.info);
  });

  it('a group with noMirror moves its bounds centre to the mirrored centre; its children are translated', () => {
    const child = line(pts(0, 0, 100, 50));
    const g = group([child], { info: { noMirror: true } });
    const m = mirroring('vertical', pt(500, 0));
    const out = transformEntity(g, m) as typeof g;
    close(rectCenter(entityBounds(out)), apply(m, rectCenter(entityBounds(g))));
    expect((out.children[0] as typeof child).points).toEqual([pt(900, 0), pt(1000, 50)]);
    expect(out.info).toEqual({ noMirror: true });
  });

  it('never changes its argument', () => {
    const d = dimension(pts(0, 0, 1000, 0), { kind: 'horizontal' });
    const before = JSON.stringify(d);
    transformEntity(d, rotation(33, pt(1, 2)));
    expect(JSON.stringify(d)).toBe(before);
    expect(transformEntity(d, IDENTITY)).not.toBe(d);
  });
});

describe('cloneWithNewIds', () => {
  it('gives fresh ids at all three levels of nested groups and leaves the input unchanged', () => {
    const inner = group([line(pts(0, 0, 1, 1), { id: 'leaf' })], { id: 'inner' });
    const outer = group([inner], { id: 'outer', info: { noMirror: true } });
    const before = JSON.stringify(outer);
    const copy = cloneWithNewIds(outer, idMaker()) as typeof outer;
    const copyInner = copy.children[0] as typeof inner;
    expect([copy.id, copyInner.id, copyInner.children[0].id]).toEqual(['n1', 'n2', 'n3']);
    expect(copy.info).not.toBe(outer.info);
    expect(JSON.stringify(outer)).toBe(before);
  });
});

describe('cloneWithNewIds of a draft', () => {
  it('holds no reference into the draft once the update step is over', () => {
    const g = group([line(pts(0, 0, 1, 1), { id: 'leaf' })], { info: { noScale: true } });
    let copy: Entity | undefined;
    produce({ list: [g] as Entity[] }, (d) => {
      copy = cloneWithNewIds(d.list[0], idMaker());
    });
    expect(JSON.parse(JSON.stringify(copy))).toMatchObject({
      id: 'n1',
      children: [{ id: 'n2' }],
      info: { noScale: true },
    });
    expect(isDraft((copy as typeof g).children[0])).toBe(false);
  });
});
