// Where the editor's five panels sit: two dock columns and a floating layer. The rules are pure; the
// store keeps the current layout and writes it to local storage after every change.

import { create } from 'zustand';

export type PanelId = 'tools' | 'options' | 'properties' | 'layers' | 'symbols';
export const PANEL_IDS: readonly PanelId[] = ['tools', 'options', 'properties', 'layers', 'symbols'];
export const PANEL_TITLES: Readonly<Record<PanelId, string>> = {
  tools: 'Werkzeuge',
  options: 'Werkzeugoptionen',
  properties: 'Eigenschaften',
  layers: 'Ebenen',
  symbols: 'Symbolbibliothek',
};

export type Side = 'left' | 'right';
export interface DockState {
  visible: boolean;
  width: number;
  panels: PanelId[];
}
export interface FloatRect {
  x: number;
  y: number;
  w: number;
  h: number;
}
export interface Layout {
  left: DockState;
  right: DockState;
  floating: Partial<Record<PanelId, FloatRect>>;
  hidden: PanelId[];
  collapsed: PanelId[];
}
export type DropTarget = { side: Side; index: number } | { float: { x: number; y: number } };
export type Place = { side: Side; index: number } | { float: FloatRect };

export const DOCK_MIN = 120;
export const DOCK_MAX = 560;
export const FLOAT_W = 260;
export const FLOAT_H = 360;
export const FLOAT_MIN_W = 180;
export const FLOAT_MIN_H = 120;
export const LAYOUT_KEY = 'skarvell.dockLayout.v1';

const DEFAULT_WIDTH: Record<Side, number> = { left: 160, right: 264 };
const DEFAULT_SIDE: Record<PanelId, Side> = {
  tools: 'left',
  options: 'left',
  properties: 'right',
  layers: 'right',
  symbols: 'right',
};

