// The plan as phones see it and the findings they send back: the plan's companion identifier, the
// session served to phones (and published as a walk), and the merge of an upload into a document.

import type { Finding, FindingStatus, PlanDocument, TavoFinding, TavoSession } from '@/app/types';
import { pageToSvg } from '@/lib/render/pageToSvg';

/** The plan's companion identifier: its creation time, else its title, else "plan". It survives
 * renaming and "save as", so uploads still find their plan. */
export function planIdOf(doc: PlanDocument): string {
  return doc.meta.created || doc.meta.title || 'plan';
}

export interface PhoneFinding {
  id: string;
  pageId: string;
  x: number;
  y: number;
  number: number;
  title: string;
  status: FindingStatus;
}

/** The plan's findings as phones receive them: without notes, photos, dates and authors. */
export function findingsForPhone(doc: PlanDocument): PhoneFinding[] {
  return (doc.findings ?? []).map((f) => ({
    id: f.id,
    pageId: f.pageId,
    x: f.x,
    y: f.y,
    number: f.number,
    title: f.title,
    status: f.status,
  }));
}

/** What the phone server serves and a walk publishes: every page drawn as for export. */
export function tavoSessionOf(doc: PlanDocument): TavoSession {
  return {
    planId: planIdOf(doc),
    title: doc.meta.title,
    pages: doc.pages.map((p) => {
      const drawn = pageToSvg(p, doc.assets);
      return { id: p.id, name: p.name, svg: drawn.svg, widthMm: drawn.widthMm, heightMm: drawn.heightMm };
    }),
    findings: findingsForPhone(doc),
  };
}

const PHOTO = /^data:(image\/[A-Za-z0-9.+-]+);base64,([A-Za-z0-9+/=]+)$/i;

/** The asset id of a finding's photo: the same for every upload of that finding and position. */
export function photoAssetId(findingId: string, index: number): string {
  const kept = findingId.replace(/[^A-Za-z0-9_-]/g, '').slice(0, 48);
  return `ph-${kept || 'f'}-${index}`;
}

/** The data URL of an asset, or undefined when the document has none of that id. */
export function photoUrl(doc: PlanDocument, assetId: string): string | undefined {
  return assetUrl(doc.assets, assetId);
}

/** The same from the asset map alone, for views that must not depend on the whole document. */
export function assetUrl(assets: PlanDocument['assets'], assetId: string): string | undefined {
  const a = assets?.[assetId];
  return a ? `data:${a.mime};base64,${a.data}` : undefined;
}

/** What a phone posts and the event "tavo-upload" carries. */
export interface TavoUpload {
  planId: string;
  findings: TavoFinding[];
}

export interface MergeResult {
  added: number;
  updated: number;
  skipped: number;
}

const text = (v: unknown): string => (typeof v === 'string' ? v : '');

/** Merges an upload into a document draft in place (inside one apply step): known findings are
 * overwritten except their number, new ones are appended, and the list ends sorted by number. */
export function mergeUpload(
  draft: PlanDocument,
  upload: { planId?: string; findings: TavoFinding[] },
): MergeResult {
  const result: MergeResult = { added: 0, updated: 0, skipped: 0 };
  draft.findings ??= [];
  draft.assets ??= {};
  const findings = draft.findings;
  const assets = draft.assets;
  const pageIds = new Set(draft.pages.map((p) => p.id));
  // One pass over the plan's findings: an upload of thousands into a plan of thousands must not
  // search the list once per finding.
  const byId = new Map<string, Finding>();
  const numbers = new Set<number>();
  let largest = 0;
  for (const x of findings) {
    if (!byId.has(x.id)) byId.set(x.id, x);
    numbers.add(x.number);
    largest = Math.max(largest, x.number);
  }
  for (const f of upload.findings) {
    if (
      typeof f.id !== 'string' ||
      f.id === '' ||
      !pageIds.has(f.pageId) ||
      typeof f.x !== 'number' ||
      !Number.isFinite(f.x) ||
      typeof f.y !== 'number' ||
      !Number.isFinite(f.y)
    ) {
      result.skipped++;
      continue;
    }
    const photos: string[] = [];
    (Array.isArray(f.photos) ? f.photos : []).forEach((p, i) => {
      const m = typeof p === 'string' ? PHOTO.exec(p) : null;
      if (!m) return;
      const id = photoAssetId(f.id, i);
      assets[id] = { mime: m[1].toLowerCase(), data: m[2] };
      photos.push(id);
    });
    const status: FindingStatus = f.status === 'done' || f.status === 'note' ? f.status : 'open';
    const fields = {
      pageId: f.pageId,
      x: f.x,
      y: f.y,
      title: text(f.title),
      note: text(f.note),
      status,
      created: text(f.created),
      author: text(f.author),
      photos,
    };
    const known = byId.get(f.id);
    if (known) {
      Object.assign(known, fields);
      result.updated++;
      continue;
    }
    const wanted = typeof f.number === 'number' && Number.isInteger(f.number) ? f.number : 0;
    const number = wanted > 0 && !numbers.has(wanted) ? wanted : largest + 1;
    const finding: Finding = { id: f.id, number, ...fields };
    findings.push(finding);
    // The draft's own entry, so a second copy of this finding in the same upload updates it.
    byId.set(f.id, findings[findings.length - 1]);
    numbers.add(number);
    largest = Math.max(largest, number);
    result.added++;
  }
  // Array sort is stable: equal numbers keep their order.
  findings.sort((a, b) => a.number - b.number);
  return result;
}
