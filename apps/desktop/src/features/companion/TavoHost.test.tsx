import { act, render } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { initialDocumentState, useDocumentStore } from '@/app/store/documentStore';
import type { Commands } from '@/app/commands';
import type { PlanDocument } from '@/app/types';
import { planDoc } from '@/test/fixtures';
import { TavoHost, type Listen } from './TavoHost';
import { useTavo } from './useTavo';

const st = () => useDocumentStore.getState();
const INFO = { url: 'http://10.0.0.2:8765/#t=abc', port: 8765, qrSvg: '<svg/>' };

function load(over: Partial<PlanDocument> = {}) {
  st().load({ ...planDoc(), ...over }, null);
}

function setUp() {
  const handlers = new Map<string, (p: unknown) => void>();
  const off = vi.fn();
  const listen: Listen = (event, h) => {
    handlers.set(event, h);
    return off;
  };
  const commands = {
    tavoStop: vi.fn(async () => null),
    tavoSetFindings: vi.fn(async () => null),
    walkFetch: vi.fn(async () => ({ planId: st().doc!.meta.created, findings: [], since: 1 })),
  } as unknown as Commands & Record<'tavoStop' | 'tavoSetFindings' | 'walkFetch', ReturnType<typeof vi.fn>>;
  const notify = vi.fn();
  const view = render(<TavoHost commands={commands} notify={notify} listen={listen} />);
  return { handlers, off, commands, notify, view, listen };
}

beforeEach(() => {
  useDocumentStore.setState(initialDocumentState());
  useTavo.setState({ info: null, received: 0 });
  load();
});

describe('TavoHost', () => {
  it('takes uploads from the event into the plan and stops listening when it goes', () => {
    const x = setUp();
    act(() =>
      x.handlers.get('tavo-upload')!({
        planId: st().doc!.meta.created,
        findings: [{ id: 'a', pageId: 'p1', x: 1, y: 1 }],
      }),
    );
    expect(st().doc!.findings).toHaveLength(1);
    expect(x.notify).toHaveBeenCalledWith('Skarvell Tavo: 1 neue Befunde übernommen.');
    x.view.unmount();
    expect(x.off).toHaveBeenCalled();
  });

  it('stops the phone server when another plan opens, and not on edits of the same plan', () => {
    const x = setUp();
    act(() => useTavo.setState({ info: INFO }));
    act(() => void st().apply((d) => void (d.meta.title = 'Neu')));
    x.view.rerender(<TavoHost commands={{ ...x.commands }} notify={vi.fn()} listen={x.listen} />);
    expect(x.commands.tavoStop).not.toHaveBeenCalled();
    act(() => load({ meta: { ...planDoc().meta, created: '2026-05-05T00:00:00Z' } }));
    expect(useTavo.getState().info).toBeNull();
    expect(x.commands.tavoStop).toHaveBeenCalledTimes(1);
  });

  it('stops the phone server when the editor goes, ignoring a failure', () => {
    const x = setUp();
    x.commands.tavoStop.mockRejectedValue('weg');
    act(() => useTavo.setState({ info: INFO }));
    x.view.unmount();
    expect(useTavo.getState().info).toBeNull();
    expect(x.commands.tavoStop).toHaveBeenCalledTimes(1);
  });

  it('keeps the served findings current while the server runs', () => {
    const x = setUp();
    act(() => load({ findings: [] }));
    expect(x.commands.tavoSetFindings).not.toHaveBeenCalled();
    act(() => useTavo.setState({ info: INFO }));
    expect(x.commands.tavoSetFindings).toHaveBeenLastCalledWith([]);
    act(
      () =>
        void st().apply((d) => {
          d.findings = [
            {
              id: 'a',
              pageId: 'p1',
              x: 1,
              y: 2,
              number: 1,
              title: 'T',
              note: 'n',
              status: 'open',
              created: '',
              author: 'E',
            },
          ];
        }),
    );
    expect(x.commands.tavoSetFindings).toHaveBeenLastCalledWith([
      { id: 'a', pageId: 'p1', x: 1, y: 2, number: 1, title: 'T', status: 'open' },
    ]);
  });

  it('fetches the walk quietly when a plan with a walk opens', async () => {
    const x = setUp();
    expect(x.commands.walkFetch).not.toHaveBeenCalled();
    await act(async () =>
      load({ meta: { ...planDoc().meta, created: 'B' }, walk: { server: 's', id: 2, token: 't', since: 5 } }),
    );
    expect(x.commands.walkFetch).toHaveBeenCalledWith('s', 2, 5);
    expect(x.notify).not.toHaveBeenCalled();
  });
});
