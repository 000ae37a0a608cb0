// Marks on the page's performance timeline of how far the page's start has come, once per stage,
// so that a measurement of the window can tell where the time before a plan's open goes. Imported
// first of all modules, so that its own evaluation marks when the bundle starts running.

const timeline = (): Performance | null =>
  typeof performance !== 'undefined' && typeof performance.mark === 'function' ? performance : null;

const marked = new Set<string>();

/** Marks a stage of the page's start; later calls of a stage are ignored. */
export function markStartStage(stage: 'page' | 'bundle' | 'mounted' | 'asked', at?: number): void {
  const p = timeline();
  if (!p || marked.has(stage)) return;
  marked.add(stage);
  try {
    p.mark(`sk:${stage}`, at === undefined ? undefined : { startTime: at });
  } catch {
    // A timeline that takes no start time is only a measurement the less.
  }
}

// The navigation began at the timeline's origin; the bundle runs from here.
markStartStage('page', 0);
markStartStage('bundle');
