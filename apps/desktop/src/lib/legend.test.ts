import { describe, expect, it } from 'vitest';
import type { Entity, LegendContent, ObjectInfo, Page } from '@/app/types';
import { page as pageOf } from '@/test/fixtures';
import { allItems, editableContent, legendTitle, signKey, usedSigns, visibleItems } from './legend';

const P = { x: 0, y: 0 };
const sign = (id: string, symbolId: string, info?: ObjectInfo): Entity =>
  ({
    type: 'symbol',
    id,
    symbolId,
    position: P,
    size: 800,
    rotation: 0,
    ...(info ? { info } : {}),
  }) as Entity;
const route: Entity = { type: 'escapeRoute', id: 'r', points: [P, { x: 1, y: 0 }] };

function page(
  entities: Entity[],
  opts: { hidden?: Entity[]; languages?: string[]; legend?: LegendContent } = {},
): Page {
  const p = pageOf('p', entities);
  return {
    ...p,
    layers: [
      ...p.layers,
      { id: 'h', name: 'aus', visible: false, locked: false, entities: opts.hidden ?? [] },
    ],
    titleBlock: { ...p.titleBlock, legendLanguages: opts.languages ?? ['de'], legend: opts.legend },
  };
}
const labels = (p: Page) => visibleItems(p).map((i) => i.label);

describe('used signs and the automatic list', () => {
  it('lists the escape route first, then each sign once in first-use order', () => {
    const p = page([sign('1', 'exit'), sign('2', 'first-aid'), route, sign('3', 'exit')]);
    expect(labels(p)).toEqual(['Fluchtweg', 'Notausgang', 'Erste Hilfe']);
    expect(usedSigns(p).map(signKey)).toEqual(['escapeRoute', 'symbol:exit', 'symbol:first-aid']);
  });

  it('ignores hidden layers, enters groups and never lists areas or lines on its own', () => {
    const grouped: Entity = { type: 'group', id: 'g', children: [sign('s', 'aed')] };
    const areaE: Entity = { type: 'area', id: 'a', points: [P], fill: '#22c55e' };
    const p = page([grouped, areaE], { hidden: [sign('h', 'doctor')] });
    expect(labels(p)).toEqual(['Automatisierter Externer Defibrillator']);
    const shown = { ...p, layers: p.layers.map((l) => ({ ...l, visible: true })) };
    expect(labels(shown)).toContain('Arzt');
  });

  it('takes the first own legend text of a sign id, not blocked by an earlier sign without one', () => {
    const p = page(
      [
        sign('1', 'exit'),
        sign('2', 'exit', { useForLegend: true, legendTexts: { de: 'Ausgang' } }),
        sign('3', 'exit', { useForLegend: true, legendTexts: { de: 'Später' } }),
      ],
      { languages: ['de', 'en'] },
    );
    expect(labels(p)).toEqual(['Ausgang']);
  });

  it('follows the languages and the layers of the page given, for the same entity lists', () => {
    const entities = [
      sign('1', 'exit', { useForLegend: true, legendTexts: { en: 'Way out' } }),
      sign('2', 'aed'),
    ];
    const de = page(entities, { languages: ['de'] });
    expect(labels(de)).toEqual(['Notausgang', 'Automatisierter Externer Defibrillator']);
    const en = { ...de, titleBlock: { ...de.titleBlock, legendLanguages: ['en'] } };
    expect(labels(en)[0]).toBe('Way out');
    const layers = [{ ...de.layers[0], entities: [route, ...entities] }, ...de.layers.slice(1)];
    expect(labels({ ...de, layers })[0]).toBe('Fluchtweg');
  });

  it('follows a list changed in place exactly where a change touches a sign', () => {
    const wall = (id: string, x: number): Entity => ({
      type: 'wall',
      id,
      points: [
        { x, y: 0 },
        { x: x + 1000, y: 0 },
      ],
      thickness: 240,
    });
    const base = [wall('w1', 0), sign('s', 'exit'), wall('w2', 0), route];
    expect(labels(page(base))).toEqual(['Fluchtweg', 'Notausgang']);
    // A moved wall leaves the list as it was.
    const moved = [wall('w1', 500), base[1], base[2], base[3]];
    expect(labels(page(moved))).toEqual(['Fluchtweg', 'Notausgang']);
    // A wall turned into a sign, a sign into another one, a sign's own text, an escape route gone:
    // the same length each time, and each is seen.
    const cases: [Entity[], string[]][] = [
      [
        [moved[0], moved[1], sign('w2', 'first-aid'), route],
        ['Fluchtweg', 'Notausgang', 'Erste Hilfe'],
      ],
      [
        [moved[0], sign('s', 'first-aid'), moved[2], route],
        ['Fluchtweg', 'Erste Hilfe'],
      ],
      [
        [
          moved[0],
          sign('s', 'exit', { useForLegend: true, legendTexts: { de: 'Ausgang' } }),
          moved[2],
          route,
        ],
        ['Fluchtweg', 'Ausgang'],
      ],
      [[moved[0], moved[1], moved[2], wall('r', 0)], ['Notausgang']],
      [
        [
          moved[0],
          moved[1],
          moved[2],
          { type: 'group', id: 'g', children: [sign('x', 'first-aid')] } as Entity,
        ],
        ['Notausgang', 'Erste Hilfe'],
      ],
    ];
    for (const [entities, shown] of cases) expect(labels(page(entities))).toEqual(shown);
  });

  it('falls back to the id for a sign the catalogue does not hold', () => {
    expect(labels(page([sign('1', 'kommt-noch')]))).toEqual(['kommt-noch']);
  });
});

