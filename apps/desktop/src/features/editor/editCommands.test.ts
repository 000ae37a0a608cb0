import { viewOf } from '@/app/store/camera';
import { describe, expect, it } from 'vitest';
import { line, page } from '@/test/fixtures';
import { fakeContext } from '@/test/editContext';
import { current, layer, open, pageWith, rect, st } from '@/test/storeFixtures';
import type { Entity, Page } from '@/app/types';
import * as cmd from './editCommands';

type Line = Extract<Entity, { type: 'line' }>;
const pts = (id: string) =>
  (
    current()
      .layers.flatMap((l) => l.entities)
      .find((e) => e.id === id) as Line
  ).points;

function unitPage(unit: 'mm' | 'cm' | 'm', entities: Entity[], ratio = 100): Page {
  const p = pageWith('p1', [layer('g', 'Grundriss', entities)]);
  return { ...p, setup: { ...p.setup, units: { length: unit, angle: 'deg' }, scale: { ratio } } };
}

describe('num', () => {
  it.each([
    ['1,5', 1.5],
    ['  -2.5e2xyz', -250],
    ['.5', 0.5],
    [',', NaN],
    ['Infinity', NaN],
    ['abc', NaN],
    ['1,5,7', 1.5],
  ])('%j reads %s', (text, value) => {
    expect(cmd.num(text)).toBe(value);
  });
});

describe('numeric transforms', () => {
  it('moves by dx;dy in the page unit', async () => {
    open([unitPage('m', [line('a')])]);
    st().select('a');
    const ctx = fakeContext(['1,5;-2']);
    await cmd.moveBy(ctx);
    expect(pts('a')[0]).toEqual({ x: 1500, y: -2000 });
    expect(ctx.asked[0].label).toBe('Verschiebung dx;dy (m)');
  });

  it.each([' 1 ; 2 '])('accepts %j', async (answer) => {
    open([unitPage('mm', [line('a')])]);
    st().select('a');
    await cmd.moveBy(fakeContext([answer]));
    expect(pts('a')[0]).toEqual({ x: 1, y: 2 });
  });

  it.each(['1', '1;2;3', '+1;2', '1;a', ',;2'])('refuses %j with "Format: dx;dy"', async (answer) => {
    open([unitPage('mm', [line('a')])]);
    st().select('a');
    const ctx = fakeContext([answer]);
    await cmd.moveBy(ctx);
    expect(ctx.refused).toEqual(['Format: dx;dy']);
    expect(st().past).toHaveLength(0);
  });

  it('asks for a selection first', async () => {
    open([unitPage('mm', [line('a')])]);
    const ctx = fakeContext(['1;1']);
    await cmd.rotateSelection(ctx);
    cmd.duplicate(ctx);
    expect(ctx.notes).toEqual([
      { message: 'Bitte zuerst Objekte auswählen.', kind: 'error' },
      { message: 'Bitte zuerst Objekte auswählen.', kind: 'error' },
    ]);
    expect(ctx.asked).toHaveLength(0);
  });

  it('rotates clockwise about the selection centre', async () => {
    open([unitPage('mm', [line('a')])]);
    st().select('a');
    await cmd.rotateSelection(fakeContext(['90']));
    const [p, q] = pts('a');
    expect(p.x).toBeCloseTo(500);
    expect(p.y).toBeCloseTo(-500);
    expect(q.y).toBeCloseTo(500);
  });

  it('halves about the centre and refuses factors not above 0', async () => {
    open([unitPage('mm', [line('a')])]);
    st().select('a');
    for (const bad of ['0', '-2']) {
      const ctx = fakeContext([bad]);
      await cmd.scaleSelection(ctx);
      expect(ctx.refused).toEqual(['Bitte einen Faktor größer 0 eingeben']);
    }
    await cmd.scaleSelection(fakeContext(['0,5']));
    expect(pts('a').map((p) => p.x)).toEqual([250, 750]);
  });

  it.each([
    ['1e308', cmd.MSG_FACTOR_TOO_LARGE],
    ['1e200', cmd.MSG_FACTOR_TOO_LARGE],
    ['1e7', cmd.MSG_FACTOR_TOO_LARGE],
    ['1e-320', cmd.MSG_FACTOR_TOO_SMALL],
    ['1e-7', cmd.MSG_FACTOR_TOO_SMALL],
    ['1e400', cmd.MSG_FACTOR],
  ])('refuses the factor %s for a line of 1 m, leaving no step', async (factor, message) => {
    open([unitPage('mm', [line('a')])]);
    st().select('a');
    const ctx = fakeContext([factor]);
    await cmd.scaleSelection(ctx);
    expect(ctx.refused).toEqual([message]);
    expect([st().past.length, st().dirty]).toEqual([0, false]);
  });

  it.each([
    ['1000000000000;0', 'mm', cmd.MSG_MOVE_TOO_FAR],
    ['0;-1000001', 'm', cmd.MSG_MOVE_TOO_FAR],
    ['0;-999999', 'm', null],
  ])('a move by %s %s is refused with %s', async (answer, unit, message) => {
    open([unitPage(unit as 'mm' | 'm', [line('a')])]);
    st().select('a');
    const ctx = fakeContext([answer]);
    await cmd.moveBy(ctx);
    expect(ctx.refused).toEqual(message ? [message] : []);
    expect(st().past).toHaveLength(message ? 0 : 1);
  });

  it('a factor of 1 or a move by 0;0 is no step', async () => {
    open([unitPage('mm', [line('a')])]);
    st().select('a');
    await cmd.scaleSelection(fakeContext(['1']));
    await cmd.moveBy(fakeContext(['0;0']));
    expect([st().past.length, st().dirty]).toEqual([0, false]);
  });

  it('says why a paste onto locked layers does nothing', () => {
    open([unitPage('mm', [line('a')])]);
    st().select('a');
    st().copySelection();
    st().setLayerFlag('g', 'locked', true);
    const ctx = fakeContext();
    cmd.paste(ctx);
    expect(ctx.notes).toEqual([{ message: cmd.MSG_PASTE_LOCKED, kind: 'error' }]);
    expect(st().past).toHaveLength(1);
  });

  it('mirrors twice back to the same points and reports skipped underlays', () => {
    const u = (id: string): Entity => ({
      type: 'underlay',
      id,
      assetId: 'x',
      rect: { x: 0, y: 0, w: 1, h: 1 },
      opacity: 1,
    });
    open([unitPage('mm', [rect('r', 0, 0, 30, 10), u('u1'), u('u2')])]);
    st().select(['r', 'u1', 'u2']);
    const ctx = fakeContext();
    cmd.mirrorSelection(ctx, 'vertical');
    cmd.mirrorSelection(ctx, 'vertical');
    expect(pts('r')[0]).toEqual({ x: 0, y: 0 });
    expect(ctx.notes[0]).toEqual({
      message:
        '2 Hintergrundbild(er) können nur verschoben und gleichmäßig skaliert werden – sie wurden ausgelassen.',
      kind: 'info',
    });
  });

  it('pastes and duplicates 5 sheet mm away at the page scale', () => {
    open([unitPage('mm', [line('a')], 50)]);
    cmd.paste();
    expect(st().past).toHaveLength(0);
    st().select('a');
    cmd.duplicate(fakeContext());
    const copy = current().layers[0].entities[1] as Line;
    expect(copy.points[0]).toEqual({ x: 250, y: 250 });
  });
});

