// Shared steps of the store's actions: the active page of the working copy, and the selection pruned.

import type { Draft } from 'immer';
import type { Entity, Layer, Page, PlanDocument } from '../types';
import type { DocumentState, DocumentStore } from './storeTypes';
import { selectPage } from './queries';

export type SetState = (partial: Partial<DocumentState>) => void;
export type GetState = () => DocumentStore;

export interface PageStep {
  /** The working copy of the active page. */
  draft: Draft<Page>;
  /** The active page as it was before the step; its records are shared and never change. */
  page: Page;
  doc: Draft<PlanDocument>;
  state: DocumentState;
}

/**
 * One apply step on the active page; nothing happens without one. Work is computed from `page` (the
 * state before the step) and written into `draft`, so kernel functions never see a working copy.
 * With `always` the step is recorded even when it changed nothing.
 */
export function onActivePage(get: GetState, fn: (step: PageStep) => void, always = false): boolean {
  if (!activePage(get())) return false;
  return get().apply((doc, state) => {
    const page = activePage(state);
    if (!page) return;
    fn({ draft: doc.pages[state.pageIndex], page, doc, state });
  }, always);
}

/**
 * Writes a layer's new entity list into the working copy. A list of the same length is written
 * place by place, only where a record changed: the working copy looks through everything written
 * into it, so a nudge of a few entities in a layer of 30,000 costs those few. Another length
 * replaces the list.
 */
export function writeEntities(draft: Draft<Layer>, before: readonly Entity[], next: readonly Entity[]): void {
  if (next === before) return;
  if (next.length !== before.length) {
    draft.entities = next as Draft<Entity>[];
    return;
  }
  let list: Draft<Entity>[] | null = null;
  for (let i = 0; i < next.length; i++) {
    if (next[i] === before[i]) continue;
    list ??= draft.entities;
    list[i] = next[i] as Draft<Entity>;
  }
}

/** The active page of a state. */
export const activePage = selectPage;

/** Ids of the entities on the layers the test accepts. */
export function idsOnLayers(page: Page, test: (layer: Layer) => boolean): Set<string> {
  const ids = new Set<string>();
  for (const layer of page.layers) if (test(layer)) for (const e of layer.entities) ids.add(e.id);
  return ids;
}

export function withoutIds(selection: readonly string[], gone: ReadonlySet<string>): string[] {
  return selection.filter((id) => !gone.has(id));
}

export function entitiesOfOpenLayers(page: Page): Entity[] {
  const out: Entity[] = [];
  for (const layer of page.layers) if (layer.visible && !layer.locked) out.push(...layer.entities);
  return out;
}
