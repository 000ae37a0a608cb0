// Entities onto, within and off the layers of the active page, and the layers themselves. Entities on
// a locked layer are never added, changed, moved or removed here; a hidden layer does not protect.

import type { Entity, Layer } from '../types';
import { cloneWithNewIds, transformEntity, translation } from '@/lib/geometry';
import { newId } from '@/lib/sheet';
import {
  activePage,
  idsOnLayers,
  onActivePage,
  withoutIds,
  writeEntities,
  type GetState,
  type SetState,
} from './helpers';
import { BACKGROUND_LAYER, defaultLayerFor, selectionIds } from './queries';
import type { EntityActions } from './storeTypes';

export function newLayer(name: string): Layer {
  return { id: newId(), name, visible: true, locked: false, entities: [] };
}

/** Whether the active page has an unlocked layer. */
const hasOpenLayer = (get: GetState) => activePage(get())?.layers.some((l) => !l.locked) ?? false;

export function entityActions(set: SetState, get: GetState): EntityActions {
  return {
    addEntity(entity, layerId) {
      let added = false;
      onActivePage(get, ({ draft, page, state }) => {
        let target: Layer | null | undefined;
        if (layerId !== undefined && page.layers.some((l) => l.id === layerId)) {
          target = page.layers.find((l) => l.id === layerId);
        } else {
          const active = page.layers.find((l) => l.id === state.activeLayerId);
          target = active && active.visible && !active.locked ? active : defaultLayerFor(page, entity.type);
        }
        if (!target || target.locked) return;
        draft.layers[page.layers.indexOf(target)].entities.push(entity);
        added = true;
      });
      if (added) set({ selection: [entity.id] });
    },

    updateEntity(id, recipe) {
      onActivePage(get, ({ draft, page }) => {
        page.layers.forEach((layer, li) => {
          if (layer.locked) return;
          const i = layer.entities.findIndex((e) => e.id === id);
          if (i >= 0) recipe(draft.layers[li].entities[i]);
        });
      });
    },

    editObject(id, recipe, layerId) {
      onActivePage(get, ({ draft, page }) => {
        const from = page.layers.findIndex((l) => !l.locked && l.entities.some((e) => e.id === id));
        if (from < 0) return;
        const list = draft.layers[from].entities;
        const i = page.layers[from].entities.findIndex((e) => e.id === id);
        recipe(list[i]);
        if (layerId === undefined || layerId === null) return;
        const to = page.layers.findIndex((l) => l.id === layerId);
        if (to < 0 || to === from || page.layers[to].locked) return;
        const [moved] = list.splice(i, 1);
        draft.layers[to].entities.push(moved);
      });
    },

    deleteEntity(id) {
      onActivePage(get, ({ draft, page }) => {
        page.layers.forEach((layer, li) => {
          if (layer.locked) return;
          const i = layer.entities.findIndex((e) => e.id === id);
          if (i >= 0) draft.layers[li].entities.splice(i, 1);
        });
      });
      set({ selection: get().selection.filter((s) => s !== id) });
    },

    deleteEntities(ids) {
      if (ids.length === 0) return;
      const gone = new Set(ids);
      // The step is recorded even when no id was found, as long as a layer could have held one.
      onActivePage(
        get,
        ({ draft, page }) => {
          page.layers.forEach((layer, li) => {
            if (!layer.locked)
              writeEntities(
                draft.layers[li],
                layer.entities,
                layer.entities.filter((e) => !gone.has(e.id)),
              );
          });
        },
        hasOpenLayer(get),
      );
      set({ selection: withoutIds(get().selection, gone) });
    },

    replaceEntities(changes) {
      if (changes.length === 0) return;
      const byId = new Map<string, Entity[]>();
      for (const c of changes) byId.set(c.id, c.with);
      onActivePage(
        get,
        ({ draft, page }) => {
          page.layers.forEach((layer, li) => {
            if (layer.locked) return;
            writeEntities(
              draft.layers[li],
              layer.entities,
              layer.entities.flatMap((e) => byId.get(e.id) ?? [e]),
            );
          });
        },
        hasOpenLayer(get),
      );
      const incoming = new Set<string>();
      for (const list of byId.values()) for (const e of list) incoming.add(e.id);
      set({ selection: get().selection.filter((id) => !byId.has(id) || incoming.has(id)) });
    },

    addLayer(name) {
      const layer = newLayer(name.trim() || 'Neue Ebene');
      const added = onActivePage(get, ({ draft }) => {
        draft.layers.push(layer);
      });
      if (added) set({ activeLayerId: layer.id });
    },

    renameLayer(id, name) {
      const trimmed = name.trim();
      if (!trimmed) return;
      onActivePage(get, ({ draft, page }) => {
        const i = page.layers.findIndex((l) => l.id === id);
        if (i >= 0) draft.layers[i].name = trimmed;
      });
    },

    deleteLayer(id) {
      const state = get();
      const page = activePage(state);
      if (!page || page.layers.length <= 1) return;
      const layer = page.layers.find((l) => l.id === id);
      if (!layer) return;
      onActivePage(get, ({ draft }) => {
        draft.layers.splice(page.layers.indexOf(layer), 1);
      });
      const gone = new Set(layer.entities.map((e) => e.id));
      const next = get();
      set({
        selection: withoutIds(next.selection, gone),
        activeLayerId: next.activeLayerId === id ? null : next.activeLayerId,
      });
    },

    moveLayer(id, direction) {
      onActivePage(get, ({ draft, page }) => {
        const i = page.layers.findIndex((l) => l.id === id);
        const j = i + direction;
        if (i < 0 || j < 0 || j >= page.layers.length) return;
        const list = [...page.layers];
        [list[i], list[j]] = [list[j], list[i]];
        draft.layers = list;
      });
    },

    setLayerFlag(layerId, flag, value) {
      onActivePage(get, ({ draft, page }) => {
        const i = page.layers.findIndex((l) => l.id === layerId);
        if (i >= 0) draft.layers[i][flag] = value;
      });
      const page = activePage(get());
      if (!page) return;
      const hidden = idsOnLayers(page, (l) => l.locked || !l.visible);
      set({ selection: withoutIds(get().selection, hidden) });
    },

    moveSelectionToLayer(layerId) {
      onActivePage(get, ({ draft, page, state }) => {
        const to = page.layers.findIndex((l) => l.id === layerId);
        if (to < 0 || page.layers[to].locked) return;
        const ids = selectionIds(state.selection);
        const moving: Entity[] = [];
        page.layers.forEach((layer, li) => {
          if (li === to || layer.locked) return;
          moving.push(...layer.entities.filter((e) => ids.has(e.id)));
          draft.layers[li].entities = layer.entities.filter((e) => !ids.has(e.id));
        });
        draft.layers[to].entities.push(...moving);
      });
    },

    importLayers(layers, prefix, offset) {
      let count = 0;
      const m = translation(offset.x, offset.y);
      onActivePage(get, ({ draft, page }) => {
        const made = layers.map((imported) => {
          const layer = newLayer(prefix + imported.name);
          layer.entities = imported.entities.map((e) => transformEntity(cloneWithNewIds(e, newId), m));
          count += layer.entities.length;
          return layer;
        });
        // Just above the ground plan, so imported drawings lie over the floor but under areas and routes.
        const at = page.layers.findIndex((l) => l.name === 'Grundriss') + 1;
        draft.layers.splice(at, 0, ...made);
      });
      return count;
    },

    addUnderlay(asset, rect) {
      const assetId = newId().replace(/[^A-Za-z0-9-]/g, '');
      const id = newId();
      const added = onActivePage(get, ({ draft, page, doc }) => {
        doc.assets ??= {};
        doc.assets[assetId] = { mime: asset.mime, data: asset.data };
        let i = page.layers.findIndex((l) => l.name === BACKGROUND_LAYER);
        if (i < 0) {
          draft.layers.unshift(newLayer(BACKGROUND_LAYER));
          i = 0;
        }
        draft.layers[i].locked = false;
        draft.layers[i].entities.push({ type: 'underlay', id, assetId, rect: { ...rect }, opacity: 0.6 });
      });
      if (added) set({ selection: [id], tool: 'select' });
      return id;
    },
  };
}
