import { describe, expect, it } from 'vitest';
import { line, page } from '@/test/fixtures';
import { current, layer, open, pageWith, st } from '@/test/storeFixtures';
import type { Entity, Page, TitleField } from '../types';
import { DEFAULT_SEARCH, findTexts } from '@/lib/textSearch';
import type { TitleBlockDesign } from '@/lib/titleBlockLayout';
import { sharedTitleFields } from './queries';

const r = { x: 0, y: 0, w: 1, h: 1 };
const field = (key: string, value = ''): TitleField => ({ key, label: key, value, rect: r, fontSize: 3 });

function withFields(id: string, keys: string[], extra: Partial<Page> = {}): Page {
  const p = page(id);
  return { ...p, ...extra, titleBlock: { ...p.titleBlock, fields: keys.map((k) => field(k)) } };
}

const value = (pi: number, key: string) => {
  const tb = st().doc!.pages[pi].titleBlock;
  return key === 'title' ? tb.title.value : tb.fields.find((f) => f.key === key)?.value;
};

describe('title fields', () => {
  it('holds at most 200 characters in a field and the title, whichever way they are set', () => {
    open([withFields('p1', ['object'])]);
    const long = 'x'.repeat(10_000);
    st().updateTitleField('object', long);
    st().fillTitleBlock({ title: long }, []);
    expect([value(0, 'object'), value(0, 'title'), st().doc!.meta.title].map((v) => v?.length)).toEqual([
      200, 200, 200,
    ]);
  });

  it('shares every field key but not the title without an explicit list', () => {
    open([withFields('p1', ['object']), withFields('p2', ['object', 'floor'])]);
    expect(sharedTitleFields(st().doc)).toEqual(['object', 'floor']);
    st().updateTitleField('object', 'Rathaus');
    st().updateTitleField('title', 'EG Plan');
    expect([value(0, 'object'), value(1, 'object')]).toEqual(['Rathaus', 'Rathaus']);
    expect([value(0, 'title'), value(1, 'title')]).toEqual(['EG Plan', '']);
    expect(st().doc!.meta.title).toBe('EG Plan');
  });

  it('writes only the active page after filling with an empty shared list', () => {
    open([withFields('p1', ['object']), withFields('p2', ['object'])]);
    st().fillTitleBlock({ object: 'A' }, []);
    st().updateTitleField('object', 'B');
    expect([value(0, 'object'), value(1, 'object')]).toEqual(['B', '']);
  });

  it('fills the title on all pages when it is shared', () => {
    open([withFields('p1', []), withFields('p2', [])]);
    st().fillTitleBlock({ title: 'Schule' }, ['title', 'title']);
    expect([value(0, 'title'), value(1, 'title')]).toEqual(['Schule', 'Schule']);
    expect(st().doc!.sharedTitleFields).toEqual(['title']);
    expect(st().doc!.meta.title).toBe('Schule');
  });
});

describe('title block design', () => {
  const design = (keys: string[]): TitleBlockDesign => ({
    layout: {
      width: 180,
      titleHeight: 14,
      rowHeight: 8,
      logoWidth: 40,
      columns: 2,
      fontSize: 2.5,
      titleFontSize: 5,
      fields: keys.map((k) => ({ key: k, label: k })),
    },
    logo: { kind: 'placeholder' },
    legend: null,
  });

  it('changes no page and names the one that is too small', () => {
    const small = withFields('p2', ['object']);
    small.setup = {
      ...small.setup,
      format: 'A4',
      orientation: 'portrait',
      margins: { top: 10, right: 10, bottom: 10, left: 150 },
    };
    open([withFields('p1', ['object']), small]);
    expect(st().setTitleBlockDesign(design(['object']), true)).toEqual(['Seite p2']);
    expect(st().past).toHaveLength(0);
  });

  it('keeps values by key and shares a new key through an explicit list', () => {
    open([withFields('p1', ['object']), withFields('p2', ['object'])]);
    st().fillTitleBlock({ object: 'Rathaus' }, ['object']);
    expect(st().setTitleBlockDesign(design(['object', 'floor']), true)).toEqual([]);
    expect(st().doc!.sharedTitleFields).toEqual(['object', 'floor']);
    expect([value(0, 'object'), value(1, 'floor')]).toEqual(['Rathaus', '']);
    expect(current().titleBlock.rect).toEqual({ x: 230, y: 265, w: 180, h: 22 });
  });
});

