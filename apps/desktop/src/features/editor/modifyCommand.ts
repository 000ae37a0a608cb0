// The modify tools (split, trim, extend, corner, fillet, chamfer): picks the chain under each click,
// asks the kernel for the result and applies it as one replacement. Nothing done: a German hint.

import type { Entity, Point } from '@/app/types';
import { useDocumentStore } from '@/app/store/documentStore';
import type { Tool } from '@/app/store/editing';
import { tracePageOf } from '@/app/store/queries';
import {
  asChain,
  cornerOf,
  extendAt,
  guideEntities,
  project,
  roundCorner,
  splitAt,
  trimAt,
} from '@/lib/geometry';
import { newId } from '@/lib/sheet';
import type { DocumentState } from '@/app/store/storeTypes';
import { isModifyTool } from './tools/toolTable';

export type { ModifyTool } from './tools/toolTable';

export const DEFAULT_FILLET_RADIUS = 500;
export const DEFAULT_CHAMFER_DISTANCE = 300;

export const MSG_NO_CHAIN =
  'Hier liegt keine Linie, Polylinie, Wand oder kein Fluchtweg (gesperrte Ebenen werden nicht geändert).';
export const MSG_SPLIT_END = 'Am Ende eines Linienzugs kann nicht geteilt werden.';
export const MSG_NOTHING_TO_TRIM = 'Nichts zu trimmen: Das Stück wird von keinem anderen Objekt geschnitten.';
export const MSG_NOTHING_TO_EXTEND =
  'Nichts gefunden, bis zu dem verlängert werden könnte (oder geschlossene Form).';
export const MSG_TWO_CHAINS = 'Bitte zwei verschiedene offene Linienzüge anklicken.';
export const MSG_NO_CORNER = 'Keine Ecke möglich (parallel oder geschlossene Form).';
export const MSG_TWO_SIDES = 'Bitte zwei Linien bzw. zwei Seiten anklicken.';

export interface ModifySizes {
  filletRadius: number;
  chamferDistance: number;
}

/** The chain nearest to the point within the tolerance; a click on a wall's body counts as on it. */
export function pickChain(entities: readonly Entity[], p: Point, tol: number): Entity | null {
  let best: Entity | null = null;
  let bestDistance = Infinity;
  for (const e of entities) {
    const c = asChain(e);
    if (!c || c.points.length < 2) continue;
    const pts = c.type === 'line' && c.closed ? [...c.points, c.points[0]] : c.points;
    let d = project(pts, p).distance;
    if (c.type === 'wall') d -= c.thickness / 2;
    if (d <= tol && d < bestDistance) {
      best = e;
      bestDistance = d;
    }
  }
  return best;
}

/**
 * Applies the tool and answers null when it did (or when a click is still missing), else the hint
 * that says why nothing changed.
 */
export function applyModify(
  tool: Tool,
  points: readonly Point[],
  editable: readonly Entity[],
  boundaries: readonly Entity[],
  tol: number,
  sizes?: ModifySizes,
): string | null {
  const store = useDocumentStore.getState();
  const [p1, p2] = points;
  if (!p1 || !isModifyTool(tool)) return null;
  const first = pickChain(editable, p1, tol);
  if (!first) return MSG_NO_CHAIN;
  switch (tool) {
    case 'split': {
      const pieces = splitAt(first, p1, newId);
      if (!pieces) return MSG_SPLIT_END;
      store.replaceEntities([{ id: first.id, with: pieces }]);
      store.select(pieces.map((e) => e.id));
      return null;
    }
    case 'trim': {
      const rest = trimAt(first, p1, boundaries, newId);
      if (!rest) return MSG_NOTHING_TO_TRIM;
      store.replaceEntities([{ id: first.id, with: rest }]);
      return null;
    }
    case 'extend': {
      const longer = extendAt(first, p1, boundaries);
      if (!longer) return MSG_NOTHING_TO_EXTEND;
      store.replaceEntities([{ id: first.id, with: [longer] }]);
      return null;
    }
    case 'corner': {
      if (!p2) return null;
      const second = pickChain(editable, p2, tol);
      if (!second || second.id === first.id) return MSG_TWO_CHAINS;
      const both = cornerOf(first, p1, second, p2);
      if (!both) return MSG_NO_CORNER;
      store.replaceEntities([
        { id: first.id, with: [both[0]] },
        { id: second.id, with: [both[1]] },
      ]);
      return null;
    }
    default: {
      if (!p2) return null;
      const second = pickChain(editable, p2, tol);
      if (!second) return MSG_TWO_SIDES;
      const size =
        tool === 'fillet'
          ? (sizes?.filletRadius ?? DEFAULT_FILLET_RADIUS)
          : (sizes?.chamferDistance ?? DEFAULT_CHAMFER_DISTANCE);
      const result = roundCorner(
        first,
        p1,
        second,
        p2,
        tool === 'fillet' ? 'fillet' : 'chamfer',
        size,
        newId,
      );
      if (typeof result === 'string') return result;
      store.replaceEntities(result.changes);
      return null;
    }
  }
}

/**
 * What the canvas hands to `applyModify` for the active page: the editable chains (visible, unlocked
 * layers), the cutting edges (all visible layers, a traced page with snapping on, shown guides) and
 * the tolerance of 1.5 sheet mm.
 */
export function modifyInputs(
  state: DocumentState,
): { editable: Entity[]; boundaries: Entity[]; tol: number } | null {
  const page = state.doc?.pages[state.pageIndex];
  if (!page) return null;
  const visible = (p: typeof page) => p.layers.filter((l) => l.visible).flatMap((l) => l.entities);
  const editable = page.layers.filter((l) => l.visible && !l.locked).flatMap((l) => l.entities);
  const boundaries = visible(page);
  const traced = tracePageOf(state.doc, page);
  if (traced && page.trace?.snap) boundaries.push(...visible(traced));
  if (state.showGuides) boundaries.push(...guideEntities(page));
  return { editable, boundaries, tol: 1.5 * page.setup.scale.ratio };
}
