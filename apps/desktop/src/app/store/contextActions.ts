// The editing context around the open document: selection, clipboard, tool, symbol, layer, pen, snaps
// and the handler of typed coordinates. Only paste, duplicate and cut change the document.

import type { Entity, Pen, Point, Rect } from '../types';
import { cloneWithNewIds, entityBounds, rectContains, transformEntity, translation } from '@/lib/geometry';
import { newId } from '@/lib/sheet';
import { openLayers, sceneOf } from '@/lib/scene/pageScene';
import type { SnapKind, Tool, ToolOptions } from './editing';
import { activePage, entitiesOfOpenLayers, onActivePage, type GetState, type SetState } from './helpers';
import { defaultLayerFor, selectedEntities } from './queries';

/** Tools that work on the selection or only change the view, so choosing them keeps it. */
export const SELECTION_KEEPING_TOOLS: readonly Tool[] = [
  'select',
  'pan',
  'zoomWindow',
  'calibrate',
  'measure',
  'measureArea',
];

export interface ContextActions {
  select(ids: string | string[] | null): void;
  toggleSelect(id: string): void;
  selectAll(): void;
  invertSelection(): void;
  selectInRect(rect: Rect, crossing: boolean, additive: boolean): void;
  copySelection(): void;
  cutSelection(): void;
  /** Answers how many copies were left out because every layer they could go to is locked. */
  paste(offset: Point): number;
  duplicate(offset: Point): void;
  setTool(tool: Tool): void;
  setActiveSymbol(id: string): void;
  setActiveFurniture(id: string): void;
  setActiveCustomSymbol(id: string): void;
  setActiveLayer(id: string | null): void;
  setPen(pen: Partial<Pen>): void;
  setPipettePen(pen: Pen | null): void;
  toggleSnap(): void;
  toggleObjectSnap(): void;
  toggleAngleSnap(): void;
  toggleGuides(): void;
  toggleSnapKind(kind: SnapKind): void;
  setToolOptions(options: Partial<ToolOptions>): void;
  setCoordinateHandler(handler: ((text: string) => boolean) | null): void;
  submitCoordinate(text: string): boolean;
}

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
      set({ selection: page ? entitiesOfOpenLayers(page).map((e) => e.id) : [] });
    },

    invertSelection() {
      const state = get();
      const page = activePage(state);
      const old = new Set(state.selection);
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
      const ids = new Set(state.selection);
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
      const keep = SELECTION_KEEPING_TOOLS.includes(tool);
      set(keep ? { tool, pipettePen: null } : { tool, pipettePen: null, selection: [] });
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
