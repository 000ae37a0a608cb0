// Shared steps of the store's actions: the active page of the working copy, and the selection pruned.

import type { Draft } from 'immer';
import type { Entity, Layer, Page, PlanDocument } from '../types';
import type { DocumentState, DocumentStore } from './documentStore';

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
 */
export function onActivePage(get: GetState, fn: (step: PageStep) => void): boolean {
  return get().apply((doc, state) => {
    const page = state.doc?.pages[state.pageIndex];
    if (!page) return;
    fn({ draft: doc.pages[state.pageIndex], page, doc, state });
  });
}

export function activePage(state: DocumentState): Page | null {
  return state.doc?.pages[state.pageIndex] ?? null;
}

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
