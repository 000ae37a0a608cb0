// Pure readers of the store's state and of a page, shared by the actions and by the views.

import type { Entity, Layer, Page, PlanDocument, Rect } from '../types';
import { frameEdges, frameOf, frameOfEdges, type FrameEdges } from '@/lib/geometry';

/** The name that marks the layer of underlays and images; looked up exactly. */
export const BACKGROUND_LAYER = 'Hintergrund';

/** Opacity of a trace set by adding a page, and the default of the trace control. */
export const DEFAULT_TRACE_OPACITY = 0.35;

interface SelectionState {
  selection: string[];
}

interface PageState {
  doc: PlanDocument | null;
  pageIndex: number;
}

interface Picked {
  page: Page;
  selection: readonly string[];
  entities: readonly Entity[];
  /** Where each was found: its layer's place and its own, in pairs. */
  at: ArrayLike<number>;
  /** Where the selection is all entities of some layers and nothing else: those layers' places. */
  whole?: readonly number[];
}

let lastPicked: Picked | null = null;

/**
 * The same selection on a newer record of the page, taken from the places it was found at, or null
 * where the page changed more than in place (a layer added, removed or of another length, or
 * another entity at one of the places).
 */
function pickedAgain(last: Picked, page: Page): Entity[] | null {
  const before = last.page.layers;
  if (page.layers.length !== before.length) return null;
  for (let l = 0; l < before.length; l++) {
    const a = before[l];
    const b = page.layers[l];
    if (a !== b && (a.id !== b.id || a.entities.length !== b.entities.length)) return null;
  }
  const out: Entity[] = [];
  for (let k = 0; k < last.entities.length; k++) {
    const e = page.layers[last.at[2 * k]].entities[last.at[2 * k + 1]];
    if (e.id !== last.entities[k].id) return null;
    out.push(e);
  }
  return out;
}

const idSets = new WeakMap<readonly string[], ReadonlySet<string>>();

/**
 * The ids of a selection as a set, made once per selection: the store never changes a selection
 * list, and at 100,000 selected each set costs a frame.
 */
export function selectionIds(selection: readonly string[]): ReadonlySet<string> {
  let ids = idSets.get(selection);
  if (ids === undefined) idSets.set(selection, (ids = new Set(selection)));
  return ids;
}

/**
 * The selected top-level entities of the page in drawing order, whatever their layer's flags. The
 * last answer is kept: the drawing area and the panels ask for the same page and selection in one
 * drawing, and at 50,000 selected each walk of the page costs a frame. After an edit that changed
 * entities in place (a move of the selection), they are taken from where they were.
 */
export function selectedEntities(
  page: Page | null | undefined,
  selection: readonly string[],
): readonly Entity[] {
  if (!page || selection.length === 0) return [];
  const last = lastPicked;
  if (last && last.selection === selection) {
    if (last.page === page) return last.entities;
    const again = pickedAgain(last, page);
    if (again) {
      lastPicked = { ...last, page, entities: again };
      return again;
    }
  }
  const ids = selectionIds(selection);
  const out: Entity[] = [];
  const at: number[] = [];
  page.layers.forEach((layer, l) => {
    const list = layer.entities;
    for (let i = 0; i < list.length; i++)
      if (ids.has(list[i].id)) {
        out.push(list[i]);
        at.push(l, i);
      }
  });
  lastPicked = { page, selection, entities: out, at };
  return out;
}

/**
 * All entities of the open layers of the page as a selection, with the entities `selectedEntities`
 * answers for it already found: selecting all of a large page does not look its ids up again. Where
 * a closed layer holds entities (which might share an id), they are left to be looked up.
 */
export function pickAll(page: Page): string[] {
  let n = 0;
  let closed = false;
  const whole: number[] = [];
  page.layers.forEach((layer, l) => {
    if (layer.visible && !layer.locked) {
      n += layer.entities.length;
      whole.push(l);
    } else closed ||= layer.entities.length > 0;
  });
  // Filled by place: at 100,000 entities growing the lists one by one costs a frame.
  const entities = new Array<Entity>(n);
  const selection = new Array<string>(n);
  const at = new Int32Array(2 * n);
  let k = 0;
  for (const l of whole) {
    const list = page.layers[l].entities;
    for (let i = 0; i < list.length; i++, k++) {
      entities[k] = list[i];
      selection[k] = list[i].id;
      at[2 * k] = l;
      at[2 * k + 1] = i;
    }
  }
  if (!closed && n > 0) lastPicked = { page, selection, entities, at, whole };
  return selection;
}

/**
 * Where the selected entities of `selectedEntities` stand on the page: their layer's place and
 * their own, in pairs, in the same order.
 */
export function selectedPlaces(page: Page, selection: readonly string[]): ArrayLike<number> {
  const entities = selectedEntities(page, selection);
  const last = lastPicked;
  return last && last.entities === entities ? last.at : [];
}

/** The layers the selection takes whole, where it is all entities of some layers and nothing else. */
function wholeLayers(page: Page, selection: readonly string[]): readonly Layer[] | null {
  const entities = selectedEntities(page, selection);
  const last = lastPicked;
  if (!last || last.entities !== entities || !last.whole) return null;
  return last.whole.map((l) => page.layers[l]);
}

// A layer's entity list never changes, so what is made of one is kept with it.
const layerEdges = new WeakMap<readonly Entity[], FrameEdges>();
const layerKinds = new WeakMap<readonly Entity[], ReadonlyMap<Entity['type'], number>>();

function kindsOf(entities: readonly Entity[]): Map<Entity['type'], number> {
  const counts = new Map<Entity['type'], number>();
  for (const e of entities) counts.set(e.type, (counts.get(e.type) ?? 0) + 1);
  return counts;
}

