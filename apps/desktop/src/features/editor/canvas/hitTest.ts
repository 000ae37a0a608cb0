// The entity hit test and the two entity transforms the import flows use; the topmost entity under a
// point is the scene's (lib/scene).

import type { Entity, Point } from '@/app/types';
import { entityBounds, hitsEntity, scaling, transformEntity, translation } from '@/lib/geometry';

export const hits = hitsEntity;
export { entityBounds };

export function translateEntity(e: Entity, d: Point): Entity {
  return transformEntity(e, translation(d.x, d.y));
}

export function scaleEntity(e: Entity, origin: Point, factor: number): Entity {
  return transformEntity(e, scaling(factor, factor, origin));
}
