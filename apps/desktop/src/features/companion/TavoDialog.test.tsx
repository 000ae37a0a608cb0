import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { initialDocumentState, useDocumentStore } from '@/app/store/documentStore';
import type { Commands } from '@/app/commands';
import type { PlanDocument, WalkInfo } from '@/app/types';
import { planDoc } from '@/test/fixtures';
import { TavoDialog } from './TavoDialog';
import { useTavo } from './useTavo';

const st = () => useDocumentStore.getState();
const PLAN = '2026-01-01T00:00:00Z';
const WALK_INFO: WalkInfo = {
  server: 'https://srv',
  id: 7,
  token: 'tok',
  url: 'https://srv/tavo/#t=tok',
  qrSvg: '<svg/>',
};
const TAVO_INFO = { url: 'http://10.0.0.2:8765/#t=abc', port: 8765, qrSvg: '<svg>qr</svg>' };

type Fake = Commands & Record<string, ReturnType<typeof vi.fn>>;

function setUp(over: Record<string, unknown> = {}, doc: Partial<PlanDocument> = {}) {
  st().load({ ...planDoc(), ...doc }, null);
  const commands = {
    walkPublish: vi.fn(async () => WALK_INFO),
    walkFetch: vi.fn(async () => ({ planId: PLAN, findings: [], since: 0 })),
    walkEnd: vi.fn(async () => null),
    tavoStart: vi.fn(async () => TAVO_INFO),
    tavoStop: vi.fn(async () => null),
    ...over,
  } as unknown as Fake;
  const onClose = vi.fn();
  const notify = vi.fn();
  const view = render(<TavoDialog commands={commands} onClose={onClose} notify={notify} />);
  return { commands, onClose, notify, view };
}

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

beforeEach(() => {
  useDocumentStore.setState(initialDocumentState());
  useTavo.setState({ info: null, received: 0 });
});

describe('TavoDialog, server tab', () => {
  it.each([
    [
      'links a plan without a walk with since 0',
      undefined,
      { server: 'https://srv', id: 7, token: 'tok', since: 0 },
    ],
    [
      'keeps since for the same walk id',
      { server: 'https://old', id: 7, token: 'alt', since: 12 },
      { server: 'https://srv', id: 7, token: 'tok', since: 12 },
    ],
    [
      'resets since for a new walk id',
      { server: 'https://srv', id: 3, token: 'tok', since: 12 },
      { server: 'https://srv', id: 7, token: 'tok', since: 0 },
    ],
  ])('publishes the plan and %s', async (_name, walk, expected) => {
    const x = setUp({}, walk ? { walk } : {});
    screen.getByText('Plan wird hochgeladen …');
    await screen.findByText('Begehung Nr. 7 auf dem Server · im Plan 0 Befunde');
    expect(x.commands.walkPublish).toHaveBeenCalledWith(
      expect.objectContaining({ planId: PLAN }),
      walk?.id ?? null,
    );
    expect(st().doc!.walk).toEqual(expected);
    screen.getByText('https://srv/tavo/#t=tok');
  });

  it('leaves an unchanged walk alone', async () => {
    setUp({}, { walk: { server: 'https://srv', id: 7, token: 'tok', since: 4 } });
    await screen.findByText(/Begehung Nr. 7/);
    expect(st().dirty).toBe(false);
  });

  it('shows a failed publish in the QR area and points to the other tab', async () => {
    setUp({
      walkPublish: vi.fn(() =>
        Promise.reject({ code: 'walk', message: 'Kein Server eingerichtet', issues: [] }),
      ),
    });
    await screen.findByText('Kein Server eingerichtet');
    screen.getByText(/Ohne Skarvell-Server geht es auch „Direkt von diesem PC“/);
    expect(button('Befunde abholen').disabled).toBe(true);
    expect(button('Begehung beenden …').disabled).toBe(true);
  });

  it('ends the walk after a last quiet fetch', async () => {
    const x = setUp();
    await screen.findByText(/Begehung Nr. 7/);
    fireEvent.click(button('Begehung beenden …'));
    screen.getByText(/dann wird die Begehung auf dem Server gelöscht/);
    await act(async () => fireEvent.click(button('Ja, Begehung beenden')));
    expect(x.commands.walkFetch).toHaveBeenCalled();
    expect(x.commands.walkEnd).toHaveBeenCalledWith('https://srv', 7);
    expect(st().doc!.walk).toBeUndefined();
    expect(x.notify).toHaveBeenCalledWith(
      'Skarvell Tavo: Begehung auf dem Server beendet. Plan speichern nicht vergessen.',
    );
    expect(x.onClose).toHaveBeenCalled();
  });

  it('keeps the walk when the server cannot be reached for ending it', async () => {
    const x = setUp({
      walkEnd: vi.fn(() => Promise.reject({ code: 'walk', message: 'Zeitüberschreitung', issues: [] })),
    });
    await screen.findByText(/Begehung Nr. 7/);
    fireEvent.click(button('Begehung beenden …'));
    await act(async () => fireEvent.click(button('Ja, Begehung beenden')));
    screen.getByText('Zeitüberschreitung');
    expect(st().doc!.walk).toBeDefined();
    expect(x.onClose).not.toHaveBeenCalled();
    expect(button('Begehung beenden …').disabled).toBe(false);
  });

  it('drops a publish reply that arrives after the dialog was closed', async () => {
    let answer!: (v: WalkInfo) => void;
    const x = setUp({ walkPublish: vi.fn(() => new Promise((r) => (answer = r))) });
    x.view.unmount();
    await act(async () => answer(WALK_INFO));
    expect(st().doc!.walk).toBeUndefined();
  });

  it('copies the phone address', async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    setUp();
    await screen.findByTitle('https://srv/tavo/#t=tok');
    await act(async () => fireEvent.click(button('Kopieren')));
    expect(writeText).toHaveBeenCalledWith('https://srv/tavo/#t=tok');
    button('Kopiert');
  });

  it('fetches on request and reports that nothing is new', async () => {
    const x = setUp();
    await screen.findByText(/Begehung Nr. 7/);
    await act(async () => fireEvent.click(button('Befunde abholen')));
    expect(x.notify).toHaveBeenCalledWith('Skarvell Tavo: keine neuen Befunde auf dem Server.');
  });
});

