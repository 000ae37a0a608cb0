// The edit commands: thin flows between the workspace's menus, keys and toolbar and the document store.
// Each reads the page and selection from the store, asks where a value is needed and hands the store
// one change, so every command is one undo step.

import type { Page, Point, Rect } from '@/app/types';
import type { PromptOptions } from '@/shared/ui/usePrompt';
import { currentPage, useDocumentStore } from '@/app/store/documentStore';
import { viewOf } from '@/app/store/camera';
import { findEntity, selectedEntities } from '@/app/store/queries';
import {
  combine,
  entityBounds,
  formatGerman,
  mirroring,
  parallelOf,
  polygonOf,
  rectCenter,
  ringArea,
  rotation,
  scaling,
  translation,
  unionBounds,
  type BooleanOp,
  type MirrorAxis,
} from '@/lib/geometry';
import { checkEscapeRoutes, routeLengthText } from '@/lib/routeCheck';
import { drawingArea, fitView, newId, wholeSheetView } from '@/lib/sheet';
import type { EditorIO, NotifyKind } from './editorIO';

export interface EditContext {
  ask: (options: PromptOptions) => Promise<string | null>;
  notify: (message: string, kind?: NotifyKind) => void;
}

const store = () => useDocumentStore.getState();

const NUMBER_START = /^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

/** The leading decimal number of a text typed with a decimal comma; NaN when it begins with none. */
export function num(text: string): number {
  const m = NUMBER_START.exec(text.replace(',', '.'));
  return m ? Number(m[0]) : NaN;
}

export function validNumber(text: string): string | null {
  return Number.isFinite(num(text)) ? null : 'Bitte eine Zahl eingeben';
}

const positive = (message: string) => (text: string) => {
  const v = num(text);
  return Number.isFinite(v) && v > 0 ? null : message;
};

export function unitInfo(page: Page | null): { unit: 'mm' | 'cm' | 'm'; factor: number } {
  const unit = page?.setup.units.length ?? 'mm';
  return { unit, factor: unit === 'm' ? 1000 : unit === 'cm' ? 10 : 1 };
}

export function requireSelection(ctx: EditContext): boolean {
  if (store().selection.length > 0) return true;
  ctx.notify('Bitte zuerst Objekte auswählen.', 'error');
  return false;
}

/** 5 sheet mm to the right and down, in world mm. */
export function pasteOffset(): Point {
  const r = currentPage()?.setup.scale.ratio ?? 100;
  return { x: 5 * r, y: 5 * r };
}

function reportSkipped(ctx: EditContext, n: number): void {
  if (n > 0) {
    ctx.notify(
      `${n} Hintergrundbild(er) können nur verschoben und gleichmäßig skaliert werden – sie wurden ausgelassen.`,
    );
  }
}

function selectionCentre(): Point {
  const s = store();
  return rectCenter(unionBounds(selectedEntities(currentPage(), s.selection)));
}

const MOVE_PART = /^\s*-?[\d.,]+\s*$/;

export async function moveBy(ctx: EditContext): Promise<void> {
  const page = currentPage();
  if (!page) return;
  if (!requireSelection(ctx)) return;
  const { unit, factor } = unitInfo(page);
  const parse = (text: string): [number, number] | null => {
    const parts = text.split(';');
    if (parts.length !== 2 || !parts.every((p) => MOVE_PART.test(p))) return null;
    const [dx, dy] = parts.map(num);
    return Number.isFinite(dx) && Number.isFinite(dy) ? [dx, dy] : null;
  };
  const problem = (t: string) => {
    const d = parse(t);
    if (!d) return 'Format: dx;dy';
    return moveProblem(d[0] * factor, d[1] * factor, unionBounds(selectedEntities(page, store().selection)));
  };
  const answer = await ctx.ask({
    title: 'Verschieben',
    label: `Verschiebung dx;dy (${unit})`,
    hint: 'Positive Werte: nach rechts bzw. nach unten. Beispiel: 1,5;-2',
    defaultValue: '0;0',
    validate: problem,
  });
  if (answer === null) return;
  const d = parse(answer);
  if (!d || problem(answer) !== null) return;
  store().transformSelection(translation(d[0] * factor, d[1] * factor));
}

export async function rotateSelection(ctx: EditContext): Promise<void> {
  if (!requireSelection(ctx)) return;
  const answer = await ctx.ask({
    title: 'Drehen',
    label: 'Winkel in Grad (im Uhrzeigersinn)',
    defaultValue: '90',
    type: 'number',
    validate: validNumber,
  });
  if (answer === null) return;
  reportSkipped(ctx, store().transformSelection(rotation(num(answer), selectionCentre())));
}

