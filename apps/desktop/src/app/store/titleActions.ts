// Title blocks, legends, the plan's own custom symbols, text replacement and the dialog flags.

import type { Draft } from 'immer';
import type { CustomSymbol, Entity, TitleBlock } from '../types';
import {
  cloneWithNewIds,
  MAX_GROUP_DEPTH,
  rectCenter,
  transformEntity,
  translation,
  unionBounds,
} from '@/lib/geometry';
import { newId } from '@/lib/sheet';
import { applyReplace } from '@/lib/textSearch';
import { MAX_TITLE_VALUE, rebuildTitleBlock } from '@/lib/titleBlockLayout';
import { activePage, onActivePage, type GetState, type SetState } from './helpers';
import { selectedEntities, sharedTitleFields } from './queries';
import type { TitleActions, TitleDialogTab } from './storeTypes';

// Every field that takes a title-block text caps it; the store holds the same line for any caller.
const capped = (value: string) => value.slice(0, MAX_TITLE_VALUE);

function setByKey(tb: Draft<TitleBlock>, key: string, value: string): void {
  if (key === 'title') {
    tb.title.value = value;
    return;
  }
  const field = tb.fields.find((f) => f.key === key);
  if (field) field.value = value;
}

function underlayAssetIds(entities: readonly Entity[], out: string[], depth: number): string[] {
  for (const e of entities) {
    if (e.type === 'underlay') out.push(e.assetId);
    else if (e.type === 'group' && depth < MAX_GROUP_DEPTH) underlayAssetIds(e.children, out, depth + 1);
  }
  return out;
}

export function titleActions(set: SetState, get: GetState): TitleActions {
  return {
    updateTitleField(key, typed) {
      const value = capped(typed);
      get().apply((d, state) => {
        const shared = sharedTitleFields(state.doc).includes(key);
        d.pages.forEach((p, i) => {
          if (i === state.pageIndex || shared) setByKey(p.titleBlock, key, value);
        });
        if (key === 'title') d.meta.title = value;
      });
    },

    fillTitleBlock(typed, shared) {
      const values = Object.fromEntries(Object.entries(typed).map(([k, v]) => [k, capped(v)]));
      const keys = [...new Set(shared)];
      const sharedSet = new Set(keys);
      get().apply((d, state) => {
        d.sharedTitleFields = keys;
        d.pages.forEach((p, i) => {
          for (const [key, value] of Object.entries(values)) {
            if (i === state.pageIndex || sharedSet.has(key)) setByKey(p.titleBlock, key, value);
          }
        });
        if ('title' in values) d.meta.title = values.title;
      });
    },

    setTitleBlockDesign(design, allPages) {
      const { doc, pageIndex } = get();
      if (!doc) return [];
      const indexes = allPages ? doc.pages.map((_, i) => i) : doc.pages[pageIndex] ? [pageIndex] : [];
      const built = indexes.map((i) => rebuildTitleBlock(doc.pages[i], design));
      const misfits = indexes.filter((_, k) => built[k] === null).map((i) => doc.pages[i].name);
      if (misfits.length > 0 || built.length === 0) return misfits;
      const before = new Set(doc.pages.flatMap((p) => p.titleBlock.fields.map((f) => f.key)));
      get().apply((d) => {
        indexes.forEach((i, k) => {
          d.pages[i].titleBlock = built[k]!;
        });
        if (d.sharedTitleFields) {
          for (const f of built[0]!.fields) {
            if (!before.has(f.key) && !d.sharedTitleFields.includes(f.key)) d.sharedTitleFields.push(f.key);
          }
        }
      });
      return [];
    },

    setLegend(content) {
      onActivePage(get, ({ draft }) => {
        if (content) draft.titleBlock.legend = structuredClone(content);
        else delete draft.titleBlock.legend;
      });
    },

    saveSelectionAsSymbol(name, info) {
      const state = get();
      const items = selectedEntities(activePage(state), state.selection);
      const trimmed = name.trim();
      if (items.length === 0 || !trimmed) return null;
      const c = rectCenter(unionBounds(items));
      const m = translation(-c.x, -c.y);
      const symbol: CustomSymbol = {
        id: newId(),
        name: trimmed,
        children: items.map((e) => transformEntity(cloneWithNewIds(e, newId), m)),
      };
      if (info) symbol.info = structuredClone(info);
      const added = get().apply((d) => {
        (d.customSymbols ??= []).push(symbol);
      });
      return added ? symbol.id : null;
    },

    updateCustomSymbol(id, name, info) {
      get().apply((d) => {
        const sym = d.customSymbols?.find((s) => s.id === id);
        if (!sym) return;
        const trimmed = name.trim();
        if (trimmed) sym.name = trimmed;
        if (info) sym.info = structuredClone(info);
        else delete sym.info;
      });
    },

    importLibrarySymbol(symbol, assets) {
      const copy = structuredClone(symbol);
      get().apply((d) => {
        const list = (d.customSymbols ??= []);
        const map = (d.assets ??= {});
        const i = list.findIndex((s) => s.id === copy.id);
        if (i >= 0) list[i] = copy;
        else list.push(copy);
        for (const assetId of underlayAssetIds(symbol.children, [], 0)) {
          const asset = Object.hasOwn(assets, assetId) ? assets[assetId] : undefined;
          if (asset && !Object.hasOwn(map, assetId)) map[assetId] = { mime: asset.mime, data: asset.data };
        }
      });
    },

    addImageSymbols(items, sizeMm) {
      const ids: string[] = [];
      const made = items.map((item) => {
        const assetId = newId();
        const k = sizeMm / Math.max(item.widthPx, item.heightPx, 1);
        const w = item.widthPx * k;
        const h = item.heightPx * k;
        const symbol: CustomSymbol = {
          id: newId(),
          name: item.name,
          children: [
            { type: 'underlay', id: newId(), assetId, rect: { x: -w / 2, y: -h / 2, w, h }, opacity: 1 },
          ],
        };
        ids.push(symbol.id);
        return { assetId, asset: item.asset, symbol };
      });
      const added = get().apply((d) => {
        const map = (d.assets ??= {});
        const list = (d.customSymbols ??= []);
        for (const m of made) {
          map[m.assetId] = { mime: m.asset.mime, data: m.asset.data };
          list.push(m.symbol);
        }
      });
      return added ? ids : [];
    },

    deleteCustomSymbol(id) {
      get().apply((d, state) => {
        d.customSymbols = (state.doc!.customSymbols ?? []).filter((s) => s.id !== id);
      });
      const { toolOptions, tool } = get();
      if (toolOptions.customSymbolId === id) {
        set({
          toolOptions: { ...toolOptions, customSymbolId: null },
          ...(tool === 'customSymbol' ? { tool: 'select' as const, pipettePen: null } : {}),
        });
      }
    },

    replaceTexts(matches, query, replacement, options) {
      if (matches.length === 0) return 0;
      let count = 0;
      get().apply((d) => {
        count = applyReplace(d as never, matches, query, replacement, options);
      });
      return count;
    },

    setTitleDialogOpen(open) {
      const tab: TitleDialogTab = open === true ? 'fill' : open;
      set({ titleDialogOpen: tab });
    },
    setLegendEditorOpen(open) {
      set({ legendEditorOpen: open });
    },
    setObjectDialog(id) {
      set({ objectDialogId: id });
    },
    setSymbolDialog(dialog) {
      set({ symbolDialog: dialog });
    },
  };
}
