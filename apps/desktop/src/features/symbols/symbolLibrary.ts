// The user's own symbol library, shared by all plans. The store is what the palette shows; every
// change is taken at once and then saved whole through the host, with a copy in the web view's local
// storage when the host cannot save it (or is not there at all).

import { create } from 'zustand';
import type { Asset, CustomSymbol, Entity, SymbolLibrary } from '@/app/types';
import { errorMessage, type Commands } from '@/app/commands';
import { MAX_GROUP_DEPTH } from '@/lib/geometry';
import { useDocumentStore } from '@/app/store/documentStore';

export const LIBRARY_STORAGE_KEY = 'skarvell.symbolLibrary';

export type LibraryApi = Pick<Commands, 'loadSymbolLibrary' | 'saveSymbolLibrary'>;

export interface SymbolLibraryState {
  library: SymbolLibrary;
  loaded: boolean;
  /** The last failure, kept for diagnosis; never shown. */
  error: string | null;
  api: LibraryApi | null;
  load(api: LibraryApi): Promise<void>;
  put(symbol: CustomSymbol, assets: Readonly<Record<string, Asset>>): Promise<void>;
  remove(id: string): Promise<void>;
}

const emptyLibrary = (): SymbolLibrary => ({ symbols: [], assets: {} });

function collectAssetIds(entities: readonly Entity[], out: string[], depth: number): void {
  if (depth >= MAX_GROUP_DEPTH) return;
  for (const e of entities) {
    if (e.type === 'underlay') out.push(e.assetId);
    else if (e.type === 'group') collectAssetIds(e.children, out, depth + 1);
  }
}

/** The asset ids of every underlay member of the symbol, at any depth, in member order. */
export function symbolAssetIds(symbol: Pick<CustomSymbol, 'children'>): string[] {
  const out: string[] = [];
  collectAssetIds(symbol.children ?? [], out, 0);
  return out;
}

/** Keeps only the images some symbol of the library still uses. */
function prune(library: SymbolLibrary): SymbolLibrary {
  const used = new Set(library.symbols.flatMap(symbolAssetIds));
  const assets: Record<string, Asset> = {};
  for (const [id, a] of Object.entries(library.assets)) if (used.has(id)) assets[id] = a;
  return { symbols: library.symbols, assets };
}

function normalised(value: unknown): SymbolLibrary {
  const v = (value ?? {}) as Partial<SymbolLibrary>;
  return {
    symbols: Array.isArray(v.symbols) ? v.symbols : [],
    assets: v.assets && typeof v.assets === 'object' ? { ...v.assets } : {},
  };
}

function readFallback(): SymbolLibrary | null {
  const text = window.localStorage.getItem(LIBRARY_STORAGE_KEY);
  if (text === null) return null;
  return normalised(JSON.parse(text));
}

/** The one load of this run, shared by every caller that asks while or after it runs. */
let loading: Promise<void> | null = null;

export const useSymbolLibrary = create<SymbolLibraryState>()((set, get) => {
  async function persist(next: SymbolLibrary): Promise<void> {
    set({ library: next, error: null });
    const api = get().api;
    try {
      if (!api) throw new Error('keine Verbindung');
      await api.saveSymbolLibrary(next);
    } catch (first) {
      try {
        window.localStorage.setItem(LIBRARY_STORAGE_KEY, JSON.stringify(next));
      } catch {
        set({ error: `Symbolbibliothek nicht gespeichert: ${errorMessage(first)}` });
      }
    }
  }

  return {
    library: emptyLibrary(),
    loaded: false,
    error: null,
    api: null,

    load(api) {
      if (loading) return loading;
      set({ api });
      loading = (async () => {
        try {
          const lib = normalised(await api.loadSymbolLibrary());
          set({ library: lib, loaded: true, error: null });
        } catch (failure) {
          try {
            set({ library: readFallback() ?? emptyLibrary(), loaded: true, error: null });
          } catch {
            set({ library: emptyLibrary(), loaded: true, error: errorMessage(failure) });
          }
        }
      })();
      return loading;
    },

    put(symbol, assets) {
      const { library } = get();
      const own: Record<string, Asset> = {};
      for (const id of symbolAssetIds(symbol)) if (Object.hasOwn(assets, id)) own[id] = assets[id];
      const at = library.symbols.findIndex((s) => s.id === symbol.id);
      const symbols =
        at >= 0 ? library.symbols.map((s, i) => (i === at ? symbol : s)) : [...library.symbols, symbol];
      return persist(prune({ symbols, assets: { ...library.assets, ...own } }));
    },

    remove(id) {
      const { library } = get();
      return persist(prune({ symbols: library.symbols.filter((s) => s.id !== id), assets: library.assets }));
    },
  };
});

/**
 * Picks a library symbol for placing: a symbol the plan does not hold yet is copied in first, with
 * those of its images the plan lacks, so the plan never depends on the library.
 */
export function takeLibrarySymbol(id: string): boolean {
  const { library } = useSymbolLibrary.getState();
  const symbol = library.symbols.find((s) => s.id === id);
  const store = useDocumentStore.getState();
  if (!store.doc) return false;
  const inPlan = store.doc.customSymbols?.some((s) => s.id === id) ?? false;
  if (!inPlan) {
    if (!symbol) return false;
    store.importLibrarySymbol(symbol, library.assets);
  }
  useDocumentStore.getState().setActiveCustomSymbol(id);
  return true;
}

/** Back to the state of a fresh run; for tests. */
export function resetSymbolLibrary(): void {
  loading = null;
  useSymbolLibrary.setState({ library: emptyLibrary(), loaded: false, error: null, api: null });
}
