import { describe, expect, it } from 'vitest';
import type { Entity } from '@/app/types';
import { line, page } from '@/test/fixtures';
import { layer, pageWith } from '@/test/storeFixtures';
import { checkEscapeRoutes, evaluatePages, evaluationTable, type EvalRow } from './evaluate';
import { routeLengthText } from './routeCheck';

const wall = (id: string, len: number, thickness = 240, material?: string): Entity => ({
  type: 'wall',
  id,
  points: [
    { x: 0, y: 0 },
    { x: len, y: 0 },
  ],
  thickness,
  ...(material ? { material } : {}),
});
const sign = (id: string, info: Record<string, string> = {}): Entity => ({
  type: 'symbol',
  id,
  position: { x: 0, y: 0 },
  symbolId: 'exit',
  size: 800,
  rotation: 0,
  info,
});
const route = (id: string, len: number): Entity => ({
  type: 'escapeRoute',
  id,
  points: [
    { x: 0, y: 0 },
    { x: len, y: 0 },
  ],
});
const square: Entity = {
  type: 'area',
  id: 'a',
  points: [
    { x: 0, y: 0 },
    { x: 2000, y: 0 },
    { x: 2000, y: 1000 },
    { x: 0, y: 1000 },
  ],
  fill: '#eee',
  material: 'Estrich',
};
const group = (id: string, name: string, children: Entity[]): Entity => ({
  type: 'group',
  id,
  name,
  children,
});
const rows = (entities: Entity[]) =>
  evaluatePages([page('p', entities)]).map((r) => [r.category, r.name, r.count, r.length, r.area]);

describe('evaluatePages', () => {
  it.each<[string, Entity[], unknown[][]]>([
    [
      'walls add up per thickness',
      [wall('w1', 5000), wall('w2', 3000)],
      [['Wände', 'Wand 24 cm', 2, 8000, 0]],
    ],
    [
      'a wall with a material is listed only under it',
      [wall('w', 5000, 240, ' Beton ')],
      [['Material', 'Beton', 1, 5000, 0]],
    ],
    [
      'an area with a material adds its area and no length',
      [square],
      [['Material', 'Estrich', 1, 0, 2_000_000]],
    ],
    [
      'a named group counts once and its named groups inside it, never their drawing',
      [
        group('t', 'Tisch', [
          group('s1', 'Stuhl', []),
          group('s2', 'Stuhl', []),
          group('s3', 'Stuhl', []),
          group('s4', 'Stuhl', []),
          line('l'),
        ]),
      ],
      [
        ['Gruppen', 'Stuhl', 4, 0, 0],
        ['Gruppen', 'Tisch', 1, 0, 0],
      ],
    ],
    [
      'an unnamed group is dissolved',
      [group('g', '  ', [sign('a'), sign('b')])],
      [['Symbole', 'Notausgang', 2, 0, 0]],
    ],
    [
      'openings by kind and width, at least two decimals',
      [
        {
          type: 'opening',
          id: 'd',
          kind: 'door',
          position: { x: 0, y: 0 },
          width: 885,
          depth: 240,
          rotation: 0,
          flipHinge: false,
          flipSwing: false,
        },
        {
          type: 'opening',
          id: 'f',
          kind: 'window',
          position: { x: 0, y: 0 },
          width: 1200,
          depth: 240,
          rotation: 0,
          flipHinge: false,
          flipSwing: false,
        },
      ],
      [
        ['Öffnungen', 'Fenster 1,20 m', 1, 1200, 0],
        ['Öffnungen', 'Tür 0,885 m', 1, 885, 0],
      ],
    ],
    [
      'stairs by steps and width in whole centimetres',
      [
        {
          type: 'stair',
          id: 's',
          kind: 'stair',
          start: { x: 0, y: 0 },
          end: { x: 3000, y: 0 },
          width: 1195,
          steps: 12,
        },
      ],
      [['Treppen/Rampen', 'Treppe, 12 Stufen, Laufbreite 120 cm', 1, 3000, 0]],
    ],
    [
      'texts and open lines are not counted',
      [line('l'), { type: 'text', id: 't', position: { x: 0, y: 0 }, text: 'x', size: 3 }],
      [],
    ],
  ])('%s', (_, entities, expected) => {
    const got = rows(entities);
    expect(got.map((r) => r.slice(0, 3))).toEqual(expected.map((r) => r.slice(0, 3)));
    got.forEach((r, i) => {
      expect(r[3]).toBeCloseTo(expected[i][3] as number);
      expect(r[4]).toBeCloseTo(expected[i][4] as number);
    });
  });

  it('leaves out hidden layers', () => {
    const p = pageWith('p', [
      layer('l1', 'A', [wall('w', 1000)], { visible: false }),
      layer('l2', 'B', [route('r', 10)]),
    ]);
    expect(evaluatePages([p]).map((r) => r.category)).toEqual(['Fluchtwege']);
  });

  it('sorts sign rows by sort key with digit runs as numbers, keyless rows last', () => {
    const p = page('p', [
      sign('a', { description: 'Ohne' }),
      sign('b', { description: 'Zehn', sortKey: '10' }),
      sign('c', { description: 'Zwei', sortKey: '2' }),
    ]);
    expect(evaluatePages([p]).map((r) => r.sortKey ?? null)).toEqual(['2', '10', null]);
  });

  it('takes number and norm from the first object that has them', () => {
    const p = page('p', [sign('a'), sign('b', { number: ' E1 ', norm: 'DIN EN ISO 7010' })]);
    expect(evaluatePages([p])[0]).toMatchObject({ count: 2, number: 'E1', norm: 'DIN EN ISO 7010' });
  });
});

