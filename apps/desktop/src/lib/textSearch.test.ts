import { describe, expect, it } from 'vitest';
import { produce } from 'immer';
import { page, planDoc } from '@/test/fixtures';
import { layer, pageWith } from '@/test/storeFixtures';
import type { Entity, Page, PlanDocument } from '@/app/types';
import {
  applyReplace,
  DEFAULT_SEARCH,
  findTexts,
  replaceIn,
  searchRegex,
  snippet,
  type SearchOptions,
} from './textSearch';

const text = (id: string, t: string): Entity => ({
  type: 'text',
  id,
  position: { x: 0, y: 0 },
  text: t,
  size: 1,
});
const opts = (o: Partial<SearchOptions> = {}): SearchOptions => ({ ...DEFAULT_SEARCH, ...o });
const found = (t: string, q: string, o: Partial<SearchOptions> = {}) => searchRegex(q, opts(o))!.test(t);

describe('searchRegex', () => {
  it('gives no pattern for an empty query', () => {
    expect(searchRegex('', DEFAULT_SEARCH)).toBeNull();
  });

  it.each(['.', '*', '+', '?', '^', '$', '{', '}', '(', ')', '|', '[', ']', '\\'])(
    'takes %s literally',
    (ch) => {
      expect(found(`a${ch}b`, ch)).toBe(true);
      expect(found('axb', ch)).toBe(false);
    },
  );

  it.each([
    ['Tür 1', true],
    ['(Tür)', true],
    ['Türen', false],
    ['Tür2', false],
    ['Tür_A', false],
    ['die Tür', true],
  ])('whole word "Tür" in %j: %s', (t, expected) => {
    expect(found(t, 'Tür', { wholeWord: true })).toBe(expected);
  });

  it('folds simple case only', () => {
    expect(found('ÄRGER', 'ärger')).toBe(true);
    expect(found('STRASSE', 'straße')).toBe(false);
    expect(found('ÄRGER', 'ärger', { matchCase: true })).toBe(false);
  });
});

function doc(): PlanDocument {
  const p1: Page = {
    ...pageWith('p1', [
      layer('a', 'A', [
        text('t1', 'Ausgang Ausgang'),
        { type: 'group', id: 'g', children: [text('t2', 'Ausgang')] },
      ]),
      layer('h', 'H', [text('t3', 'Ausgang')], { visible: false }),
      layer('k', 'K', [text('t4', 'Ausgang')], { locked: true }),
    ]),
    sheetTab: { text: 'Ausgang', edge: 'right', offset: 15, color: '#dc2626' },
  };
  p1.titleBlock = {
    ...p1.titleBlock,
    title: { ...p1.titleBlock.title, value: 'Ausgang Nord' },
    fields: [{ key: 'object', label: 'Objekt', value: 'Kein', rect: p1.titleBlock.rect, fontSize: 3 }],
    legend: { auto: false, items: [{ kind: 'escapeRoute', label: 'Ausgang' }] },
  };
  const p2 = {
    ...page('p2'),
    titleBlock: { ...page('p2').titleBlock, title: { ...p1.titleBlock.title, value: 'Ausgang' } },
  };
  return planDoc('Ausgang Nord', [p1, p2]);
}

describe('findTexts', () => {
  it('finds texts, group members and the sheet parts in order, skipping hidden layers', () => {
    const m = findTexts(doc(), 'ausgang', DEFAULT_SEARCH, 0);
    expect(m.map((x) => [x.pageIndex, x.target, x.count])).toEqual([
      [0, { kind: 'entity', id: 't1', childId: null }, 2],
      [0, { kind: 'entity', id: 'g', childId: 't2' }, 1],
      [0, { kind: 'entity', id: 't4', childId: null }, 1],
      [0, { kind: 'titleField', key: 'title', label: 'Titel' }, 1],
      [0, { kind: 'sheetTab' }, 1],
      [0, { kind: 'legend', index: 0 }, 1],
      [1, { kind: 'titleField', key: 'title', label: 'Titel' }, 1],
    ]);
  });

  it('searches only the current page, and no sheet parts when asked', () => {
    const m = findTexts(doc(), 'Ausgang', opts({ allPages: false, sheet: false }), 1);
    expect(m).toEqual([]);
  });
});

describe('replacing', () => {
  it('writes "$" and digits literally', () => {
    expect(replaceIn('a-b', '-', '$1', DEFAULT_SEARCH)).toBe('a$1b');
  });

  function replaceAll(q: string, r: string, pick = (_: number) => true) {
    const d = doc();
    const matches = findTexts(d, q, DEFAULT_SEARCH, 0).filter((_, i) => pick(i));
    let n = 0;
    const next = produce(d, (draft) => {
      n = applyReplace(draft, matches, q, r, DEFAULT_SEARCH);
    });
    return { n, next };
  }

  it('skips locked layers, counts occurrences and sets the plan title from the first page', () => {
    const { n, next } = replaceAll('Ausgang', 'Exit');
    expect(n).toBe(7);
    const [p1, p2] = next.pages;
    expect(p1.layers[0].entities[0]).toMatchObject({ text: 'Exit Exit' });
    expect((p1.layers[0].entities[1] as Extract<Entity, { type: 'group' }>).children[0]).toMatchObject({
      text: 'Exit',
    });
    expect(p1.layers[2].entities[0]).toMatchObject({ text: 'Ausgang' });
    expect(p1.sheetTab?.text).toBe('Exit');
    expect(p1.titleBlock.legend?.items[0].label).toBe('Exit');
    expect(p2.titleBlock.title.value).toBe('Exit');
    expect(next.meta.title).toBe('Exit Nord');
  });

  it('does not touch the plan title from the second page', () => {
    const { next } = replaceAll('Ausgang', 'Exit', (i) => i === 6);
    expect(next.meta.title).toBe('Ausgang Nord');
  });

  it('counts nothing for a replacement equal to the text', () => {
    expect(replaceAll('Ausgang', 'Ausgang').n).toBe(0);
  });
});

describe('snippet', () => {
  it('cuts around the first hit', () => {
    const long = `${'x'.repeat(60)} Treffer ${'y'.repeat(60)}`;
    const s = snippet(long, 'treffer', DEFAULT_SEARCH);
    expect(s.hit).toBe('Treffer');
    expect(s.before.startsWith('…')).toBe(true);
    expect(s.before.length).toBe(1 + Math.floor((48 - 7) / 2));
    expect(s.after).toBe(` ${'y'.repeat(23)}…`);
  });

  it('flattens white space and shows the start without a hit', () => {
    expect(snippet('a\n\n b', 'z', DEFAULT_SEARCH)).toEqual({ before: 'a b', hit: '', after: '' });
  });
});
