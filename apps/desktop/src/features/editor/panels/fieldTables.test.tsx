import { describe, expect, it } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { produce } from 'immer';
import type { Entity } from '@/app/types';
import { line } from '@/test/fixtures';
import { current, layer, open, pageWith, st } from '@/test/storeFixtures';
import { fieldsOf, labelOf, shownNumber, storedNumber, writeKey, type FieldPage } from './fieldTables';
import { PropertiesPanel, TYPE_LABEL } from './PropertiesPanel';

const at: FieldPage = { ratio: 100, unit: 'm', mmPerUnit: 1000 };
const o = { x: 0, y: 0 };
const text: Entity = { type: 'text', id: 't', position: o, text: 'A', size: 350 };
const pts = [o, { x: 1000, y: 0 }, { x: 2000, y: 0 }];

// One entity of every kind, as the panel gets it (values the fields show exactly).
const SAMPLES: Readonly<Record<Entity['type'], Entity>> = {
  wall: { type: 'wall', id: 'w', points: pts, thickness: 240 },
  escapeRoute: { type: 'escapeRoute', id: 'r', points: pts },
  area: { type: 'area', id: 'a', points: pts, fill: '#fde68a' },
  text,
  symbol: { type: 'symbol', id: 'y', position: o, symbolId: 'E001', size: 800, rotation: 90 },
  line: line('l'),
  ellipse: {
    ...line('e'),
    type: 'ellipse',
    center: o,
    rx: 1500,
    ry: 500,
    rotation: 0,
    startAngle: 0,
    endAngle: 360,
  },
  group: { type: 'group', id: 'g', children: [text, line('gl')], name: 'Tisch' },
  underlay: { type: 'underlay', id: 'u', assetId: 'x', rect: { x: 0, y: 0, w: 2500, h: 1200 }, opacity: 0.5 },
  opening: {
    type: 'opening',
    id: 'o',
    kind: 'door',
    position: o,
    width: 1000,
    depth: 240,
    rotation: 0,
    flipHinge: false,
    flipSwing: false,
  },
  stair: { type: 'stair', id: 's', kind: 'stair', start: o, end: { x: 0, y: 2000 }, width: 1200, steps: 8 },
  scaleBar: { type: 'scaleBar', id: 'b', position: o, length: 5000, divisions: 5, height: 200 },
  fireGrid: { type: 'fireGrid', id: 'f', origin: o, cell: 10000, cols: 6, rows: 4, stroke: '#dc2626' },
  dimension: { type: 'dimension', id: 'd', kind: 'aligned', points: pts, offset: 500, textSize: 250 },
};

const MATERIAL = 'Material (Auswertung)';
const labels = (e: Entity) => fieldsOf(e).flatMap((f) => (f.when && !f.when(e) ? [] : [labelOf(f, e, at)]));

describe('field tables', () => {
  it.each<[string, Entity, string[]]>([
    ['wall', SAMPLES.wall, ['Wandstärke (cm)', MATERIAL]],
    ['escapeRoute', SAMPLES.escapeRoute, [MATERIAL]],
    ['area', SAMPLES.area, [MATERIAL, 'Farbe']],
    ['text', SAMPLES.text, ['Text', 'Größe (Blatt-mm)', 'Drehung (°)']],
    ['symbol', SAMPLES.symbol, ['Objekt ändern …', 'Größe (Blatt-mm)', 'Drehung (°)']],
    ['line', SAMPLES.line, ['Stift & Füllung', MATERIAL]],
    ['ellipse', SAMPLES.ellipse, ['Radius X (m)', 'Radius Y (m)', 'Stift & Füllung', MATERIAL]],
    [
      'group',
      SAMPLES.group,
      [
        'Objekt ändern …',
        'Name',
        'Kategorie',
        'Texte in der Gruppe',
        '2 Objekte in der Gruppe.',
        'Stift (Linien und Kreise der Gruppe)',
        'Gruppierung aufheben',
      ],
    ],
    [
      'underlay',
      SAMPLES.underlay,
      [
        'Deckkraft',
        'Größe: 2,5 × 1,2 m. Mit „Einmessen“ (E) den Maßstab korrigieren, danach die Ebene „Hintergrund“ sperren.',
      ],
    ],
    [
      'opening',
      SAMPLES.opening,
      ['Art', 'Breite (m)', 'Wanddicke (m)', 'Anschlag wechseln', 'Aufschlagseite wechseln'],
    ],
    [
      'a double door',
      { ...SAMPLES.opening, kind: 'doubleDoor' } as Entity,
      ['Art', 'Breite (m)', 'Wanddicke (m)', 'Aufschlagseite wechseln'],
    ],
    ['a window', { ...SAMPLES.opening, kind: 'window' } as Entity, ['Art', 'Breite (m)', 'Wanddicke (m)']],
    ['stair', SAMPLES.stair, ['Art', 'Laufbreite (m)', 'Stufen', 'Laufrichtung umkehren']],
    [
      'a ramp',
      { ...SAMPLES.stair, kind: 'ramp' } as Entity,
      ['Art', 'Laufbreite (m)', 'Laufrichtung umkehren'],
    ],
    ['scaleBar', SAMPLES.scaleBar, ['Länge (m)', 'Teilungen']],
    [
      'fireGrid',
      SAMPLES.fireGrid,
      [
        'Weite (m)',
        'Spalten',
        'Zeilen',
        'Farbe',
        'Nullpunkt = linke obere Ecke; zum Verschieben das Raster ziehen.',
      ],
    ],
    [
      'dimension',
      SAMPLES.dimension,
      ['Kettenbemaßung mit 2 Maßen', 'Abstand Maßlinie (m)', 'Nachkommastellen', 'Schrifthöhe (Blatt-mm)'],
    ],
    [
      'an angle',
      { ...SAMPLES.dimension, kind: 'angle' } as Entity,
      ['Winkelbemaßung', 'Radius (m)', 'Nachkommastellen', 'Schrifthöhe (Blatt-mm)'],
    ],
  ])('%s shows its fields in order', (_, e, expected) => {
    expect(labels(e)).toEqual(expected);
  });

  it('has a sample above for every kind of entity', () => {
    expect(Object.keys(SAMPLES).sort()).toEqual(Object.keys(TYPE_LABEL).sort());
  });

  // A field whose writing scale differs from its reading one shows another number than was typed.
  const numberFields = Object.values(SAMPLES).flatMap((e) =>
    fieldsOf(e).flatMap((f) =>
      f.control === 'number' ? [[`${e.type} ${labelOf(f, e, at)}`, e, f] as const] : [],
    ),
  );
  it.each(numberFields)('%s shows again what it stored', (_, e, f) => {
    for (const typed of [shownNumber(f, e, at), 3]) {
      const stored = storedNumber(f, e, at, typed);
      expect(typeof stored).toBe('number');
      const after = produce(e, (d) => writeKey(d, f.key, stored));
      expect(shownNumber(f, after, at)).toBe(typed);
    }
  });
});

