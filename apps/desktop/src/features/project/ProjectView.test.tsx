import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import type { PlanDocument, Project } from '@/app/types';
import { page, planDoc } from '@/test/fixtures';
import { ProjectView } from './ProjectView';

function docWith(object: string): PlanDocument {
  const p = page('p1');
  const fields = [{ key: 'object', label: 'Objekt', value: object, rect: p.titleBlock.rect, fontSize: 3 }];
  return planDoc('EG', [{ ...p, titleBlock: { ...p.titleBlock, fields } }]);
}

function setup(project: Partial<Project> = {}, plans: Record<string, PlanDocument | Error> = {}) {
  const api = {
    readPlan: vi.fn(async (path: string) => {
      const d = plans[path];
      if (!d || d instanceof Error) throw { code: 'io', message: d ? d.message : 'nicht gefunden' };
      return d;
    }),
    savePlan: vi.fn(async (path: string, document: PlanDocument) => ({ path, document })),
    printPages: vi.fn(async () => '/tmp/x.pdf'),
    exportPdf: vi.fn(async (path: string, _pages: unknown, _title: string) => path),
  };
  const dialogs = {
    pickOpen: vi.fn(async () => null),
    pickSave: vi.fn(async () => null),
  } as unknown as Dialogs & {
    pickOpen: ReturnType<typeof vi.fn>;
    pickSave: ReturnType<typeof vi.fn>;
  };
  const onChange = vi.fn();
  const onAction = vi.fn();
  const full: Project = { schemaVersion: 1, name: 'Schule', fields: {}, plans: [], ...project };
  render(
    <ProjectView
      project={full}
      path="/bau/Schule.skproj"
      api={api as unknown as Commands}
      dialogs={dialogs}
      onChange={onChange}
      onOpenPlan={vi.fn()}
      onNewPlan={vi.fn()}
      onClose={vi.fn()}
      onAction={onAction}
    />,
  );
  return { api, dialogs, onChange, onAction, full };
}

const button = (name: string) => screen.getByRole('button', { name });
const status = async () => (await screen.findByRole('status')).textContent;

