import { describe, expect, it } from 'vitest';
import { describePen, penOf } from './pipette';
import { colorLabel } from './penColors';
import type { Entity } from '@/app/types';

const line: Entity = {
  type: 'line',
  id: 'l',
  points: [],
  closed: false,
  stroke: '#dc2626',
  width: 0.5,
  dash: 'dashed',
};
const area: Entity = { type: 'area', id: 'a', points: [], fill: '#16a34a' };
const text: Entity = { type: 'text', id: 't', position: { x: 0, y: 0 }, text: 'A', size: 1 };

describe('penOf', () => {
  it.each([
    ['a line', line, { stroke: '#dc2626', width: 0.5, dash: 'dashed', fill: null }],
    ['an area', area, { stroke: '#000000', width: 0.25, dash: 'solid', fill: '#16a34a' }],
    [
      'a group of an area, then a line',
      { type: 'group', id: 'g', children: [area, line] } as Entity,
      penOf(line),
    ],
    ['a group of areas and texts', { type: 'group', id: 'g', children: [area, text] } as Entity, null],
    ['a text', text, null],
    ['a wall', { type: 'wall', id: 'w', points: [], thickness: 1 } as Entity, null],
  ])('of %s', (_, e, pen) => {
    expect(penOf(e)).toEqual(pen);
  });
});

describe('describePen', () => {
  it.each([
    [
      { stroke: '#dc2626', width: 0.5, dash: 'dashed' as const, fill: null },
      'Rot, Strichlinie, 0,5 mm, Füllung keine',
    ],
    [{ stroke: '#abcdef', width: 0, fill: '#FFFFFF' }, '#ABCDEF, Volllinie, Haarlinie, Füllung Weiß'],
    [
      { stroke: '#000000', width: 0.3333, dash: 'dashDot' as const },
      'Schwarz, Strich-Punkt, 0,333 mm, Füllung keine',
    ],
  ])('%j', (pen, text) => {
    expect(describePen(pen)).toBe(text);
  });

  it('names table colours in any letter case', () => {
    expect(colorLabel('#1E3A8A')).toBe('Dunkelblau');
  });
});