let lastFrame: { page: Page; selection: readonly string[]; frame: Rect | null } | null = null;

/**
 * The frame around the selected entities (`frameOf`), null for none. A selection of whole layers
 * (select all) joins the frames kept for its layers, so it costs no walk of their entities.
 */
export function selectionFrame(page: Page | null | undefined, selection: readonly string[]): Rect | null {
  if (!page || selection.length === 0) return null;
  const last = lastFrame;
  if (last && last.page === page && last.selection === selection) return last.frame;
  const layers = wholeLayers(page, selection);
  let frame: Rect;
  if (layers) {
    let [x0, y0, x1, y1] = [Infinity, Infinity, -Infinity, -Infinity];
    for (const layer of layers) {
      let edges = layerEdges.get(layer.entities);
      if (!edges) layerEdges.set(layer.entities, (edges = frameEdges(layer.entities)));
      if (edges[0] > edges[2]) continue;
      x0 = Math.min(x0, edges[0]);
      y0 = Math.min(y0, edges[1]);
      x1 = Math.max(x1, edges[2]);
      y1 = Math.max(y1, edges[3]);
    }
    frame = frameOfEdges([x0, y0, x1, y1]);
  } else frame = frameOf(selectedEntities(page, selection));
  lastFrame = { page, selection, frame };
  return frame;
}

let lastKinds: {
  page: Page;
  selection: readonly string[];
  kinds: ReadonlyMap<Entity['type'], number>;
} | null = null;

/**
 * How many selected entities there are of each kind, in the order the kinds first occur in drawing
 * order. A selection of whole layers adds up the counts kept for its layers.
 */
export function selectionKinds(
  page: Page | null | undefined,
  selection: readonly string[],
): ReadonlyMap<Entity['type'], number> {
  if (!page || selection.length === 0) return new Map();
  const last = lastKinds;
  if (last && last.page === page && last.selection === selection) return last.kinds;
  const layers = wholeLayers(page, selection);
  let kinds: ReadonlyMap<Entity['type'], number>;
  if (layers) {
    const sum = new Map<Entity['type'], number>();
    for (const layer of layers) {
      let counts = layerKinds.get(layer.entities);
      if (!counts) layerKinds.set(layer.entities, (counts = kindsOf(layer.entities)));
      for (const [k, n] of counts) sum.set(k, (sum.get(k) ?? 0) + n);
    }
    kinds = sum;
  } else kinds = kindsOf(selectedEntities(page, selection));
  lastKinds = { page, selection, kinds };
  return kinds;
}

let lastKey: { selection: readonly string[]; key: string } | null = null;
let nextKey = 1;

/**
 * A short key per selection, the same for the same ids in the same order: what joining the ids
 * gives, without a text of 100,000 ids at every drawing of a large selection.
 */
export function selectionKey(selection: readonly string[]): string {
  const last = lastKey;
  if (last && last.selection === selection) return last.key;
  const same =
    last !== null &&
    last.selection.length === selection.length &&
    last.selection.every((id, i) => id === selection[i]);
  const key = same ? last.key : `s${nextKey++}`;
  lastKey = { selection, key };
  return key;
}

/**
 * The layer of the first selected entity, as `findEntity` finds it, taken from where the selection
 * was found rather than by looking its id up again.
 */
export function firstSelectedLayer(page: Page, selection: readonly string[]): Layer | null {
  const places = selectedPlaces(page, selection);
  return places.length > 0 ? page.layers[places[0]] : null;
}

export function singleSelectedId(state: SelectionState): string | null {
  return state.selection.length === 1 ? state.selection[0] : null;
}

/** The first layer in page order holding a top-level entity with the id, with that entity. */
export function findEntity(page: Page, id: string): { layer: Layer; entity: Entity } | null {
  for (const layer of page.layers) {
    const entity = layer.entities.find((e) => e.id === id);
    if (entity) return { layer, entity };
  }
  return null;
}

export function selectPage(state: PageState): Page | null {
  return state.doc?.pages[state.pageIndex] ?? null;
}

/** The page shining through beneath `page`, or null when its trace names none that exists. */
export function tracePageOf(doc: PlanDocument | null, page: Page | null | undefined): Page | null {
  const trace = page?.trace;
  if (!doc || !page || !trace || trace.pageId === page.id) return null;
  return doc.pages.find((p) => p.id === trace.pageId) ?? null;
}

const PREFERRED: Record<Entity['type'], readonly string[]> = {
  fireGrid: ['Feuerwehrraster', 'Symbole & Text'],
  dimension: ['Bemaßung', 'Symbole & Text'],
  wall: ['Grundriss'],
  line: ['Grundriss'],
  ellipse: ['Grundriss'],
  opening: ['Grundriss'],
  stair: ['Grundriss'],
  area: ['Flächen'],
  escapeRoute: ['Fluchtwege'],
  underlay: [BACKGROUND_LAYER],
  text: ['Symbole & Text'],
  symbol: ['Symbole & Text'],
  group: ['Symbole & Text'],
  scaleBar: ['Symbole & Text'],
};

/** The layer new entities of the type go to; it may be hidden or locked. */
export function defaultLayerFor(page: Page, type: Entity['type']): Layer | null {
  for (const name of PREFERRED[type] ?? []) {
    const layer = page.layers.find((l) => l.name === name);
    if (layer) return layer;
  }
  return page.layers[0] ?? null;
}

/** The title-field keys whose values belong to every page. */
export function sharedTitleFields(doc: PlanDocument | null | undefined): string[] {
  if (!doc) return [];
  if (doc.sharedTitleFields) return doc.sharedTitleFields;
  const seen = new Set<string>();
  for (const p of doc.pages) for (const f of p.titleBlock.fields) seen.add(f.key);
  return [...seen];
}
