// The canvas's input state machine: resolving pointer positions with snaps, collecting the points of
// the active tool, drags (pan, move, band), keys and typed coordinates. It reads and changes the
// document only through the editor state; the view component draws what it holds.

import type { Entity, OpeningKind, Page, Point, Rect } from '@/app/types';
import { useDocumentStore } from '@/app/store/documentStore';
import type { Tool } from '@/app/store/editing';
import { selectionIds, selectPage, tracePageOf } from '@/app/store/queries';
import { viewOf } from '@/app/store/camera';
import {
  DUPLICATE_TOLERANCE,
  SNAP_LABEL,
  entityBounds,
  findSnap,
  guideEntities,
  guideThrough,
  isDuplicateOf,
  measurePoints,
  nearestGuide,
  nearestWall,
  parseCoordinate,
  snapAngle,
  translation,
  type MeasureResult,
  type Snap,
} from '@/lib/geometry';
import { penOf, describePen } from '@/lib/pipette';
import { mmPerUnitOf } from '@/lib/render';
import { openLayers, sceneOf } from '@/lib/scene/pageScene';
import {
  constrainOrtho,
  drawingArea,
  fitView,
  newId,
  pageToWorld,
  sheetSize,
  snapToGrid,
  zoomView,
} from '@/lib/sheet';
import { applyModify } from '../modifyCommand';
import {
  TEXT_SIZE_PAGE_MM,
  buildClickEntity,
  buildEntity,
  buildOpening,
  buildScaleBar,
} from '../tools/builders';
import {
  isClickTool,
  isModifyTool,
  isPointTool,
  openingKind,
  picksObjects,
  showsPreview,
  toolHint,
  toolRow,
} from '../tools/toolTable';
import type { CanvasStatus } from './status';
import type { DocumentState } from '@/app/store/storeTypes';

export const GRID_PAGE_MM = 2.5;
export const HIT_TOLERANCE_PAGE_MM = 1.5;
export const SNAP_TOLERANCE_PAGE_MM = 2.5;
export const SYMBOL_SIZE_PAGE_MM = 8;

export const MSG_NO_OBJECT = 'Hier ist kein Objekt.';
export const MSG_NO_PEN =
  'Von diesem Objekt lassen sich keine Linieneigenschaften aufnehmen – bitte eine Linie, einen Kreis oder eine Fläche wählen.';
export const MSG_PEN_REFUSED = 'Auf dieses Objekt lassen sich keine Linieneigenschaften übertragen.';
export const MSG_NO_GUIDE = 'Hier liegt keine Hilfslinie.';
export const MSG_DUPLICATE_LINE =
  'Achtung: Die neue Linie liegt genau auf einer vorhandenen Linie (doppelte Linie). Rückgängig mit Strg+Z.';

export type Drag =
  | { kind: 'pan'; start: Point; view: Rect }
  | { kind: 'move'; start: Point; delta: Point }
  | { kind: 'band'; start: Point; current: Point };

export interface CanvasCallbacks {
  onStatus?: (s: CanvasStatus) => void;
  onCalibrate?: (a: Point, b: Point) => void;
  onContextMenu?: (x: number, y: number) => void;
  onMeasure?: (m: MeasureResult) => void;
  onNotice?: (message: string) => void;
}

export interface PointerInput {
  /** Sheet mm under the pointer. */
  sheet: Point;
  /** Screen pixels (client coordinates). */
  screen: Point;
  button: number;
  shift: boolean;
  /** 2 for the second press of a double click. */
  detail?: number;
  /** Sheet mm per screen pixel. */
  sheetPerPx?: number;
}

const store = () => useDocumentStore.getState();
const activePage = (s: DocumentState = store()): Page | null => selectPage(s);

/** The flat entity lists the modify tools work on; made only when one of them needs them. */
interface Pools {
  page: Page;
  trace: Page | null;
  guides: boolean;
  snapPool: Entity[];
  editable: Entity[];
}

/** The press before, for counting a double click where the browser does not. */
export interface LastPress {
  time: number;
  x: number;
  y: number;
  count: number;
}

/** Longest pause and widest move between the two presses of a double click (ms, screen px). */
export const DOUBLE_CLICK_MS = 500;
export const DOUBLE_CLICK_PX = 4;

/**
 * The click count of a press: the browser's own where it gives one (pointer events in Chromium carry
 * none), otherwise counted here from the previous press of the same button at nearly the same place.
 */