describe('views', () => {
  it('zooms in and out by a factor, one history entry each', () => {
    open();
    const before = viewOf(current());
    cmd.zoomBy(1.5);
    cmd.zoomBy(1 / 1.5);
    expect(viewOf(current()).w).toBeCloseTo(before.w);
    expect(viewOf(current()).x).toBeCloseTo(before.x);
    expect(st().viewHistory).toHaveLength(2);
  });

  it('says when the page has nothing to zoom to', () => {
    open([page('p1')]);
    const ctx = fakeContext();
    cmd.zoomAllObjects(ctx);
    expect(ctx.notes).toEqual([{ message: 'Die Seite enthält noch keine Objekte.', kind: 'info' }]);
  });

  it('reveals an entity with at least 120 × 72 sheet mm around it', () => {
    const text: Entity = { type: 'text', id: 't', position: { x: 0, y: 0 }, text: 'Hallo', size: 300 };
    open([page('p1'), pageWith('p2', [layer('g', 'G', [text])])]);
    cmd.revealEntity(1, 't');
    expect(st().pageIndex).toBe(1);
    expect(st().selection).toEqual(['t']);
    expect(viewOf(current()).w).toBeGreaterThanOrEqual(120);
    expect(viewOf(current()).h).toBeGreaterThanOrEqual(72);
    cmd.revealEntity(0, 'nope');
    expect(st()).toMatchObject({ pageIndex: 0, selection: [] });
  });
});

describe('parallel path', () => {
  const wall: Entity = {
    type: 'wall',
    id: 'w',
    points: [
      { x: 0, y: 0 },
      { x: 1000, y: 0 },
    ],
    thickness: 240,
  };

  it('adds copies on both sides and selects them', async () => {
    open([unitPage('m', [wall])]);
    st().select('w');
    const ctx = fakeContext(['0,5', 'both']);
    await cmd.parallelPath(ctx);
    const ents = current().layers[0].entities as Extract<Entity, { type: 'wall' }>[];
    expect(ents).toHaveLength(3);
    expect(
      ents
        .slice(1)
        .map((e) => e.points[0].y)
        .sort((a, b) => a - b),
    ).toEqual([-500, 500]);
    expect(st().selection).toEqual(ents.slice(1).map((e) => e.id));
  });

  it.each([
    ['texts', { type: 'text', id: 't', position: { x: 0, y: 0 }, text: 'A', size: 1 } as Entity, 'right'],
    [
      'a circle shrunk below zero',
      {
        type: 'ellipse',
        id: 'c',
        center: { x: 0, y: 0 },
        rx: 500,
        ry: 500,
        rotation: 0,
        startAngle: 0,
        endAngle: 360,
        stroke: '#000000',
        width: 0.35,
        fill: null,
      } as Entity,
      'left',
    ],
    [
      'a 10 m × 1 m area shrunk by 0.6 m, which would turn inside out',
      {
        type: 'area',
        id: 'a',
        points: [
          { x: 0, y: 0 },
          { x: 10000, y: 0 },
          { x: 10000, y: 1000 },
          { x: 0, y: 1000 },
        ],
        fill: '#22c55e',
      } as Entity,
      'right',
    ],
  ])('refuses %s', async (_, e, side) => {
    open([unitPage('mm', [e])]);
    st().select(e.id);
    const ctx = fakeContext(['600', side]);
    await cmd.parallelPath(ctx);
    expect(ctx.notes).toEqual([
      {
        message: 'Paralleler Pfad geht nur für Linien, Wände, Fluchtwege, Flächen und Kreise.',
        kind: 'error',
      },
    ]);
    expect(st().past).toHaveLength(0);
  });
});

