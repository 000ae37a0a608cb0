// The companion's small store: the address of this PC's phone server while it runs, how many
// findings came in during this run, which companion dialog is open, and whether pins are shown.

import { create } from 'zustand';
import type { TavoInfo } from '@/app/types';

export const FINDING_PINS_KEY = 'skarvell.findingPins';

export type TavoDialog = 'connect' | 'findings' | null;

export function readShowPins(): boolean {
  try {
    return localStorage.getItem(FINDING_PINS_KEY) !== '0';
  } catch {
    return true;
  }
}

export interface TavoStore {
  info: TavoInfo | null;
  received: number;
  dialog: TavoDialog;
  showPins: boolean;
  setDialog(dialog: TavoDialog): void;
  togglePins(): void;
}

export const useTavo = create<TavoStore>()((set, get) => ({
  info: null,
  received: 0,
  dialog: null,
  showPins: readShowPins(),
  setDialog(dialog) {
    set({ dialog });
  },
  togglePins() {
    const showPins = !get().showPins;
    set({ showPins });
    try {
      localStorage.setItem(FINDING_PINS_KEY, showPins ? '1' : '0');
    } catch {
      // The switch holds for this run.
    }
  },
}));