describe('legend and custom symbols', () => {
  it('records nothing when removing an absent legend', () => {
    open();
    st().setLegend(null);
    expect(st().past).toHaveLength(0);
    st().setLegend({ auto: false, items: [{ kind: 'escapeRoute', label: 'Fluchtweg' }] });
    expect(current().titleBlock.legend?.items).toHaveLength(1);
  });

  it('makes a symbol centred on the origin from the selection', () => {
    open([pageWith('p1', [layer('a', 'A', [line('l1', 0), line('l2', 1000)])])]);
    st().select(['l1', 'l2']);
    expect(st().saveSelectionAsSymbol('  ')).toBeNull();
    const id = st().saveSelectionAsSymbol(' Tor ')!;
    const sym = st().doc!.customSymbols!.find((s) => s.id === id)!;
    expect(sym.name).toBe('Tor');
    const pts = sym.children.flatMap((c) => (c.type === 'line' ? c.points : []));
    expect(pts.map((p) => p.x)).toEqual([-1000, 0, 0, 1000]);
    expect(sym.children.map((c) => c.id)).not.toContain('l1');
    expect(st().selection).toEqual(['l1', 'l2']);
  });

  it('replaces a library symbol of the same id and takes only missing assets', () => {
    open();
    const sym = {
      id: 's1',
      name: 'Bild',
      children: [
        {
          type: 'group' as const,
          id: 'g',
          children: [{ type: 'underlay' as const, id: 'u', assetId: 'a1', rect: r, opacity: 1 }],
        },
      ],
    };
    st().importLibrarySymbol(sym, { a1: { mime: 'image/png', data: 'AAAA' } });
    st().importLibrarySymbol({ ...sym, name: 'Bild 2' }, { a1: { mime: 'image/png', data: 'BBBB' } });
    expect(st().doc!.customSymbols).toHaveLength(1);
    expect(st().doc!.customSymbols![0].name).toBe('Bild 2');
    expect(st().doc!.assets!.a1.data).toBe('AAAA');
  });

  it('sizes image symbols by their longer side', () => {
    open();
    const [id] = st().addImageSymbols(
      [{ name: 'Logo', asset: { mime: 'image/png', data: '' }, widthPx: 200, heightPx: 100 }],
      1000,
    );
    const child = st().doc!.customSymbols!.find((s) => s.id === id)!.children[0];
    expect(child).toMatchObject({
      type: 'underlay',
      rect: { x: -500, y: -250, w: 1000, h: 500 },
      opacity: 1,
    });
  });

  it('switches to the select tool only when the deleted symbol was being placed', () => {
    open();
    const [a, b] = st().addImageSymbols(
      ['A', 'B'].map((name) => ({ name, asset: { mime: 'image/png', data: '' }, widthPx: 1, heightPx: 1 })),
      10,
    );
    st().setActiveCustomSymbol(a);
    st().deleteCustomSymbol(b);
    expect(st().tool).toBe('customSymbol');
    st().deleteCustomSymbol(a);
    expect(st()).toMatchObject({ tool: 'select', toolOptions: { customSymbolId: null } });
    expect(st().doc!.customSymbols).toEqual([]);
  });

  it('updates name and information of a custom symbol', () => {
    open();
    const [a] = st().addImageSymbols(
      [{ name: 'A', asset: { mime: 'image/png', data: '' }, widthPx: 1, heightPx: 1 }],
      10,
    );
    st().updateCustomSymbol(a, ' ', { noRotate: true });
    expect(st().doc!.customSymbols![0]).toMatchObject({ name: 'A', info: { noRotate: true } });
  });

  it('replaces nothing and records nothing when every match lies on a locked layer', () => {
    const t: Entity = { type: 'text', id: 't', position: { x: 0, y: 0 }, text: 'Alt', size: 1 };
    open([pageWith('p1', [layer('k', 'K', [t], { locked: true })])]);
    const matches = findTexts(st().doc!, 'Alt', DEFAULT_SEARCH, 0);
    expect(matches).toHaveLength(1);
    expect(st().replaceTexts(matches, 'Alt', 'Neu', DEFAULT_SEARCH)).toBe(0);
    expect(st().replaceTexts([], 'Alt', 'Neu', DEFAULT_SEARCH)).toBe(0);
    expect(st().past).toHaveLength(0);
  });

  it('opens the fill tab for true', () => {
    st().setTitleDialogOpen(true);
    expect(st().titleDialogOpen).toBe('fill');
  });
});
