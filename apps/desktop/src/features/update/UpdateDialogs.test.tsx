import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { AvailableUpdate, UpdateConfig } from '@/app/types';
import { UpdateDialog } from './UpdateDialog';
import { UpdatePrompt } from './UpdatePrompt';
import { germanShortDate } from './updateDate';

const BUILT_IN: UpdateConfig = {
  currentVersion: '2.0.3',
  url: 'http://192.168.1.9/updates/latest.json',
  source: 'builtIn',
};
const NONE: UpdateConfig = { currentVersion: '2.0.3', url: null, source: null };
const REFUSAL =
  'Webadressen nur über https:// (http nur im eigenen Netz, z. B. http://192.168.1.9/updates/latest.json); oder einen Ordnerpfad wie \\\\SERVER\\Freigabe angeben';
const FOUND: AvailableUpdate = {
  version: '2.1.0',
  currentVersion: '2.0.3',
  notes: 'Schneller\nSchöner',
  date: '2026-03-05T10:00:00Z',
};

function fakeApi(config: UpdateConfig = BUILT_IN) {
  return {
    updateConfig: vi.fn(async () => config),
    setUpdateUrl: vi.fn(async (url: string | null): Promise<UpdateConfig> =>
      url === null ? BUILT_IN : { currentVersion: '2.0.3', url: url.trim(), source: 'custom' },
    ),
    checkUpdate: vi.fn(async (): Promise<AvailableUpdate | null> => null),
    installUpdate: vi.fn(async () => {}),
  };
}

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
// The footer's button; the error line's "×" carries the same name.
const closeButton = () => screen.getByText('Schließen') as HTMLButtonElement;
const commandError = (message: string) => ({ code: 'update', message });

