// Object information of signs and groups: the defaults the dialog starts from, the cleaning before
// anything is stored, and the readings the legend and the evaluation take from it.

import type { Entity, ObjectInfo, Page } from '@/app/types';
import { SYMBOL_BY_ID, symbolName } from './symbols';

export type InfoEntity = Extract<Entity, { type: 'symbol' | 'group' }>;

export const INFO_LANGUAGES: readonly { code: string; label: string }[] = [
  { code: 'de', label: 'DE' },
  { code: 'en', label: 'EN' },
  { code: 'fr', label: 'FR' },
  { code: 'es', label: 'ES' },
];

export const OBJECT_STATUS: readonly string[] = [
  'Bestand',
  'Neu',
  'Geändert',
  'Entfällt',
  'Geplant',
  'Provisorisch',
];

export const NORM_PRESET = 'DIN EN ISO 7010';
export const UNNAMED_GROUP = 'Gruppe';

export function hasInfo(e: Entity): e is InfoEntity {
  return e.type === 'symbol' || e.type === 'group';
}

export function baseName(e: InfoEntity): string {
  if (e.type === 'symbol') return symbolName(e.symbolId);
  const name = e.name?.trim() ?? '';
  return name === '' ? UNNAMED_GROUP : name;
}

const CODE = /^[EFMPWD]\d{3}$/;

/** The standard sign's identification code among the catalogue search words, if any. */
export function catalogCode(symbolId: string): string | undefined {
  const words = SYMBOL_BY_ID.get(symbolId)?.keywords?.split(/\s+/) ?? [];
  return words.find((w) => CODE.test(w));
}

export function infoWithDefaults(e: InfoEntity): ObjectInfo {
  const i = e.info ?? {};
  const n = baseName(e);
  const code = e.type === 'symbol' ? catalogCode(e.symbolId) : undefined;
  const out: ObjectInfo = {
    ...i,
    description: i.description ?? n,
    legendTexts: { de: n, ...i.legendTexts },
    useForEvaluation: i.useForEvaluation ?? true,
    useForLegend: i.useForLegend ?? false,
  };
  const number = i.number ?? code;
  if (number !== undefined) out.number = number;
  const norm = i.norm ?? (code !== undefined ? NORM_PRESET : undefined);
  if (norm !== undefined) out.norm = norm;
  return out;
}

const TEXT_FIELDS = ['description', 'number', 'sortKey', 'norm', 'status', 'position'] as const;
const LOCK_FIELDS = ['noMirror', 'noRotate', 'noScale', 'ownSnapOnly'] as const;

/** What the dialog stores: blanks dropped, flags only where they differ from their meaning when absent. */
export function cleanInfo(i: ObjectInfo): ObjectInfo | undefined {
  const out: ObjectInfo = {};
  for (const k of TEXT_FIELDS) {
    const v = i[k]?.trim();
    if (v) out[k] = v;
  }
  const texts: Record<string, string> = {};
  for (const [lang, text] of Object.entries(i.legendTexts ?? {})) {
    const t = text.trim();
    if (t !== '') texts[lang] = t;
  }
  if (Object.keys(texts).length > 0) out.legendTexts = texts;
  if (i.useForEvaluation === false) out.useForEvaluation = false;
  if (i.useForLegend === true) out.useForLegend = true;
  for (const k of LOCK_FIELDS) if (i[k] === true) out[k] = true;
  const extra = (i.extra ?? []).filter((f) => f.label.trim() !== '' || f.value.trim() !== '');
  if (extra.length > 0) out.extra = extra.map((f) => ({ label: f.label, value: f.value }));
  return Object.keys(out).length > 0 ? out : undefined;
}

export function evaluationName(e: InfoEntity): string {
  const d = e.info?.description?.trim() ?? '';
  return e.info?.useForEvaluation !== false && d !== '' ? d : baseName(e);
}

export function legendText(
  info: ObjectInfo | undefined | null,
  languages: readonly string[],
): string | undefined {
  if (!info?.useForLegend) return undefined;
  const langs = languages.length > 0 ? languages : ['de'];
  const parts = langs.map((l) => info.legendTexts?.[l]?.trim() ?? '').filter((t) => t !== '');
  return parts.length > 0 ? parts.join(' / ') : undefined;
}

/** Walks entities depth-first, a group's children right after the group; depth is bounded. */
export function walkEntities(entities: readonly Entity[], visit: (e: Entity) => void, depth = 0): void {
  if (depth >= 128) return;
  for (const e of entities) {
    visit(e);
    if (e.type === 'group') walkEntities(e.children, visit, depth + 1);
  }
}

/** How often such an object occurs on the page, hidden layers and groups included; at least 1. */
export function countSame(page: Page, e: InfoEntity): number {
  let n = 0;
  const name = e.type === 'group' ? e.name : undefined;
  if (e.type === 'group' && !name) return 1;
  for (const layer of page.layers) {
    walkEntities(layer.entities, (x) => {
      if (
        e.type === 'symbol'
          ? x.type === 'symbol' && x.symbolId === e.symbolId
          : x.type === 'group' && x.name === name
      )
        n++;
    });
  }
  return Math.max(1, n);
}
