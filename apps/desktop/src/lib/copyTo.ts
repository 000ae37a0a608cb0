// New pages made from a region of a page: for "Kopieren nach …" and for the two sides of a
// fire-brigade route card. The region's visible entities are copied with their layers and centred in
// the free space above the new page's title block.

import type {
  Entity,
  Layer,
  Page,
  PaperFormat,
  Orientation,
  PlanType,
  Rect,
  SheetTab,
  Template,
} from '@/app/types';
import {
  cloneWithNewIds,
  entityBounds,
  rectCenter,
  rectsIntersect,
  transformEntity,
  translation,
  unionBounds,
} from './geometry';
import { drawingArea, pageToWorld, sheetSize } from './sheet';
import { placeTitleBlock } from './titleBlockLayout';

export const NICE_SCALES: readonly number[] = [
  10, 20, 25, 50, 75, 100, 125, 150, 200, 250, 300, 400, 500, 750, 1000, 1250, 1500, 2000, 2500, 5000, 10000,
];

/** The title block of a route card: narrow, so the plan keeps most of the sheet. */
export const ROUTE_CARD_TEMPLATE: Template = {
  id: 'route-card',
  planType: 'fire-brigade',
  name: 'Feuerwehr-Laufkarte',
  defaultTitle: 'Feuerwehr-Laufkarte',
  titleBlock: {
    width: 277,
    titleHeight: 11,
    rowHeight: 7,
    logoWidth: 30,
    columns: 3,
    fontSize: 2.6,
    titleFontSize: 5,
    fields: [
      { key: 'group', label: 'Meldergruppe' },
      { key: 'detectors', label: 'Melder-Nr.' },
      { key: 'detectorType', label: 'Melderart' },
      { key: 'room', label: 'Raum / Ort' },
      { key: 'floor', label: 'Geschoss' },
      { key: 'object', label: 'Objekt' },
    ],
  },
  legend: null,
};

export interface NewPageSpec {
  name: string;
  planType: PlanType;
  format: PaperFormat;
  orientation: Orientation;
  /** The n of 1:n; null for the smallest usual scale that fits. */
  ratio: number | null;
  template: Template;
  title: string;
  values: Record<string, string>;
  sheetTab?: SheetTab | null;
}

export interface RouteCardSpec {
  group: string;
  detectors: string;
  detectorType: string;
  room: string;
  floor: string;
  object: string;
}

export interface SourceRegion {
  rect: Rect;
  origin: 'selection' | 'view';
}

/** The smallest usual scale at least as large as the need; beyond 1:10000 in steps of 1000. */
export function niceScale(need: number): number {
  const hit = NICE_SCALES.find((s) => s >= need - 1e-9);
  if (hit !== undefined) return hit;
  return Math.ceil(need / 1000) * 1000;
}

const visibleEntities = (page: Page) => page.layers.filter((l) => l.visible).flatMap((l) => l.entities);

export function contentBounds(page: Page): Rect | null {
  const all = visibleEntities(page);
  return all.length > 0 ? unionBounds(all) : null;
}

export function entitiesInRegion(page: Page, region: Rect): { layer: Layer; entities: Entity[] }[] {
  return page.layers
    .filter((l) => l.visible)
    .map((layer) => ({
      layer,
      entities: layer.entities.filter((e) => rectsIntersect(entityBounds(e), region)),
    }))
    .filter((x) => x.entities.length > 0);
}

function grow(r: Rect, by: number): Rect {
  return { x: r.x - by, y: r.y - by, w: r.w + 2 * by, h: r.h + 2 * by };
}