describe('ProjectView', () => {
  it('shows the empty hint and disables the project-wide actions', () => {
    setup();
    screen.getByText(/^Noch keine Pläne\./);
    screen.getByRole('heading', { name: 'Pläne (0)' });
    expect(button('Projekt drucken')).toHaveProperty('disabled', true);
    expect(button('In alle Pläne übernehmen')).toHaveProperty('disabled', true);
  });

  it('reports a plan already in the project', async () => {
    const { dialogs, onChange } = setup({ plans: [{ path: 'c:/Pläne/EG.skplan' }] });
    dialogs.pickOpen.mockResolvedValue('C:\\Pläne\\EG.skplan');
    fireEvent.click(button('Vorhandenen Plan hinzufügen …'));
    expect(await status()).toBe('„EG.skplan“ ist schon im Projekt.');
    expect(onChange).not.toHaveBeenCalled();
  });

  it('edits labels, moves and removes entries directly', () => {
    const { onChange, full } = setup({
      plans: [{ path: '/a/EG.skplan', label: 'Erdgeschoss' }, { path: '/a/OG.skplan' }],
    });
    fireEvent.change(screen.getByLabelText('Bezeichnung Plan 1'), { target: { value: '' } });
    expect(onChange).toHaveBeenLastCalledWith({
      ...full,
      plans: [{ path: '/a/EG.skplan', label: null }, { path: '/a/OG.skplan' }],
    });
    expect(button('Erdgeschoss nach oben')).toHaveProperty('disabled', true);
    fireEvent.click(button('OG nach oben'));
    expect(onChange.mock.lastCall![0].plans.map((p: { path: string }) => p.path)).toEqual([
      '/a/OG.skplan',
      '/a/EG.skplan',
    ]);
    fireEvent.click(button('OG aus dem Projekt entfernen'));
    expect(onChange.mock.lastCall![0].plans).toEqual([{ path: '/a/EG.skplan', label: 'Erdgeschoss' }]);
    fireEvent.change(screen.getByLabelText('Adresse'), { target: { value: 'Hauptstr. 1' } });
    expect(onChange.mock.lastCall![0].fields).toEqual({ address: 'Hauptstr. 1' });
  });

  it('marks a plan whose file is gone, with "Öffnen" disabled, until the file is back', async () => {
    const plans: Record<string, PlanDocument | Error> = { '/a/EG.skplan': docWith('') };
    setup({ plans: [{ path: '/a/EG.skplan' }, { path: '/a/OG.skplan' }] }, plans);
    const row = (name: string) => screen.getByRole('button', { name: `${name} nach unten` }).closest('li')!;
    // Generous: a loaded test machine renders slowly, and nothing here waits on real time.
    const settled = { timeout: 5000 };
    await waitFor(
      () => expect(row('OG').textContent).toContain('Datei fehlt oder ist nicht lesbar'),
      settled,
    );
    expect(row('OG').textContent).toContain('nicht gefunden');
    const openOg = row('OG').querySelector('button')!;
    expect(openOg.textContent).toBe('Öffnen');
    expect(openOg.disabled).toBe(true);
    expect(openOg.title).toBe('„OG.skplan“ kann nicht geöffnet werden: nicht gefunden');
    expect(row('EG').textContent).not.toContain('nicht lesbar');
    expect(row('EG').querySelector('button')!.disabled).toBe(false);
    // Moved back while the program was in the background: checked again when it returns.
    plans['/a/OG.skplan'] = docWith('');
    act(() => void window.dispatchEvent(new Event('focus')));
    await waitFor(() => expect(row('OG').querySelector('button')!.disabled).toBe(false), settled);
    expect(row('OG').textContent).not.toContain('nicht lesbar');
  });

  it("an action clears the shell's earlier notice or error", async () => {
    const { onAction } = setup({ plans: [{ path: 'x' }] });
    expect(onAction).not.toHaveBeenCalled();
    fireEvent.click(button('Projekt drucken'));
    await status();
    expect(onAction).toHaveBeenCalledTimes(1);
  });

  it('carries project data into the plans that need it and names the unreadable ones', async () => {
    const { api } = setup(
      {
        fields: { object: 'Rathaus' },
        plans: [{ path: 'a' }, { path: 'bad', label: 'Keller' }, { path: 'same' }],
      },
      { a: docWith(''), bad: new Error('kaputt'), same: docWith('Rathaus') },
    );
    fireEvent.click(button('In alle Pläne übernehmen'));
    expect(await status()).toBe(
      '1 Schriftfeld-Angaben in 1 Plan aktualisiert. Nicht lesbar: Keller (kaputt).',
    );
    expect(api.savePlan).toHaveBeenCalledTimes(1);
    expect(api.savePlan.mock.calls[0][0]).toBe('a');
    expect(api.savePlan.mock.calls[0][1].pages[0].titleBlock.fields[0].value).toBe('Rathaus');
  });

  it('prints all pages, or says there are none', async () => {
    const { api } = setup({ plans: [{ path: 'x' }, { path: 'y' }] });
    fireEvent.click(button('Projekt drucken'));
    expect(await status()).toBe(
      'Keine Seiten zum Drucken. Nicht lesbar: x (nicht gefunden); y (nicht gefunden).',
    );
    expect(api.printPages).not.toHaveBeenCalled();
  });

  it('exports as PDF, silent when the dialog is cancelled, and shows a failure', async () => {
    const { api, dialogs } = setup({ name: '', plans: [{ path: 'a' }] }, { a: docWith('') });
    fireEvent.click(button('Projekt als PDF …'));
    await waitFor(() => expect(dialogs.pickSave).toHaveBeenCalledWith('Projekt.pdf', 'pdf'));
    await waitFor(() => expect(button('Projekt als PDF …')).toHaveProperty('disabled', false));
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    dialogs.pickSave.mockResolvedValue('/out/P.pdf');
    fireEvent.click(button('Projekt als PDF …'));
    expect(await status()).toBe('1 Seiten exportiert: /out/P.pdf.');
    expect(api.exportPdf.mock.calls[0][2]).toBe('Projekt');
    api.exportPdf.mockRejectedValueOnce({ code: 'export', message: 'Platte voll' });
    fireEvent.click(button('Projekt als PDF …'));
    expect((await screen.findByRole('alert')).textContent).toContain(
      'PDF-Export fehlgeschlagen: Platte voll',
    );
  });
});
