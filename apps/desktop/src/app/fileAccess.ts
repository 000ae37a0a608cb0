// Whether the open plan is read-only and who else holds it. The window title and the save flow read it.

import { create } from 'zustand';
import type { LockOwner } from './types';

export interface FileAccess {
  readOnly: boolean;
  holder: LockOwner | null;
  set(readOnly: boolean, holder: LockOwner | null): void;
}

export const useFileAccess = create<FileAccess>()((set) => ({
  readOnly: false,
  holder: null,
  set: (readOnly, holder) => set({ readOnly, holder }),
}));

const two = (n: number) => String(n).padStart(2, '0');

/** "anna am Rechner PC-17 seit 09:14 Uhr", in local time; `now` only for a fixed clock in tests. */
export function describeOwner(o: LockOwner, now: Date = new Date()): string {
  const who = o.user || 'Unbekannt';
  const where = o.sameComputer
    ? 'in einem anderen Skarvell-Fenster dieses Rechners'
    : o.computer
      ? `am Rechner ${o.computer}`
      : '';
  let when = '';
  const since = o.since ? new Date(o.since) : null;
  if (since && !Number.isNaN(since.getTime())) {
    const time = `${two(since.getHours())}:${two(since.getMinutes())}`;
    const today =
      since.getFullYear() === now.getFullYear() &&
      since.getMonth() === now.getMonth() &&
      since.getDate() === now.getDate();
    when = today
      ? ` seit ${time} Uhr`
      : ` seit ${two(since.getDate())}.${two(since.getMonth() + 1)}.${two(since.getFullYear() % 100)}, ${time}`;
  }
  return where ? `${who} ${where}${when}` : `${who}${when}`;
}