/** `shown` is the page's live view where it is shown; the stored one otherwise. */
export function sourceRegion(
  page: Page,
  selection: readonly string[],
  shown: Rect = page.view,
): SourceRegion {
  const ids = new Set(selection);
  const picked = page.layers.flatMap((l) => l.entities).filter((e) => ids.has(e.id));
  if (picked.length > 0) {
    const b = unionBounds(picked);
    return { rect: grow(b, 0.03 * Math.max(b.w, b.h)), origin: 'selection' };
  }
  const v = shown;
  const p = pageToWorld({ x: v.x, y: v.y }, page.setup);
  const q = pageToWorld({ x: v.x + v.w, y: v.y + v.h }, page.setup);
  const view = { x: p.x, y: p.y, w: q.x - p.x, h: q.y - p.y };
  const content = contentBounds(page);
  if (content) {
    const x0 = Math.max(view.x, content.x);
    const y0 = Math.max(view.y, content.y);
    const x1 = Math.min(view.x + view.w, content.x + content.w);
    const y1 = Math.min(view.y + view.h, content.y + content.h);
    if (x1 - x0 > 0 && y1 - y0 > 0) {
      const overlap = { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
      return { rect: grow(overlap, 0.03 * Math.max(overlap.w, overlap.h)), origin: 'view' };
    }
  }
  return { rect: view, origin: 'view' };
}

export function pageFromRegion(source: Page, region: Rect, spec: NewPageSpec, makeId: () => string): Page {
  const base = {
    format: spec.format,
    orientation: spec.orientation,
    margins: { ...source.setup.margins },
    units: { ...source.setup.units },
  };
  const a = drawingArea({ ...base, scale: { ratio: 1 } });
  const placed = placeTitleBlock(spec.template, a);
  const top = placed
    ? Math.min(placed.rect.y, placed.legendRect ? placed.legendRect.y : Infinity)
    : a.y + a.h;
  const usableW = a.w;
  const usableH = Math.max(10, top - a.y - 2);
  const need = Math.max(region.w / usableW, region.h / usableH, 1e-6);
  const ratio = spec.ratio ?? niceScale(need * 1.04);
  const m = translation(
    (usableW * ratio - region.w) / 2 - region.x,
    (usableH * ratio - region.h) / 2 - region.y,
  );
  const layers: Layer[] = source.layers.map((l) => ({
    id: makeId(),
    name: l.name,
    visible: true,
    locked: false,
    entities: [],
  }));
  for (const { layer, entities } of entitiesInRegion(source, region)) {
    const target = layers.find((l) => l.name === layer.name);
    if (!target) continue;
    for (const e of entities) target.entities.push(transformEntity(cloneWithNewIds(e, makeId), m));
  }
  const tpl = spec.template.titleBlock;
  const fallback = { x: a.x + a.w - 1, y: a.y + a.h - 1, w: 1, h: 1 };
  const [w, h] = sheetSize(spec.format, spec.orientation);
  return {
    id: makeId(),
    name: spec.name,
    planType: spec.planType,
    setup: { ...base, scale: { ratio } },
    titleBlock: {
      templateId: spec.template.id,
      rect: placed ? placed.rect : fallback,
      title: {
        key: 'title',
        label: 'Titel',
        value: spec.title,
        rect: placed ? placed.titleRect : fallback,
        fontSize: tpl.titleFontSize,
      },
      fields: placed
        ? placed.fieldRects.map(({ field, rect }) => ({
            key: field.key,
            label: field.label,
            value: Object.hasOwn(spec.values, field.key) ? spec.values[field.key] : '',
            rect,
            fontSize: tpl.fontSize,
          }))
        : [],
      logoRect: placed ? placed.logoRect : fallback,
      logo: source.titleBlock.logo,
      legendRect: placed ? placed.legendRect : null,
      legendLanguages: [...source.titleBlock.legendLanguages],
    },
    layers,
    view: { x: 0, y: 0, w, h },
    sheetTab: spec.sheetTab ?? null,
  };
}

const LEADING_INTEGER = /^\s*[+-]?\d+/;

/** Tabs of groups 1 to 8 step down the right edge; group 9 starts again at the top. */
export function routeCardTabOffset(group: string): number {
  const m = LEADING_INTEGER.exec(group);
  const n = m ? Number.parseInt(m[0], 10) : NaN;
  return n > 0 ? 15 + ((n - 1) % 8) * 22 : 15;
}

export function routeCardPages(
  source: Page,
  overview: Rect,
  detail: Rect,
  card: RouteCardSpec,
  makeId: () => string,
): [Page, Page] {
  const sheetTab: SheetTab = {
    text: `MG ${card.group}`,
    edge: 'right',
    offset: routeCardTabOffset(card.group),
    color: '#dc2626',
  };
  const spec = (side: string): NewPageSpec => ({
    name: `Laufkarte MG ${card.group} – ${side}`,
    planType: 'fire-brigade',
    format: 'A4',
    orientation: 'landscape',
    ratio: null,
    template: ROUTE_CARD_TEMPLATE,
    title: `Feuerwehr-Laufkarte – ${side}`,
    values: { ...card },
    sheetTab,
  });
  return [
    pageFromRegion(source, overview, spec('Vorderseite'), makeId),
    pageFromRegion(source, detail, spec('Rückseite'), makeId),
  ];
}

/** The rectangle widened about its centre to at least the given size. */
export function atLeast(r: Rect, w: number, h: number): Rect {
  const c = rectCenter(r);
  const ww = Math.max(r.w, w);
  const hh = Math.max(r.h, h);
  return { x: c.x - ww / 2, y: c.y - hh / 2, w: ww, h: hh };
}
