import { describe, expect, it } from 'vitest';
import { DEFAULT_TOOL_OPTIONS, type Tool } from '@/app/store/editing';
import { optionFields } from './optionFields';
import { colorLabel } from './toolDefs';
import { toolForKey } from './toolTable';

const read = (tool: Tool, key: string, text: string, mmPerUnit = 1000) =>
  optionFields(tool, 'm', mmPerUnit)
    .find((f) => f.key === key)!
    .read(text, DEFAULT_TOOL_OPTIONS);

describe('option fields', () => {
  it.each<[Tool, string, string, unknown]>([
    ['door', 'openingWidth', '1,2', { openingWidth: { ...DEFAULT_TOOL_OPTIONS.openingWidth, door: 1200 } }],
    ['door', 'openingWidth', '0', 'Nur Werte größer als 0.'],
    ['door', 'openingWidth', 'abc', 'Bitte eine Zahl eingeben.'],
    ['door', 'openingWidth', '1e400', 'Bitte eine Zahl eingeben.'],
    ['seatingRect', 'seatWidth', '0,25', 'Mindestens 0,3 m.'],
    ['seatingRect', 'seatWidth', '0,3', { seatWidth: 300 }],
    ['polygon', 'polygonSides', '2', 'Nur 3 bis 64.'],
    ['polygon', 'polygonSides', '65', 'Nur 3 bis 64.'],
    ['polygon', 'polygonSides', 'abc', 'Bitte eine Zahl eingeben.'],
    ['polygon', 'polygonSides', '7.6', { polygonSides: 8 }],
    ['polygon', 'polygonSides', '7,6', { polygonSides: 7 }],
    ['revisionCloud', 'cloudArc', '1', 'Nur 2 bis 50.'],
    ['revisionCloud', 'cloudArc', '51', 'Nur 2 bis 50.'],
    ['revisionCloud', 'cloudArc', '2', { cloudArc: 2 }],
    ['revisionCloud', 'cloudArc', '50', { cloudArc: 50 }],
    ['furniture', 'furnitureRotation', '-12,5', { furnitureRotation: -12.5 }],
    ['numbering', 'numberNext', '4', { numberNext: 4 }],
  ])('%s %s %j', (tool, key, text, expected) => {
    expect(read(tool, key, text)).toEqual(expected);
  });

  it('shows lengths in the display unit', () => {
    const f = optionFields('stair', 'm', 1000)[0];
    expect([f.label, f.shown(DEFAULT_TOOL_OPTIONS)]).toEqual(['Laufbreite (m)', 1.2]);
  });
});

describe('colours and keys', () => {
  it.each([
    ['#DC2626', 'Rot'],
    ['#123abc', '#123ABC'],
  ])('colorLabel(%s)', (c, name) => expect(colorLabel(c)).toBe(name));

  it.each([
    ['l', 'line'],
    ['L', 'line'],
    ['x', 'trim'],
    ['j', null],
  ])('key %s', (k, tool) => expect(toolForKey(k)).toBe(tool));
});
