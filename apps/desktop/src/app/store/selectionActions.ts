// Edits of the selection as a whole. They touch only the "selection layers": unlocked layers that
// hold at least one selected entity; entities on locked layers stay as they are even when selected.

import { produce, type Draft } from 'immer';
import type { Entity, Layer, Pen } from '../types';
import { entityBounds, MAX_GROUP_DEPTH, transformEntity, translation, unionBounds } from '@/lib/geometry';
import { newId } from '@/lib/sheet';
import { activePage, onActivePage, writeEntities, type GetState, type SetState } from './helpers';
import { selectedEntities, selectedPlaces, selectionIds } from './queries';
import type { SelectionActions } from './storeTypes';

const MATERIAL_KINDS = new Set<Entity['type']>(['wall', 'escapeRoute', 'area', 'line', 'ellipse']);

/** From this many moved entities in one layer its list is written whole. */
const MANY_IN_PLACE = 256;

/**
 * One apply step over the selection layers: `fn` gets each such layer (as before the step), the set
 * of selected ids and answers the layer's new entity list. Nothing happens with an empty selection.
 * With `always` the step is recorded even when no list changed, as long as there is such a layer.
 */
function onSelectionLayers(
  get: GetState,
  fn: (layer: Layer, ids: ReadonlySet<string>, index: number) => Entity[],
  always = false,
): boolean {
  const { selection } = get();
  if (selection.length === 0) return false;
  const ids = selectionIds(selection);
  // Asked only where it matters: it is one more walk of the page.
  const some =
    always &&
    (activePage(get())?.layers.some((l) => !l.locked && l.entities.some((e) => ids.has(e.id))) ?? false);
  return onActivePage(
    get,
    ({ draft, page }) => {
      page.layers.forEach((layer, li) => {
        if (layer.locked || !layer.entities.some((e) => ids.has(e.id))) return;
        const next = fn(layer, ids, li);
        // `fn` hands the layer's own list back for no change, which must not become an undo step.
        writeEntities(draft.layers[li], layer.entities, next);
      });
    },
    some,
  );
}

/** Every entity of the given kinds inside e at any depth of groups, e itself included. */
function eachMember(e: Draft<Entity>, fn: (e: Draft<Entity>) => void, depth = 0): void {
  fn(e);
  if (e.type === 'group' && depth < MAX_GROUP_DEPTH) for (const c of e.children) eachMember(c, fn, depth + 1);
}

function penOnto(e: Draft<Entity>, pen: Pen): boolean {
  if (e.type === 'line' || e.type === 'ellipse') {
    e.stroke = pen.stroke;
    e.width = pen.width;
    e.dash = pen.dash ?? 'solid';
    e.fill = pen.fill ?? null;
    return true;
  }
  if (e.type === 'area' && pen.fill) {
    e.fill = pen.fill;
    return true;
  }
  return false;
}

/** Moves each selected entity by its own shift, on the selection layers only. */
function shiftItems(get: GetState, shifts: Map<string, { x: number; y: number }>): void {
  onSelectionLayers(get, (layer) =>
    layer.entities.map((e) => {
      const s = shifts.get(e.id);
      return s ? transformEntity(e, translation(s.x, s.y)) : e;
    }),
  );
}

