// The drawing as React elements for the small SVG pictures of the user interface (previews, palette,
// the canvas's moving layer): the markup the SVG writer makes of the draw operations, placed in a
// group. Nothing of the look is written here.

import { memo, type ReactNode } from 'react';
import type { Entity, Layer, LegendSign, Page, Rect } from '@/app/types';
import { entityOps, type AssetMap } from './ops';
import { legendOps, legendSignOps, worldTransform } from './sheetOps';
import { opsToSvg, svgDefs } from './svg';

/** React keys from entity ids, made unique so that a plan with repeated ids still draws every entity. */
export function uniqueKeys(entities: readonly { id: string }[]): string[] {
  const seen = new Set<string>();
  return entities.map((e, i) => {
    const k = seen.has(e.id) ? `${e.id}#${i}` : e.id;
    seen.add(k);
    return k;
  });
}

const Markup = ({ markup }: { markup: string }) => <g dangerouslySetInnerHTML={{ __html: markup }} />;

const DEFS = svgDefs().slice('<defs>'.length, -'</defs>'.length);

/** The arrowheads of escape routes on the page and in the legend; once in every picture that uses them. */
export function SvgDefs() {
  return <defs dangerouslySetInnerHTML={{ __html: DEFS }} />;
}

/** The world transform of a page: drawing-area origin, then one sheet mm per `ratio` world mm. */
export function WorldGroup({ page, children }: { page: Page; children?: ReactNode }) {
  return <g transform={worldTransform(page).a}>{children}</g>;
}

export interface EntityShapeProps {
  entity: Entity;
  ratio: number;
  ghost?: boolean;
  assets?: AssetMap;
  mmPerUnit?: number;
}

/** One entity in world coordinates; records are immutable, so identity tells when to draw again. */
export const EntityShape = memo(function EntityShape({
  entity,
  ratio,
  ghost = false,
  assets,
  mmPerUnit = 1000,
}: EntityShapeProps) {
  return <Markup markup={opsToSvg(entityOps(entity, ratio, assets, mmPerUnit, ghost))} />;
});

export interface LayerShapesProps {
  layer: Layer;
  ratio: number;
  assets?: AssetMap;
  mmPerUnit?: number;
  hiddenIds?: ReadonlySet<string>;
}

export const LayerShapes = memo(function LayerShapes({
  layer,
  ratio,
  assets,
  mmPerUnit = 1000,
  hiddenIds,
}: LayerShapesProps) {
  const op = { k: 'layer' as const, layer, ratio, mm: mmPerUnit, assets, hidden: hiddenIds };
  return <Markup markup={opsToSvg([op])} />;
});

export function Legend({ rect, page }: { rect: Rect; page: Page }) {
  return <Markup markup={opsToSvg([legendOps(rect, page)])} />;
}

/** One legend sign in a box of edge s whose upper left corner is (x, y). */
export function LegendSignGlyph({ sign, x, y, s }: { sign: LegendSign; x: number; y: number; s: number }) {
  return <Markup markup={opsToSvg(legendSignOps(sign, x, y, s))} />;
}