export function pressCount(
  detail: number,
  time: number,
  x: number,
  y: number,
  last: LastPress | null,
): LastPress {
  if (detail > 0) return { time, x, y, count: detail };
  const again =
    last !== null &&
    time - last.time <= DOUBLE_CLICK_MS &&
    Math.abs(x - last.x) <= DOUBLE_CLICK_PX &&
    Math.abs(y - last.y) <= DOUBLE_CLICK_PX;
  return { time, x, y, count: again ? last.count + 1 : 1 };
}

export class CanvasInput {
  draft: { tool: Tool; points: Point[] } = { tool: 'select', points: [] };
  cursor: Point | null = null;
  snapHit: Snap | null = null;
  drag: Drag | null = null;
  space = false;
  size = { width: 800, height: 600 };
  private pools: Pools | null = null;
  private listeners = new Set<() => void>();
  private lastStatus = '';

  constructor(public cb: CanvasCallbacks = {}) {}

  subscribe(fn: () => void): () => void {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  }

  private changed(): void {
    this.report();
    for (const fn of this.listeners) fn();
  }

  /** The draft of the active tool; a draft of another tool counts as empty. */
  points(): Point[] {
    return this.draft.tool === store().tool ? this.draft.points : [];
  }

  private setPoints(points: Point[]): void {
    this.draft = { tool: store().tool, points };
  }

  poolsOf(s: DocumentState = store()): Pools | null {
    const page = activePage(s);
    if (!page) return null;
    const trace = tracePageOf(s.doc, page);
    const p = this.pools;
    if (p && p.page === page && p.trace === trace && p.guides === s.showGuides) return p;
    const visible = (pg: Page) => pg.layers.filter((l) => l.visible).flatMap((l) => l.entities);
    const snappable = visible(page);
    if (trace && page.trace?.snap !== false) snappable.push(...visible(trace));
    const snapPool = s.showGuides ? [...snappable, ...guideEntities(page)] : snappable;
    const editable = page.layers.filter((l) => l.visible && !l.locked).flatMap((l) => l.entities);
    this.pools = { page, trace, guides: s.showGuides, snapPool, editable };
    return this.pools;
  }

  /**
   * The entities of the visible layers near a rectangle, with the trace page's where it snaps.
   * Without `wait`, none while the lookup of a page just opened is still being built.
   */
  near(r: Rect, s: DocumentState = store(), wait = true): Entity[] {
    const page = activePage(s);
    if (!page) return [];
    const trace = tracePageOf(s.doc, page);
    const scenes = [sceneOf(page)];
    if (trace && page.trace?.snap !== false) scenes.push(sceneOf(trace));
    if (!wait && !scenes.every((sc) => sc.ready())) return [];
    return scenes.flatMap((sc) => sc.query(r));
  }

  /** What object snaps may catch around a point: entities near it and the guides. */
  snapCandidates(p: Point, tol: number, s: DocumentState = store(), wait = true): Entity[] {
    const page = activePage(s);
    if (!page) return [];
    const found = this.near({ x: p.x - tol, y: p.y - tol, w: 2 * tol, h: 2 * tol }, s, wait);
    if (s.showGuides) found.push(...guideEntities(page));
    return found;
  }

  ratio(): number {
    return activePage()?.setup.scale.ratio ?? 100;
  }

  worldOf(sheet: Point): Point {
    const page = activePage();
    return page ? pageToWorld(sheet, page.setup) : sheet;
  }

  /**
   * The point a pointer at `raw` stands for, with the snap that caught it. Without `wait` (a pointer
   * merely moving) object snaps wait for no lookup still being built.
   */
  resolve(
    raw: Point,
    ortho: boolean,
    exclude?: ReadonlySet<string>,
    wait = true,
  ): { point: Point; hit: Snap | null } {
    const s = store();
    if (picksObjects(s.tool)) return { point: raw, hit: null };
    const ratio = this.ratio();
    const pts = this.points();
    const last = pts.length > 0 ? pts[pts.length - 1] : null;
    let hit: Snap | null = null;
    if (s.objectSnap) {
      const tol = SNAP_TOLERANCE_PAGE_MM * ratio;
      const pool = this.snapCandidates(raw, tol, s, wait);
      const candidates = exclude && exclude.size > 0 ? pool.filter((e) => !exclude.has(e.id)) : pool;
      hit = findSnap(candidates, raw, tol, last, s.snapKinds);
    }
    let point = hit ? hit.point : s.snap ? snapToGrid(raw, GRID_PAGE_MM * ratio) : raw;
    if (ortho && last) {
      point = constrainOrtho(last, point);
      hit = null;
    } else if (s.angleSnap && last && !hit) {
      point = snapAngle(last, point, 15);
    }
    return { point, hit };
  }