describe('UpdateDialog', () => {
  it('without any address opens for editing with nothing to check', async () => {
    render(<UpdateDialog api={fakeApi(NONE)} canLeave={async () => true} onClose={() => {}} />);
    await screen.findByText('2.0.3');
    const field = screen.getByLabelText('Update-Adresse (latest.json)') as HTMLInputElement;
    expect(field.value).toBe('');
    expect(field.placeholder).toBe('\\\\SERVER\\Freigabe\\Skarvell');
    expect(button('Übernehmen').disabled).toBe(true);
    expect(button('Nach Updates suchen').disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Standardadresse wiederherstellen' })).toBeNull();
  });

  it('shows the built-in address, takes over a custom one and restores the default', async () => {
    const api = fakeApi();
    render(<UpdateDialog api={api} canLeave={async () => true} onClose={() => {}} />);
    await screen.findByText('Update-Adresse (Standard): http://192.168.1.9/updates/latest.json');
    fireEvent.click(button('Ändern'));
    fireEvent.change(screen.getByLabelText('Update-Adresse (latest.json)'), {
      target: { value: ' \\\\NAS\\Updates ' },
    });
    fireEvent.click(button('Übernehmen'));
    await screen.findByText('Update-Adresse: \\\\NAS\\Updates');
    expect(api.setUpdateUrl).toHaveBeenCalledWith(' \\\\NAS\\Updates ');
    fireEvent.click(button('Ändern'));
    fireEvent.click(button('Standardadresse wiederherstellen'));
    await screen.findByText('Update-Adresse (Standard): http://192.168.1.9/updates/latest.json');
    expect(api.setUpdateUrl).toHaveBeenLastCalledWith(null);
  });

  it('a refused address shows the refusal and keeps the text as typed', async () => {
    const api = fakeApi();
    api.setUpdateUrl.mockRejectedValueOnce(commandError(REFUSAL));
    render(<UpdateDialog api={api} canLeave={async () => true} onClose={() => {}} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Ändern' }));
    const field = screen.getByLabelText('Update-Adresse (latest.json)') as HTMLInputElement;
    fireEvent.change(field, { target: { value: 'http://updates.example.org/latest.json' } });
    fireEvent.click(button('Übernehmen'));
    expect((await screen.findByRole('alert')).textContent).toContain(REFUSAL);
    expect(field.value).toBe('http://updates.example.org/latest.json');
  });

  it('checks: nothing new, again, then an update with date and notes', async () => {
    const api = fakeApi();
    render(<UpdateDialog api={api} canLeave={async () => true} onClose={() => {}} />);
    await screen.findByText('2.0.3');
    fireEvent.click(button('Nach Updates suchen'));
    await screen.findByText('Skarvell ist auf dem neuesten Stand.');
    api.checkUpdate.mockResolvedValueOnce(FOUND);
    fireEvent.click(button('Nach Updates suchen'));
    await screen.findByText('Version 2.1.0 ist verfügbar (vom 5.3.2026).');
    expect(screen.getByText(/Schneller/).textContent).toBe('Schneller\nSchöner');
    screen.getByText('Beim Installieren wird Skarvell beendet und danach neu gestartet. Vorher speichern!');
    expect(api.checkUpdate).toHaveBeenCalledTimes(2);
  });

  it('an update without notes and date, and a failed check that returns to idle', async () => {
    const api = fakeApi();
    api.checkUpdate.mockRejectedValueOnce(commandError('Der Update-Server ist nicht erreichbar'));
    render(<UpdateDialog api={api} canLeave={async () => true} onClose={() => {}} />);
    await screen.findByText('2.0.3');
    fireEvent.click(button('Nach Updates suchen'));
    expect((await screen.findByRole('alert')).textContent).toContain(
      'Der Update-Server ist nicht erreichbar',
    );
    await waitFor(() => expect(button('Nach Updates suchen').disabled).toBe(false));
    api.checkUpdate.mockResolvedValueOnce({ ...FOUND, notes: null, date: null });
    fireEvent.click(button('Nach Updates suchen'));
    await screen.findByText('Version 2.1.0 ist verfügbar.');
    expect(screen.queryByText(/Schneller/)).toBeNull();
  });

  it('installs only after the save question allows it; a failure comes back to idle', async () => {
    const api = fakeApi();
    api.checkUpdate.mockResolvedValue(FOUND);
    let allow = false;
    const canLeave = vi.fn(async () => allow);
    render(<UpdateDialog api={api} canLeave={canLeave} onClose={() => {}} />);
    await screen.findByText('2.0.3');
    fireEvent.click(button('Nach Updates suchen'));
    fireEvent.click(await screen.findByRole('button', { name: 'Jetzt installieren' }));
    await waitFor(() => expect(canLeave).toHaveBeenCalledTimes(1));
    expect(api.installUpdate).not.toHaveBeenCalled();
    screen.getByText('Version 2.1.0 ist verfügbar (vom 5.3.2026).');

    allow = true;
    let fail: (e: unknown) => void = () => {};
    api.installUpdate.mockImplementationOnce(() => new Promise<void>((_, reject) => (fail = reject)));
    fireEvent.click(button('Jetzt installieren'));
    await screen.findByText('Update wird geladen und geprüft …');
    expect(closeButton().disabled).toBe(true);
    expect(button('Nach Updates suchen').disabled).toBe(true);
    await act(async () => fail(commandError('Installation fehlgeschlagen: Signatur ungültig')));
    expect((await screen.findByRole('alert')).textContent).toContain(
      'Installation fehlgeschlagen: Signatur ungültig',
    );
    expect(button('Nach Updates suchen').disabled).toBe(false);
    expect(closeButton().disabled).toBe(false);
  });

  it('ignores a configuration that answers after closing', async () => {
    let answer: (c: UpdateConfig) => void = () => {};
    const api = fakeApi();
    api.updateConfig.mockImplementationOnce(() => new Promise<UpdateConfig>((resolve) => (answer = resolve)));
    const { unmount } = render(<UpdateDialog api={api} canLeave={async () => true} onClose={() => {}} />);
    unmount();
    const errors = vi.spyOn(console, 'error');
    await act(async () => answer(BUILT_IN));
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });
});

describe('UpdatePrompt', () => {
  it('offers the found version with its notes, and "Später" only closes', () => {
    const api = fakeApi();
    const onLater = vi.fn();
    render(<UpdatePrompt update={FOUND} api={api} canLeave={async () => true} onLater={onLater} />);
    screen.getByRole('dialog', { name: 'Update verfügbar' });
    expect(screen.getByText(/ist da/).textContent).toBe(
      'Skarvell 2.1.0 ist da (vom 5.3.2026). Installiert ist 2.0.3.',
    );
    screen.getByText('Neu:');
    fireEvent.click(button('Später'));
    expect(onLater).toHaveBeenCalled();
    expect(api.installUpdate).not.toHaveBeenCalled();
  });

  it('installs after the save question and shows a failure in its error line', async () => {
    const api = fakeApi();
    api.installUpdate.mockRejectedValueOnce(commandError('Es ist kein neueres Update verfügbar.'));
    const canLeave = vi.fn(async () => true);
    render(
      <UpdatePrompt
        update={{ ...FOUND, notes: null, date: null }}
        api={api}
        canLeave={canLeave}
        onLater={() => {}}
      />,
    );
    expect(screen.getByText(/ist da/).textContent).toBe('Skarvell 2.1.0 ist da. Installiert ist 2.0.3.');
    expect(screen.queryByText('Neu:')).toBeNull();
    fireEvent.click(button('Jetzt installieren'));
    expect((await screen.findByRole('alert')).textContent).toContain('Es ist kein neueres Update verfügbar.');
    expect(canLeave).toHaveBeenCalled();
    expect(button('Jetzt installieren').disabled).toBe(false);
  });
});

describe('germanShortDate', () => {
  it('writes day.month.year without leading zeros, null for no or a broken date', () => {
    expect(germanShortDate('2026-03-05T10:00:00Z')).toBe('5.3.2026');
    expect(germanShortDate('2026-12-24T12:00:00+01:00')).toBe('24.12.2026');
    expect(germanShortDate(null)).toBeNull();
    expect(germanShortDate('gestern')).toBeNull();
  });
});
