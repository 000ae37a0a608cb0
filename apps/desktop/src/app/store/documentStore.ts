// The one owner of the open plan. Every change of the document passes through `apply`, which keeps
// unchanged records by identity (the undo snapshots, the bounds cache, the scene and the autosaver
// rely on it). The live view is the camera's (./camera.ts): a pan or zoom step leaves the document
// alone, and `keepView` writes the view into the page where the plan must carry it.

import { create } from 'zustand';
import { produce, setAutoFreeze } from 'immer';
import type { Page, PlanDocument, Rect } from '../types';
import { findNonFinite } from './finite';
import { withPictures } from '../planPictures';
import { resetCamera, sameRect, setCamera, viewOf } from './camera';
import { dropScenes } from '@/lib/scene/pageScene';
import { releasePending } from '@/lib/render/canvas2d/pictures';
import { ALL_SNAP_KINDS, DEFAULT_PEN, DEFAULT_TOOL_OPTIONS } from './editing';
import { contextActions } from './contextActions';
import { entityActions } from './entityActions';
import { pageActions } from './pageActions';
import { selectionActions } from './selectionActions';
import { titleActions } from './titleActions';
import type { DocumentState, DocumentStore } from './storeTypes';
import { selectPage } from './queries';

// The working copy freezes what it hands out only in the tests, which thus still catch a record
// changed behind the store's back. In the window, freezing costs more than it guards: the web view
// keeps a frozen list of 30,000 entities in a slow form, and reading it, freezing it and asking
// whether it is frozen each go through all its elements, on every step that touches its layer.
setAutoFreeze(!import.meta.env.PROD);

export const HISTORY_LIMIT = 200;
export const VIEW_HISTORY_LIMIT = 30;

/** The fields that `load` and `close` put back; everything else belongs to the user, not the plan. */
function resetFields(): Omit<
  DocumentState,
  | 'clipboard'
  | 'snap'
  | 'objectSnap'
  | 'pen'
  | 'toolOptions'
  | 'snapKinds'
  | 'angleSnap'
  | 'showGuides'
  | 'coordinateHandler'
> {
  return {
    doc: null,
    path: null,
    dirty: false,
    picturesPending: false,
    past: [],
    future: [],
    pageIndex: 0,
    selection: [],
    tool: 'select',
    activeSymbolId: 'exit',
    legendEditorOpen: false,
    titleDialogOpen: false,
    pipettePen: null,
    objectDialogId: null,
    symbolDialog: null,
    activeLayerId: null,
    viewHistory: [],
  };
}

export function initialDocumentState(): DocumentState {
  return {
    ...resetFields(),
    clipboard: [],
    snap: true,
    objectSnap: true,
    pen: DEFAULT_PEN,
    toolOptions: DEFAULT_TOOL_OPTIONS,
    snapKinds: [...ALL_SNAP_KINDS],
    angleSnap: false,
    showGuides: true,
    coordinateHandler: null,
  };
}

function clampPage(index: number, doc: PlanDocument): number {
  return Math.max(0, Math.min(index, doc.pages.length - 1));
}

function isFiniteRect(r: Rect): boolean {
  return [r.x, r.y, r.w, r.h].every((v) => typeof v === 'number' && Number.isFinite(v));
}

function refuse(what: string): void {
  console.warn(`[skarvell] Änderung verworfen: nicht endliche Zahl in ${what}`);
}

/** The step that an edit made last: the plan before the edit and the plan it left. */
interface EditStep {
  key: string;
  before: PlanDocument;
  beforeDirty: boolean;
  after: PlanDocument;
}

// Beside the state, not in it: which edit is running and what it did last change nothing on screen.
// There is one store, so one of each.
let editing: string | null = null;
let lastEdit: EditStep | null = null;