  pick(raw: Point): Entity | null {
    const page = activePage();
    return page ? sceneOf(page).at(raw, HIT_TOLERANCE_PAGE_MM * this.ratio(), openLayers) : null;
  }

  press(e: PointerInput): void {
    const s = store();
    if (e.button === 2) return;
    const raw = this.worldOf(e.sheet);
    if (e.button === 1 || s.tool === 'pan' || this.space) {
      const page = activePage(s);
      if (page) this.drag = { kind: 'pan', start: e.screen, view: viewOf(page) };
      this.changed();
      return;
    }
    if (e.button !== 0) return;
    if (s.tool === 'pipette') {
      this.pipette(raw, e.shift);
      return;
    }
    if (s.tool === 'select') {
      const hit = this.pick(raw);
      if (hit && e.shift) {
        s.toggleSelect(hit.id);
      } else if (hit) {
        if (!s.selection.includes(hit.id)) s.select(hit.id);
        const exclude = new Set([...store().selection, hit.id]);
        const start = this.resolve(raw, false, exclude).point;
        this.drag = { kind: 'move', start, delta: { x: 0, y: 0 } };
      } else {
        this.drag = { kind: 'band', start: raw, current: raw };
        if (!e.shift) s.select(null);
      }
      this.changed();
      return;
    }
    const { point } = this.resolve(raw, e.shift);
    this.place(point, (e.detail ?? 1) >= 2);
  }

  private pipette(raw: Point, shift: boolean): void {
    const s = store();
    const hit = this.pick(raw);
    const notice = this.cb.onNotice;
    if (!hit) {
      notice?.(MSG_NO_OBJECT);
      return;
    }
    if (!s.pipettePen || shift) {
      const pen = penOf(hit);
      if (!pen) {
        notice?.(MSG_NO_PEN);
        return;
      }
      s.setPipettePen(pen);
      s.setPen(pen);
      notice?.(`Aufgenommen: ${describePen(pen)}. Jetzt Zielobjekte anklicken.`);
      return;
    }
    if (!s.applyPenToEntity(hit.id, s.pipettePen)) notice?.(MSG_PEN_REFUSED);
  }

  move(e: PointerInput): void {
    const s = store();
    const raw = this.worldOf(e.sheet);
    const moving = this.drag?.kind === 'move';
    const { point, hit } = this.resolve(
      raw,
      e.shift && !moving,
      moving ? selectionIds(s.selection) : undefined,
      false,
    );
    this.cursor = point;
    this.snapHit = s.tool === 'select' && !moving ? null : hit;
    const d = this.drag;
    if (d?.kind === 'pan') {
      const k = e.sheetPerPx ?? d.view.w / this.size.width;
      s.setView({
        ...d.view,
        x: d.view.x - (e.screen.x - d.start.x) * k,
        y: d.view.y - (e.screen.y - d.start.y) * k,
      });
    } else if (d?.kind === 'move') {
      let dx = point.x - d.start.x;
      let dy = point.y - d.start.y;
      if (e.shift) {
        if (Math.abs(dx) >= Math.abs(dy)) dy = 0;
        else dx = 0;
      }
      this.drag = { ...d, delta: { x: dx, y: dy } };
    } else if (d?.kind === 'band') {
      this.drag = { ...d, current: raw };
    }
    this.changed();
  }

  release(shift: boolean): void {
    const d = this.drag;
    this.drag = null;
    const s = store();
    if (d?.kind === 'move' && (d.delta.x !== 0 || d.delta.y !== 0)) {
      s.transformSelection(translation(d.delta.x, d.delta.y));
    } else if (d?.kind === 'band') {
      const tol = HIT_TOLERANCE_PAGE_MM * this.ratio();
      const r = bandRect(d.start, d.current);
      if (r.w > tol || r.h > tol) s.selectInRect(r, d.current.x < d.start.x, shift);
    }
    this.changed();
  }

  leave(): void {
    this.cursor = null;
    this.snapHit = null;
    this.changed();
  }

  doubleClick(sheet: Point): void {
    const s = store();
    if (s.tool !== 'select' || this.points().length > 0) return;
    const hit = this.pick(this.worldOf(sheet));
    if (hit && (hit.type === 'symbol' || hit.type === 'group')) {
      s.select(hit.id);
      s.setObjectDialog(hit.id);
    }
  }

