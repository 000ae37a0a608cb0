// Crash-recovery copies of the open plan. Documents are immutable in the store, so "changed since the
// last copy" is a test of object identity.

import type { Commands } from '@/app/commands';
import { errorMessage } from '@/app/commands';
import { useDocumentStore } from '@/app/store/documentStore';
import type { PlanDocument } from '@/app/types';
import type { DocumentState } from '@/app/store/storeTypes';

export const AUTOSAVE_INTERVAL_MS = 120000;

export interface Autosaver {
  /** Subscribes to the store and starts the timer; answers the stop function. */
  start(intervalMs?: number): () => void;
  /** Writes a copy now if one is due; never rejects. */
  flush(): Promise<void>;
  /** Removes the current copy. */
  discard(): void;
  /** Continues a restored copy under its own key and writes it at once. */
  adopt(key: string): Promise<void>;
  currentKey(): string | null;
}

/** The store as far as the autosaver needs it, so tests can hand in their own. */
export interface AutosaveSource {
  getState(): Pick<DocumentState, 'doc' | 'path' | 'dirty'> & Partial<Pick<DocumentState, 'picturesPending'>>;
  subscribe(
    listener: (s: Pick<DocumentState, 'doc' | 'dirty'>, p: Pick<DocumentState, 'doc' | 'dirty'>) => void,
  ): () => void;
}

/** Base-36 time, "-", up to eight base-36 digits of a random fraction: always a valid host key. */
export function newAutosaveKey(now = Date.now(), random = Math.random()): string {
  return `${now.toString(36)}-${random.toString(36).slice(2, 10)}`;
}

export function createAutosaver(
  api: Pick<Commands, 'writeAutosave' | 'deleteAutosave'>,
  onError?: (message: string) => void,
  source: AutosaveSource = useDocumentStore,
): Autosaver {
  let key: string | null = null;
  let lastWritten: PlanDocument | null = null;
  let busy: Promise<void> | null = null;
  let warned = false;

  const remove = () => {
    const old = key;
    key = null;
    lastWritten = null;
    if (old !== null) api.deleteAutosave(old).catch(() => {});
  };

  const flush = async (): Promise<void> => {
    while (busy) await busy;
    const { doc, path, dirty, picturesPending } = source.getState();
    // A plan whose pictures are still on their way would be kept without them.
    if (!dirty || !doc || doc === lastWritten || picturesPending) return;
    if (key === null) key = newAutosaveKey();
    const k = key;
    const write = (async () => {
      try {
        await api.writeAutosave(k, path ?? null, doc);
        if (key !== k) api.deleteAutosave(k).catch(() => {});
        else lastWritten = doc;
        warned = false;
      } catch (e) {
        if (!warned) onError?.(`Automatische Sicherung fehlgeschlagen: ${errorMessage(e)}`);
        warned = true;
      }
    })();
    busy = write;
    try {
      await write;
    } finally {
      if (busy === write) busy = null;
    }
  };

  return {
    start(intervalMs = AUTOSAVE_INTERVAL_MS) {
      const unsubscribe = source.subscribe((s, p) => {
        const saved = !s.dirty && p.dirty;
        const closed = !s.doc;
        const replaced = s.doc !== p.doc && !s.dirty;
        if (saved || closed || replaced) remove();
      });
      const timer = setInterval(() => void flush(), intervalMs);
      return () => {
        clearInterval(timer);
        unsubscribe();
      };
    },
    flush,
    discard: remove,
    adopt(k) {
      key = k;
      lastWritten = null;
      return flush();
    },
    currentKey: () => key,
  };
}
