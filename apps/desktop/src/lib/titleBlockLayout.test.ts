import { describe, expect, it } from 'vitest';
import { fieldGrid, placeTitleBlock } from './titleBlockLayout';
import type { FieldSpec, Template } from '@/app/types';

const fields = (n: number): FieldSpec[] =>
  Array.from({ length: n }, (_, i) => ({ key: `f${i}`, label: `F${i}` }));

function template(over: Partial<Template['titleBlock']> = {}, legend: Template['legend'] = null) {
  return {
    titleBlock: {
      width: 180,
      titleHeight: 14,
      rowHeight: 8,
      logoWidth: 40,
      columns: 2,
      fontSize: 2.5,
      titleFontSize: 5,
      fields: fields(6),
      ...over,
    },
    legend,
  };
}

const A3 = { x: 10, y: 10, w: 400, h: 277 };

describe('placeTitleBlock', () => {
  it('places block, logo, title, fields and legend at the bottom right', () => {
    const p = placeTitleBlock(template({}, { width: 180, height: 70 }), A3)!;
    expect(p.rect).toEqual({ x: 230, y: 249, w: 180, h: 38 });
    expect(p.logoRect).toEqual({ x: 230, y: 249, w: 40, h: 38 });
    expect(p.titleRect).toEqual({ x: 270, y: 249, w: 140, h: 14 });
    expect(p.fieldRects[0].rect).toEqual({ x: 270, y: 263, w: 70, h: 8 });
    expect(p.fieldRects[5].rect).toEqual({ x: 340, y: 279, w: 70, h: 8 });
    expect(p.legendRect).toEqual({ x: 230, y: 179, w: 180, h: 70 });
  });

  it.each([
    ['an area of exactly logo + 40', { w: 80 }, true],
    ['an area narrower than logo + 40', { w: 79.9 }, false],
    ['a block of half the area height', { h: 76 }, true],
    ['a block a hair taller than half', { h: 75.9 }, false],
  ])('%s fits: %s', (_, area, fits) => {
    expect(placeTitleBlock(template(), { ...A3, ...area }) !== null).toBe(fits);
  });

  it('narrows the block to the area and drops a legend below 20 mm', () => {
    const p = placeTitleBlock(template({}, { width: 180, height: 70 }), { x: 0, y: 0, w: 150, h: 80 })!;
    expect(p.rect.w).toBe(150);
    expect(p.fieldRects[0].rect.w).toBe(55);
    expect(p.legendRect).toBeNull();
  });

  it('gives a wide field a row of its own', () => {
    const g = fieldGrid(
      [
        { key: 'a', label: 'A' },
        { key: 'b', label: 'B', wide: true },
        { key: 'c', label: 'C' },
      ],
      2,
    );
    expect(g).toEqual({
      cells: [
        { row: 0, col: 0, span: 1 },
        { row: 1, col: 0, span: 2 },
        { row: 2, col: 0, span: 1 },
      ],
      rows: 3,
    });
    expect(fieldGrid([], 3).rows).toBe(0);
  });
});
