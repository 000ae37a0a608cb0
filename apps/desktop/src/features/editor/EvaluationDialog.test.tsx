import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import type { Entity } from '@/app/types';
import { page } from '@/test/fixtures';
import { open, st } from '@/test/storeFixtures';
import { EvaluationDialog } from './EvaluationDialog';

const wall = (id: string): Entity => ({
  type: 'wall',
  id,
  points: [
    { x: 0, y: 0 },
    { x: 5000, y: 0 },
  ],
  thickness: 240,
});

function setup(
  exportTable = vi.fn(async (path: string, ..._rest: unknown[]) => path),
  saved: string | null = '/out/Liste',
) {
  open([page('p1', [wall('w1')]), { ...page('p2', [wall('w2'), wall('w3')]), name: 'OG' }]);
  const notify = vi.fn();
  const onClose = vi.fn();
  const pickSave = vi.fn(async () => saved);
  render(
    <EvaluationDialog
      api={{ exportTable } as unknown as Commands}
      dialogs={{ pickOpen: vi.fn(), pickSave } as unknown as Dialogs}
      notify={notify}
      onClose={onClose}
    />,
  );
  return { exportTable, notify, onClose, pickSave };
}

describe('EvaluationDialog', () => {
  it('counts the active page or all pages and follows the page', () => {
    setup();
    expect(screen.getByText('Wand 24 cm').closest('tr')!.textContent).toContain('5,00');
    fireEvent.change(screen.getByLabelText('Umfang'), { target: { value: 'all' } });
    expect(screen.getByText('Wand 24 cm').closest('tr')!.textContent).toBe('WändeWand 24 cm315,00');
    fireEvent.change(screen.getByLabelText('Umfang'), { target: { value: 'page' } });
    act(() => st().apply((d) => void (d.pages[0].layers[0].entities = [])));
    expect(screen.getByText('Keine auswertbaren Objekte auf dieser Seite.')).toBeTruthy();
    expect((screen.getByText('Als Excel…') as HTMLButtonElement).disabled).toBe(true);
  });

  it('exports with the extension added and the page title, and reports the path', async () => {
    const { exportTable, notify, pickSave } = setup();
    fireEvent.click(screen.getByText('Als Excel…'));
    await waitFor(() => expect(notify).toHaveBeenCalled());
    expect(pickSave).toHaveBeenCalledWith('EG - Stückliste.xlsx', 'xlsx');
    expect(exportTable.mock.calls[0][0]).toBe('/out/Liste.xlsx');
    expect(exportTable.mock.calls[0][1]).toMatchObject({
      title: 'Seite p1 – Stückliste',
      rows: [['Wände', 'Wand 24 cm', 1, 5, '']],
    });
    expect(notify).toHaveBeenCalledWith('Stückliste exportiert: /out/Liste.xlsx');
  });

  it('keeps a path that already ends in the extension and shows a refusal as an error', async () => {
    const refuse = vi.fn(async (..._args: unknown[]) =>
      Promise.reject({ code: 'export', message: 'Ungültige Eingabe: Excel: kaputt' }),
    );
    const { notify } = setup(refuse, '/out/Liste.CSV');
    fireEvent.click(screen.getByText('Als CSV…'));
    await waitFor(() => expect(notify).toHaveBeenCalled());
    expect(refuse.mock.calls[0][0]).toBe('/out/Liste.CSV');
    expect(notify).toHaveBeenCalledWith('Export fehlgeschlagen: Ungültige Eingabe: Excel: kaputt', 'error');
  });

  it('ends quietly when the save dialog is cancelled and closes on Escape', async () => {
    const { exportTable, notify, onClose, pickSave } = setup(undefined, null);
    fireEvent.click(screen.getByText('Als CSV…'));
    await waitFor(() => expect(pickSave).toHaveBeenCalled());
    expect(exportTable).not.toHaveBeenCalled();
    expect(notify).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
  });
});
