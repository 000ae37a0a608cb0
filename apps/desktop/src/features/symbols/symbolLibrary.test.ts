import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CustomSymbol, Entity, SymbolLibrary } from '@/app/types';
import { useDocumentStore } from '@/app/store/documentStore';
import { planDoc } from '@/test/fixtures';
import {
  LIBRARY_STORAGE_KEY,
  resetSymbolLibrary,
  symbolAssetIds,
  takeLibrarySymbol,
  useSymbolLibrary,
  type LibraryApi,
} from './symbolLibrary';

const underlay = (id: string, assetId: string): Entity => ({
  type: 'underlay',
  id,
  assetId,
  rect: { x: 0, y: 0, w: 1, h: 1 },
  opacity: 1,
});
const sym = (id: string, ...children: Entity[]): CustomSymbol => ({ id, name: id, children });
const PNG = { mime: 'image/png', data: 'AAAA' };

function api(over: Partial<LibraryApi> = {}): LibraryApi & { saved: SymbolLibrary[] } {
  const saved: SymbolLibrary[] = [];
  return {
    saved,
    loadSymbolLibrary: vi.fn(async () => ({ symbols: [], assets: {} })),
    saveSymbolLibrary: vi.fn(async (lib: SymbolLibrary) => {
      saved.push(lib);
    }),
    ...over,
  };
}

const state = () => useSymbolLibrary.getState();

beforeEach(() => {
  resetSymbolLibrary();
  window.localStorage.clear();
});
afterEach(() => vi.restoreAllMocks());

describe('asset ids', () => {
  it('finds underlays at any depth in member order', () => {
    const s = sym('s', underlay('a', 'img1'), { type: 'group', id: 'g', children: [underlay('b', 'img2')] });
    expect(symbolAssetIds(s)).toEqual(['img1', 'img2']);
  });
});

describe('loading', () => {
  it('reads a missing list and map as empty and loads only once', async () => {
    const a = api({ loadSymbolLibrary: vi.fn(async () => ({}) as SymbolLibrary) });
    await Promise.all([state().load(a), state().load(a)]);
    expect(a.loadSymbolLibrary).toHaveBeenCalledTimes(1);
    expect(state()).toMatchObject({ loaded: true, error: null, library: { symbols: [], assets: {} } });
  });

  it('falls back to the local copy when the host fails, without an error', async () => {
    window.localStorage.setItem(LIBRARY_STORAGE_KEY, JSON.stringify({ symbols: [sym('x')] }));
    await state().load(
      api({ loadSymbolLibrary: vi.fn(async () => Promise.reject({ code: 'library', message: 'kaputt' })) }),
    );
    expect(state().library.symbols.map((s) => s.id)).toEqual(['x']);
    expect(state().error).toBeNull();
  });

  it('keeps the host failure when the local copy does not read either', async () => {
    window.localStorage.setItem(LIBRARY_STORAGE_KEY, '{no json');
    await state().load(
      api({ loadSymbolLibrary: vi.fn(async () => Promise.reject({ code: 'library', message: 'kaputt' })) }),
    );
    expect(state()).toMatchObject({ loaded: true, error: 'kaputt', library: { symbols: [] } });
  });
});

describe('changes', () => {
  it('stores a symbol without an image its asset map lacks, and replaces an entry in place', async () => {
    const a = api();
    await state().load(a);
    await state().put(sym('s1', underlay('u', 'gone')), {});
    await state().put(sym('s2'), {});
    await state().put({ ...sym('s1'), name: 'neu' }, {});
    expect(state().library.symbols.map((s) => [s.id, s.name])).toEqual([
      ['s1', 'neu'],
      ['s2', 's2'],
    ]);
    expect(state().library.assets).toEqual({});
    expect(a.saved).toHaveLength(3);
  });

  it('keeps a shared image until the last symbol using it is removed', async () => {
    await state().load(api());
    await state().put(sym('a', underlay('u1', 'img')), { img: PNG, other: PNG });
    await state().put(sym('b', underlay('u2', 'img')), { img: PNG });
    expect(Object.keys(state().library.assets)).toEqual(['img']);
    await state().remove('a');
    expect(Object.keys(state().library.assets)).toEqual(['img']);
    await state().remove('b');
    expect(state().library.assets).toEqual({});
  });

  it('with the host unreachable still shows the change and writes the local copy', async () => {
    await state().load(
      api({
        saveSymbolLibrary: vi.fn(async () => Promise.reject({ code: 'library', message: 'voll' })),
      }),
    );
    const pending = state().put(sym('s'), {});
    // The store changes before the save has answered.
    expect(state().library.symbols).toHaveLength(1);
    await pending;
    expect(JSON.parse(window.localStorage.getItem(LIBRARY_STORAGE_KEY)!).symbols[0].id).toBe('s');
    expect(state().error).toBeNull();
  });

  it('saves to the local copy when nothing was loaded, and names the failure when that fails too', async () => {
    await state().put(sym('s'), {});
    expect(window.localStorage.getItem(LIBRARY_STORAGE_KEY)).toContain('"s"');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    await state().remove('s');
    expect(state().error).toBe('Symbolbibliothek nicht gespeichert: keine Verbindung');
  });
});

describe('taking a library symbol into the plan', () => {
  it('copies the symbol with the images the plan lacks, keeps the plan image of the same id, then activates it', async () => {
    const planPng = { mime: 'image/png', data: 'PLAN' };
    useDocumentStore.getState().load({ ...planDoc(), assets: { shared: planPng } }, null);
    await state().load(api());
    await state().put(sym('lib', underlay('u1', 'shared'), underlay('u2', 'own')), { shared: PNG, own: PNG });
    expect(takeLibrarySymbol('lib')).toBe(true);
    const doc = useDocumentStore.getState().doc!;
    expect(doc.customSymbols!.map((s) => s.id)).toEqual(['lib']);
    expect(doc.assets).toEqual({ shared: planPng, own: PNG });
    expect(useDocumentStore.getState().tool).toBe('customSymbol');
    expect(useDocumentStore.getState().toolOptions.customSymbolId).toBe('lib');
    expect(takeLibrarySymbol('missing')).toBe(false);
  });
});
