// Long imports and exports as the window shows them: what runs, how far it has come where that is
// known, the time since it began, and "Abbrechen". Each job owns an AbortController; cancelling it
// rejects the job's host calls with an AbortError and asks the host to stop their work.

import { create } from 'zustand';
import { formatGerman } from '@/lib/geometry';
import type { CallOptions, WorkProgress } from '@/app/host';

/** One step of a job: a stage the host reports or one of the page's own. */
export interface BusyStep {
  stage: string;
  done: number;
  /** 0 when the size of the step is not known. */
  total: number;
}

export interface BusyJob {
  id: number;
  /** What runs, e.g. "DXF-Import: Grundriss.dxf". */
  title: string;
  step: BusyStep | null;
  startedAt: number;
  cancel: () => void;
}

interface BusyState {
  jobs: BusyJob[];
}

export const useBusy = create<BusyState>()(() => ({ jobs: [] }));

let nextId = 1;

const mb = (bytes: number) => formatGerman(bytes / (1024 * 1024), 1, 1, false);
const count = (n: number) => formatGerman(n, 0, 0, true);

/** The German line for a step; the fraction (0…1) when the step's size is known. */
export function describeStep(step: BusyStep | null): { text: string; fraction: number | null } {
  if (!step) return { text: 'Wird vorbereitet …', fraction: null };
  const { stage, done, total } = step;
  const fraction = total > 0 ? Math.min(1, Math.max(0, done / total)) : null;
  switch (stage) {
    case 'read':
      return { text: `Datei lesen: ${mb(done)} von ${mb(total)} MB`, fraction };
    case 'convert':
      return { text: `Objekte umwandeln: ${count(done)} von ${count(total)}`, fraction };
    case 'dwg':
      return { text: 'DWG-Zeichnung wird umgewandelt …', fraction: null };
    case 'answer':
      return total > 0
        ? { text: `Ergebnis übertragen: ${mb(done)} von ${mb(total)} MB`, fraction }
        : { text: `Ergebnis übertragen: ${mb(done)} MB`, fraction: null };
    case 'render':
      return {
        text: `Seite ${Math.min(done + 1, total)} von ${total} vorbereiten`,
        fraction: total > 1 ? fraction : null,
      };
    // One page gives no figure between its start and its end: the steady mark says more than 0 %.
    case 'parse':
      return {
        text: `Seite ${Math.min(done + 1, total)} von ${total} lesen`,
        fraction: total > 1 ? fraction : null,
      };
    case 'pages':
      return done >= total
        ? { text: `PDF abschließen: ${total} von ${total} Seiten`, fraction: null }
        : { text: `Seite ${done + 1} von ${total} schreiben`, fraction: total > 1 ? fraction : null };
    case 'reply':
      return { text: 'Ergebnis zusammenstellen …', fraction: null };
    case 'pdf-open':
      return { text: 'PDF öffnen …', fraction: null };
    case 'raster':
      return { text: 'PDF-Seite rastern …', fraction: null };
    case 'place':
      return { text: 'In den Plan einfügen …', fraction: null };
    default:
      return { text: 'Läuft …', fraction };
  }
}

/** "12 s", "1:05 min". */
export function formatElapsed(ms: number): string {
  const s = Math.max(0, Math.floor(ms / 1000));
  if (s < 60) return `${s} s`;
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')} min`;
}

/** What a flow holds while its job runs. */
export interface BusyHandle {
  signal: AbortSignal;
  /** Shows a step of the page's own. */
  show(stage: string, done?: number, total?: number): void;
  /** Call options that show the host's reports on the work and the bytes of its answer. */
  call(): CallOptions;
  /** Throws the AbortError when the job was cancelled meanwhile. */
  check(): void;
}

function update(id: number, step: BusyStep): void {
  useBusy.setState((s) => ({ jobs: s.jobs.map((j) => (j.id === id ? { ...j, step } : j)) }));
}

export function abortError(): DOMException {
  return new DOMException('Abgebrochen', 'AbortError');
}

/** Lets the page paint the job's line before a step that holds the page's thread. */
export function nextPaint(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame !== 'function') {
      setTimeout(resolve, 0);
      return;
    }
    requestAnimationFrame(() => setTimeout(resolve, 0));
  });
}

/** Runs the action as a job shown in the window; the job's line goes when the action ends. */
export async function runBusy<T>(title: string, action: (job: BusyHandle) => Promise<T>): Promise<T> {
  const id = nextId++;
  const control = new AbortController();
  useBusy.setState((s) => ({
    jobs: [...s.jobs, { id, title, step: null, startedAt: Date.now(), cancel: () => control.abort() }],
  }));
  // The answer's bytes count only once a figure has changed in its first decimal.
  let shownAnswer = -1;
  const handle: BusyHandle = {
    signal: control.signal,
    show: (stage, done = 0, total = 0) => update(id, { stage, done, total }),
    call: () => ({
      signal: control.signal,
      onWork: (w: WorkProgress) => update(id, { stage: w.stage, done: w.done, total: w.total }),
      onProgress: (received, total) => {
        const tenth = Math.floor(received / (100 * 1024));
        if (tenth === shownAnswer && received < total) return;
        shownAnswer = tenth;
        update(id, { stage: 'answer', done: received, total });
      },
    }),
    check: () => {
      if (control.signal.aborted) throw abortError();
    },
  };
  try {
    return await action(handle);
  } finally {
    useBusy.setState((s) => ({ jobs: s.jobs.filter((j) => j.id !== id) }));
  }
}
