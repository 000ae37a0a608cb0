import { describe, expect, it } from 'vitest';
import type { Finding, PlanDocument } from '@/app/types';
import { useDocumentStore } from '@/app/store/documentStore';
import { planDoc } from '@/test/fixtures';
import { findingsForPhone, mergeUpload, photoAssetId, photoUrl, planIdOf, tavoSessionOf } from './companion';

function finding(id: string, number: number, extra: Partial<Finding> = {}): Finding {
  return {
    id,
    pageId: 'p1',
    x: 10,
    y: 20,
    number,
    title: `T${number}`,
    note: 'n',
    status: 'open',
    created: '',
    author: '',
    ...extra,
  };
}

function docWith(findings?: Finding[]): PlanDocument {
  const d = planDoc('Lager');
  return findings ? { ...d, findings } : d;
}

describe('the plan as phones see it', () => {
  it('names the plan by its creation time, else its title, else "plan"', () => {
    const d = planDoc('Lager');
    expect(planIdOf(d)).toBe('2026-01-01T00:00:00Z');
    expect(planIdOf({ ...d, meta: { ...d.meta, created: '' } })).toBe('Lager');
    expect(planIdOf({ ...d, meta: { ...d.meta, created: '', title: '' } })).toBe('plan');
  });

  it('sends the findings without notes, photos, dates and authors, and every page drawn', () => {
    const d = docWith([finding('a', 1, { photos: ['x'], author: 'A', created: 'c' })]);
    expect(findingsForPhone(d)).toEqual([
      { id: 'a', pageId: 'p1', x: 10, y: 20, number: 1, title: 'T1', status: 'open' },
    ]);
    const s = tavoSessionOf(d);
    expect(s.planId).toBe('2026-01-01T00:00:00Z');
    expect(s.title).toBe('Lager');
    expect(s.pages.map((p) => [p.id, p.name, p.widthMm, p.heightMm])).toEqual([
      ['p1', 'Seite p1', 420, 297],
      ['p2', 'Seite p2', 420, 297],
    ]);
    expect(s.pages[0].svg).toContain('<svg');
    expect(tavoSessionOf(docWith()).findings).toEqual([]);
  });
});

describe('mergeUpload', () => {
  it('adds, updates and skips, numbering new findings after the plan’s and sorting by number', () => {
    const d = docWith([finding('a', 1), finding('b', 4)]);
    const r = mergeUpload(d, {
      planId: 'x',
      findings: [
        { id: 'a', pageId: 'p2', x: 1, y: 2, number: 9, title: 'neu', status: 'done' },
        { id: 'c', pageId: 'p1', x: 3, y: 4, number: 2 },
        { id: 'd', pageId: 'p1', x: 3, y: 4, number: 4 },
        { id: 'e', pageId: 'p1', x: 3, y: 4, status: 'weird' },
        { id: '', pageId: 'p1', x: 3, y: 4 },
        { id: 'f', pageId: 'gone', x: 3, y: 4 },
        { id: 'g', pageId: 'p1', x: Number.NaN, y: 4 },
      ],
    });
    expect(r).toEqual({ added: 3, updated: 1, skipped: 3 });
    expect(d.findings!.map((f) => [f.id, f.number])).toEqual([
      ['a', 1],
      ['c', 2],
      ['b', 4],
      ['d', 5],
      ['e', 6],
    ]);
    const a = d.findings![0];
    expect([a.pageId, a.x, a.title, a.note, a.status, a.photos]).toEqual(['p2', 1, 'neu', '', 'done', []]);
    expect(d.findings![4].status).toBe('open');
  });

  it('keeps accepted photos as assets whose ids stay the same from upload to upload', () => {
    const d = docWith();
    const upload = {
      findings: [
        {
          id: 'f/1 ä',
          pageId: 'p1',
          x: 0,
          y: 0,
          photos: [
            'DATA:IMAGE/JPEG;BASE64,AAAA',
            'data:text/plain;base64,AAAA',
            'data:image/png;base64,BB==x?',
          ],
        },
      ],
    };
    mergeUpload(d, upload);
    expect(d.findings![0].photos).toEqual(['ph-f1-0']);
    expect(d.assets).toEqual({ 'ph-f1-0': { mime: 'image/jpeg', data: 'AAAA' } });
    expect(photoUrl(d, 'ph-f1-0')).toBe('data:image/jpeg;base64,AAAA');
    expect(photoUrl(d, 'ph-f1-1')).toBeUndefined();

    upload.findings[0].photos = ['x', 'data:image/webp;base64,CCCC'];
    expect(mergeUpload(d, upload)).toEqual({ added: 0, updated: 1, skipped: 0 });
    expect(d.findings![0].photos).toEqual(['ph-f1-1']);
    expect(Object.keys(d.assets!).sort()).toEqual(['ph-f1-0', 'ph-f1-1']);
    expect(photoAssetId('äöü', 0)).toBe('ph-f-0');
    expect(photoAssetId('x'.repeat(60), 3)).toBe(`ph-${'x'.repeat(48)}-3`);
  });

  it('merges thousands into a plan of thousands inside one undoable step, numbers staying unique', () => {
    const plan = Array.from({ length: 1100 }, (_, i) => finding(`p${i}`, i + 1));
    useDocumentStore.getState().load(docWith(plan), null);
    const findings = [
      ...Array.from({ length: 5000 }, (_, i) => ({ id: `u${i}`, pageId: 'p1', x: i, y: 1, number: i + 1 })),
      { id: 'p7', pageId: 'p1', x: 5, y: 5, number: 9999, title: 'vor Ort' },
      { id: 'u3', pageId: 'p1', x: 6, y: 6, number: 1, title: 'zweimal' },
      { id: 'frei', pageId: 'p1', x: 1, y: 1, number: 9000 },
    ];
    let r: ReturnType<typeof mergeUpload> | undefined;
    useDocumentStore.getState().apply((draft) => {
      r = mergeUpload(draft, { findings });
    });
    expect(r).toEqual({ added: 5001, updated: 2, skipped: 0 });
    const merged = useDocumentStore.getState().doc!.findings!;
    expect(merged).toHaveLength(6101);
    const numbers = merged.map((f) => f.number);
    expect(new Set(numbers).size).toBe(6101);
    expect(numbers).toEqual([...numbers].sort((a, b) => a - b));
    // A number already taken (by the plan or earlier in the upload) goes after the largest.
    const byId = new Map(merged.map((f) => [f.id, f]));
    expect(byId.get('u0')!.number).toBe(1101);
    expect(byId.get('u1100')!.number).toBe(2201);
    expect(byId.get('u4999')!.number).toBe(6100);
    expect(byId.get('frei')!.number).toBe(9000);
    expect([byId.get('p7')!.number, byId.get('p7')!.title]).toEqual([8, 'vor Ort']);
    expect([byId.get('u3')!.number, byId.get('u3')!.title, byId.get('u3')!.x]).toEqual([1104, 'zweimal', 6]);
    useDocumentStore.getState().undo();
    expect(useDocumentStore.getState().doc!.findings).toHaveLength(1100);
  });
});