export function mirrorSelection(ctx: EditContext, axis: MirrorAxis): void {
  if (!requireSelection(ctx)) return;
  reportSkipped(ctx, store().transformSelection(mirroring(axis, selectionCentre())));
}

/** Beyond this a plan is no drawing of a building any more: 1000 km, in world mm. */
export const MAX_EXTENT = 1e9;
/** Below this a selection is one point on every sheet: a thousandth of a millimetre. */
export const MIN_EXTENT = 1e-3;

export const MSG_FACTOR = 'Bitte einen Faktor größer 0 eingeben';
export const MSG_FACTOR_TOO_LARGE = 'Faktor zu groß – die Auswahl würde größer als 1000 km.';
export const MSG_FACTOR_TOO_SMALL = 'Faktor zu klein – die Auswahl würde zu einem Punkt.';

/**
 * Why a factor cannot scale a selection with these bounds about their centre, or null. Points
 * beyond the range of numbers stay where they are and a selection shrunk below any drawing's
 * precision is lost, so both are refused rather than applied in part.
 */
export function scaleProblem(k: number, bounds: Rect): string | null {
  if (!(Number.isFinite(k) && k > 0)) return MSG_FACTOR;
  const size = Math.max(bounds.w, bounds.h);
  const centre = rectCenter(bounds);
  const reach = Math.max(Math.abs(centre.x), Math.abs(centre.y)) + (k * size) / 2;
  if (!(k * size <= MAX_EXTENT && reach <= MAX_EXTENT && k <= MAX_EXTENT)) return MSG_FACTOR_TOO_LARGE;
  // Lengths of their own (wall thickness, text size) shrink by the factor too, even for a selection
  // without extent.
  if (k * size < MIN_EXTENT || k < MIN_EXTENT / MAX_EXTENT) return MSG_FACTOR_TOO_SMALL;
  return null;
}

export const MSG_MOVE_TOO_FAR = 'Verschiebung zu groß – die Auswahl läge weiter als 1000 km entfernt.';

/** Why a move by (dx, dy) world mm cannot take a selection with these bounds, or null. */
export function moveProblem(dx: number, dy: number, bounds: Rect): string | null {
  const reach = Math.max(
    Math.abs(bounds.x + dx),
    Math.abs(bounds.x + bounds.w + dx),
    Math.abs(bounds.y + dy),
    Math.abs(bounds.y + bounds.h + dy),
  );
  return reach <= MAX_EXTENT ? null : MSG_MOVE_TOO_FAR;
}

export async function scaleSelection(ctx: EditContext): Promise<void> {
  if (!requireSelection(ctx)) return;
  const bounds = () => unionBounds(selectedEntities(currentPage(), store().selection));
  const answer = await ctx.ask({
    title: 'Skalieren',
    label: 'Faktor',
    hint: '1 = unverändert, 2 = doppelt so groß, 0,5 = halb so groß',
    defaultValue: '1',
    validate: (text) => scaleProblem(num(text), bounds()),
  });
  if (answer === null) return;
  const k = num(answer);
  if (scaleProblem(k, bounds()) !== null) return;
  store().transformSelection(scaling(k, k, rectCenter(bounds())));
}

export const MSG_PASTE_LOCKED = 'Einfügen nicht möglich: Die Zielebene ist gesperrt.';

/** Pastes the clipboard; says so when copies found only locked layers to go to. */
export function paste(ctx?: EditContext): void {
  const left = store().paste(pasteOffset());
  if (left === 0) return;
  const total = store().clipboard.length;
  ctx?.notify(
    left === total ? MSG_PASTE_LOCKED : `${left} von ${total} Objekten nicht eingefügt: Zielebene gesperrt.`,
    'error',
  );
}

export function duplicate(ctx: EditContext): void {
  if (!requireSelection(ctx)) return;
  store().duplicate(pasteOffset());
}

// ---------------------------------------------------------------------------------------------------
// Views

export function worldToPageRect(world: Rect, page: Page): Rect {
  const a = drawingArea(page.setup);
  const r = page.setup.scale.ratio;
  return { x: a.x + world.x / r, y: a.y + world.y / r, w: world.w / r, h: world.h / r };
}

function aspectOf(page: Page): number {
  const v = viewOf(page);
  return v.w / Math.max(1, v.h);
}

