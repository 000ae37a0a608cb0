// Edits of single findings and of the walk link, each one undoable change.

import { useDocumentStore } from '@/app/store/documentStore';
import type { Finding, WalkRef } from '@/app/types';

export type FindingPatch = Partial<Pick<Finding, 'title' | 'note' | 'status'>>;

export function updateFinding(id: string, patch: FindingPatch): void {
  useDocumentStore.getState().apply((d) => {
    const f = d.findings?.find((x) => x.id === id);
    if (f) Object.assign(f, patch);
  });
}

/** The finding's photo assets stay; saving leaves unreferenced ones out. */
export function deleteFinding(id: string): void {
  useDocumentStore.getState().apply((d) => {
    if (!d.findings) return;
    const i = d.findings.findIndex((x) => x.id === id);
    if (i >= 0) d.findings.splice(i, 1);
  });
}

export function setWalk(walk: WalkRef | null): void {
  useDocumentStore.getState().apply((d) => {
    if (walk) d.walk = walk;
    else delete d.walk;
  });
}