  contextMenu(sheet: Point, screen: Point): void {
    const s = store();
    if (this.points().length > 0) {
      this.finish();
      return;
    }
    if (s.tool !== 'select') return;
    const hit = this.pick(this.worldOf(sheet));
    if (hit && !s.selection.includes(hit.id)) s.select(hit.id);
    this.cb.onContextMenu?.(screen.x, screen.y);
  }

  wheel(deltaY: number, anchor: Point): void {
    const page = activePage();
    if (!page) return;
    const [w, h] = sheetSize(page.setup.format, page.setup.orientation);
    const factor = deltaY < 0 ? 1.15 : 1 / 1.15;
    store().setView(zoomView(viewOf(page), factor, anchor, { min: 10, max: 4 * Math.max(w, h) }));
  }

  /** Answers whether the key was the canvas's. */
  key(e: { key: string; shift: boolean; ctrl: boolean; type: 'down' | 'up' }): boolean {
    const s = store();
    if (e.key === ' ') {
      this.space = e.type === 'down';
      this.changed();
      return true;
    }
    if (e.type === 'up') return false;
    const pts = this.points();
    switch (e.key) {
      case 'Escape':
        if (pts.length > 0) this.setPoints([]);
        else if (s.tool !== 'select') s.setTool('select');
        else s.select(null);
        this.changed();
        return true;
      case 'Enter':
        this.finish();
        return true;
      case 'Backspace':
      case 'Delete':
        if (e.key === 'Backspace' && pts.length > 0) {
          this.setPoints(pts.slice(0, -1));
          this.changed();
          return true;
        }
        if (s.selection.length > 0) {
          s.deleteSelection();
          return true;
        }
        return false;
      case 'ArrowLeft':
      case 'ArrowRight':
      case 'ArrowUp':
      case 'ArrowDown': {
        if (e.ctrl || s.selection.length === 0) return false;
        const step = (e.shift ? 25 : GRID_PAGE_MM) * this.ratio();
        const d = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] }[
          e.key
        ];
        s.transformSelection(translation(d[0], d[1]));
        return true;
      }
      default:
        return false;
    }
  }

  submit(text: string): boolean {
    const pts = this.points();
    const page = activePage();
    const mm = mmPerUnitOf(page?.setup.units?.length);
    const p = parseCoordinate(text, pts.length > 0 ? pts[pts.length - 1] : null, mm);
    if (!p) return false;
    this.place(p, false);
    return true;
  }

  place(p: Point, doubleClick: boolean): void {
    const s = store();
    const page = activePage(s);
    if (!page) return;
    const tool = s.tool;
    const ratio = page.setup.scale.ratio;
    const opening = openingKind(tool);
    if (tool === 'text') {
      s.addEntity({
        type: 'text',
        id: newId(),
        position: p,
        text: 'Text',
        size: TEXT_SIZE_PAGE_MM * ratio,
        rotation: 0,
      });
      // The new text stays selected: choosing the select tool keeps the selection.
      s.setTool('select');
    } else if (tool === 'symbol') {
      s.addEntity({
        type: 'symbol',
        id: newId(),
        position: p,
        symbolId: s.activeSymbolId,
        size: SYMBOL_SIZE_PAGE_MM * ratio,
        rotation: 0,
      });
    } else if (isClickTool(tool)) {
      const e = buildClickEntity(tool, p, newId(), s.toolOptions, ratio, s.doc?.customSymbols ?? []);
      if (e) {
        s.addEntity(e);
        if (tool === 'numbering') s.setToolOptions({ numberNext: store().toolOptions.numberNext + 1 });
      }
    } else if (opening) {
      s.addEntity(this.openingAt(p, opening, newId()));
    } else if (tool === 'scaleBar') {
      const e = buildScaleBar(p, ratio, newId());
      s.addEntity(e);
      s.setTool('select');
    } else if (isPointTool(tool)) {
      const fixed = toolRow(tool).points;
      if (doubleClick && fixed === undefined) {
        this.finish();
        return;
      }
      const pts = [...this.points(), p];
      if (fixed !== undefined && pts.length >= fixed) this.commit(tool, pts);
      else this.setPoints(pts);
    }
    this.changed();
  }

  openingAt(p: Point, kind: OpeningKind, id: string): Entity {
    const s = store();
    const ratio = this.ratio();
    const tol = SNAP_TOLERANCE_PAGE_MM * ratio;
    const near = this.near({ x: p.x - tol, y: p.y - tol, w: 2 * tol, h: 2 * tol }, s);
    const wall = nearestWall(near, p, tol);
    return buildOpening(kind, p, wall, s.toolOptions.openingWidth[kind], id);
  }

  finish(): void {
    const tool = store().tool;
    const pts = this.points();
    const min = toolRow(tool).minPoints;
    if (min !== undefined && pts.length >= min) this.commit(tool, pts);
    else this.setPoints([]);
    this.changed();
  }

  private commit(tool: Tool, pts: Point[]): void {
    this.setPoints([]);
    const s = store();
    const page = activePage(s);
    if (!page) return;
    const ratio = page.setup.scale.ratio;
    const notice = this.cb.onNotice;
    if (isModifyTool(tool)) {
      const pools = this.poolsOf(s);
      const tol = HIT_TOLERANCE_PAGE_MM * ratio;
      const msg = applyModify(tool, pts, pools?.editable ?? [], pools?.snapPool ?? [], tol, s.toolOptions);
      if (msg) notice?.(msg);
      return;
    }
    switch (tool) {
      case 'calibrate':
        if (pts[0].x !== pts[1].x || pts[0].y !== pts[1].y) this.cb.onCalibrate?.(pts[0], pts[1]);
        return;
      case 'measure':
        this.cb.onMeasure?.(measurePoints('length', pts));
        return;
      case 'measureArea':
        this.cb.onMeasure?.(measurePoints('area', pts));
        return;
      case 'zoomWindow': {
        const r = bandRect(pts[0], pts[1]);
        const a = drawingArea(page.setup);
        const sheet = { x: a.x + r.x / ratio, y: a.y + r.y / ratio, w: r.w / ratio, h: r.h / ratio };
        if (sheet.w > 1 && sheet.h > 1) {
          s.zoomTo(fitView(sheet, this.size.width / Math.max(1, this.size.height)));
        }
        s.setTool('select');
        return;
      }
      case 'guideH':
      case 'guideV':
        s.addGuide({ id: newId(), point: pts[0], angle: tool === 'guideH' ? 0 : 90 });
        return;
      case 'guide': {
        const g = guideThrough(pts[0], pts[1], newId());
        if (g) s.addGuide(g);
        return;
      }
      case 'guideDelete': {
        const g = nearestGuide(page, pts[0], SNAP_TOLERANCE_PAGE_MM * ratio);
        if (g) s.removeGuide(g.id);
        else notice?.(MSG_NO_GUIDE);
        return;
      }
      default: {
        const e = buildEntity(tool, pts, s.pen, newId(), s.toolOptions, ratio);
        if (!e) return;
        const b = entityBounds(e);
        const m = 2 * DUPLICATE_TOLERANCE;
        const existing = sceneOf(page).query({ x: b.x - m, y: b.y - m, w: b.w + 2 * m, h: b.h + 2 * m });
        s.addEntity(e);
        if (e.type === 'line' && isDuplicateOf(e, existing)) notice?.(MSG_DUPLICATE_LINE);
      }
    }
  }

  /** What the active tool would place or build at the cursor. */
  preview(): Entity | null {
    const s = store();
    const c = this.cursor;
    if (!c) return null;
    const tool = s.tool;
    const ratio = this.ratio();
    const pts = this.points();
    if (pts.length > 0 && showsPreview(tool)) {
      return buildEntity(tool, [...pts, c], s.pen, 'preview', s.toolOptions, ratio);
    }
    const opening = openingKind(tool);
    if (opening) return this.openingAt(c, opening, 'preview');
    if (tool === 'scaleBar') return buildScaleBar(c, ratio, 'preview');
    if (isClickTool(tool)) {
      return buildClickEntity(tool, c, 'preview', s.toolOptions, ratio, s.doc?.customSymbols ?? []);
    }
    return null;
  }

  status(): CanvasStatus {
    const tool = store().tool;
    const pts = this.points();
    const last = pts.length > 0 ? pts[pts.length - 1] : null;
    const c = this.cursor;
    const hint = `${this.snapHit ? `Fang: ${SNAP_LABEL[this.snapHit.kind]} · ` : ''}${toolHint(tool)}`;
    const segment =
      last && c
        ? {
            length: Math.hypot(c.x - last.x, c.y - last.y),
            angle: (Math.atan2(-(c.y - last.y), c.x - last.x) * 180) / Math.PI,
          }
        : null;
    return { cursorWorld: c, hint, segment };
  }

  report(): void {
    const st = this.status();
    const key = JSON.stringify(st);
    if (key === this.lastStatus) return;
    this.lastStatus = key;
    this.cb.onStatus?.(st);
  }
}

export function bandRect(a: Point, b: Point): Rect {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(b.x - a.x), h: Math.abs(b.y - a.y) };
}