export function zoomToWorld(world: Rect): void {
  const page = currentPage();
  if (!page) return;
  const s = worldToPageRect(world, page);
  const m = 0.08 * Math.max(s.w, s.h) + 2;
  const grown = { x: s.x - m, y: s.y - m, w: s.w + 2 * m, h: s.h + 2 * m };
  store().zoomTo(fitView(grown, aspectOf(page), 0));
}

export function zoomSheet(): void {
  const page = currentPage();
  if (!page) return;
  store().zoomTo(wholeSheetView(page.setup, aspectOf(page)));
}

export function zoomAllObjects(ctx: EditContext): void {
  const page = currentPage();
  const entities = page ? page.layers.filter((l) => l.visible).flatMap((l) => l.entities) : [];
  if (entities.length === 0) {
    ctx.notify('Die Seite enthält noch keine Objekte.');
    return;
  }
  zoomToWorld(unionBounds(entities));
}

export function zoomSelection(ctx: EditContext): void {
  const page = currentPage();
  if (!page) return;
  if (!requireSelection(ctx)) return;
  zoomToWorld(unionBounds(selectedEntities(page, store().selection)));
}

export function zoomBy(factor: number): void {
  const page = currentPage();
  if (!page) return;
  const v = viewOf(page);
  const w = v.w / factor;
  const h = v.h / factor;
  store().zoomTo({ x: v.x + v.w / 2 - w / 2, y: v.y + v.h / 2 - h / 2, w, h });
}

export function revealEntity(pageIndex: number, id: string): void {
  if (pageIndex !== store().pageIndex) store().setPage(pageIndex);
  const page = currentPage();
  if (!page) return;
  const entity = page.layers.flatMap((l) => l.entities).find((e) => e.id === id);
  if (!entity) return;
  store().select(id);
  const b = entityBounds(entity);
  const r = page.setup.scale.ratio;
  const w = Math.max(b.w, 120 * r);
  const h = Math.max(b.h, 0.6 * 120 * r);
  const c = rectCenter(b);
  zoomToWorld({ x: c.x - w / 2, y: c.y - h / 2, w, h });
}

// ---------------------------------------------------------------------------------------------------
// Construction and evaluation

export async function parallelPath(ctx: EditContext): Promise<void> {
  const page = currentPage();
  if (!page) return;
  if (!requireSelection(ctx)) return;
  const { unit, factor } = unitInfo(page);
  const distance = await ctx.ask({
    title: 'Paralleler Pfad',
    label: `Abstand (${unit})`,
    hint: 'Erzeugt eine Kopie im angegebenen Abstand – z. B. für Fluchtwege entlang einer Wand.',
    defaultValue: unit === 'm' ? '0,5' : unit === 'cm' ? '50' : '500',
    validate: positive('Bitte einen Abstand größer 0 eingeben'),
  });
  if (distance === null) return;
  const side = await ctx.ask({
    title: 'Paralleler Pfad',
    label: 'Seite (in Zeichenrichtung)',
    options: [
      { value: 'right', label: 'rechts' },
      { value: 'left', label: 'links' },
      { value: 'both', label: 'beide Seiten' },
    ],
    defaultValue: 'right',
  });
  if (side === null) return;
  const d = num(distance) * factor;
  const offsets = side === 'left' ? [-d] : side === 'both' ? [d, -d] : [d];
  const ids = new Set(store().selection);
  const now = currentPage();
  if (!now) return;
  const perLayer = now.layers.map((layer) =>
    layer.entities
      .filter((e) => ids.has(e.id))
      .flatMap((e) => offsets.map((o) => parallelOf(e, o, newId)).filter((c) => c !== null)),
  );
  if (perLayer.every((l) => l.length === 0)) {
    ctx.notify('Paralleler Pfad geht nur für Linien, Wände, Fluchtwege, Flächen und Kreise.', 'error');
    return;
  }
  const added: string[] = [];
  store().apply((d) => {
    now.layers.forEach((layer, li) => {
      if (layer.locked || perLayer[li].length === 0) return;
      d.pages[store().pageIndex].layers[li].entities.push(...perLayer[li]);
      added.push(...perLayer[li].map((e) => e.id));
    });
  });
  store().select(added);
}

