// Where a template's title block, its logo, title and field cells and the legend land on a sheet: the
// block flush with the drawing area's bottom-right corner, the legend standing on it at the right edge.

import type {
  FieldSpec,
  LegendLayout,
  LogoRef,
  Orientation,
  Page,
  PaperFormat,
  Rect,
  Template,
  TitleBlock,
  TitleBlockLayout,
} from '@/app/types';
import { drawingArea, sheetSize } from './sheet';

export interface GridCell {
  row: number;
  col: number;
  span: number;
}

export interface Placement {
  rect: Rect;
  logoRect: Rect;
  titleRect: Rect;
  fieldRects: { field: FieldSpec; rect: Rect }[];
  legendRect: Rect | null;
}

/** What a title block is rebuilt from when its design changes. */
export interface TitleBlockDesign {
  layout: TitleBlockLayout;
  logo: LogoRef;
  legend: LegendLayout | null;
}

function columnCount(columns: number): number {
  const n = Math.round(columns);
  return Number.isFinite(n) && n >= 1 ? n : 1;
}

export function fieldGrid(
  fields: readonly FieldSpec[],
  columns: number,
): { cells: GridCell[]; rows: number } {
  const n = columnCount(columns);
  const cells: GridCell[] = [];
  let row = 0;
  let col = 0;
  for (const f of fields) {
    if (f.wide) {
      if (col > 0) {
        row += 1;
        col = 0;
      }
      cells.push({ row, col: 0, span: n });
      row += 1;
    } else {
      cells.push({ row, col, span: 1 });
      col += 1;
      if (col >= n) {
        row += 1;
        col = 0;
      }
    }
  }
  return { cells, rows: row + (col > 0 ? 1 : 0) };
}

/** The placement in the drawing area, or null when the block does not fit. */
export function placeTitleBlock(t: Pick<Template, 'titleBlock' | 'legend'>, area: Rect): Placement | null {
  const tb = t.titleBlock;
  const n = columnCount(tb.columns);
  const { cells, rows } = fieldGrid(tb.fields, n);
  const width = Math.min(tb.width, area.w);
  const height = tb.titleHeight + rows * tb.rowHeight;
  if (!(width >= tb.logoWidth + 40) || !(height <= area.h * 0.5)) return null;
  const rect = { x: area.x + area.w - width, y: area.y + area.h - height, w: width, h: height };
  const innerX = rect.x + tb.logoWidth;
  const innerW = width - tb.logoWidth;
  const colW = innerW / n;
  const fieldRects = tb.fields.map((field, i) => {
    const c = cells[i];
    return {
      field,
      rect: {
        x: innerX + c.col * colW,
        y: rect.y + tb.titleHeight + c.row * tb.rowHeight,
        w: colW * c.span,
        h: tb.rowHeight,
      },
    };
  });
  let legendRect: Rect | null = null;
  if (t.legend) {
    const lw = Math.min(t.legend.width, area.w);
    const lh = Math.min(t.legend.height, 0.4 * (rect.y - area.y));
    if (lh >= 20) legendRect = { x: area.x + area.w - lw, y: rect.y - lh, w: lw, h: lh };
  }
  return {
    rect,
    logoRect: { x: rect.x, y: rect.y, w: tb.logoWidth, h: height },
    titleRect: { x: innerX, y: rect.y, w: innerW, h: tb.titleHeight },
    fieldRects,
    legendRect,
  };
}

const r1 = (v: number) => Math.round(v * 10) / 10;

/**
 * The design read back from a placed block. It starts from the sizes on the page, which may be narrower
 * or shorter than the template's, so applying it unchanged gives the same block.
 */
export function designOf(tb: TitleBlock): TitleBlockDesign {
  const innerW = tb.rect.w - tb.logoRect.w;
  const widths = tb.fields.map((f) => f.rect.w).filter((w) => w > 0);
  const colW = widths.length > 0 ? Math.min(...widths) : innerW;
  const columns = Math.min(6, Math.max(1, Math.round(innerW / Math.max(colW, 0.000001))));
  const first = tb.fields[0];
  return {
    layout: {
      width: r1(tb.rect.w),
      titleHeight: r1(tb.title.rect.h),
      rowHeight: r1(first ? first.rect.h : 8),
      logoWidth: r1(tb.logoRect.w),
      columns,
      fontSize: first ? first.fontSize : 2.5,
      titleFontSize: tb.title.fontSize,
      fields: tb.fields.map((f) => {
        const spec: FieldSpec = { key: f.key, label: f.label };
        if (columns > 1 && f.rect.w > 1.5 * colW) spec.wide = true;
        return spec;
      }),
    },
    logo: tb.logo,
    legend: tb.legendRect ? { width: r1(tb.legendRect.w), height: r1(tb.legendRect.h) } : null,
  };
}

/**
 * Fields added in a form carry a placeholder key until they are applied; then they take the key of the
 * label they have by then, so the key says what the field holds.
 */
export function withKeys(fields: readonly FieldSpec[]): FieldSpec[] {
  const given: string[] = [];
  return fields.map((f) => {
    if (f.key !== '' && !f.key.startsWith('neues-feld')) return f;
    const others = fields.filter((g) => g.key !== f.key).map((g) => g.key);
    const key = fieldKey(f.label, [...others, ...given]);
    given.push(key);
    return { ...f, key };
  });
}

/** The template a design of this page amounts to. */
export function designTemplate(
  page: Page,
  design: TitleBlockDesign,
  name = '',
  id: string = page.titleBlock.templateId,
): Template {
  return {
    id,
    planType: page.planType,
    name,
    defaultTitle: page.titleBlock.title.value,
    titleBlock: { ...design.layout, fields: withKeys(design.layout.fields) },
    legend: design.legend,
  };
}

