import { describe, expect, it } from 'vitest';
import type { Template } from '@/app/types';
import {
  fieldKey,
  newTemplateId,
  placeTitleBlock,
  sheetArea,
  SHEETS,
  templateProblems,
} from './titleBlockLayout';

function template(over: Partial<Template> = {}, layout: Partial<Template['titleBlock']> = {}): Template {
  return {
    id: 'user-x',
    planType: 'escape-rescue',
    name: 'Büro',
    defaultTitle: 'Plan',
    titleBlock: {
      width: 180,
      titleHeight: 14,
      rowHeight: 8,
      logoWidth: 40,
      columns: 2,
      fontSize: 2.5,
      titleFontSize: 5.5,
      fields: [{ key: 'object', label: 'Objekt' }],
      ...layout,
    },
    legend: null,
    ...over,
  };
}

describe('preview sheets', () => {
  it('lists the five sheets and gives their drawing areas unclamped', () => {
    expect(SHEETS.map((s) => s.label)).toEqual(['A4 hoch', 'A4 quer', 'A3 quer', 'A2 quer', 'A0 quer']);
    expect(sheetArea('A3', 'landscape')).toEqual({ x: 10, y: 10, w: 400, h: 277 });
    expect(sheetArea('A4', 'portrait', 0)).toEqual({ x: 0, y: 0, w: 210, h: 297 });
    expect(sheetArea('A4', 'portrait', 120)).toEqual({ x: 120, y: 120, w: -30, h: 57 });
  });

  it('narrows a wide block to the area and refuses a tall one', () => {
    const wide = template({}, { width: 500 });
    expect(placeTitleBlock(wide, sheetArea('A3', 'landscape'))!.rect.w).toBe(400);
    expect(placeTitleBlock(wide, sheetArea('A4', 'portrait'))!.rect.w).toBe(190);
    // A4 landscape: the area is 190 high, so anything above 95 mm does not fit.
    const tall = template({}, { titleHeight: 96 });
    expect(placeTitleBlock(tall, sheetArea('A4', 'landscape'))).toBeNull();
    expect(placeTitleBlock(tall, sheetArea('A3', 'landscape'))).not.toBeNull();
  });
});

describe('templateProblems', () => {
  it.each<[string, Template, string[]]>([
    ['a sound template', template(), []],
    [
      'blank name, no fields, seven columns',
      template({ name: '  ' }, { fields: [], columns: 7 }),
      ['Name fehlt.', 'Mindestens ein Feld nötig.', '1 bis 6 Spalten.'],
    ],
    [
      'blank label',
      template({}, { fields: [{ key: 'a', label: ' ' }] }),
      ['Jedes Feld braucht eine Beschriftung.'],
    ],
    ['zero font size', template({}, { fontSize: 0 }), ['Alle Maße müssen größer als 0 sein.']],
    ['not a number', template({}, { rowHeight: NaN }), ['Alle Maße müssen größer als 0 sein.']],
    ['fractional columns', template({}, { columns: 2.4 }), ['Spalten: nur ganze Zahlen.']],
    ['no columns', template({}, { columns: NaN }), ['1 bis 6 Spalten.']],
    [
      'logo as wide as block',
      template({}, { logoWidth: 180 }),
      ['Das Logo ist breiter als das Schriftfeld.'],
    ],
    [
      'flat legend',
      template({ legend: { width: 180, height: 0 } }),
      ['Legendenmaße müssen größer als 0 sein.'],
    ],
  ])('%s', (_, t, problems) => {
    expect(templateProblems(t)).toEqual(problems);
  });
});

describe('field keys and template ids', () => {
  it.each<[string, string[], string]>([
    ['Größe / Höhe', [], 'groesse-hoehe'],
    ['Titel', [], 'titel'],
    ['title', [], 'title-2'],
    ['TITLE', ['title-2'], 'title-2-2'],
    ['?!', [], 'feld'],
    ['Neues Feld', [], 'neues-feld'],
    ['Neues Feld', ['neues-feld'], 'neues-feld-2'],
    ['Neues Feld', ['neues-feld', 'neues-feld-2'], 'neues-feld-3'],
    ['Straße', [], 'strasse'],
    ['x'.repeat(40), [], 'x'.repeat(30)],
  ])('fieldKey(%j, %j) = %s', (label, taken, key) => {
    expect(fieldKey(label, taken)).toBe(key);
  });

  it.each<[string, string[], string]>([
    ['Mein Büro', [], 'user-mein-buero'],
    ['Mein Büro', ['user-mein-buero'], 'user-mein-buero-2'],
    ['', [], 'user-feld'],
  ])('newTemplateId(%j, %j) = %s', (name, taken, id) => {
    expect(newTemplateId(name, taken)).toBe(id);
  });

  it('always forms a user-template id', () => {
    for (const name of ['ÄÖÜ', '---', 'a'.repeat(100), 'title', 'Plan (Kopie) (Kopie)']) {
      expect(newTemplateId(name, [])).toMatch(/^user-[a-z0-9-]{1,64}$/);
    }
  });
});