export const useDocumentStore = create<DocumentStore>()((set, get) => ({
  ...initialDocumentState(),
  ...contextActions(set, get),
  ...entityActions(set, get),
  ...pageActions(set, get),
  ...titleActions(set, get),
  ...selectionActions(set, get),

  load(doc, path, picturesPending = false) {
    resetCamera();
    // The scenes of the plan before are let go with it.
    dropScenes();
    set({ ...resetFields(), doc, path, picturesPending });
  },

  fillPictures(pictures) {
    const { doc, past, future, picturesPending } = get();
    if (!doc || !picturesPending) return;
    const fill = (d: PlanDocument) => withPictures(d, pictures);
    set({ doc: fill(doc), past: past.map(fill), future: future.map(fill), picturesPending: false });
    // Their stand-ins on the canvas go once the plan shows the pictures themselves.
    releasePending();
  },

  close() {
    resetCamera();
    dropScenes();
    releasePending();
    set(resetFields());
  },

  keepView() {
    const { doc, pageIndex } = get();
    const page = doc?.pages[pageIndex];
    if (!doc || !page) return;
    const view = viewOf(page);
    if (view === page.view || sameRect(view, page.view)) return;
    set({
      doc: produce(doc, (d) => {
        d.pages[pageIndex].view = { x: view.x, y: view.y, w: view.w, h: view.h };
      }),
    });
  },

  apply(recipe, always = false) {
    get().keepView();
    const state = get();
    const doc = state.doc;
    if (!doc) return false;
    let next = produce(doc, (draft) => {
      recipe(draft, state);
    });
    if (next === doc && !always) return false;
    if (next === doc) next = { ...doc };
    const bad = findNonFinite(next, doc);
    if (bad !== null) {
      refuse(bad);
      return false;
    }
    // Any other step since, or an undo, leaves another plan on top of the history.
    if (editing !== null && lastEdit?.key === editing && state.past.at(-1) === lastEdit.before) {
      lastEdit.after = next;
      set({ doc: next, future: [], dirty: true });
      return true;
    }
    lastEdit = editing === null ? null : { key: editing, before: doc, beforeDirty: state.dirty, after: next };
    const past =
      state.past.length >= HISTORY_LIMIT ? state.past.slice(-(HISTORY_LIMIT - 1)) : state.past.slice();
    past.push(doc);
    set({ doc: next, past, future: [], dirty: true });
    return true;
  },

  edit(key, change) {
    const outer = editing;
    editing = key;
    try {
      change();
    } finally {
      editing = outer;
    }
  },

  endEdit(key, keep) {
    const step = lastEdit;
    if (step?.key !== key) return;
    lastEdit = null;
    const { doc, past } = get();
    if (keep || doc !== step.after || past[past.length - 1] !== step.before) return;
    set({ doc: step.before, past: past.slice(0, -1), dirty: step.beforeDirty });
  },

  undo() {
    if (get().past.length === 0) return;
    get().keepView();
    const { doc, past, future, pageIndex } = get();
    if (!doc) return;
    const restored = past[past.length - 1];
    resetCamera();
    set({
      doc: restored,
      past: past.slice(0, -1),
      future: [doc, ...future],
      dirty: true,
      selection: [],
      pageIndex: clampPage(pageIndex, restored),
    });
  },

  redo() {
    if (get().future.length === 0) return;
    get().keepView();
    const { doc, past, future, pageIndex } = get();
    if (!doc) return;
    const restored = future[0];
    resetCamera();
    set({
      doc: restored,
      past: [...past, doc],
      future: future.slice(1),
      dirty: true,
      selection: [],
      pageIndex: clampPage(pageIndex, restored),
    });
  },

  markSaved(path, doc) {
    set({ path, doc, dirty: false });
  },

  setView(view) {
    const { doc, pageIndex } = get();
    if (!doc || !doc.pages[pageIndex]) return;
    if (!isFiniteRect(view)) {
      refuse('der Ansicht');
      return;
    }
    const page = doc.pages[pageIndex];
    const current = viewOf(page);
    if (sameRect(current, view)) return;
    setCamera(page, { x: view.x, y: view.y, w: view.w, h: view.h });
  },

  zoomTo(view) {
    if (!isFiniteRect(view)) {
      refuse('der Ansicht');
      return;
    }
    const { doc, pageIndex, viewHistory } = get();
    const page = doc?.pages[pageIndex];
    const current = page ? viewOf(page) : undefined;
    if (current) {
      set({ viewHistory: [...viewHistory, current].slice(-VIEW_HISTORY_LIMIT) });
    }
    get().setView(view);
  },

  previousView() {
    const { viewHistory } = get();
    if (viewHistory.length === 0) return;
    const last = viewHistory[viewHistory.length - 1];
    set({ viewHistory: viewHistory.slice(0, -1) });
    get().setView(last);
  },
}));

/** The page the editor shows, as the store holds it now. */
export function currentPage(): Page | null {
  return selectPage(useDocumentStore.getState());
}
