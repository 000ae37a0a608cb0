// The active page and the page list: switching, adding, inserting, copying, deleting, renaming and
// reordering pages, the trace of another page beneath, and the page's guides.

import type { Page } from '../types';
import { cloneWithNewIds } from '@/lib/geometry';
import { newId } from '@/lib/sheet';
import { clamp } from '@/lib/geometry';
import { onActivePage, type GetState, type SetState } from './helpers';
import { DEFAULT_TRACE_OPACITY } from './queries';
import type { PageActions } from './storeTypes';

/** What every change of the active page resets with it. */
function pageSwitch(pageIndex: number) {
  return { pageIndex, selection: [], activeLayerId: null, viewHistory: [] };
}

export function pageActions(set: SetState, get: GetState): PageActions {
  return {
    setPage(index) {
      const doc = get().doc;
      if (!doc || !Number.isInteger(index) || index < 0 || index >= doc.pages.length) return;
      get().keepView();
      set(pageSwitch(index));
    },

    addPage() {
      const { doc, pageIndex } = get();
      const source = doc?.pages[pageIndex];
      if (!doc || !source) return;
      const page: Page = {
        ...structuredClone(source),
        id: newId(),
        name: `Seite ${doc.pages.length + 1}`,
        layers: source.layers.map((l) => ({
          id: newId(),
          name: l.name,
          visible: true,
          locked: false,
          entities: [],
        })),
        guides: [],
        trace: { pageId: source.id, opacity: DEFAULT_TRACE_OPACITY, snap: true },
      };
      const added = get().apply((d) => {
        d.pages.splice(pageIndex + 1, 0, page);
      });
      if (added) set(pageSwitch(pageIndex + 1));
    },

    insertPages(pages) {
      if (pages.length === 0) return;
      const { pageIndex } = get();
      const copies = pages.map((p) => structuredClone(p));
      const added = get().apply((d) => {
        d.pages.splice(pageIndex + 1, 0, ...copies);
      });
      if (added) set(pageSwitch(pageIndex + 1));
    },

    removePage(index) {
      const { doc, pageIndex } = get();
      if (!doc || doc.pages.length <= 1 || !doc.pages[index]) return;
      const removedId = doc.pages[index].id;
      get().apply((d) => {
        d.pages.splice(index, 1);
        for (const p of d.pages) if (p.trace && p.trace.pageId === removedId) p.trace = null;
      });
      set(pageSwitch(Math.min(pageIndex, doc.pages.length - 2)));
    },

    movePage(from, to) {
      const { doc, pageIndex } = get();
      if (!doc || !doc.pages[from]) return;
      const t = clamp(Math.trunc(to), 0, doc.pages.length - 1);
      if (t === from) return;
      const activeId = doc.pages[pageIndex]?.id;
      get().apply((d) => {
        const [page] = d.pages.splice(from, 1);
        d.pages.splice(t, 0, page);
      });
      const next = get().doc!;
      const i = next.pages.findIndex((p) => p.id === activeId);
      if (i >= 0) set({ pageIndex: i });
    },

    duplicatePage(index) {
      const doc = get().doc;
      const source = doc?.pages[index];
      if (!doc || !source) return;
      const names = new Set(doc.pages.map((p) => p.name));
      let name = `${source.name} (Kopie)`;
      for (let k = 2; names.has(name); k++) name = `${source.name} (Kopie ${k})`;
      const page: Page = {
        ...structuredClone(source),
        id: newId(),
        name,
        layers: source.layers.map((l) => ({
          id: newId(),
          name: l.name,
          visible: l.visible,
          locked: l.locked,
          entities: l.entities.map((e) => cloneWithNewIds(e, newId)),
        })),
      };
      const added = get().apply((d) => {
        d.pages.splice(index + 1, 0, page);
      });
      if (added) set(pageSwitch(index + 1));
    },

    renamePage(index, name) {
      const trimmed = name.trim();
      if (!trimmed) return;
      get().apply((d) => {
        if (d.pages[index]) d.pages[index].name = trimmed;
      });
    },

    setTrace(trace) {
      onActivePage(get, ({ draft, page, state }) => {
        const known =
          trace && trace.pageId !== page.id && state.doc!.pages.some((p) => p.id === trace.pageId);
        draft.trace =
          trace && known
            ? { pageId: trace.pageId, opacity: clamp(trace.opacity, 0.05, 1), snap: trace.snap }
            : null;
      });
    },

    addGuide(guide) {
      const added = onActivePage(get, ({ draft }) => {
        (draft.guides ??= []).push(guide);
      });
      if (added && !get().showGuides) set({ showGuides: true });
    },

    removeGuide(id) {
      onActivePage(get, ({ draft, page }) => {
        if (page.guides) draft.guides = page.guides.filter((g) => g.id !== id);
      });
    },

    clearGuides() {
      onActivePage(get, ({ draft }) => {
        delete draft.guides;
      });
    },
  };
}