export function selectionActions(set: SetState, get: GetState): SelectionActions {
  const items = () => {
    const state = get();
    return selectedEntities(activePage(state), state.selection);
  };

  return {
    deleteSelection() {
      onSelectionLayers(get, (layer, ids) => layer.entities.filter((e) => !ids.has(e.id)));
      set({ selection: [] });
    },

    transformSelection(m) {
      if (m.a === 1 && m.b === 0 && m.c === 0 && m.d === 1 && m.e === 0 && m.f === 0) return 0;
      const { selection } = get();
      if (selection.length === 0) return 0;
      let skipped = 0;
      // The selected entities are visited where they stand and only those places are written: a
      // nudge of a few entities costs those few, not a look at each entity of the page. Where many
      // of a layer's entities move, its list is copied and written back once: each place written
      // into the working copy costs far more than one of a plain list.
      onActivePage(get, ({ draft, page }) => {
        const at = selectedPlaces(page, selection);
        const many = new Map<number, number>();
        for (let k = 0; k < at.length; k += 2) many.set(at[k], (many.get(at[k]) ?? 0) + 1);
        const copies = new Map<number, { list: Entity[]; changed: boolean }>();
        for (const [li, n] of many)
          if (n > MANY_IN_PLACE) copies.set(li, { list: page.layers[li].entities.slice(), changed: false });
        for (let k = 0; k < at.length; k += 2) {
          const li = at[k];
          const i = at[k + 1];
          if (page.layers[li].locked) continue;
          const e = page.layers[li].entities[i];
          const next = transformEntity(e, m);
          if (next === e) {
            if (e.type === 'underlay') skipped += 1;
            continue;
          }
          const copy = copies.get(li);
          if (copy) {
            copy.list[i] = next;
            copy.changed = true;
          } else draft.layers[li].entities[i] = next as Draft<Entity>;
        }
        for (const [li, copy] of copies)
          if (copy.changed) draft.layers[li].entities = copy.list as Draft<Entity>[];
      });
      return skipped;
    },

    align(kind) {
      const list = items();
      if (list.length < 2) return;
      const u = unionBounds(list);
      const shifts = new Map<string, { x: number; y: number }>();
      for (const e of list) {
        const b = entityBounds(e);
        let x = 0;
        let y = 0;
        if (kind === 'left') x = u.x - b.x;
        else if (kind === 'right') x = u.x + u.w - (b.x + b.w);
        else if (kind === 'centerX') x = u.x + u.w / 2 - (b.x + b.w / 2);
        else if (kind === 'top') y = u.y - b.y;
        else if (kind === 'bottom') y = u.y + u.h - (b.y + b.h);
        else y = u.y + u.h / 2 - (b.y + b.h / 2);
        shifts.set(e.id, { x, y });
      }
      shiftItems(get, shifts);
    },

    distribute(axis) {
      const list = items();
      if (list.length < 3) return;
      const pos = (e: Entity) => {
        const b = entityBounds(e);
        return axis === 'x' ? b.x + b.w / 2 : b.y + b.h / 2;
      };
      // Array.prototype.sort is stable, so equal positions keep their drawing order.
      const sorted = list.map((e) => ({ e, p: pos(e) })).sort((a, b) => a.p - b.p);
      const first = sorted[0].p;
      const step = (sorted[sorted.length - 1].p - first) / (sorted.length - 1);
      const shifts = new Map<string, { x: number; y: number }>();
      sorted.forEach(({ e, p }, i) => {
        const d = first + i * step - p;
        shifts.set(e.id, axis === 'x' ? { x: d, y: 0 } : { x: 0, y: d });
      });
      shiftItems(get, shifts);
    },

    stack(kind) {
      onSelectionLayers(
        get,
        (layer, ids) => {
          const list = [...layer.entities];
          const sel = (e: Entity) => ids.has(e.id);
          if (kind === 'front') return [...list.filter((e) => !sel(e)), ...list.filter(sel)];
          if (kind === 'back') return [...list.filter(sel), ...list.filter((e) => !sel(e))];
          if (kind === 'forward') {
            for (let i = list.length - 2; i >= 0; i--) {
              if (sel(list[i]) && !sel(list[i + 1])) [list[i], list[i + 1]] = [list[i + 1], list[i]];
            }
          } else {
            for (let i = 1; i < list.length; i++) {
              if (sel(list[i]) && !sel(list[i - 1])) [list[i], list[i - 1]] = [list[i - 1], list[i]];
            }
          }
          return list;
        },
        true,
      );
    },

    group() {
      const state = get();
      const page = activePage(state);
      if (!page) return;
      const ids = selectionIds(state.selection);
      const members: Entity[] = [];
      let target = -1;
      page.layers.forEach((layer, li) => {
        if (layer.locked) return;
        const mine = layer.entities.filter((e) => ids.has(e.id));
        if (mine.length > 0) target = li;
        members.push(...mine);
      });
      if (members.length < 2) return;
      const group: Entity = { type: 'group', id: newId(), children: members.map((e) => structuredClone(e)) };
      const memberIds = new Set(members.map((e) => e.id));
      const grouped = onActivePage(get, ({ draft }) => {
        page.layers.forEach((layer, li) => {
          if (layer.locked) return;
          const rest = layer.entities.filter((e) => !memberIds.has(e.id));
          draft.layers[li].entities = li === target ? [...rest, group] : rest;
        });
      });
      if (grouped) set({ selection: [group.id] });
    },

    ungroup() {
      const released: string[] = [];
      onSelectionLayers(get, (layer, ids) =>
        layer.entities.flatMap((e) => {
          if (!ids.has(e.id) || e.type !== 'group') return [e];
          released.push(...e.children.map((c) => c.id));
          return e.children;
        }),
      );
      if (released.length > 0) set({ selection: released });
    },

    setMaterialOnSelection(material) {
      const value = material?.trim() || null;
      onSelectionLayers(get, (layer, ids) =>
        layer.entities.map((e) => {
          if (!ids.has(e.id)) return e;
          return produce(e, (copy) =>
            eachMember(copy, (m) => {
              if (!MATERIAL_KINDS.has(m.type)) return;
              const withMaterial = m as { material?: string };
              if (value === null) delete withMaterial.material;
              else withMaterial.material = value;
            }),
          );
        }),
      );
    },

    applyPenToSelection(pen) {
      const given = Object.fromEntries(Object.entries(pen).filter(([, v]) => v !== undefined));
      onSelectionLayers(get, (layer, ids) =>
        layer.entities.map((e) => {
          if (!ids.has(e.id)) return e;
          return produce(e, (copy) =>
            eachMember(copy, (m) => {
              if (m.type === 'line' || m.type === 'ellipse') Object.assign(m, given);
            }),
          );
        }),
      );
    },

    applyPenToEntity(id, pen) {
      let took = false;
      onActivePage(get, ({ draft, page }) => {
        page.layers.forEach((layer, li) => {
          if (layer.locked) return;
          const i = layer.entities.findIndex((e) => e.id === id);
          if (i < 0) return;
          eachMember(draft.layers[li].entities[i], (m) => {
            if (penOnto(m, pen)) took = true;
          });
        });
      });
      return took;
    },
  };
}
