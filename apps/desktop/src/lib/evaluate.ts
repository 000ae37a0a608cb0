// The bill of quantities of a plan: counts of signs, openings, stairs, walls, routes, areas and named
// groups, with lengths and areas added up per kind and per material. Derived from the document each
// time; nothing is stored.

import type { Cell, Entity, OpeningKind, Page, Table } from '@/app/types';
import { entityArea, entityLength, formatGerman, MAX_GROUP_DEPTH } from './geometry';
import { evaluationName } from './objectInfo';

export { checkEscapeRoutes, type RouteCheck } from './routeCheck';

export interface EvalRow {
  category: string;
  name: string;
  count: number;
  /** World mm. */
  length: number;
  /** mm². */
  area: number;
  number?: string;
  norm?: string;
  sortKey?: string;
}

export const CATEGORY_ORDER: readonly string[] = [
  'Symbole',
  'Öffnungen',
  'Treppen/Rampen',
  'Wände',
  'Fluchtwege',
  'Flächen',
  'Material',
  'Linien',
];

export const OPENING_LABEL: Record<OpeningKind, string> = {
  door: 'Tür',
  doubleDoor: 'Doppeltür',
  window: 'Fenster',
  passage: 'Wanddurchbruch',
};

const blank = (s: string | undefined | null): boolean => (s ?? '').trim() === '';

/** Halves upward, without the binary noise of values like 1.005. */
function roundTo(value: number, digits: number): number {
  const f = 10 ** digits;
  return Math.floor(Number((value * f).toPrecision(12)) + 0.5) / f;
}

const cm = (mm: number) => roundTo(mm / 10, 0);

/** The objects that count, in layer order: named groups whole, unnamed groups dissolved. */
function countables(entities: readonly Entity[], out: Entity[], insideNamed: boolean, depth: number): void {
  for (const e of entities) {
    if (e.type === 'group') {
      if (!blank(e.name)) out.push(e);
      if (depth < MAX_GROUP_DEPTH) countables(e.children, out, insideNamed || !blank(e.name), depth + 1);
    } else if (!insideNamed) {
      out.push(e);
    }
  }
}

interface Contribution {
  category: string;
  name: string;
  length?: number;
  area?: number;
  info?: { number?: string; norm?: string; sortKey?: string };
}

/** The trimmed material of an object that can carry one, or null. */
function materialOf(e: Entity): string | null {
  switch (e.type) {
    case 'wall':
    case 'escapeRoute':
    case 'area':
    case 'line':
    case 'ellipse':
      return blank(e.material) ? null : e.material!.trim();
    default:
      return null;
  }
}

const filled = (e: Entity): boolean =>
  (e.type === 'line' || e.type === 'ellipse') && !blank(e.fill) && e.fill !== 'none';

function contribution(e: Entity): Contribution | null {
  if (e.type === 'group') {
    return {
      category: blank(e.category) ? 'Gruppen' : e.category!.trim(),
      name: evaluationName(e),
      info: e.info,
    };
  }
  const material = materialOf(e);
  if (material !== null) {
    const area = entityArea(e);
    return { category: 'Material', name: material, area, length: area === 0 ? entityLength(e) : 0 };
  }
  switch (e.type) {
    case 'symbol':
      return { category: 'Symbole', name: evaluationName(e), info: e.info };
    case 'opening':
      return {
        category: 'Öffnungen',
        name: `${OPENING_LABEL[e.kind]} ${formatGerman(e.width / 1000, 2, 3)} m`,
        length: e.width,
      };
    case 'stair': {
      const run = Math.hypot(e.end.x - e.start.x, e.end.y - e.start.y);
      const name =
        e.kind === 'ramp'
          ? `Rampe, Breite ${cm(e.width)} cm`
          : `Treppe, ${e.steps} Stufen, Laufbreite ${cm(e.width)} cm`;
      return { category: 'Treppen/Rampen', name, length: run };
    }
    case 'wall':
      return { category: 'Wände', name: `Wand ${cm(e.thickness)} cm`, length: entityLength(e) };
    case 'escapeRoute':
      return { category: 'Fluchtwege', name: 'Fluchtweg', length: entityLength(e) };
    case 'area':
      return { category: 'Flächen', name: 'Fläche ohne Material', area: entityArea(e) };
    case 'line':
    case 'ellipse': {
      const area = entityArea(e);
      return filled(e) && area > 0
        ? { category: 'Flächen', name: 'Gefüllte Form ohne Material', area }
        : null;
    }
    default:
      return null;
  }
}

const collator = new Intl.Collator('de');
const numericCollator = new Intl.Collator('de', { numeric: true });

function categoryRank(c: string): number {
  const i = CATEGORY_ORDER.indexOf(c);
  return i < 0 ? CATEGORY_ORDER.length : i;
}

export function compareRows(a: EvalRow, b: EvalRow): number {
  const rank = categoryRank(a.category) - categoryRank(b.category);
  if (rank !== 0) return rank;
  const cat = collator.compare(a.category, b.category);
  if (cat !== 0) return cat;
  if (a.sortKey !== undefined || b.sortKey !== undefined) {
    if (a.sortKey === undefined) return 1;
    if (b.sortKey === undefined) return -1;
    const key = numericCollator.compare(a.sortKey, b.sortKey);
    if (key !== 0) return key;
  }
  return collator.compare(a.name, b.name);
}

export function evaluatePages(pages: readonly Page[]): EvalRow[] {
  const rows = new Map<string, EvalRow>();
  for (const page of pages) {
    const objects: Entity[] = [];
    for (const layer of page.layers) if (layer.visible) countables(layer.entities, objects, false, 0);
    for (const e of objects) {
      const c = contribution(e);
      if (!c) continue;
      const key = JSON.stringify([c.category, c.name]);
      let row = rows.get(key);
      if (!row) {
        row = { category: c.category, name: c.name, count: 0, length: 0, area: 0 };
        rows.set(key, row);
      }
      row.count += 1;
      row.length += c.length ?? 0;
      row.area += c.area ?? 0;
      for (const field of ['number', 'norm', 'sortKey'] as const) {
        const value = c.info?.[field];
        if (row[field] === undefined && !blank(value)) row[field] = value!.trim();
      }
    }
  }
  return [...rows.values()].sort(compareRows);
}

export function evaluationTable(rows: readonly EvalRow[], title: string): Table {
  const withNumber = rows.some((r) => r.number !== undefined);
  const withNorm = rows.some((r) => r.norm !== undefined);
  const headers = [
    'Kategorie',
    ...(withNumber ? ['Nr.'] : []),
    'Bezeichnung',
    'Anzahl',
    'Länge (m)',
    'Fläche (m²)',
    ...(withNorm ? ['Norm'] : []),
  ];
  const body = rows.map((r): Cell[] => [
    r.category,
    ...(withNumber ? [r.number ?? ''] : []),
    r.name,
    r.count,
    r.length === 0 ? '' : roundTo(r.length / 1000, 2),
    r.area === 0 ? '' : roundTo(r.area / 1_000_000, 2),
    ...(withNorm ? [r.norm ?? ''] : []),
  ]);
  return { title, headers, rows: body };
}
