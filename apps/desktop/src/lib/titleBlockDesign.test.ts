import { describe, expect, it } from 'vitest';
import type { FieldSpec, Page } from '@/app/types';
import { page } from '@/test/fixtures';
import {
  designOf,
  designProblems,
  designTemplate,
  rebuildTitleBlock,
  withKeys,
  type TitleBlockDesign,
} from './titleBlockLayout';

const SIX: FieldSpec[] = ['object', 'address', 'floor', 'issued', 'author', 'planNumber'].map((key) => ({
  key,
  label: key.toUpperCase(),
}));

function design(
  over: Partial<TitleBlockDesign['layout']> = {},
  legend = { width: 180, height: 70 },
): TitleBlockDesign {
  return {
    layout: {
      width: 180,
      titleHeight: 14,
      rowHeight: 8,
      logoWidth: 40,
      columns: 2,
      fontSize: 2.5,
      titleFontSize: 5.5,
      fields: SIX,
      ...over,
    },
    logo: { kind: 'placeholder' },
    legend,
  };
}

/** A page whose block was placed from the design on a sheet of the given drawing-area width. */
function placed(d: TitleBlockDesign, margins = 10): Page {
  const p = page('p1');
  p.setup.margins = { top: 10, right: margins, bottom: 10, left: margins };
  p.titleBlock.fields = SIX.map((f) => ({
    ...f,
    value: `v-${f.key}`,
    rect: { x: 0, y: 0, w: 1, h: 1 },
    fontSize: 2.5,
  }));
  p.titleBlock.title.value = 'Halle';
  p.titleBlock.templateId = 'escape-rescue-standard';
  return { ...p, titleBlock: rebuildTitleBlock(p, d)! };
}

describe('designOf', () => {
  it('reads a built-in block back as it was placed, and applying it changes nothing', () => {
    const p = placed(design());
    const back = designOf(p.titleBlock);
    expect(back).toEqual(design());
    expect(rebuildTitleBlock(p, back)).toEqual(p.titleBlock);
  });

  it('keeps the narrowed width of a block on a small sheet', () => {
    // A3 landscape, 135 mm margins each side: the area is 150 mm wide.
    const p = placed(design({}, { width: 180, height: 70 }), 135);
    expect(p.titleBlock.rect.w).toBe(150);
    expect(designOf(p.titleBlock).layout.width).toBe(150);
    expect(designOf(p.titleBlock).legend).toEqual({ width: 150, height: 70 });
  });

  it('finds wide fields, but never in one column', () => {
    const fields = [SIX[0], { ...SIX[1], wide: true }, SIX[2]];
    expect(designOf(placed(design({ fields })).titleBlock).layout.fields).toEqual(fields);
    const one = designOf(placed(design({ columns: 1, fields })).titleBlock).layout;
    expect(one.columns).toBe(1);
    expect(one.fields.some((f) => f.wide)).toBe(false);
  });
});

describe('keys of new fields', () => {
  it('derives keys from the labels in order and keeps every other key', () => {
    expect(
      withKeys([
        { key: 'object', label: 'Objekt' },
        { key: 'neues-feld', label: 'Bauherr' },
        { key: 'neues-feld-2', label: 'Bauherr' },
        { key: '', label: 'Neues Feld' },
      ]).map((f) => f.key),
    ).toEqual(['object', 'bauherr', 'bauherr-2', 'neues-feld-3']);
  });

  it('keeps values by key: a renamed field keeps its value, a removed and re-added one does not', () => {
    const p = placed(design());
    const renamed = design({ fields: [{ key: 'object', label: 'Gebäude' }, ...SIX.slice(1)] });
    expect(rebuildTitleBlock(p, renamed)!.fields[0]).toMatchObject({
      key: 'object',
      label: 'Gebäude',
      value: 'v-object',
    });
    const readded = design({ fields: [...SIX.slice(1), { key: 'neues-feld', label: 'Objekt' }] });
    expect(rebuildTitleBlock(p, readded)!.fields[5]).toMatchObject({ key: 'objekt', value: '' });
  });

  it('makes a template of the page with the keys applied', () => {
    const p = placed(design());
    const t = designTemplate(p, design({ fields: [{ key: 'neues-feld', label: 'Zone' }] }));
    expect(t).toMatchObject({
      id: 'escape-rescue-standard',
      planType: 'escape-rescue',
      name: '',
      defaultTitle: 'Halle',
      legend: { width: 180, height: 70 },
    });
    expect(t.titleBlock.fields).toEqual([{ key: 'zone', label: 'Zone' }]);
  });
});

describe('designProblems', () => {
  it.each<[string, Partial<TitleBlockDesign['layout']>, string[]]>([
    ['none', {}, []],
    ['no field', { fields: [] }, ['Mindestens ein Feld wird gebraucht.']],
    ['blank label', { fields: [{ key: 'a', label: ' ' }] }, ['Jedes Feld braucht eine Beschriftung.']],
    ['seven columns', { columns: 7 }, ['Spalten: 1 bis 6.']],
    ['flat rows', { rowHeight: 2.9 }, ['Zeilen- und Titelhöhe mindestens 3 mm.']],
    ['no text size', { titleFontSize: 0 }, ['Schriftgrößen müssen größer als 0 sein.']],
    ['logo as wide as block', { logoWidth: 180 }, ['Das Schriftfeld muss breiter als das Logo sein.']],
    [
      'everything at once',
      { fields: [], columns: 0, titleHeight: 0, fontSize: -1, logoWidth: -1 },
      [
        'Mindestens ein Feld wird gebraucht.',
        'Spalten: 1 bis 6.',
        'Zeilen- und Titelhöhe mindestens 3 mm.',
        'Schriftgrößen müssen größer als 0 sein.',
        'Das Schriftfeld muss breiter als das Logo sein.',
      ],
    ],
  ])('%s', (_, over, problems) => {
    expect(designProblems(design(over))).toEqual(problems);
  });
});
