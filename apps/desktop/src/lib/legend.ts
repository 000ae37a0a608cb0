// The entries of a page's legend: the signs the page uses, added after what the user stored in the
// legend editor unless the user switched that off, with their labels and the heading.

import type { Dash, LegendContent, LegendItem, LegendSign, Page } from '@/app/types';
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

interface Usage {
  escapeRoute: boolean;
  /** Sign ids in first-occurrence order, each with its own legend text when one was found. */
  symbols: Map<string, string | undefined>;
}

function usage(page: Page): Usage {
  const languages = page.titleBlock.legendLanguages ?? [];
  const out: Usage = { escapeRoute: false, symbols: new Map() };
  for (const layer of page.layers) {
    if (!layer.visible) continue;
    walkEntities(layer.entities, (e) => {
      if (e.type === 'escapeRoute') out.escapeRoute = true;
      else if (e.type === 'symbol') {
        if (out.symbols.get(e.symbolId) !== undefined) return;
        out.symbols.set(e.symbolId, legendText(e.info, languages));
      }
    });
  }
  return out;
}

/** The signs the page uses on its visible layers: the escape route first, then signs by first use. */
export function usedSigns(page: Page): LegendSign[] {
  const u = usage(page);
  const out: LegendSign[] = u.escapeRoute ? [{ kind: 'escapeRoute' }] : [];
  for (const id of u.symbols.keys()) out.push({ kind: 'symbol', symbolId: id });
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
  const u = usage(page);
  const out = [...items];
  const add = (sign: LegendSign, own?: string) => {
    if (keys.has(signKey(sign))) return;
    keys.add(signKey(sign));
    out.push({ ...sign, label: own ?? defaultLabel(sign) } as LegendItem);
  };
  if (u.escapeRoute) add({ kind: 'escapeRoute' });
  for (const [id, own] of u.symbols) add({ kind: 'symbol', symbolId: id }, own);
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