describe('combine areas', () => {
  it('unites two squares of closed lines into one green area of 6 m²', () => {
    open([unitPage('m', [rect('a', 0, 0, 2000, 2000), rect('b', 1000, 0, 2000, 2000)])]);
    st().select(['a', 'b']);
    const ctx = fakeContext();
    cmd.combineAreas(ctx, 'union');
    const ents = current().layers[0].entities;
    expect(ents).toHaveLength(1);
    expect(ents[0]).toMatchObject({ type: 'area', fill: '#22c55e' });
    expect(ctx.notes).toEqual([{ message: 'Ergebnis: 1 Fläche(n), zusammen 6 m².', kind: 'info' }]);
  });

  it('keeps the fill of an area base and removes both inputs on an empty difference', () => {
    const big: Entity = {
      type: 'area',
      id: 'big',
      points: [
        { x: 0, y: 0 },
        { x: 100, y: 0 },
        { x: 100, y: 100 },
        { x: 0, y: 100 },
      ],
      fill: '#dc2626',
    };
    open([unitPage('m', [big, rect('small', 10, 10, 10, 10)])]);
    st().select(['small', 'big']);
    const ctx = fakeContext();
    cmd.combineAreas(ctx, 'difference');
    expect(current().layers[0].entities).toEqual([]);
    expect(ctx.notes[0].message).toBe('Das Ergebnis ist leer (die Flächen überschneiden sich nicht).');
    open([unitPage('m', [big, rect('small', 10, 10, 200, 10)])]);
    st().select(['big', 'small']);
    cmd.combineAreas(ctx, 'union');
    expect(current().layers[0].entities[0]).toMatchObject({ fill: '#dc2626' });
  });

  it('needs two closed shapes', () => {
    open([unitPage('m', [rect('a', 0, 0, 1, 1), line('l')])]);
    st().select(['a', 'l']);
    const ctx = fakeContext();
    cmd.combineAreas(ctx, 'union');
    expect(ctx.notes[0]).toEqual({
      message: 'Bitte mindestens zwei geschlossene Flächen (Fläche, Rechteck, n-Eck, Kreis) auswählen.',
      kind: 'error',
    });
  });
});

describe('route check', () => {
  const route = (id: string, length: number): Entity => ({
    type: 'escapeRoute',
    id,
    points: [
      { x: 0, y: 0 },
      { x: length, y: 0 },
    ],
  });

  it('counts a route of exactly the limit as fine', async () => {
    open([unitPage('m', [route('r', 35000)])]);
    const ctx = fakeContext(['35']);
    await cmd.checkRoutes(ctx);
    expect(ctx.notes).toEqual([
      { message: 'Alle 1 Fluchtwege sind höchstens 35 m lang (längster: 35,00 m).', kind: 'info' },
    ]);
  });

  it('lists too-long routes of all pages and selects those of this page', async () => {
    const other = {
      ...pageWith('p2', [
        layer('h', 'H', [{ type: 'group', id: 'g', children: [route('far', 40000)] }], { visible: false }),
      ]),
      name: 'OG',
    };
    open([{ ...unitPage('m', [route('near', 35001), route('ok', 10)]), name: 'EG' }, other]);
    const ctx = fakeContext(['35']);
    await cmd.checkRoutes(ctx);
    expect(ctx.notes).toEqual([
      {
        message:
          '2 von 3 Fluchtwegen sind zu lang (EG: 35,01 m, OG: 40,00 m). Die auf dieser Seite sind ausgewählt.',
        kind: 'error',
      },
    ]);
    expect(st().selection).toEqual(['near']);
  });

  it('says when there are no routes and keeps the selection', async () => {
    open([unitPage('m', [line('a')])]);
    st().select('a');
    const ctx = fakeContext(['35']);
    await cmd.checkRoutes(ctx);
    expect(ctx.notes[0].message).toBe('Im Plan sind noch keine Fluchtwege gezeichnet.');
    expect(st().selection).toEqual(['a']);
  });
});
