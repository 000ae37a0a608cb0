// The import, export and print flows between the editor's menus and the host: they ask for files and
// settings, call the host's commands, put what comes back into the open document as one undoable
// change and tell the user what happened.

import type {
  DwgConverter,
  DxfImport,
  Page,
  PageSetup,
  PageSvg,
  PlanDocument,
  Point,
  Rect,
} from '@/app/types';
import type { Commands } from '@/app/commands';
import { errorMessage } from '@/app/commands';
import { isAbort } from '@/app/host';
import type { Dialogs } from '@/app/dialogs';
import { useDocumentStore } from '@/app/store/documentStore';
import { findEntity } from '@/app/store/queries';
import type { PromptOptions } from '@/shared/ui/usePrompt';
import { distance, formatGerman, scaling, transformEntity } from '@/lib/geometry';
import { niceScale } from '@/lib/copyTo';
import { pageToSvg } from '@/lib/render';
import { scaleEntity } from '../canvas/hitTest';
import { pagePrimitives } from '@/lib/primitives';
import { drawingArea } from '@/lib/sheet';
import { IMPORT_SYMBOL_PAGE_MM, PLAUSIBLE_MM, UNIT_MM, type ExportFormat } from './constants';
import { pickPages } from './PagePicker';
import { pdfPageCount, rasterizePdfPage, type RasterizedPdfPage } from './pdfPages';
import type { ImageSymbolItem } from '@/app/store/storeTypes';
import { nextPaint, runBusy, type BusyHandle } from './busy';

export type NotifyKind = 'info' | 'error';

export interface PdfRenderer {
  pageCount(bytes: Uint8Array): Promise<number>;
  rasterize(
    bytes: Uint8Array,
    pageNumber: number,
    dpi?: number,
    signal?: AbortSignal,
  ): Promise<RasterizedPdfPage>;
}

export interface IOContext {
  api: Commands;
  dialogs: Dialogs;
  ask: (options: PromptOptions) => Promise<string | null>;
  notify: (message: string, kind?: NotifyKind) => void;
  /** Replaces the built-in PDF renderer (tests, other hosts). */
  pdf?: PdfRenderer;
}

const store = () => useDocumentStore.getState();

function current(): { doc: PlanDocument; page: Page } | null {
  const s = store();
  const page = s.doc?.pages[s.pageIndex];
  return s.doc && page ? { doc: s.doc, page } : null;
}

/** The last path segment without its last extension; "Plan" when nothing is left. */
export function baseName(path: string): string {
  const last = path.split(/[\\/]/).pop() ?? '';
  const dot = last.lastIndexOf('.');
  const name = dot > 0 ? last.slice(0, dot) : last;
  return name === '' ? 'Plan' : name;
}

export const unitFactor = (setup: PageSetup): number =>
  setup.units.length === 'm' ? 1000 : setup.units.length === 'cm' ? 10 : 1;

/**
 * Runs the action; any failure is shown as "{what} fehlgeschlagen: {message}". A job the user
 * cancelled has changed nothing and says only that it stopped.
 */
export async function guarded(ctx: IOContext, what: string, action: () => Promise<void>): Promise<void> {
  try {
    await action();
  } catch (e) {
    if (isAbort(e)) ctx.notify(`${what} abgebrochen.`);
    else ctx.notify(`${what} fehlgeschlagen: ${errorMessage(e)}`, 'error');
  }
}

/** The file's name as the job's line shows it. */
const shownName = (path: string) => path.split(/[\\/]/).pop() || path;

/** Centred in the drawing area, 90 % of it along the tighter side, in world mm. */
export function fitIntoDrawingArea(page: Page, w: number, h: number, fill = 0.9): Rect {
  const a = drawingArea(page.setup);
  const r = page.setup.scale.ratio;
  const W = a.w * r;
  const H = a.h * r;
  const s = Math.min(W / w, H / h) * fill;
  return { x: (W - w * s) / 2, y: (H - h * s) / 2, w: w * s, h: h * s };
}

