// The editing context around the open document: selection, clipboard, tool, symbol, layer, pen, snaps
// and the handler of typed coordinates. Only paste, duplicate and cut change the document.

import type { Entity, Point } from '../types';
import { cloneWithNewIds, entityBounds, rectContains, transformEntity, translation } from '@/lib/geometry';
import { newId } from '@/lib/sheet';
import { openLayers, sceneOf } from '@/lib/scene/pageScene';
import { activePage, entitiesOfOpenLayers, onActivePage, type GetState, type SetState } from './helpers';
import { defaultLayerFor, pickAll, selectedEntities, selectionIds } from './queries';
import type { ContextActions } from './storeTypes';
import { keepsSelection } from '@/features/editor/tools/toolTable';

function movedCopy(e: Entity, offset: Point): Entity {
  return transformEntity(cloneWithNewIds(e, newId), translation(offset.x, offset.y));
}

export function contextActions(set: SetState, get: GetState): ContextActions {
  return {
    select(ids) {
      set({ selection: ids === null ? [] : typeof ids === 'string' ? [ids] : ids });
    },

    toggleSelect(id) {
      const { selection } = get();
      set({ selection: selection.includes(id) ? selection.filter((s) => s !== id) : [...selection, id] });
    },

    selectAll() {
      const page = activePage(get());
      set({ selection: page ? pickAll(page) : [] });
    },

    invertSelection() {
      const state = get();
      const page = activePage(state);
      const old = selectionIds(state.selection);
      set({
        selection: page
          ? entitiesOfOpenLayers(page)
              .filter((e) => !old.has(e.id))
              .map((e) => e.id)
          : [],
      });
    },

    selectInRect(rect, crossing, additive) {
      const state = get();
      const page = activePage(state);
      if (!page) {
        set({ selection: [] });
        return;
      }
      const scene = sceneOf(page);
      const near = scene
        .query(rect, openLayers)
        .filter((e) => crossing || rectContains(rect, entityBounds(e)));
      const hits = scene.inDrawingOrder(near).map((e) => e.id);
      if (!additive) {
        set({ selection: hits });
        return;
      }
      const seen = new Set(state.selection);
      const next = [...state.selection];
      for (const id of hits) {
        if (seen.has(id)) continue;
        seen.add(id);
        next.push(id);
      }
      set({ selection: next });
    },

    copySelection() {
      const state = get();
      const items = selectedEntities(activePage(state), state.selection);
      if (items.length === 0) return;
      set({ clipboard: items.map((e) => structuredClone(e)) });
    },

    cutSelection() {
      get().copySelection();
      get().deleteSelection();
    },

    paste(offset) {
      const { clipboard } = get();
      if (clipboard.length === 0) return 0;
      const copies = clipboard.map((e) => movedCopy(e, offset));
      const added: string[] = [];
      let locked = 0;
      const changed = onActivePage(get, ({ draft, page, state }) => {
        const active = page.layers.find((l) => l.id === state.activeLayerId && !l.locked);
        for (const copy of copies) {
          const target = active ?? defaultLayerFor(page, copy.type);
          if (!target || target.locked) {
            if (target) locked += 1;
            continue;
          }
          const i = page.layers.indexOf(target);
          draft.layers[i].entities.push(copy);
          added.push(copy.id);
        }
      });
      if (changed || added.length > 0) set({ selection: added });
      return locked;
    },

    duplicate(offset) {
      const state = get();
      const page = activePage(state);
      if (!page) return;
      const ids = selectionIds(state.selection);
      const perLayer = page.layers.map((layer) =>
        layer.locked ? [] : layer.entities.filter((e) => ids.has(e.id)).map((e) => movedCopy(e, offset)),
      );
      const all = perLayer.flat();
      if (all.length === 0) return;
      onActivePage(get, ({ draft }) => {
        perLayer.forEach((copies, i) => {
          if (copies.length > 0) draft.layers[i].entities.push(...copies);
        });
      });
      set({ selection: all.map((e) => e.id) });
    },

    setTool(tool) {
      set(keepsSelection(tool) ? { tool, pipettePen: null } : { tool, pipettePen: null, selection: [] });
    },

    setActiveSymbol(id) {
      set({ activeSymbolId: id, tool: 'symbol' });
    },

    setActiveFurniture(id) {
      get().setTool('furniture');
      set({ toolOptions: { ...get().toolOptions, furnitureId: id } });
    },

    setActiveCustomSymbol(id) {
      get().setTool('customSymbol');
      set({ toolOptions: { ...get().toolOptions, customSymbolId: id } });
    },

    setActiveLayer(id) {
      set({ activeLayerId: id });
    },

    setPen(pen) {
      set({ pen: { ...get().pen, ...pen } });
    },

    setPipettePen(pen) {
      set({ pipettePen: pen });
    },

    toggleSnap() {
      set({ snap: !get().snap });
    },
    toggleObjectSnap() {
      set({ objectSnap: !get().objectSnap });
    },
    toggleAngleSnap() {
      set({ angleSnap: !get().angleSnap });
    },
    toggleGuides() {
      set({ showGuides: !get().showGuides });
    },

    toggleSnapKind(kind) {
      const { snapKinds } = get();
      set({
        snapKinds: snapKinds.includes(kind) ? snapKinds.filter((k) => k !== kind) : [...snapKinds, kind],
      });
    },

    setToolOptions(options) {
      set({ toolOptions: { ...get().toolOptions, ...options } });
    },

    setCoordinateHandler(handler) {
      set({ coordinateHandler: handler });
    },

    submitCoordinate(text) {
      const handler = get().coordinateHandler;
      return handler ? handler(text) : false;
    },
  };
}
