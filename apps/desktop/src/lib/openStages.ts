// Marks on the page's performance timeline of how far the latest opening of a plan has come, once
// per stage, so that a measurement of the window can tell where an open spends its time.

const STAGES = ['call', 'reply', 'store', 'ops', 'painted'] as const;
export type OpenStage = (typeof STAGES)[number];

let awaited = new Set<OpenStage>();

const timeline = (): Performance | null =>
  typeof performance !== 'undefined' && typeof performance.mark === 'function' ? performance : null;

/** Marks a stage of the open under way; 'call' starts a new one. Later calls of a stage are ignored. */
export function markOpenStage(stage: OpenStage): void {
  const p = timeline();
  if (!p) return;
  if (stage === 'call') {
    for (const s of STAGES) p.clearMarks(`sk:${s}`);
    awaited = new Set(STAGES);
  }
  if (!awaited.delete(stage)) return;
  p.mark(`sk:${stage}`);
}
