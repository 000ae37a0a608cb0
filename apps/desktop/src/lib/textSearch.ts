// Finding and replacing the words written on a plan: texts (also inside groups), title-block fields,
// sheet tabs and the labels of a page's own legend. Pure; replacing changes the document it is given,
// which the store hands over as its working copy.

import type { Entity, Page, PlanDocument } from '@/app/types';
import { MAX_GROUP_DEPTH } from './geometry';

export interface SearchOptions {
  matchCase: boolean;
  wholeWord: boolean;
  allPages: boolean;
  sheet: boolean;
}

export const DEFAULT_SEARCH: SearchOptions = {
  matchCase: false,
  wholeWord: false,
  allPages: true,
  sheet: true,
};

export type MatchTarget =
  | { kind: 'entity'; id: string; childId: string | null }
  | { kind: 'titleField'; key: string; label: string }
  | { kind: 'sheetTab' }
  | { kind: 'legend'; index: number };

export interface TextMatch {
  pageIndex: number;
  pageName: string;
  target: MatchTarget;
  text: string;
  count: number;
}

type CaseWord = Pick<SearchOptions, 'matchCase' | 'wholeWord'>;

const SPECIAL = /[.*+?^${}()|[\]\\]/g;
const WORD_CHAR = '[\\p{L}\\p{N}_]';

export function searchRegex(query: string, opts: CaseWord): RegExp | null {
  if (query === '') return null;
  let source = query.replace(SPECIAL, '\\$&');
  if (opts.wholeWord) source = `(?<!${WORD_CHAR})${source}(?!${WORD_CHAR})`;
  return new RegExp(source, opts.matchCase ? 'gu' : 'giu');
}

function countIn(text: string, re: RegExp): number {
  re.lastIndex = 0;
  return text.match(re)?.length ?? 0;
}

type TextEntity = Extract<Entity, { type: 'text' }>;

/** Every text inside a group, depth first, with the bound on nesting that all group walks keep. */
function textsIn(e: Entity, out: TextEntity[], depth: number): TextEntity[] {
  if (e.type === 'text') out.push(e);
  else if (e.type === 'group' && depth < MAX_GROUP_DEPTH)
    for (const c of e.children) textsIn(c, out, depth + 1);
  return out;
}

function pageMatches(page: Page, pageIndex: number, re: RegExp, sheet: boolean, out: TextMatch[]): void {
  const push = (target: MatchTarget, text: string) => {
    const count = countIn(text, re);
    if (count > 0) out.push({ pageIndex, pageName: page.name, target, text, count });
  };
  for (const layer of page.layers) {
    if (!layer.visible) continue;
    for (const e of layer.entities) {
      if (e.type === 'text') push({ kind: 'entity', id: e.id, childId: null }, e.text);
      else if (e.type === 'group') {
        for (const t of textsIn(e, [], 0)) push({ kind: 'entity', id: e.id, childId: t.id }, t.text);
      }
    }
  }
  if (!sheet) return;
  const tb = page.titleBlock;
  push({ kind: 'titleField', key: 'title', label: tb.title.label }, tb.title.value);
  for (const f of tb.fields) push({ kind: 'titleField', key: f.key, label: f.label }, f.value);
  if (page.sheetTab) push({ kind: 'sheetTab' }, page.sheetTab.text);
  tb.legend?.items.forEach((item, index) => push({ kind: 'legend', index }, item.label));
}

export function findTexts(
  doc: PlanDocument,
  query: string,
  opts: SearchOptions,
  pageIndex: number,
): TextMatch[] {
  const re = searchRegex(query, opts);
  if (!re) return [];
  const out: TextMatch[] = [];
  doc.pages.forEach((page, i) => {
    if (opts.allPages || i === pageIndex) pageMatches(page, i, re, opts.sheet, out);
  });
  return out;
}

export function replaceIn(text: string, query: string, replacement: string, opts: CaseWord): string {
  const re = searchRegex(query, opts);
  // A function as replacement keeps "$" and what follows it literal.
  return re ? text.replace(re, () => replacement) : text;
}

function findText(e: Entity, id: string, depth: number): TextEntity | null {
  if (e.type === 'text') return e.id === id ? e : null;
  if (e.type !== 'group' || depth >= MAX_GROUP_DEPTH) return null;
  for (const c of e.children) {
    const hit = findText(c, id, depth + 1);
    if (hit) return hit;
  }
  return null;
}

/** Replaces in the given document in place; the number of occurrences replaced. */
export function applyReplace(
  doc: PlanDocument,
  matches: readonly TextMatch[],
  query: string,
  replacement: string,
  opts: CaseWord,
): number {
  const re = searchRegex(query, opts);
  if (!re) return 0;
  let count = 0;
  // Replaces one text and answers the new one, or null when it stays as it was.
  const swap = (old: string): string | null => {
    const next = old.replace(re, () => replacement);
    if (next === old) return null;
    count += countIn(old, re);
    return next;
  };
  for (const m of matches) {
    const page = doc.pages[m.pageIndex];
    if (!page) continue;
    const t = m.target;
    if (t.kind === 'entity') {
      const layer = page.layers.find((l) => l.entities.some((e) => e.id === t.id));
      if (!layer || layer.locked) continue;
      const top = layer.entities.find((e) => e.id === t.id)!;
      const text = t.childId === null ? (top.type === 'text' ? top : null) : findText(top, t.childId, 0);
      if (!text) continue;
      const next = swap(text.text);
      if (next !== null) text.text = next;
    } else if (t.kind === 'titleField') {
      const tb = page.titleBlock;
      const field = t.key === 'title' ? tb.title : tb.fields.find((f) => f.key === t.key);
      if (!field) continue;
      const next = swap(field.value);
      if (next === null) continue;
      field.value = next;
      if (t.key === 'title' && m.pageIndex === 0) doc.meta.title = next;
    } else if (t.kind === 'sheetTab') {
      if (!page.sheetTab) continue;
      const next = swap(page.sheetTab.text);
      if (next !== null) page.sheetTab.text = next;
    } else {
      const item = page.titleBlock.legend?.items[t.index];
      if (!item) continue;
      const next = swap(item.label);
      if (next !== null) item.label = next;
    }
  }
  return count;
}

export interface Snippet {
  before: string;
  hit: string;
  after: string;
}

export function snippet(text: string, query: string, opts: CaseWord, width = 48): Snippet {
  const flat = text.replace(/\s+/g, ' ');
  const re = searchRegex(query, opts);
  const found = re ? re.exec(flat) : null;
  if (!found) return { before: flat.slice(0, width), hit: '', after: '' };
  const hit = found[0];
  const start = Math.max(0, found.index - Math.floor((width - hit.length) / 2));
  const before = (start > 0 ? '…' : '') + flat.slice(start, found.index);
  const rest = flat.slice(found.index + hit.length);
  const half = width / 2;
  const after = rest.length > half ? rest.slice(0, half).trimEnd() + '…' : rest;
  return { before, hit, after };
}