// ---------------------------------------------------------------------------------------------------
// Images, SVG symbols and PDF pages

export async function importImage(ctx: IOContext): Promise<void> {
  await guarded(ctx, 'Bildimport', async () => {
    if (!current()) return;
    const path = await ctx.dialogs.pickOpen('image');
    if (!path) return;
    const img = await runBusy(`Bildimport: ${shownName(path)}`, (job) => ctx.api.loadImage(path, job.call()));
    const at = current();
    if (!at) return;
    store().addUnderlay(
      { mime: img.mime, data: img.data },
      fitIntoDrawingArea(at.page, img.widthPx, img.heightPx),
    );
    ctx.notify(
      `„${baseName(path)}“ als Hintergrund eingefügt. Mit „Einmessen“ auf den richtigen Maßstab bringen.`,
    );
  });
}

export async function importSvgSymbols(ctx: IOContext): Promise<void> {
  await guarded(ctx, 'Symbolimport', async () => {
    if (!current()) return;
    let paths: string[];
    if (ctx.dialogs.pickOpenMany) {
      paths = await ctx.dialogs.pickOpenMany('svg');
    } else {
      const one = await ctx.dialogs.pickOpen('svg');
      paths = one ? [one] : [];
    }
    if (paths.length === 0) return;
    const items: ImageSymbolItem[] = [];
    const failed: string[] = [];
    for (const path of paths) {
      try {
        const img = await ctx.api.loadImage(path);
        items.push({
          name: baseName(path),
          asset: { mime: img.mime, data: img.data },
          widthPx: img.widthPx,
          heightPx: img.heightPx,
        });
      } catch (e) {
        failed.push(`${baseName(path)} (${errorMessage(e)})`);
      }
    }
    const at = current();
    if (!at) return;
    if (items.length > 0) store().addImageSymbols(items, IMPORT_SYMBOL_PAGE_MM * at.page.setup.scale.ratio);
    const parts: string[] = [];
    if (items.length > 0) {
      parts.push(`${items.length} Symbol(e) importiert – in der Bibliothek unter „Eigene Symbole“.`);
    }
    if (failed.length > 0) parts.push(`Nicht lesbar: ${failed.join(', ')}.`);
    ctx.notify(parts.join(' '), items.length > 0 ? 'info' : 'error');
  });
}

function asBytes(answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  throw new Error('Die Antwort enthält keine PDF-Daten');
}

const wholeInRange = (max: number) => (text: string) => {
  const t = text.trim();
  const n = Number(t);
  return /^\d+$/.test(t) && n >= 1 && n <= max ? null : `Bitte 1 bis ${max} eingeben`;
};

export async function importPdf(ctx: IOContext): Promise<void> {
  await guarded(ctx, 'PDF-Import', async () => {
    if (!current()) return;
    const path = await ctx.dialogs.pickOpen('pdf');
    if (!path) return;
    const pdf = ctx.pdf ?? { pageCount: pdfPageCount, rasterize: rasterizePdfPage };
    const title = `PDF-Import: ${shownName(path)}`;
    const { bytes, count } = await runBusy(title, async (job) => {
      const bytes = asBytes(await ctx.api.readPdf(path, job.call()));
      job.show('pdf-open');
      const count = await pdf.pageCount(bytes);
      job.check();
      return { bytes, count };
    });
    let pageNumber = 1;
    if (count > 1) {
      const answer = await ctx.ask({
        title: 'PDF-Seite wählen',
        label: `Seite (1–${count})`,
        type: 'number',
        min: 1,
        defaultValue: '1',
        validate: wholeInRange(count),
      });
      if (answer === null) return;
      pageNumber = Number(answer.trim());
    }
    const raster = await runBusy(title, async (job) => {
      job.show('raster');
      const raster = await pdf.rasterize(bytes, pageNumber, 200, job.signal);
      job.check();
      return raster;
    });
    const at = current();
    if (!at) return;
    const r = at.page.setup.scale.ratio;
    store().addUnderlay(
      { mime: 'image/png', data: raster.data },
      { x: 0, y: 0, w: raster.widthMm * r, h: raster.heightMm * r },
    );
    ctx.notify(
      `PDF-Seite ${pageNumber} eingefügt, angenommener Maßstab 1:${r}. Falls die Maße nicht stimmen: „Einmessen“.`,
    );
  });
}

