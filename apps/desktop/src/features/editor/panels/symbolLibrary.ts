// The user's own symbol library as the palette reads it: loaded once per run from the host. A small
// store of its own until the library's full editing flows are in place.

import { create } from 'zustand';
import type { Commands } from '@/app/commands';
import type { Asset, CustomSymbol } from '@/app/types';

export interface SymbolLibraryStore {
  loaded: boolean;
  symbols: CustomSymbol[];
  images: Record<string, Asset>;
  load(api: Pick<Commands, 'loadSymbolLibrary'>): Promise<void>;
}

export const useSymbolLibrary = create<SymbolLibraryStore>()((set, get) => ({
  loaded: false,
  symbols: [],
  images: {},
  async load(api) {
    if (get().loaded) return;
    set({ loaded: true });
    try {
      const lib = await api.loadSymbolLibrary();
      set({ symbols: lib.symbols ?? [], images: lib.assets ?? {} });
    } catch {
      // Without the library the palette offers the plan's own symbols only.
    }
  },
}));