describe('stored content', () => {
  it('appends newly used signs after the stored ones while auto is on, and not when it is off', () => {
    const stored: LegendContent = {
      auto: true,
      items: [{ kind: 'symbol', symbolId: 'first-aid', label: 'EH' }],
    };
    const p = page([sign('1', 'exit'), sign('2', 'first-aid')], { legend: stored });
    expect(labels(p)).toEqual(['EH', 'Notausgang']);
    expect(labels({ ...p, titleBlock: { ...p.titleBlock, legend: { ...stored, auto: false } } })).toEqual([
      'EH',
    ]);
  });

  it('leaves hidden entries out of the sheet but keeps them in the full list', () => {
    const stored: LegendContent = {
      auto: true,
      items: [{ kind: 'escapeRoute', label: 'Weg', hidden: true }],
    };
    const p = page([route], { legend: stored });
    expect(labels(p)).toEqual([]);
    expect(allItems(p)).toHaveLength(1);
  });

  it.each([
    ['#22C55E', '#22c55e', true],
    ['#22c55e', '#16a34a', false],
  ])('area colours %s and %s are the same sign: %s', (a, b, same) => {
    expect(signKey({ kind: 'area', color: a }) === signKey({ kind: 'area', color: b })).toBe(same);
  });

  it('keys lines by colour and dash, a missing dash counting as solid', () => {
    expect(signKey({ kind: 'line', color: '#DC2626' } as never)).toBe('line:#dc2626:solid');
    expect(signKey({ kind: 'line', color: '#dc2626', dash: 'dotted' })).toBe('line:#dc2626:dotted');
  });

  it('makes the automatic entries explicit in the editor draft', () => {
    const p = page([route, sign('1', 'exit')], { legend: { auto: false, items: [], columns: 3 } });
    expect(editableContent(p)).toEqual({ auto: false, items: [], columns: 3 });
    const fresh = editableContent(page([route]));
    expect(fresh).toEqual({ auto: true, items: [{ kind: 'escapeRoute', label: 'Fluchtweg' }] });
  });
});

describe('heading', () => {
  it.each([
    [['de', 'en'], undefined, 'Legende / Legend'],
    [['fr', 'es', 'xx'], undefined, 'Légende / Leyenda / xx'],
    [['de'], '  ', 'Legende'],
    [['de'], ' Zeichenerklärung ', 'Zeichenerklärung'],
    [[], undefined, ''],
  ])('%j with own title %j gives %j', (languages, title, expected) => {
    const legend = title === undefined ? undefined : { auto: true, items: [], title };
    expect(legendTitle(page([], { languages, legend }))).toBe(expected);
  });
});