// ---------------------------------------------------------------------------------------------------
// DXF and DWG drawings

export interface UnitCandidate {
  unit: string;
  /** Relative to the unit of the current import. */
  factor: number;
  w: number;
  h: number;
  plausible: boolean;
}

const plausibleSide = (l: number) => l >= PLAUSIBLE_MM.min && l <= PLAUSIBLE_MM.max;

export function needsUnitCheck(result: DxfImport): boolean {
  if (!(result.unit in UNIT_MM)) return false;
  const l = Math.max(result.bounds.w, result.bounds.h);
  return l > 0 && !plausibleSide(l);
}

export function unitCandidates(result: DxfImport): UnitCandidate[] {
  const units = ['Millimeter', 'Zentimeter', 'Meter', 'Zoll'];
  if (result.unit === 'Dezimeter' || result.unit === 'Fuß') units.push(result.unit);
  const own = UNIT_MM[result.unit] ?? 1;
  const all = units.map((unit) => {
    const factor = UNIT_MM[unit] / own;
    const w = result.bounds.w * factor;
    const h = result.bounds.h * factor;
    return { unit, factor, w, h, plausible: plausibleSide(Math.max(w, h)) };
  });
  return [...all.filter((c) => c.plausible), ...all.filter((c) => !c.plausible)];
}

export function rescaleImport(result: DxfImport, factor: number, unit: string): DxfImport {
  if (factor === 1) return { ...result, unit };
  const m = scaling(factor, factor, { x: 0, y: 0 });
  const b = result.bounds;
  return {
    ...result,
    unit,
    layers: result.layers.map((l) => ({ ...l, entities: l.entities.map((e) => transformEntity(e, m)) })),
    bounds: { x: b.x * factor, y: b.y * factor, w: b.w * factor, h: b.h * factor },
  };
}

function fmtSide(mm: number): string {
  return mm < 1_000_000
    ? `${formatGerman(mm / 1000, 0, 1, false)} m`
    : `${formatGerman(mm / 1_000_000, 0, 1, false)} km`;
}

export function fmtSize(w: number, h: number): string {
  return `${fmtSide(w)} × ${fmtSide(h)}`;
}

export const DWG_CONVERTER_HELP =
  'DWG-Zeichnungen liest Skarvell über ein Umwandlungsprogramm, das nicht mitgeliefert wird: den kostenlosen ' +
  '„ODA File Converter“ der Open Design Alliance (https://www.opendesign.com → Guestfiles → ODA File Converter) ' +
  'oder dwg2dxf aus LibreDWG. Liegt eines davon im Suchpfad (PATH) oder unter /opt, nimmt Skarvell es automatisch.';

export function converterLabel(converter: DwgConverter): string {
  if (converter.kind === 'oda') return 'ODA File Converter';
  return converter.bundled ? 'LibreDWG (in Skarvell enthalten)' : 'LibreDWG';
}