export function combineAreas(ctx: EditContext, op: BooleanOp): void {
  const page = currentPage();
  if (!page) return;
  const usable = store()
    .selection.map((id) => {
      const li = page.layers.findIndex((l) => !l.locked && l.entities.some((e) => e.id === id));
      if (li < 0) return null;
      const entity = page.layers[li].entities.find((e) => e.id === id)!;
      const polygon = polygonOf(entity);
      return polygon ? { entity, polygon, li } : null;
    })
    .filter((u) => u !== null);
  if (usable.length < 2) {
    ctx.notify(
      'Bitte mindestens zwei geschlossene Flächen (Fläche, Rechteck, n-Eck, Kreis) auswählen.',
      'error',
    );
    return;
  }
  const result = combine(
    op,
    usable.map((u) => u.polygon),
  );
  if (typeof result === 'string') {
    ctx.notify(`Flächen konnten nicht verknüpft werden: ${result}`, 'error');
    return;
  }
  const base = usable[0].entity;
  const baseFill = 'fill' in base ? base.fill : null;
  const fill = base.type === 'area' ? base.fill : baseFill ? baseFill : '#22c55e';
  const areas = result.map((r) => ({
    type: 'area' as const,
    id: newId(),
    points: r.points,
    fill,
    ...(r.holes.length > 0 ? { holes: r.holes } : {}),
  }));
  const gone = new Set(usable.map((u) => u.entity.id));
  const pageIndex = store().pageIndex;
  store().apply((d) => {
    page.layers.forEach((layer, li) => {
      if (layer.locked) return;
      const rest = layer.entities.filter((e) => !gone.has(e.id));
      d.pages[pageIndex].layers[li].entities = li === usable[0].li ? [...rest, ...areas] : rest;
    });
  });
  store().select(areas.map((a) => a.id));
  if (areas.length === 0) {
    ctx.notify('Das Ergebnis ist leer (die Flächen überschneiden sich nicht).');
    return;
  }
  const total = areas.reduce(
    (sum, a) => sum + ringArea(a.points) - (a.holes ?? []).reduce((h, ring) => h + ringArea(ring), 0),
    0,
  );
  ctx.notify(`Ergebnis: ${areas.length} Fläche(n), zusammen ${formatGerman(total / 1_000_000, 0, 2)} m².`);
}

export async function checkRoutes(ctx: EditContext): Promise<void> {
  if (!store().doc) return;
  const answer = await ctx.ask({
    title: 'Fluchtwege prüfen',
    label: 'Höchstzulässige Länge (m)',
    hint: 'Z. B. 35 m nach ASR A2.3 bzw. den für das Objekt geltenden Vorschriften – bitte im Einzelfall prüfen.',
    defaultValue: '35',
    validate: positive('Bitte eine Länge größer 0 eingeben'),
  });
  if (answer === null) return;
  const doc = store().doc;
  if (!doc) return;
  const limit = num(answer);
  const checks = checkEscapeRoutes(doc.pages, limit * 1000);
  if (checks.length === 0) {
    ctx.notify('Im Plan sind noch keine Fluchtwege gezeichnet.');
    return;
  }
  const tooLong = checks.filter((c) => c.tooLong);
  const page = currentPage();
  const here = new Set(page ? page.layers.flatMap((l) => l.entities.map((e) => e.id)) : []);
  store().select(tooLong.filter((c) => here.has(c.id)).map((c) => c.id));
  const n = checks.length;
  if (tooLong.length === 0) {
    const longest = checks.reduce((a, c) => (c.length > a.length ? c : a));
    ctx.notify(
      `Alle ${n} Fluchtwege sind höchstens ${formatGerman(limit, 0, 3)} m lang (längster: ${routeLengthText(longest, limit * 1000)} m).`,
    );
    return;
  }
  const list = tooLong.map((c) => `${c.page}: ${routeLengthText(c, limit * 1000)} m`).join(', ');
  ctx.notify(
    `${tooLong.length} von ${n} Fluchtwegen sind zu lang (${list}). Die auf dieser Seite sind ausgewählt.`,
    'error',
  );
}

/** "Objekt ändern …" from the menus: symbols and groups only. */
export function openObjectDialog(notify: EditorIO['notify']): void {
  const s = useDocumentStore.getState();
  const page = s.doc?.pages[s.pageIndex];
  const id = s.selection[0];
  if (!page || !id) return;
  const found = findEntity(page, id)?.entity;
  if (found && (found.type === 'symbol' || found.type === 'group')) s.setObjectDialog(id);
  else notify('„Objekt ändern“ gibt es für Symbole, eigene Symbole und Gruppen.', 'info');
}