/** What stands in the way of applying or saving a design. */
export function designProblems(design: TitleBlockDesign): string[] {
  const l = design.layout;
  const out: string[] = [];
  if (l.fields.length === 0) out.push('Mindestens ein Feld wird gebraucht.');
  if (l.fields.some((f) => blank(f.label))) out.push('Jedes Feld braucht eine Beschriftung.');
  if (!(l.columns >= 1 && l.columns <= 6)) out.push('Spalten: 1 bis 6.');
  if (!(l.rowHeight >= 3 && l.titleHeight >= 3)) out.push('Zeilen- und Titelhöhe mindestens 3 mm.');
  if (!(l.fontSize > 0 && l.titleFontSize > 0)) out.push('Schriftgrößen müssen größer als 0 sein.');
  if (!(l.logoWidth >= 0) || !(l.width > l.logoWidth))
    out.push('Das Schriftfeld muss breiter als das Logo sein.');
  return out;
}

/** The page's title block laid out anew from the design, keeping values by key; null when it does not fit. */
export function rebuildTitleBlock(page: Page, design: TitleBlockDesign): TitleBlock | null {
  const t = designTemplate(page, design);
  const placed = placeTitleBlock(t, drawingArea(page.setup));
  if (!placed) return null;
  const old = page.titleBlock;
  const valueOf = (key: string) => old.fields.find((f) => f.key === key)?.value ?? '';
  return {
    ...old,
    rect: placed.rect,
    title: { ...old.title, rect: placed.titleRect, fontSize: design.layout.titleFontSize },
    fields: placed.fieldRects.map(({ field, rect }) => ({
      key: field.key,
      label: field.label,
      value: valueOf(field.key),
      rect,
      fontSize: design.layout.fontSize,
    })),
    logoRect: placed.logoRect,
    logo: design.logo,
    legendRect: placed.legendRect,
  };
}

/** The sheets the template preview offers, in the order of its list. */
export const SHEETS: readonly { format: PaperFormat; orientation: Orientation; label: string }[] = [
  { format: 'A4', orientation: 'portrait', label: 'A4 hoch' },
  { format: 'A4', orientation: 'landscape', label: 'A4 quer' },
  { format: 'A3', orientation: 'landscape', label: 'A3 quer' },
  { format: 'A2', orientation: 'landscape', label: 'A2 quer' },
  { format: 'A0', orientation: 'landscape', label: 'A0 quer' },
];

/** The sheet less equal margins; deliberately not clamped, so a preview shows an impossible margin as such. */
export function sheetArea(format: PaperFormat, orientation: Orientation, margin = 10): Rect {
  const [w, h] = sheetSize(format, orientation);
  return { x: margin, y: margin, w: w - 2 * margin, h: h - 2 * margin };
}

export const MSG_WHOLE_COLUMNS = 'Spalten: nur ganze Zahlen.';

/** The longest text a title-block field takes, wherever it is typed. */
export const MAX_TITLE_VALUE = 200;

const blank = (s: string) => s.trim() === '';
const positive = (v: number) => Number.isFinite(v) && v > 0;

/**
 * The problems the editor reports before it sends a template. The host validates again on save with
 * its own limits (field count, maximum sizes, keys); these are the ones a user can fix in the form.
 */
export function templateProblems(t: Template): string[] {
  const tb = t.titleBlock;
  const out: string[] = [];
  if (blank(t.name)) out.push('Name fehlt.');
  if (tb.fields.length === 0) out.push('Mindestens ein Feld nötig.');
  if (tb.fields.some((f) => blank(f.label))) out.push('Jedes Feld braucht eine Beschriftung.');
  const sizes = [tb.width, tb.titleHeight, tb.rowHeight, tb.logoWidth, tb.fontSize, tb.titleFontSize];
  if (!sizes.every(positive)) out.push('Alle Maße müssen größer als 0 sein.');
  if (!(tb.columns >= 1 && tb.columns <= 6)) out.push('1 bis 6 Spalten.');
  // The store keeps whole columns only; a fraction would come back as the host's refusal.
  else if (!Number.isInteger(tb.columns)) out.push(MSG_WHOLE_COLUMNS);
  if (tb.logoWidth >= tb.width) out.push('Das Logo ist breiter als das Schriftfeld.');
  if (t.legend && !(t.legend.width > 0 && t.legend.height > 0))
    out.push('Legendenmaße müssen größer als 0 sein.');
  return out;
}

function firstFree(base: string, taken: ReadonlySet<string>): string {
  if (!taken.has(base)) return base;
  for (let n = 2; ; n += 1) {
    const candidate = `${base}-${n}`;
    if (!taken.has(candidate)) return candidate;
  }
}

/** A key for a field with this label that none of the taken keys has; "title" is reserved. */
export function fieldKey(label: string, taken: readonly string[]): string {
  const folded = label
    .toLowerCase()
    .replace(/ä/g, 'ae')
    .replace(/ö/g, 'oe')
    .replace(/ü/g, 'ue')
    .replace(/ß/g, 'ss');
  let key = folded
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 30);
  if (key === '') key = 'feld';
  if (key === 'title') key = 'title-2';
  return firstFree(key, new Set(taken));
}

/** A user-template id formed from the name; always meets the host's rule for user-template ids. */
export function newTemplateId(name: string, taken: readonly string[]): string {
  const slug = fieldKey(name, []).slice(0, 40);
  return firstFree(`user-${slug}`, new Set(taken));
}
