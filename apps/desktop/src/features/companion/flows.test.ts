import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Commands } from '@/app/commands';
import { useDocumentStore } from '@/app/store/documentStore';
import type { PlanDocument } from '@/app/types';
import { planDoc } from '@/test/fixtures';
import { fetchWalk, receiveUpload, summaryText } from './flows';
import { useTavo } from './useTavo';

const PLAN = '2026-01-01T00:00:00Z';

function open(doc: PlanDocument = planDoc('Lager')) {
  useDocumentStore.getState().load(doc, null);
}
function withWalk(since = 3): PlanDocument {
  return { ...planDoc('Lager'), walk: { server: 'https://w.example', id: 7, token: 't', since } };
}
function api(walkFetch: (...a: unknown[]) => Promise<unknown>): Commands {
  return { walkFetch } as unknown as Commands;
}

describe('summaryText', () => {
  it('names new and changed findings and those without a page', () => {
    expect(summaryText({ added: 2, updated: 1, skipped: 0 })).toBe(
      '2 neue und 1 geänderte Befunde übernommen.',
    );
    expect(summaryText({ added: 0, updated: 0, skipped: 3 })).toBe(
      'keine Befunde übernommen. 3 gehörten zu keiner Seite dieses Plans.',
    );
    expect(summaryText({ added: 1, updated: 0, skipped: 0 })).toBe('1 neue Befunde übernommen.');
  });
});

describe('receiveUpload', () => {
  beforeEach(() => {
    useDocumentStore.getState().close();
    useTavo.setState({ received: 0 });
  });

  it('merges an upload for the open plan as one undoable change and counts it', () => {
    open();
    const notify = vi.fn();
    receiveUpload(
      {
        planId: PLAN,
        findings: [
          { id: 'a', pageId: 'p1', x: 1, y: 2 },
          { id: 'b', pageId: 'nope', x: 1, y: 2 },
        ],
      },
      notify,
    );
    expect(notify).toHaveBeenCalledWith(
      'Skarvell Tavo: 1 neue Befunde übernommen. 1 gehörten zu keiner Seite dieses Plans.',
    );
    expect(useDocumentStore.getState().doc!.findings!.map((f) => f.id)).toEqual(['a']);
    expect(useTavo.getState().received).toBe(1);
    useDocumentStore.getState().undo();
    expect(useDocumentStore.getState().doc!.findings ?? []).toEqual([]);
  });

  it('refuses an upload for another plan and ignores one without a plan', () => {
    const notify = vi.fn();
    receiveUpload({ planId: PLAN, findings: [] }, notify);
    expect(notify).not.toHaveBeenCalled();
    open();
    receiveUpload({ planId: 'other', findings: [{ id: 'a', pageId: 'p1', x: 1, y: 2 }] }, notify);
    expect(notify).toHaveBeenCalledWith(
      'Skarvell Tavo: Befunde für einen anderen Plan empfangen – nicht übernommen.',
      'error',
    );
    expect(useDocumentStore.getState().doc!.findings).toBeUndefined();
  });
});

describe('fetchWalk', () => {
  beforeEach(() => {
    useDocumentStore.getState().close();
    useTavo.setState({ received: 0 });
  });

  it('takes over the news and advances the walk’s counter', async () => {
    open(withWalk());
    const walkFetch = vi.fn(async () => ({
      planId: PLAN,
      since: 9,
      findings: [{ id: 'a', pageId: 'p2', x: 1, y: 2 }],
    }));
    const notify = vi.fn();
    expect(await fetchWalk(api(walkFetch), notify, true)).toBe(1);
    expect(walkFetch).toHaveBeenCalledWith('https://w.example', 7, 3);
    expect(useDocumentStore.getState().doc!.walk!.since).toBe(9);
    expect(notify).toHaveBeenCalledWith(
      'Skarvell Tavo: Vom Server 1 neue Befunde übernommen. Plan speichern nicht vergessen.',
    );
    expect(useTavo.getState().received).toBe(1);
  });

  it('reports no news, other plans and failures as the quiet flag says', async () => {
    const cases: {
      reply: () => Promise<unknown>;
      quiet: boolean;
      message: [string, string?] | null;
    }[] = [
      { reply: async () => ({ planId: PLAN, since: 3, findings: [] }), quiet: true, message: null },
      {
        reply: async () => ({ planId: PLAN, since: 3, findings: [] }),
        quiet: false,
        message: ['Skarvell Tavo: keine neuen Befunde auf dem Server.'],
      },
      {
        reply: async () => ({ planId: 'x', since: 3, findings: [{ id: 'a', pageId: 'p1', x: 1, y: 2 }] }),
        quiet: true,
        message: [
          'Skarvell Tavo: Die Befunde auf dem Server gehören zu einem anderen Plan – nicht übernommen.',
          'error',
        ],
      },
      {
        reply: async () => Promise.reject({ code: 'walk', message: 'Der Skarvell-Server antwortet nicht.' }),
        quiet: false,
        message: [
          'Skarvell Tavo: Befunde konnten nicht abgeholt werden – Der Skarvell-Server antwortet nicht.',
          'error',
        ],
      },
      { reply: async () => Promise.reject(new Error('weg')), quiet: true, message: null },
      {
        reply: async () => null,
        quiet: false,
        message: [
          'Skarvell Tavo: Befunde konnten nicht abgeholt werden – Unerwartete Antwort des Skarvell-Servers.',
          'error',
        ],
      },
    ];
    for (const c of cases) {
      open(withWalk());
      const notify = vi.fn();
      expect(await fetchWalk(api(c.reply), notify, c.quiet)).toBe(0);
      if (c.message) expect(notify).toHaveBeenCalledWith(...c.message);
      else expect(notify).not.toHaveBeenCalled();
      expect(useDocumentStore.getState().doc!.walk!.since).toBe(3);
    }
  });

  it('drops a reply when the plan changed meanwhile', async () => {
    open(withWalk());
    const notify = vi.fn();
    const walkFetch = vi.fn(async () => {
      open(planDoc('Andere'));
      return { planId: PLAN, since: 9, findings: [{ id: 'a', pageId: 'p1', x: 1, y: 2 }] };
    });
    expect(await fetchWalk(api(walkFetch), notify)).toBe(0);
    expect(notify).not.toHaveBeenCalled();
    expect(useDocumentStore.getState().doc!.findings).toBeUndefined();
    open(planDoc());
    expect(await fetchWalk(api(walkFetch), notify)).toBe(0); // no walk: nothing asked
  });
});
