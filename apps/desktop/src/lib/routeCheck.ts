// The length check of escape routes: every route of every page, on hidden and locked layers too and
// inside groups at any depth, measured against a limit in world millimetres.

import type { Entity, Page } from '@/app/types';
import { entityLength, formatGerman, MAX_GROUP_DEPTH } from './geometry';

export interface RouteCheck {
  id: string;
  /** The page's name. */
  page: string;
  /** World mm. */
  length: number;
  tooLong: boolean;
}

function routesIn(entities: readonly Entity[], out: Entity[], depth: number): Entity[] {
  for (const e of entities) {
    if (e.type === 'escapeRoute') out.push(e);
    else if (e.type === 'group' && depth < MAX_GROUP_DEPTH) routesIn(e.children, out, depth + 1);
  }
  return out;
}

export function checkEscapeRoutes(pages: readonly Page[], limit: number): RouteCheck[] {
  const out: RouteCheck[] = [];
  for (const page of pages) {
    for (const layer of page.layers) {
      for (const r of routesIn(layer.entities, [], 0)) {
        const length = entityLength(r);
        out.push({ id: r.id, page: page.name, length, tooLong: length > limit });
      }
    }
  }
  return out;
}

/**
 * A route's length in metres with two decimals, German format. Rounded as usual, except where that
 * would put the figure on the other side of the limit than the verdict: 35.001 m against 35 m reads
 * "35,01", never "35,00", and a route within a limit of 34.999 m never reads longer than it.
 */
export function routeLengthText(check: RouteCheck, limit: number): string {
  const cm = check.length / 10;
  let shown = Math.round(cm);
  if (check.tooLong && shown * 10 <= limit) shown = Math.ceil(cm);
  if (!check.tooLong && shown * 10 > limit) shown = Math.floor(cm);
  return formatGerman(shown / 100, 2, 2);
}
