// The topmost entity under a point, and the two entity transforms the import flows use.

import type { Entity, Page, Point } from '@/app/types';
import { entityBounds, hitsEntity, scaling, transformEntity, translation } from '@/lib/geometry';

export const hits = hitsEntity;
export { entityBounds };

export function hitTest(page: Page, p: Point, tol: number): Entity | null {
  for (let li = page.layers.length - 1; li >= 0; li--) {
    const layer = page.layers[li];
    if (!layer.visible) continue;
    for (let i = layer.entities.length - 1; i >= 0; i--) {
      if (hitsEntity(layer.entities[i], p, tol)) return layer.entities[i];
    }
  }
  return null;
}

export function translateEntity(e: Entity, d: Point): Entity {
  return transformEntity(e, translation(d.x, d.y));
}

export function scaleEntity(e: Entity, origin: Point, factor: number): Entity {
  return transformEntity(e, scaling(factor, factor, origin));
}
