// Findings that reach the desktop: a phone's upload through this PC's phone server, and the news
// of the plan's walk on the company server. Both merge into the open plan as one undoable change.

import { errorMessage, type Commands } from '@/app/commands';
import { useDocumentStore } from '@/app/store/documentStore';
import type { PlanDocument, TavoFinding, WalkUploads } from '@/app/types';
import { mergeUpload, planIdOf, type MergeResult, type TavoUpload } from '@/lib/companion';
import { useTavo } from './useTavo';

export type Notify = (message: string, kind?: 'info' | 'error') => void;

/** "2 neue und 1 geänderte Befunde übernommen." and the findings that fit no page. */
export function summaryText(r: MergeResult): string {
  const parts: string[] = [];
  if (r.added > 0) parts.push(`${r.added} neue`);
  if (r.updated > 0) parts.push(`${r.updated} geänderte`);
  let text = `${parts.length ? parts.join(' und ') : 'keine'} Befunde übernommen.`;
  if (r.skipped > 0) text += ` ${r.skipped} gehörten zu keiner Seite dieses Plans.`;
  return text;
}

function merge(upload: { findings: TavoFinding[] }, since?: number): MergeResult {
  let result: MergeResult = { added: 0, updated: 0, skipped: 0 };
  useDocumentStore.getState().apply((draft) => {
    result = mergeUpload(draft as PlanDocument, upload);
    if (since !== undefined && draft.walk) draft.walk.since = since;
  });
  useTavo.setState((s) => ({ received: s.received + result.added + result.updated }));
  return result;
}

/** Takes one phone upload into the open plan, unless it belongs to another plan. */
export function receiveUpload(upload: TavoUpload, notify: Notify): void {
  const doc = useDocumentStore.getState().doc;
  if (!doc) return;
  if (upload.planId !== planIdOf(doc)) {
    notify('Skarvell Tavo: Befunde für einen anderen Plan empfangen – nicht übernommen.', 'error');
    return;
  }
  notify(`Skarvell Tavo: ${summaryText(merge(upload))}`);
}

/** Fetches the walk's news and takes them over; answers how many findings were added or changed.
 * Quiet: only news and a plan mismatch are reported. */
export async function fetchWalk(api: Commands, notify: Notify, quiet = false): Promise<number> {
  const walk = useDocumentStore.getState().doc?.walk;
  if (!walk) return 0;
  try {
    const reply = (await api.walkFetch(walk.server, walk.id, walk.since)) as WalkUploads | null;
    const doc = useDocumentStore.getState().doc;
    if (!doc || doc.walk?.id !== walk.id) return 0;
    if (!reply || typeof reply !== 'object' || !Array.isArray(reply.findings))
      throw new Error('Unerwartete Antwort des Skarvell-Servers.');
    if (reply.findings.length === 0) {
      if (!quiet) notify('Skarvell Tavo: keine neuen Befunde auf dem Server.');
      return 0;
    }
    if (reply.planId !== planIdOf(doc)) {
      notify(
        'Skarvell Tavo: Die Befunde auf dem Server gehören zu einem anderen Plan – nicht übernommen.',
        'error',
      );
      return 0;
    }
    const r = merge(reply, typeof reply.since === 'number' ? reply.since : undefined);
    notify(`Skarvell Tavo: Vom Server ${summaryText(r)} Plan speichern nicht vergessen.`);
    return r.added + r.updated;
  } catch (e) {
    if (!quiet) notify(`Skarvell Tavo: Befunde konnten nicht abgeholt werden – ${errorMessage(e)}`, 'error');
    return 0;
  }
}