/** Lets the user point to a converter program. A refused program fails with the host's message. */
export async function chooseDwgConverter(ctx: IOContext): Promise<boolean> {
  const now = await ctx.api.dwgConverter();
  const answer = await ctx.ask({
    title: 'DWG-Konverter einrichten',
    label: now
      ? `Derzeit verwendet: ${converterLabel(now)}. Anderes Programm wählen?`
      : 'Es wurde kein DWG-Konverter gefunden.',
    hint: DWG_CONVERTER_HELP,
    options: [{ value: 'pick', label: 'ODAFileConverter bzw. dwg2dxf auswählen…' }],
    confirmLabel: 'Auswählen',
  });
  if (answer !== 'pick') return false;
  const path = await ctx.dialogs.pickOpen('exe');
  if (!path) return false;
  const set = await ctx.api.setDwgConverter(path);
  ctx.notify(`DWG-Konverter eingerichtet: ${converterLabel(set)}.`);
  return true;
}

type DrawingKind = 'dxf' | 'dwg';

async function importDrawing(ctx: IOContext, kind: DrawingKind): Promise<void> {
  const L = kind === 'dxf' ? 'DXF' : 'DWG';
  if (!current()) return;
  const path = await ctx.dialogs.pickOpen(kind);
  if (!path) return;
  const title = `${L}-Import: ${shownName(path)}`;
  const load = (unitless?: number) =>
    runBusy(title, (job) =>
      kind === 'dxf'
        ? ctx.api.importDxf(path, unitless, job.call())
        : ctx.api.importDwg(path, unitless, job.call()),
    );
  let result = await load();

  if (result.unit === 'ohne Einheit') {
    const answer = await ctx.ask({
      title: `Einheit der ${L}-Datei`,
      label: 'Eine Zeichnungseinheit entspricht',
      hint: 'Die Datei gibt keine Einheit an.',
      options: [
        { value: '1', label: '1 Millimeter' },
        { value: '10', label: '1 Zentimeter' },
        { value: '1000', label: '1 Meter' },
      ],
    });
    if (answer === null) return;
    if (answer !== '1') result = await load(Number(answer));
  }

  if (result.entityCount === 0) {
    ctx.notify(`Die ${L}-Datei enthält keine importierbaren Objekte.`, 'error');
    return;
  }

  if (needsUnitCheck(result)) {
    const candidates = unitCandidates(result);
    const best = candidates.find((c) => c.plausible);
    const label = (c: UnitCandidate) =>
      `${c.unit} → ${fmtSize(c.w, c.h)}` +
      (c === best ? ' (wahrscheinlich)' : '') +
      (c.unit === result.unit ? ' – wie in der Datei' : '');
    const answer = await ctx.ask({
      title: 'Einheit prüfen',
      label: `Laut Datei ist die Zeichnung in ${result.unit} – sie wäre dann ${fmtSize(result.bounds.w, result.bounds.h)} groß. In welcher Einheit wurde gezeichnet?`,
      hint: 'Viele CAD-Vorlagen tragen „Zoll“ ein, obwohl in Millimetern gezeichnet wurde.',
      options: candidates.map((c) => ({ value: c.unit, label: label(c) })),
      defaultValue: best?.unit ?? result.unit,
    });
    if (answer === null) return;
    const chosen = candidates.find((c) => c.unit === answer);
    if (chosen && chosen.unit !== result.unit) result = rescaleImport(result, chosen.factor, chosen.unit);
  }

  const placed = result;
  const n = await runBusy(title, async (job) => {
    job.show('place');
    await nextPaint();
    job.check();
    return current() ? store().importLayers(placed.layers, `${L}: `, { x: 0, y: 0 }) : null;
  });
  const at = current();
  if (!at || n === null) return;
  const area = drawingArea(at.page.setup);
  const r = at.page.setup.scale.ratio;
  const { w, h } = result.bounds;
  const parts = [
    `${n} Objekte aus ${result.layers.length} Ebene(n) importiert (${result.unit}, ${(w / 1000).toFixed(1)} × ${(h / 1000).toFixed(1)} m).`,
  ];
  if (w > area.w * r || h > area.h * r) {
    const fit = niceScale(Math.max(w / area.w, h / area.h));
    parts.push(
      `Die Zeichnung ist größer als der Zeichenbereich bei 1:${r} – passend wäre etwa 1:${fit} oder ein größeres Blatt.`,
    );
  }
  parts.push(...result.warnings);
  ctx.notify(parts.join(' '));
}