describe('the fields in the panel', () => {
  type Get = (e: Entity) => unknown;
  const key =
    (k: string): Get =>
    (e) =>
      (e as unknown as Record<string, unknown>)[k];
  // null: press the button of that name; otherwise type or choose the value in the field so labelled.
  it.each<[string, string | null, Entity, Get, unknown]>([
    ['Größe (Blatt-mm)', '4', SAMPLES.symbol, key('size'), 400],
    ['Drehung (°)', '-30', SAMPLES.symbol, key('rotation'), -30],
    ['Drehung (°)', '45', SAMPLES.text, key('rotation'), 45],
    ['Radius Y (m)', '2,5', SAMPLES.ellipse, key('ry'), 2500],
    ['Wanddicke (m)', '0,3', SAMPLES.opening, key('depth'), 300],
    ['Art', 'window', SAMPLES.opening, key('kind'), 'window'],
    ['Anschlag wechseln', null, SAMPLES.opening, key('flipHinge'), true],
    ['Aufschlagseite wechseln', null, SAMPLES.opening, key('flipSwing'), true],
    ['Laufrichtung umkehren', null, SAMPLES.stair, key('start'), { x: 0, y: 2000 }],
    ['Länge (m)', '7,5', SAMPLES.scaleBar, key('length'), 7500],
    ['Teilungen', '20,4', SAMPLES.scaleBar, key('divisions'), 20],
    ['Weite (m)', '5', SAMPLES.fireGrid, key('cell'), 5000],
    ['Spalten', '52', SAMPLES.fireGrid, key('cols'), 52],
    ['Zeilen', '99', SAMPLES.fireGrid, key('rows'), 99],
    ['Abstand Maßlinie (m)', '-0,5', SAMPLES.dimension, key('offset'), -500],
    ['Radius (m)', '-0,5', { ...SAMPLES.dimension, kind: 'angle' } as Entity, key('offset'), 500],
    ['Nachkommastellen', '0', SAMPLES.dimension, key('decimals'), 0],
    ['Schrifthöhe (Blatt-mm)', '3', SAMPLES.dimension, key('textSize'), 300],
    ['Deckkraft: 50 %', '80', SAMPLES.underlay, key('opacity'), 0.8],
    ['Name', '', SAMPLES.group, key('name'), undefined],
    ['Kategorie', 'Möbel', SAMPLES.group, key('category'), 'Möbel'],
    [
      'Gruppentext 1',
      'B',
      SAMPLES.group,
      (g) => (g as { children: { text?: string }[] }).children[0].text,
      'B',
    ],
  ])('%s takes "%s" (case %#)', (label, value, e, get, expected) => {
    open([pageWith('p1', [layer('l1', 'Grundriss', [e])])]);
    st().select(e.id);
    render(<PropertiesPanel />);
    if (value === null) fireEvent.click(screen.getByRole('button', { name: label }));
    else fireEvent.change(screen.getByLabelText(label), { target: { value } });
    expect(get(current().layers[0].entities[0])).toEqual(expected);
  });
});