describe('TavoDialog, PC tab', () => {
  it('starts on the PC tab while the server runs and switches it off', async () => {
    useTavo.setState({ info: TAVO_INFO, received: 2 });
    const x = setUp();
    expect(x.commands.walkPublish).not.toHaveBeenCalled();
    await screen.findByText('Eingeschaltet · in dieser Sitzung 2 Befunde empfangen · im Plan 0 Befunde');
    expect(x.commands.tavoStart).toHaveBeenCalledWith(expect.objectContaining({ planId: PLAN }));
    screen.getByText('http://10.0.0.2:8765/#t=abc');
    fireEvent.click(button('Ausschalten'));
    expect(useTavo.getState().info).toBeNull();
    expect(x.commands.tavoStop).toHaveBeenCalled();
    expect(x.onClose).toHaveBeenCalled();
  });

  it('switches on from the tab and stays on when closed', async () => {
    const x = setUp();
    fireEvent.click(screen.getByRole('tab', { name: 'Direkt von diesem PC' }));
    await waitFor(() => expect(useTavo.getState().info).toEqual(TAVO_INFO));
    expect(screen.getByRole('img', { name: 'QR-Code' }).getAttribute('src')).toContain('data:image/svg+xml');
    fireEvent.click(button('Eingeschaltet lassen'));
    expect(x.commands.tavoStop).not.toHaveBeenCalled();
    expect(useTavo.getState().info).toEqual(TAVO_INFO);
  });

  it('says when the code is empty and shows a failed start', async () => {
    useTavo.setState({ info: { ...TAVO_INFO, qrSvg: '' } });
    let fail!: (e: unknown) => void;
    setUp({ tavoStart: vi.fn(() => new Promise((_r, rej) => (fail = rej))) });
    screen.getByText('QR-Code nicht verfügbar');
    await act(async () =>
      fail({ code: 'tavo', message: 'Skarvell Tavo konnte nicht starten: belegt', issues: [] }),
    );
    screen.getByText('Skarvell Tavo konnte nicht starten: belegt');
  });

  it('drops a start reply that arrives after the tab was closed', async () => {
    let answer!: (v: unknown) => void;
    const x = setUp({ tavoStart: vi.fn(() => new Promise((r) => (answer = r))) });
    fireEvent.click(screen.getByRole('tab', { name: 'Direkt von diesem PC' }));
    x.view.unmount();
    await act(async () => answer(TAVO_INFO));
    expect(useTavo.getState().info).toBeNull();
  });

  it('closes on Escape', () => {
    const x = setUp();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(x.onClose).toHaveBeenCalled();
  });
});