export async function importDxf(ctx: IOContext): Promise<void> {
  await guarded(ctx, 'DXF-Import', () => importDrawing(ctx, 'dxf'));
}

export async function importDwg(ctx: IOContext): Promise<void> {
  await guarded(ctx, 'DWG-Import', async () => {
    if (!current()) return;
    const converter = await ctx.api.dwgConverter();
    if (!converter && !(await chooseDwgConverter(ctx))) return;
    await importDrawing(ctx, 'dwg');
  });
}

// ---------------------------------------------------------------------------------------------------
// Calibration

const positiveNumber = (text: string): number => {
  const v = Number(text.trim().replace(',', '.'));
  return Number.isFinite(v) && v > 0 && text.trim() !== '' ? v : NaN;
};

/** Scales underlays or imported drawings so that the distance a–b (world mm) gets its true length. */
export async function calibrate(ctx: IOContext, a: Point, b: Point): Promise<void> {
  const at = current();
  if (!at) return;
  const measured = distance(a, b);
  if (!(measured > 0) || !Number.isFinite(measured)) {
    // Two equal points give no scale; the canvas normally never reports them.
    store().setTool('select');
    return;
  }
  const unit = at.page.setup.units.length;
  const f = unitFactor(at.page.setup);
  const answer = await ctx.ask({
    title: 'Einmessen',
    label: `Tatsächlicher Abstand der beiden Punkte (${unit})`,
    hint: `Aktuell gemessen: ${formatGerman(measured / f, 0, 3, false)} ${unit}`,
    type: 'number',
    validate: (t) => (Number.isNaN(positiveNumber(t)) ? 'Bitte einen positiven Wert eingeben' : null),
  });
  store().setTool('select');
  if (answer === null) return;
  const value = positiveNumber(answer);
  if (Number.isNaN(value)) return;
  const factor = (value * f) / measured;

  const page = current()?.page;
  if (!page) return;
  const chosen = store()
    .selection.map((id) => findEntity(page, id))
    .filter((x): x is NonNullable<typeof x> => x !== null);
  let targets: Set<string>;
  if (chosen.length > 0 && chosen.every((c) => c.entity.type === 'underlay')) {
    targets = new Set(chosen.map((c) => c.entity.id));
  } else if (chosen.length > 0) {
    const layers = new Set(chosen.map((c) => c.layer.id));
    targets = new Set(
      page.layers.filter((l) => layers.has(l.id)).flatMap((l) => l.entities.map((e) => e.id)),
    );
  } else {
    targets = new Set(
      page.layers.flatMap((l) => l.entities.filter((e) => e.type === 'underlay').map((e) => e.id)),
    );
  }
  if (targets.size === 0) {
    ctx.notify('Nichts zum Einmessen: zuerst einen Hintergrund oder ein DXF-Objekt auswählen.', 'error');
    return;
  }
  store().apply((d, s) => {
    const p = d.pages[s.pageIndex];
    for (const layer of p.layers) {
      if (layer.locked) continue;
      layer.entities = layer.entities.map((e) => (targets.has(e.id) ? scaleEntity(e, a, factor) : e));
    }
  });
  ctx.notify(`Eingemessen: Faktor ${formatGerman(factor, 0, 4, false)} auf ${targets.size} Objekt(e).`);
}

// ---------------------------------------------------------------------------------------------------
// Export and printing

/**
 * Renders the pages one after another. A large page holds the page's thread for seconds, so the
 * job's line is painted before each one, and a cancel is seen between them.
 */
async function renderPages(
  job: BusyHandle,
  pages: Page[],
  assets: PlanDocument['assets'],
): Promise<PageSvg[]> {
  const out: PageSvg[] = [];
  for (let i = 0; i < pages.length; i++) {
    job.show('render', i, pages.length);
    await nextPaint();
    job.check();
    out.push(pageToSvg(pages[i], assets));
  }
  return out;
}