describe('evaluationTable', () => {
  const row = (r: Partial<EvalRow>): EvalRow => ({
    category: 'Wände',
    name: 'Wand 24 cm',
    count: 2,
    length: 0,
    area: 0,
    ...r,
  });

  it('has the five columns when no row has a number or a norm, and blanks for zeros', () => {
    expect(evaluationTable([row({ length: 8000 })], 'EG – Stückliste')).toEqual({
      title: 'EG – Stückliste',
      headers: ['Kategorie', 'Bezeichnung', 'Anzahl', 'Länge (m)', 'Fläche (m²)'],
      rows: [['Wände', 'Wand 24 cm', 2, 8, '']],
    });
  });

  it('adds "Nr." and "Norm" when a row has them and rounds halves upward', () => {
    const t = evaluationTable(
      [row({ number: '7', area: 1_005_000, length: 1005 }), row({ norm: 'DIN' })],
      'T',
    );
    expect(t.headers).toEqual([
      'Kategorie',
      'Nr.',
      'Bezeichnung',
      'Anzahl',
      'Länge (m)',
      'Fläche (m²)',
      'Norm',
    ]);
    expect(t.rows).toEqual([
      ['Wände', '7', 'Wand 24 cm', 2, 1.01, 1.01, ''],
      ['Wände', '', 'Wand 24 cm', 2, '', '', 'DIN'],
    ]);
  });
});

describe('checkEscapeRoutes', () => {
  it('checks hidden layers and routes inside groups; the limit itself is not too long', () => {
    const p = pageWith('p', [
      layer('l1', 'A', [route('r1', 35000)], { visible: false }),
      layer('l2', 'B', [group('g', 'G', [route('r2', 35001)])]),
    ]);
    expect(checkEscapeRoutes([p], 35000).map((c) => [c.id, c.tooLong])).toEqual([
      ['r1', false],
      ['r2', true],
    ]);
  });
});

describe('routeLengthText', () => {
  // [length mm, limit mm, shown]: the figure never reads on the other side of the limit than the verdict.
  it.each([
    [35001, 35000, '35,01'],
    [35004.9, 35000, '35,01'],
    [35000, 35000, '35,00'],
    [40000, 35000, '40,00'],
    [34996, 34999, '34,99'],
    [34994, 34999, '34,99'],
    [12345.6, 35000, '12,35'],
  ])('%d mm against %d mm reads %s m', (length, limit, shown) => {
    const [check] = checkEscapeRoutes([pageWith('p', [layer('l', 'A', [route('r', length)])])], limit);
    expect(routeLengthText(check, limit)).toBe(shown);
  });
});
