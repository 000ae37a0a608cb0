// Marks on the page's performance timeline of how far the latest opening of a plan has come, once
// per stage, so that a measurement of the window can tell where an open spends its time.

const STAGES = ['call', 'reply', 'store', 'ops', 'painted'] as const;
export type OpenStage = (typeof STAGES)[number];

let awaited = new Set<OpenStage>();
let waiters: { stage: OpenStage; done: () => void }[] = [];

const timeline = (): Performance | null =>
  typeof performance !== 'undefined' && typeof performance.mark === 'function' ? performance : null;

/** Marks a stage of the open under way; 'call' starts a new one. Later calls of a stage are ignored. */
export function markOpenStage(stage: OpenStage): void {
  if (stage === 'call') {
    for (const s of STAGES) timeline()?.clearMarks(`sk:${s}`);
    awaited = new Set(STAGES);
    // An open that started anew ends the waits for the one before.
    settle(() => true);
  }
  if (!awaited.delete(stage)) return;
  timeline()?.mark(`sk:${stage}`);
  settle((w) => w.stage === stage);
}

function settle(which: (w: (typeof waiters)[number]) => boolean): void {
  const now = waiters.filter(which);
  waiters = waiters.filter((w) => !which(w));
  for (const w of now) w.done();
}

/** Settles once the open under way has reached `stage` (at once when it has), or a new one starts. */
export function openStageReached(stage: OpenStage): Promise<void> {
  if (!awaited.has(stage)) return Promise.resolve();
  return new Promise((done) => waiters.push({ stage, done }));
}