export async function exportAs(ctx: IOContext, format: ExportFormat): Promise<void> {
  await guarded(ctx, 'Export', async () => {
    const at = current();
    if (!at) return;
    const { doc, page } = at;
    const title = doc.meta.title || 'Plan';
    const path0 = store().path;
    let suggested = path0 ? baseName(path0) : title;
    if (doc.pages.length > 1 && format !== 'pdf') suggested += ` - ${page.name}`;
    suggested += `.${format}`;

    let pages: Page[] = [page];
    if (format === 'pdf' && doc.pages.length > 1) {
      const chosen = await pickPages(
        'PDF exportieren',
        'Weiter',
        doc.pages.map((p) => p.name),
        store().pageIndex,
      );
      if (!chosen) return;
      pages = [...chosen].sort((x, y) => x - y).map((i) => doc.pages[i]);
    }
    let dpi = 300;
    if (format === 'png') {
      const answer = await ctx.ask({
        title: 'PNG exportieren',
        label: 'Auflösung',
        options: [
          { value: '150', label: '150 dpi (Bildschirm)' },
          { value: '300', label: '300 dpi (Druck)' },
          { value: '600', label: '600 dpi (hohe Qualität)' },
        ],
        defaultValue: '300',
      });
      if (answer === null) return;
      dpi = Number(answer);
    }
    const target = await ctx.dialogs.pickSave(suggested, format);
    if (!target) return;

    let written: string;
    let extra = '';
    const job = `Export: ${shownName(target)}`;
    switch (format) {
      case 'pdf':
        written = await runBusy(job, async (j) =>
          ctx.api.exportPdf(target, await renderPages(j, pages, doc.assets), title, j.call()),
        );
        break;
      case 'png':
        written = await runBusy(job, async (j) => {
          const [svg] = await renderPages(j, [page], doc.assets);
          return ctx.api.exportPng(target, svg, dpi, j.call());
        });
        break;
      case 'svg':
        written = await runBusy(job, async (j) => {
          const [svg] = await renderPages(j, [page], doc.assets);
          return ctx.api.exportSvg(target, svg.svg);
        });
        break;
      case 'dxf': {
        const prim = pagePrimitives(page);
        const result = await ctx.api.exportDxf(target, prim.layers);
        written = result.path;
        const notes = [`${result.report.entityCount} Objekte.`];
        if (prim.skippedUnderlays > 0) {
          notes.push(
            `${prim.skippedUnderlays} Hintergrundbild(er) nicht exportiert (DXF enthält nur Vektoren).`,
          );
        }
        notes.push(...result.report.warnings);
        extra = ` ${notes.join(' ')}`;
        break;
      }
    }
    ctx.notify(`Exportiert: ${written}.${extra}`);
  });
}

export async function printDocument(ctx: IOContext): Promise<void> {
  await guarded(ctx, 'Drucken', async () => {
    const at = current();
    if (!at) return;
    const { doc, page } = at;
    let pages: Page[] = [page];
    if (doc.pages.length > 1) {
      const chosen = await pickPages(
        'Drucken',
        'Drucken',
        doc.pages.map((p) => p.name),
        store().pageIndex,
      );
      if (!chosen) return;
      pages = [...chosen].sort((x, y) => x - y).map((i) => doc.pages[i]);
    }
    const title = doc.meta.title || 'Plan';
    await runBusy(`Drucken: ${title}`, async (j) =>
      ctx.api.printPages(await renderPages(j, pages, doc.assets), title, j.call()),
    );
    ctx.notify(
      'Das Druck-PDF wurde geöffnet. Für maßstabsgetreuen Druck „Tatsächliche Größe“ bzw. 100 % wählen.',
    );
  });
}
