import { describe, expect, it } from 'vitest';
import type { Rect, Template } from '@/app/types';
import placementCases from '../../../../fixtures/title-block-placement.json';
import { fieldGrid, placeTitleBlock, type GridCell, type Placement } from './titleBlockLayout';

// The placement cases that the host's own placement runs as well (fixtures/ at the repository
// root): both halves give the same rectangles, and agree on what does not fit.

interface PlacementCase {
  name: string;
  template: Template;
  area: Rect;
  grid: { cells: GridCell[]; rows: number };
  placement: Placement | null;
}

const fixture = placementCases as unknown as { cases: PlacementCase[] };

function expectRect(got: Rect | null, want: Rect | null) {
  if (want === null) {
    expect(got).toBeNull();
    return;
  }
  expect(got).not.toBeNull();
  for (const k of ['x', 'y', 'w', 'h'] as const) expect(got![k]).toBeCloseTo(want[k], 9);
}

describe('title-block placement shared with the host', () => {
  it('holds cases', () => {
    expect(fixture.cases.length).toBeGreaterThanOrEqual(10);
  });

  it.each(fixture.cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    expect(fieldGrid(c.template.titleBlock.fields, c.template.titleBlock.columns)).toEqual(c.grid);
    const got = placeTitleBlock(c.template, c.area);
    if (c.placement === null) {
      expect(got).toBeNull();
      return;
    }
    expect(got).not.toBeNull();
    const want = c.placement;
    expectRect(got!.rect, want.rect);
    expectRect(got!.logoRect, want.logoRect);
    expectRect(got!.titleRect, want.titleRect);
    expect(got!.fieldRects.map((f) => f.field)).toEqual(want.fieldRects.map((f) => f.field));
    want.fieldRects.forEach((f, i) => expectRect(got!.fieldRects[i].rect, f.rect));
    expectRect(got!.legendRect, want.legendRect);
  });
});
