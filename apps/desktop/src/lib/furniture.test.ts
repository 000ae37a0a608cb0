import { describe, expect, it } from 'vitest';
import type { Entity } from '@/app/types';
import {
  callout,
  customSymbolGroup,
  FURNITURE,
  FURNITURE_BY_ID,
  furnitureGroup,
  revisionCloud,
  seatingInCircle,
  seatingInRect,
} from './furniture';

const P = (x: number, y: number) => ({ x, y });
function counter() {
  let n = 0;
  return () => `id${++n}`;
}
const OPTS = { seatWidth: 550, rowDistance: 900 };
type Group = Extract<Entity, { type: 'group' }>;
type Line = Extract<Entity, { type: 'line' }>;
const centreOf = (chair: Entity) => {
  const seat = (chair as Group).children[0] as Line;
  const xs = seat.points.map((p) => p.x);
  const ys = seat.points.map((p) => p.y);
  return P((Math.min(...xs) + Math.max(...xs)) / 2, (Math.min(...ys) + Math.max(...ys)) / 2 + 25);
};

describe('furniture', () => {
  it('has 15 pieces with the stated member counts and the furniture pen', () => {
    expect(FURNITURE).toHaveLength(15);
    expect(FURNITURE_BY_ID.get('conference')!.build()).toHaveLength(17);
    expect(FURNITURE_BY_ID.get('workplace')!.build()).toHaveLength(3);
    for (const f of FURNITURE)
      for (const m of f.build()) expect([m.stroke, m.width, m.dash]).toEqual(['#334155', 0.18, 'solid']);
  });

  it('places a piece turned about its centre with a fresh id for group and every member', () => {
    const g = furnitureGroup(FURNITURE_BY_ID.get('chair')!, P(1000, 2000), 90, counter());
    expect(g).toMatchObject({ id: 'id1', name: 'Stuhl', category: 'Möblierung' });
    expect(g.children.map((c) => c.id)).toEqual(['id2', 'id3']);
    // Turned clockwise by 90°, the backrest (at +y) comes to lie at −x.
    const back = g.children[1] as Line;
    expect(Math.max(...back.points.map((p) => p.x))).toBeCloseTo(1000 - 175, 6);
  });
});

describe('seating', () => {
  it('fills 5000 × 5000 mm with 5 rows of 9 chairs, centred in the rectangle', () => {
    const g = seatingInRect(P(0, 0), P(5000, 5000), OPTS, counter())!;
    expect(g.name).toBe('Reihenbestuhlung 5 × 9');
    expect(g.category).toBe('Bestuhlung');
    expect(g.children).toHaveLength(45);
    const c = centreOf(g.children[0]);
    expect([c.x, c.y]).toEqual([300, 700]);
  });

  it.each([
    ['5001 chairs', P(0, 0), P(550 * 3 + 1, 900 * 1667 + 1)],
    ['narrower than one seat', P(0, 0), P(549, 5000)],
  ])('gives none for %s', (_, a, b) => {
    expect(seatingInRect(a, b, OPTS, counter())).toBeNull();
  });

  it.each([
    [1000, 11, 620],
    [600, 6, null],
    [262, null, null],
  ])('round seating of radius %i gives %s chairs and table radius %s', (r, count, table) => {
    const g = seatingInCircle(P(0, 0), P(r, 0), OPTS, counter());
    if (count === null) {
      expect(g).toBeNull();
      return;
    }
    expect(g!.name).toBe(`Bestuhlung rund, ${count} Plätze`);
    const first = g!.children[0];
    if (table === null) expect(first.type).toBe('group');
    else expect(first).toMatchObject({ type: 'ellipse', rx: table, ry: table, fill: '#fafaf9' });
    expect(g!.children.filter((c) => c.type === 'group')).toHaveLength(count);
  });

  it('turns the chair at angle 0 to look left, towards the centre', () => {
    const g = seatingInCircle(P(0, 0), P(1000, 0), OPTS, counter())!;
    const chair = g.children[1] as Group;
    const back = chair.children[1] as Line;
    // The backrest lies away from the centre, at larger x.
    expect(Math.min(...back.points.map((p) => p.x))).toBeCloseTo(1175, 6);
  });
});

describe('revision cloud', () => {
  it('puts 5 bumps on the long sides and 3 on the short ones of 40 × 20 at bump 8', () => {
    const c = revisionCloud(P(0, 0), P(40, 20), 8, 'c')!;
    expect(c.points).toHaveLength(128);
    expect(c).toMatchObject({ id: 'c', closed: true, stroke: '#dc2626', width: 0.35, dash: 'solid' });
    expect(c.fill).toBeUndefined();
    expect(c.points[0].x).toBeCloseTo(0, 9);
    expect(c.points[0].y).toBeCloseTo(0, 9);
    // The first bump bulges upwards, out of the rectangle.
    expect(c.points[4].y).toBeCloseTo(-4, 9);
    expect(c.points[4].x).toBeCloseTo(4, 9);
  });

  it.each([
    ['a bump length of 0', P(0, 0), P(40, 20), 0],
    ['a rectangle lower than one bump', P(0, 0), P(40, 7), 8],
  ])('gives none for %s', (_, a, b, bump) => expect(revisionCloud(a, b, bump, 'c')).toBeNull());
});

describe('callout', () => {
  it('frames "Hinweis" at size 3.5 in a box 17.64 × 4.9 mm, members in order', () => {
    const g = callout(P(0, 0), P(10, 0), 'Hinweis', 3.5, counter())!;
    expect(g).toMatchObject({ name: 'Positionslinie', category: 'Beschriftung' });
    expect(g.children.map((c) => c.type)).toEqual(['ellipse', 'line', 'line', 'text']);
    const box = g.children[2] as Line;
    expect(box.points[1].x - box.points[0].x).toBeCloseTo(17.64, 9);
    expect(box.points[2].y - box.points[1].y).toBeCloseTo(4.9, 9);
    expect(g.children[3]).toMatchObject({ position: { x: 10 + 1.225, y: 0.35 * 3.5 }, size: 3.5 });
  });

  it('extends the box to the left of a text position left of the target, and refuses one too close', () => {
    const g = callout(P(0, 0), P(-10, 0), 'A', 2, counter())!;
    const box = g.children[2] as Line;
    expect(box.points[1].x).toBe(-10);
    expect(callout(P(0, 0), P(2, 0), 'Hinweis', 3.5, counter())).toBeNull();
  });
});

describe('own symbols', () => {
  it('places independent copies with fresh ids and a copy of the information', () => {
    const sym = {
      name: 'Anlage',
      info: { description: 'A' },
      children: [
        {
          type: 'line',
          id: 'm',
          points: [P(-10, 0), P(10, 0)],
          closed: false,
          stroke: '#000',
          width: 0.2,
        } as Entity,
      ],
    };
    const ids = counter();
    const a = customSymbolGroup(sym, P(100, 100), 0, ids);
    const b = customSymbolGroup(sym, P(0, 0), 90, ids);
    expect(a).toMatchObject({ name: 'Anlage', category: 'Eigenes Symbol' });
    expect(a.children[0].id).not.toBe(b.children[0].id);
    expect((a.children[0] as Line).points).toEqual([P(90, 100), P(110, 100)]);
    a.info!.description = 'changed';
    expect(b.info!.description).toBe('A');
    expect(sym.info.description).toBe('A');
  });
});
