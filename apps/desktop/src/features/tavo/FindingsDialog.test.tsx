import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { initialDocumentState, useDocumentStore } from '@/app/store/documentStore';
import type { Commands } from '@/app/commands';
import type { Finding } from '@/app/types';
import { planDoc } from '@/test/fixtures';
import { fakeDialogs } from '@/test/fakeHost';
import { FindingPins } from './FindingPins';
import { FindingsDialog } from './FindingsDialog';
import { useTavo } from '@/features/companion/useTavo';

const st = () => useDocumentStore.getState();
const PHOTO = { mime: 'image/jpeg', data: 'AAAA' };

function finding(id: string, number: number, over: Partial<Finding> = {}): Finding {
  return {
    id,
    pageId: 'p1',
    x: 10,
    y: 20,
    number,
    title: `T${number}`,
    note: '',
    status: 'open',
    created: '',
    author: '',
    ...over,
  };
}

function setUp(findings: Finding[]) {
  st().load({ ...planDoc(), findings, assets: { 'ph-b-0': PHOTO } }, null);
  const onClose = vi.fn();
  const notify = vi.fn();
  const dialogs = fakeDialogs();
  render(<FindingsDialog commands={{} as Commands} dialogs={dialogs} notify={notify} onClose={onClose} />);
  return { onClose, notify, dialogs };
}

beforeEach(() => {
  useDocumentStore.setState(initialDocumentState());
  useTavo.setState({ showPins: true });
});

describe('FindingsDialog', () => {
  it('without findings says how to get some', () => {
    setUp([]);
    screen.getByRole('heading', { name: 'Befunde (0)' });
    screen.getByText(
      'Noch keine Befunde. Mit „Begehung → Skarvell Tavo – Handy verbinden“ auf dem Handy erfassen.',
    );
  });

  it('shows page, author and time and edits each field as one undoable change', () => {
    setUp([
      finding('a', 1, { author: 'Eva', created: '2026-02-01T08:30:00Z' }),
      finding('b', 2, { pageId: 'gone', photos: ['ph-b-0', 'ph-x'] }),
    ]);
    screen.getByRole('heading', { name: 'Befunde (2)' });
    screen.getByText(/^Seite p1 · Eva · 01\.02\.26, \d\d:30$/);
    screen.getByText('?');
    fireEvent.change(screen.getByLabelText('Titel 1'), { target: { value: 'Tür' } });
    fireEvent.change(screen.getByLabelText('Art 1'), { target: { value: 'note' } });
    fireEvent.change(screen.getByLabelText('Beschreibung 1'), { target: { value: 'klemmt' } });
    expect(st().doc!.findings![0]).toMatchObject({ title: 'Tür', status: 'note', note: 'klemmt' });
    expect(st().past).toHaveLength(3);
    expect([...(screen.getByLabelText('Art 2') as HTMLSelectElement).options].map((o) => o.text)).toEqual([
      'Mangel (offen)',
      'Erledigt',
      'Hinweis',
    ]);
    expect(screen.getAllByRole('img')).toHaveLength(1);
  });

  it('shows a photo full screen until the next click', () => {
    setUp([finding('b', 1, { photos: ['ph-b-0'] })]);
    fireEvent.click(screen.getByRole('img', { name: 'Foto 1' }));
    fireEvent.click(screen.getByRole('button', { name: 'Foto schließen' }));
    expect(screen.queryByRole('button', { name: 'Foto schließen' })).toBeNull();
  });

  it('deletes a finding but keeps its photos', () => {
    setUp([finding('a', 1), finding('b', 2, { photos: ['ph-b-0'] })]);
    fireEvent.click(screen.getAllByRole('button', { name: 'Löschen' })[1]);
    expect(st().doc!.findings!.map((f) => f.id)).toEqual(['a']);
    expect(st().doc!.assets!['ph-b-0']).toEqual(PHOTO);
  });

  it('shows a finding in the plan: its page, pins on, dialog closed', () => {
    useTavo.setState({ showPins: false });
    const x = setUp([finding('a', 1, { pageId: 'p2' })]);
    fireEvent.click(screen.getByRole('button', { name: 'Im Plan zeigen' }));
    expect(st().pageIndex).toBe(1);
    expect(useTavo.getState().showPins).toBe(true);
    expect(x.onClose).toHaveBeenCalled();
  });

  it('exports the report with the check box value', async () => {
    const x = setUp([finding('a', 1)]);
    fireEvent.click(screen.getByLabelText('Bericht nur mit offenen Mängeln'));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Mängelbericht als PDF …' })));
    expect(x.dialogs.pickSave).toHaveBeenCalledWith('EG - Mängelbericht.pdf', 'pdf');
  });

  it.each(['Escape', 'cross', 'footer'])('closes by %s', (how) => {
    const x = setUp([]);
    if (how === 'Escape') fireEvent.keyDown(window, { key: 'Escape' });
    else fireEvent.click(screen.getAllByRole('button', { name: 'Schließen' })[how === 'cross' ? 0 : 1]);
    expect(x.onClose).toHaveBeenCalledTimes(1);
  });
});

describe('FindingPins', () => {
  const draw = (pageId: string) =>
    render(
      <svg>
        <FindingPins pageId={pageId} r={2} />
      </svg>,
    ).container;

  it('draws the pins of its page with number, tooltip and status colour', () => {
    st().load(
      {
        ...planDoc(),
        findings: [finding('a', 3, { status: 'done', title: 'Tür' }), finding('b', 4, { pageId: 'p2' })],
      },
      null,
    );
    const c = draw('p1');
    expect(c.querySelectorAll('circle')).toHaveLength(1);
    const circle = c.querySelector('circle')!;
    expect([
      circle.getAttribute('fill'),
      circle.getAttribute('r'),
      circle.getAttribute('stroke-width'),
    ]).toEqual(['#16a34a', '2', '0.36']);
    expect(c.querySelector('title')!.textContent).toBe('Befund 3: Tür');
    expect(c.querySelector('text')!.getAttribute('y')).toBe('20.72');
  });

  it('draws nothing while pins are off', () => {
    st().load({ ...planDoc(), findings: [finding('a', 1)] }, null);
    useTavo.setState({ showPins: false });
    expect(draw('p1').querySelectorAll('circle')).toHaveLength(0);
  });
});
