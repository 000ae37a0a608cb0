// The entries of a page's legend: the signs the page uses, added after what the user stored in the
// legend editor unless the user switched that off, with their labels and the heading.

import type { Dash, Entity, LegendContent, LegendItem, LegendSign, Page } from '@/app/types';
import { legendText, walkEntities } from './objectInfo';
import { symbolName } from './symbols';

export const LEGEND_TITLE: Readonly<Record<string, string>> = {
  de: 'Legende',
  en: 'Legend',
  fr: 'Légende',
  es: 'Leyenda',
};

export const LEGEND_TEXT_SIZE = 2.6;

export function signKey(sign: LegendSign): string {
  switch (sign.kind) {
    case 'symbol':
      return `symbol:${sign.symbolId}`;
    case 'escapeRoute':
      return 'escapeRoute';
    case 'area':
      return `area:${sign.color.toLowerCase()}`;
    case 'line':
      return `line:${sign.color.toLowerCase()}:${(sign.dash as Dash | undefined) ?? 'solid'}`;
  }
}

export function defaultLabel(sign: LegendSign): string {
  switch (sign.kind) {
    case 'symbol':
      return symbolName(sign.symbolId);
    case 'escapeRoute':
      return 'Fluchtweg';
    case 'area':
      return 'Fläche';
    case 'line':
      return 'Linie';
  }
}

/** What one entity list contributes to the legend, for one choice of legend languages. */
interface ListSigns {
  languages: string;
  escapeRoute: boolean;
  /** Sign ids by first use. */
  ids: string[];
  /** Per sign id, the legend text of its first sign that has one. */
  labels: Map<string, string>;
}

/** Kept per list: an edit makes a new list only for its layer, so the legend reads that one again. */
const listSigns = new WeakMap<readonly Entity[], ListSigns>();

/** Whether an entity is, or holds, what the legend lists. */
function bearsSigns(e: Entity): boolean {
  let found = false;
  walkEntities([e], (x) => {
    if (x.type === 'symbol' || x.type === 'escapeRoute') found = true;
  });
  return found;
}

/**
 * Lists read lately, by length: an edit that changes entities in place without touching a sign
 * (moving walls, say) leaves what its list contributes, and a look at the changed places tells so.
 */
const recentLists = new Map<number, { list: readonly Entity[]; found: ListSigns }>();
const RECENT_LISTS = 32;

function sameSignsAs(list: readonly Entity[], key: string): ListSigns | undefined {
  const recent = recentLists.get(list.length);
  if (!recent || recent.found.languages !== key) return undefined;
  const before = recent.list;
  for (let i = 0; i < list.length; i++) {
    const a = before[i];
    const b = list[i];
    if (a !== b && (bearsSigns(a) || bearsSigns(b))) return undefined;
  }
  return recent.found;
}

function signsOf(list: readonly Entity[], languages: readonly string[]): ListSigns {
  const key = languages.join('\u0000');
  const known = listSigns.get(list);
  if (known && known.languages === key) return known;
  const same = sameSignsAs(list, key);
  if (same) {
    listSigns.set(list, same);
    recentLists.set(list.length, { list, found: same });
    return same;
  }
  const found: ListSigns = { languages: key, escapeRoute: false, ids: [], labels: new Map() };
  const seen = new Set<string>();
  // Groups are entered depth-first, so the order of first use is the page's drawing order.
  walkEntities(list, (e) => {
    if (e.type === 'escapeRoute') found.escapeRoute = true;
    if (e.type !== 'symbol') return;
    if (!seen.has(e.symbolId)) {
      seen.add(e.symbolId);
      found.ids.push(e.symbolId);
    }
    if (!found.labels.has(e.symbolId)) {
      const text = legendText(e.info, languages);
      if (text !== undefined) found.labels.set(e.symbolId, text);
    }
  });
  listSigns.set(list, found);
  recentLists.delete(list.length);
  recentLists.set(list.length, { list, found });
  if (recentLists.size > RECENT_LISTS) recentLists.delete(recentLists.keys().next().value!);
  return found;
}

function visibleSigns(page: Page): ListSigns[] {
  const languages = page.titleBlock.legendLanguages ?? [];
  return page.layers.filter((l) => l.visible).map((l) => signsOf(l.entities, languages));
}

/** The signs the page uses on its visible layers: the escape route first, then signs by first use. */
export function usedSigns(page: Page): LegendSign[] {
  const lists = visibleSigns(page);
  const ids = new Set<string>();
  for (const l of lists) for (const id of l.ids) ids.add(id);
  const out: LegendSign[] = lists.some((l) => l.escapeRoute) ? [{ kind: 'escapeRoute' }] : [];
  for (const id of ids) out.push({ kind: 'symbol', symbolId: id });
  return out;
}

/** Per sign id, the legend text of the first sign of that id on a visible layer that has one. */
function ownLabels(page: Page): Map<string, string> {
  const out = new Map<string, string>();
  for (const l of visibleSigns(page)) for (const [id, text] of l.labels) if (!out.has(id)) out.set(id, text);
  return out;
}

/** Every entry, hidden ones included, with the signs added automatically after the stored ones. */
export function allItems(
  page: Page,
  content: LegendContent | undefined = page.titleBlock.legend,
): LegendItem[] {
  const items = content?.items ?? [];
  if (content && content.auto === false) return items;
  const keys = new Set(items.map(signKey));
  const own = ownLabels(page);
  const out = [...items];
  for (const sign of usedSigns(page)) {
    if (keys.has(signKey(sign))) continue;
    keys.add(signKey(sign));
    const label = (sign.kind === 'symbol' ? own.get(sign.symbolId) : undefined) ?? defaultLabel(sign);
    out.push({ ...sign, label } as LegendItem);
  }
  return out;
}

export function visibleItems(page: Page): LegendItem[] {
  return allItems(page).filter((i) => !i.hidden);
}

export function autoLegendTitle(languages: readonly string[]): string {
  return languages.map((l) => (Object.hasOwn(LEGEND_TITLE, l) ? LEGEND_TITLE[l] : l)).join(' / ');
}

export function legendTitle(page: Page): string {
  const own = page.titleBlock.legend?.title?.trim() ?? '';
  return own !== '' ? own : autoLegendTitle(page.titleBlock.legendLanguages ?? []);
}

/** The legend editor's draft: what is stored, with the automatic entries so far made explicit. */
export function editableContent(page: Page): LegendContent {
  const c = page.titleBlock.legend;
  const out: LegendContent = { auto: c?.auto ?? true, items: allItems(page) };
  if (c?.title !== undefined) out.title = c.title;
  if (c?.columns !== undefined) out.columns = c.columns;
  if (c?.textSize !== undefined) out.textSize = c.textSize;
  return out;
}