export function defaultLayout(): Layout {
  return {
    left: { visible: true, width: 160, panels: ['tools', 'options'] },
    right: { visible: true, width: 264, panels: ['properties', 'layers', 'symbols'] },
    floating: {},
    hidden: [],
    collapsed: [],
  };
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
const isPanel = (v: unknown): v is PanelId =>
  typeof v === 'string' && (PANEL_IDS as readonly string[]).includes(v);
const fin = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const clampWidth = (w: number) => Math.round(Math.min(DOCK_MAX, Math.max(DOCK_MIN, w)));

export function sanitize(raw: unknown): Layout {
  if (!isObject(raw)) return defaultLayout();
  const taken = new Set<PanelId>();
  const column = (side: Side): DockState => {
    const src = isObject(raw[side]) ? raw[side] : {};
    const w = src.width === undefined ? DEFAULT_WIDTH[side] : fin(src.width) ? src.width : 200;
    const panels: PanelId[] = [];
    if (Array.isArray(src.panels)) {
      for (const id of src.panels) {
        if (isPanel(id) && !taken.has(id)) {
          taken.add(id);
          panels.push(id);
        }
      }
    }
    return { visible: typeof src.visible === 'boolean' ? src.visible : true, width: clampWidth(w), panels };
  };
  const left = column('left');
  const right = column('right');
  const floating: Layout['floating'] = {};
  if (isObject(raw.floating)) {
    for (const [id, r] of Object.entries(raw.floating)) {
      if (!isPanel(id) || taken.has(id) || !isObject(r)) continue;
      if (!fin(r.x) || !fin(r.y) || !fin(r.w) || !fin(r.h)) continue;
      taken.add(id);
      floating[id] = {
        x: Math.max(0, r.x),
        y: Math.max(0, r.y),
        w: Math.max(FLOAT_MIN_W, r.w),
        h: Math.max(FLOAT_MIN_H, r.h),
      };
    }
  }
  for (const id of PANEL_IDS) {
    if (!taken.has(id)) (DEFAULT_SIDE[id] === 'left' ? left : right).panels.push(id);
  }
  const known = (v: unknown): PanelId[] => (Array.isArray(v) ? [...new Set(v.filter(isPanel))] : []);
  return { left, right, floating, hidden: known(raw.hidden), collapsed: known(raw.collapsed) };
}

export function locate(layout: Layout, id: PanelId): Place {
  for (const side of ['left', 'right'] as const) {
    const index = layout[side].panels.indexOf(id);
    if (index >= 0) return { side, index };
  }
  return { float: layout.floating[id] ?? { x: 40, y: 40, w: FLOAT_W, h: FLOAT_H } };
}

export function moveIn(layout: Layout, id: PanelId, target: DropTarget): Layout {
  const from = locate(layout, id);
  const oldRect = layout.floating[id];
  const floating = { ...layout.floating };
  delete floating[id];
  const next: Layout = {
    left: { ...layout.left, panels: layout.left.panels.filter((p) => p !== id) },
    right: { ...layout.right, panels: layout.right.panels.filter((p) => p !== id) },
    floating,
    hidden: layout.hidden.filter((p) => p !== id),
    collapsed: layout.collapsed,
  };
  if ('float' in target) {
    next.floating[id] = {
      x: Math.max(0, Math.round(target.float.x)),
      y: Math.max(0, Math.round(target.float.y)),
      w: oldRect?.w ?? FLOAT_W,
      h: oldRect?.h ?? FLOAT_H,
    };
    return next;
  }
  let index = target.index;
  if ('side' in from && from.side === target.side && from.index < index) index -= 1;
  const col = next[target.side];
  index = Math.max(0, Math.min(col.panels.length, index));
  const panels = [...col.panels];
  panels.splice(index, 0, id);
  next[target.side] = { ...col, panels, visible: true };
  return next;
}

export function isShown(layout: Layout, id: PanelId): boolean {
  if (layout.hidden.includes(id)) return false;
  const at = locate(layout, id);
  return 'side' in at ? layout[at.side].visible : true;
}

export function togglePanelIn(layout: Layout, id: PanelId): Layout {
  if (layout.hidden.includes(id)) {
    const next = { ...layout, hidden: layout.hidden.filter((p) => p !== id) };
    const at = locate(layout, id);
    if ('side' in at) next[at.side] = { ...layout[at.side], visible: true };
    return next;
  }
  return { ...layout, hidden: [...layout.hidden, id] };
}

const toggled = (list: PanelId[], id: PanelId) =>
  list.includes(id) ? list.filter((p) => p !== id) : [...list, id];

export function readLayout(storage: Pick<Storage, 'getItem'> | null = safeStorage()): Layout {
  try {
    const text = storage?.getItem(LAYOUT_KEY);
    if (text == null) return defaultLayout();
    return sanitize(JSON.parse(text));
  } catch {
    return defaultLayout();
  }
}

function safeStorage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

function store(layout: Layout): void {
  try {
    safeStorage()?.setItem(LAYOUT_KEY, JSON.stringify(layout));
  } catch {
    // A refused write keeps the layout for this run.
  }
}

export interface LayoutStore {
  layout: Layout;
  move(id: PanelId, target: DropTarget): void;
  setFloatRect(id: PanelId, rect: FloatRect): void;
  togglePanel(id: PanelId): void;
  toggleCollapsed(id: PanelId): void;
  toggleDock(side: Side): void;
  setDockWidth(side: Side, width: number): void;
  showAll(): void;
  reset(): void;
}

export const useLayout = create<LayoutStore>()((set, get) => {
  const put = (layout: Layout) => {
    set({ layout });
    store(layout);
  };
  return {
    layout: readLayout(),
    move: (id, target) => put(moveIn(get().layout, id, target)),
    setFloatRect: (id, rect) => {
      const l = get().layout;
      if (!l.floating[id]) return;
      put({
        ...l,
        floating: {
          ...l.floating,
          [id]: { x: rect.x, y: rect.y, w: Math.max(FLOAT_MIN_W, rect.w), h: Math.max(FLOAT_MIN_H, rect.h) },
        },
      });
    },
    togglePanel: (id) => put(togglePanelIn(get().layout, id)),
    toggleCollapsed: (id) => {
      const l = get().layout;
      put({ ...l, collapsed: toggled(l.collapsed, id) });
    },
    toggleDock: (side) => {
      const l = get().layout;
      put({ ...l, [side]: { ...l[side], visible: !l[side].visible } });
    },
    setDockWidth: (side, width) => {
      const l = get().layout;
      if (!Number.isFinite(width)) return;
      put({ ...l, [side]: { ...l[side], width: clampWidth(width) } });
    },
    showAll: () => {
      const l = get().layout;
      put({
        ...l,
        hidden: [],
        collapsed: [],
        left: { ...l.left, visible: true },
        right: { ...l.right, visible: true },
      });
    },
    reset: () => put(defaultLayout()),
  };
});
