import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Commands } from '@/app/commands';
import type { Finding } from '@/app/types';
import { Editor } from '@/features/editor/Editor';
import { open, st } from '@/test/storeFixtures';
import { useTavo } from './useTavo';

// The companion as the editor carries it: the "Begehung" menu opens its dialogs, the pins lie on the
// canvas, and leaving the editor switches the phone server off.

const INFO = { url: 'http://10.0.0.2:8765/#t=abc', port: 8765, qrSvg: '<svg/>' };
const FINDING: Finding = {
  id: 'f1',
  pageId: 'p1',
  x: 20,
  y: 30,
  number: 1,
  title: 'Tür klemmt',
  note: '',
  status: 'open',
  created: '',
  author: '',
};

function mount() {
  const api = {
    loadSymbolLibrary: vi.fn(async () => ({ symbols: [], assets: {} })),
    tavoStart: vi.fn(async () => INFO),
    tavoStop: vi.fn(async () => null),
    tavoSetFindings: vi.fn(async () => null),
    walkPublish: vi.fn(() => new Promise(() => {})),
  };
  const io = { api: api as unknown as Commands, dialogs: {} as never, notify: vi.fn() };
  const actions = { home: vi.fn(), newPlan: vi.fn(), open: vi.fn(), save: vi.fn(), saveAs: vi.fn() };
  const view = render(<Editor actions={actions} io={io} />);
  return { api, view };
}

function choose(entry: RegExp) {
  fireEvent.click(screen.getByRole('menuitem', { name: 'Begehung' }));
  fireEvent.click(
    within(screen.getByRole('menu', { name: 'Begehung' })).getByRole('menuitem', { name: entry }),
  );
}

beforeEach(() => {
  localStorage.clear();
  useTavo.setState({ info: null, received: 0, dialog: null, showPins: true });
  open();
  st().apply((d) => {
    d.findings = [FINDING];
  });
});

describe('the companion in the editor', () => {
  it('connects a phone from the menu and switches the server off when the editor goes', async () => {
    const x = mount();
    choose(/^Skarvell Tavo – Handy verbinden/);
    const dialog = screen.getByRole('dialog', { name: 'Skarvell Tavo – Handy verbinden' });
    screen.getByText('Plan wird hochgeladen …');
    fireEvent.click(within(dialog).getByRole('tab', { name: 'Direkt von diesem PC' }));
    await screen.findByText('Eingeschaltet · in dieser Sitzung 0 Befunde empfangen · im Plan 1 Befunde');
    expect(x.api.tavoSetFindings).toHaveBeenLastCalledWith([
      { id: 'f1', pageId: 'p1', x: 20, y: 30, number: 1, title: 'Tür klemmt', status: 'open' },
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Eingeschaltet lassen' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    choose(/^Skarvell Tavo – Handy verbinden …eingeschaltet/);
    screen.getByRole('tab', { name: 'Direkt von diesem PC', selected: true });
    // Escape belongs to the dialog while it is open; the canvas keeps its selection.
    act(() => st().select(['e1']));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(st().selection).toEqual(['e1']);
    expect(x.api.tavoStop).not.toHaveBeenCalled();

    act(() => st().close());
    expect(useTavo.getState().info).toBeNull();
    expect(x.api.tavoStop).toHaveBeenCalledTimes(1);
  });

  it('lists the findings from the menu and draws their pins until they are switched off', () => {
    const x = mount();
    const pin = () => x.view.container.querySelector('[data-finding="f1"]');
    expect(pin()?.textContent).toContain('Befund 1: Tür klemmt');
    choose(/^Befunde …/);
    screen.getByRole('dialog', { name: 'Befunde (1)' });
    fireEvent.click(screen.getAllByRole('button', { name: 'Schließen' })[0]);
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Begehung' }));
    fireEvent.click(screen.getByRole('menuitemcheckbox', { name: /Befunde im Plan anzeigen/ }));
    expect(pin()).toBeNull();
  });
});
