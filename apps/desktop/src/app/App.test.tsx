import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { draft, planDoc } from '@/test/fixtures';
import { fakeCommands, fakeDialogs, type FakeCommands } from '@/test/fakeHost';
import { App } from './App';
import { startPlanEarly } from './startPlan';
import { useFileAccess } from './fileAccess';
import { initialDocumentState, useDocumentStore } from './store/documentStore';
import type { LockOwner, PlanDocument } from './types';
import { windowTitle } from './windowTitle';

const st = () => useDocumentStore.getState();
const anna: LockOwner = { user: 'anna', computer: 'PC-17', since: '', sameComputer: false };
const PATH = '/plans/EG.skplan';

let api: FakeCommands;
let dialogs: ReturnType<typeof fakeDialogs>;

beforeEach(() => {
  useDocumentStore.setState(initialDocumentState());
  useFileAccess.setState({ readOnly: false, holder: null });
  api = fakeCommands({ recentFiles: [PATH], openPlan: planDoc('EG') });
  dialogs = fakeDialogs();
});

afterEach(() => {
  delete window.__SKARVELL__;
});

const start = () => render(<App api={api} dialogs={dialogs} />);
const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));

async function openRecent() {
  start();
  fireEvent.click(await screen.findByText('EG.skplan'));
}

function edit() {
  act(() => {
    st().apply((d) => {
      d.meta.title = 'Geändert';
    });
  });
}

/** Walks the wizard's steps with the values it was given and creates the plan. */
async function createInWizard() {
  for (let step = 2; step <= 5; step += 1) {
    fireEvent.click(await screen.findByRole('button', { name: 'Weiter' }));
    await screen.findByRole('button', { name: new RegExp(`^${step}\\. `), current: 'step' });
  }
  fireEvent.click(await screen.findByRole('button', { name: 'Plan erstellen' }));
}

describe('start sequence', () => {
  it('shows the start page with the recent files the host returns, and checks no update without a location', async () => {
    start();
    await screen.findByText('EG.skplan');
    screen.getByText(PATH);
    expect(api.listTemplates).toHaveBeenCalled();
    expect(api.takeStartupAction).toHaveBeenCalledTimes(1);
    expect(api.checkUpdate).not.toHaveBeenCalled();
  });

  it.each([PATH, ''])(
    'a start action "open" of a missing file %j ends on the start page with the error line',
    async (path) => {
      api.takeStartupAction.mockResolvedValue({ kind: 'open', path });
      api.openPlan.mockRejectedValue({
        code: 'io',
        message: 'Datei konnte nicht gelesen werden: nicht gefunden',
      });
      start();
      const alert = await screen.findByRole('alert');
      expect(alert.textContent).toContain(
        `„${path}“ konnte nicht geöffnet werden: Datei konnte nicht gelesen werden: nicht gefunden`,
      );
      screen.getByRole('heading', { name: 'Skarvell' });
    },
  );

  it('a failing start step shows its message on the start page', async () => {
    api.listTemplates.mockRejectedValue('Command list_templates not found');
    start();
    expect((await screen.findByRole('alert')).textContent).toContain('Command list_templates not found');
  });

  it('an update found at start is offered on the start page', async () => {
    api.updateConfig.mockResolvedValue({
      currentVersion: '0.11.0',
      url: 'https://updates.invalid/latest.json',
    });
    api.checkUpdate.mockResolvedValue({
      version: '0.12.0',
      currentVersion: '0.11.0',
      notes: null,
      date: null,
    });
    start();
    await screen.findByText('Skarvell 0.12.0 ist verfügbar.');
  });
});

describe('opening a plan', () => {
  it('without another holder opens it, takes the lock and shows the editor', async () => {
    await openRecent();
    await screen.findByTestId('plan-title');
    expect(api.lockHolder).toHaveBeenCalledWith(PATH);
    expect(api.lockPlan).toHaveBeenCalledWith(PATH);
    expect(st().path).toBe(PATH);
    expect(st().dirty).toBe(false);
    expect(useFileAccess.getState()).toMatchObject({ readOnly: false, holder: null });
  });

  describe('with its pictures still on their way', () => {
    let give: (b: ArrayBuffer) => void;
    let fail: (e: unknown) => void;
    beforeEach(() => {
      const document = { ...planDoc('EG'), assets: { img: { mime: 'image/png', data: '' } } };
      api.openPlanApart.mockResolvedValue({ document, pictures: 'k' });
      api.planPictureReduced.mockResolvedValue(new ArrayBuffer(0));
      api.planPicture.mockReturnValue(
        new Promise<ArrayBuffer>((ok, no) => {
          give = ok;
          fail = no;
        }),
      );
    });

    it('shows the drawing, holds every key until they are in, then puts them in unchanged', async () => {
      await openRecent();
      await screen.findByTestId('plan-title');
      screen.getByText('Bilder werden geladen …');
      fireEvent.keyDown(document.body, { key: 's', ctrlKey: true });
      fireEvent.keyDown(document.body, { key: 'z', ctrlKey: true });
      await act(async () => give(Uint8Array.of(1, 2, 3).buffer));
      await waitFor(() => expect(screen.queryByText('Bilder werden geladen …')).toBeNull());
      expect(api.savePlan).not.toHaveBeenCalled();
      expect(st()).toMatchObject({ picturesPending: false, dirty: false, past: [] });
      expect(st().doc!.assets).toEqual({ img: { mime: 'image/png', data: 'AQID' } });
    });

    it('closes the plan again when they do not come, with the reason', async () => {
      await openRecent();
      await screen.findByTestId('plan-title');
      await act(async () =>
        fail({ code: 'io', message: 'Das Bild „img“ des geöffneten Plans liegt nicht mehr bereit.' }),
      );
      expect((await screen.findByRole('alert')).textContent).toContain(
        `„${PATH}“ konnte nicht geöffnet werden: Das Bild „img“ des geöffneten Plans liegt nicht mehr bereit.`,
      );
      expect(st().doc).toBeNull();
      expect(api.unlockPlan).toHaveBeenCalled();
      screen.getByRole('heading', { name: 'Skarvell' });
    });
  });

  it('held by somebody else and opened read-only: notice, and save asks for a new file', async () => {
    api.lockHolder.mockResolvedValue(anna);
    await openRecent();
    await screen.findByRole('alertdialog', { name: 'Plan wird gerade bearbeitet' });
    click('Schreibgeschützt öffnen');
    await screen.findByText(
      'Schreibgeschützt geöffnet: „EG.skplan“ wird von anna am Rechner PC-17 bearbeitet. Eigene Änderungen mit „Speichern unter“ als neue Datei sichern.',
    );
    expect(api.unlockPlan).toHaveBeenCalled();
    expect(api.lockPlan).not.toHaveBeenCalled();
    click('Speichern');
    await waitFor(() => expect(dialogs.pickSave).toHaveBeenCalledWith('EG.skplan', 'plan'));
    expect(api.savePlan).not.toHaveBeenCalled();
  });

  it('"Trotzdem bearbeiten" warns, and a later save meets the lock and asks', async () => {
    api.lockHolder.mockResolvedValue(anna);
    api.savePlan.mockRejectedValueOnce({
      code: 'locked',
      message: 'Der Plan wird gerade von anna bearbeitet.',
    });
    await openRecent();
    fireEvent.click(await screen.findByRole('button', { name: 'Trotzdem bearbeiten' }));
    await screen.findByText(/^Achtung: „EG.skplan“ ist auch bei anna am Rechner PC-17 geöffnet\./);
    click('Speichern');
    const dialog = await screen.findByRole('alertdialog', { name: 'Speichern – Konflikt' });
    within(dialog).getByText('Der Plan wird gerade von anna bearbeitet.');
  });

  it('somebody quicker between the holder query and the lock makes it read-only', async () => {
    api.lockPlan.mockResolvedValue(anna);
    await openRecent();
    await screen.findByText(/^Schreibgeschützt geöffnet/);
    expect(useFileAccess.getState()).toEqual(expect.objectContaining({ readOnly: true, holder: anna }));
  });

  it.each([
    ['nobody holds the plan', null, 0],
    ['somebody took the plan since', anna, 1],
  ])(
    'a start plan opened before the mount is taken as the open when %s, with the same checks and lock',
    async (_name, holderNow, ownOpens) => {
      api.takeStartupAction.mockResolvedValue({ kind: 'open', path: PATH });
      const early = startPlanEarly(api);
      await early.ready;
      expect(api.openPlan).toHaveBeenCalledTimes(1);
      api.lockHolder.mockResolvedValue(holderNow);
      render(<App api={api} dialogs={dialogs} start={early} />);
      if (holderNow) fireEvent.click(await screen.findByRole('button', { name: 'Trotzdem bearbeiten' }));
      await screen.findByTestId('plan-title');
      expect(api.openPlan).toHaveBeenCalledTimes(1 + ownOpens);
      expect(api.takeStartupAction).toHaveBeenCalledTimes(1);
      expect(api.lockHolder).toHaveBeenCalledTimes(2);
      expect(st().path).toBe(PATH);
      // The early open is given up when it was not the one the user chose.
      const earlySignal = (api.openPlan.mock.calls[0] as [string, { signal?: AbortSignal }])[1].signal;
      expect(earlySignal?.aborted).toBe(holderNow !== null);
      if (!holderNow) expect(api.lockPlan).toHaveBeenCalledWith(PATH);
    },
  );

  it('cancelling the lock question of the start action ends on the start page', async () => {
    api.takeStartupAction.mockResolvedValue({ kind: 'open', path: PATH });
    api.lockHolder.mockResolvedValue(anna);
    start();
    fireEvent.click(await screen.findByRole('button', { name: 'Abbrechen' }));
    await screen.findByRole('heading', { name: 'Skarvell' });
    expect(api.openPlan).not.toHaveBeenCalled();
  });

  it('shows how much of a large plan has arrived, and "Abbrechen" goes back without an error or a lock', async () => {
    api.openPlan.mockImplementation(
      (_path: string, options?: { signal?: AbortSignal; onProgress?: (r: number, t: number) => void }) =>
        new Promise((_resolve, reject) => {
          options?.onProgress?.(3 * 1024 * 1024, 12 * 1024 * 1024);
          options?.signal?.addEventListener('abort', () =>
            reject(new DOMException('Abgebrochen', 'AbortError')),
          );
        }),
    );
    await openRecent();
    await screen.findByText('Lädt… 25 %');
    screen.getByText('3,0 von 12,0 MB');
    click('Abbrechen');
    await screen.findByRole('heading', { name: 'Skarvell' });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(api.lockPlan).not.toHaveBeenCalled();
    expect(st().doc).toBeNull();
  });
});

describe('saving', () => {
  it('marks the plan saved with what the host answers, then takes the lock', async () => {
    const stamped = planDoc('EG');
    api.savePlan.mockResolvedValue({ path: '/plans/Neu.skplan', document: stamped });
    await openRecent();
    await screen.findByTestId('plan-title');
    edit();
    const sent = st().doc;
    click('Speichern');
    await waitFor(() => expect(st().dirty).toBe(false));
    expect(api.savePlan).toHaveBeenCalledWith(PATH, sent);
    expect(st().doc).toEqual(stamped);
    expect(st().path).toBe('/plans/Neu.skplan');
    expect(api.lockPlan).toHaveBeenLastCalledWith('/plans/Neu.skplan');
  });

  it.each([
    ['overwrite', 'Trotzdem überschreiben'],
    ['save as', 'Speichern unter …'],
  ])('a changed file asks; %s', async (choice, label) => {
    api.savePlan.mockRejectedValueOnce({ code: 'changed', message: 'Die Datei wurde inzwischen geändert.' });
    api.savePlan.mockResolvedValue({ path: PATH, document: planDoc('EG') });
    dialogs.pickSave.mockResolvedValue('/plans/Kopie.skplan');
    await openRecent();
    await screen.findByTestId('plan-title');
    edit();
    const sent = st().doc;
    click('Speichern');
    fireEvent.click(await screen.findByRole('button', { name: label }));
    await waitFor(() => expect(st().dirty).toBe(false));
    if (choice === 'overwrite') expect(api.savePlan).toHaveBeenLastCalledWith(PATH, sent, true);
    else expect(api.savePlan).toHaveBeenLastCalledWith('/plans/Kopie.skplan', sent);
  });

  it('another failure is reported as a failed save', async () => {
    api.savePlan.mockRejectedValue({ code: 'io', message: 'Datenträger voll' });
    await openRecent();
    await screen.findByTestId('plan-title');
    click('Speichern');
    expect((await screen.findByRole('alert')).textContent).toContain(
      'Speichern fehlgeschlagen: Datenträger voll',
    );
  });

  it('keeps edits made while the save was under way', async () => {
    let answer!: () => void;
    api.savePlan.mockImplementation(
      () => new Promise((r) => (answer = () => r({ path: PATH, document: planDoc('EG') }))),
    );
    await openRecent();
    await screen.findByTestId('plan-title');
    edit();
    click('Speichern');
    await waitFor(() => expect(api.savePlan).toHaveBeenCalled());
    act(() => {
      st().apply((d) => {
        d.meta.title = 'Noch neuer';
      });
    });
    await act(async () => answer());
    expect(st().doc?.meta.title).toBe('Noch neuer');
    expect(st().dirty).toBe(true);
  });
});

describe('one save at a time', () => {
  /** savePlan answers only when the test says so; each call waits in `pending`. */
  function heldSaves() {
    const pending: { doc: PlanDocument; answer: () => void }[] = [];
    api.savePlan.mockImplementation(
      (path: string, doc: PlanDocument) =>
        new Promise((r) => pending.push({ doc, answer: () => r({ path, document: doc }) })),
    );
    return pending;
  }
  const retitle = (title: string) =>
    act(() => {
      st().apply((d) => {
        d.meta.title = title;
      });
    });

  it('a second save waits for the first, and the plan is saved for what was written last', async () => {
    const pending = heldSaves();
    await openRecent();
    await screen.findByTestId('plan-title');
    retitle('Erste');
    click('Speichern');
    await waitFor(() => expect(api.savePlan).toHaveBeenCalledTimes(1));
    retitle('Zweite');
    click('Speichern');
    await act(async () => {});
    expect(api.savePlan).toHaveBeenCalledTimes(1);

    await act(async () => pending[0].answer());
    // The first answer is older than the plan: it stays changed until the second save is written.
    await waitFor(() => expect(api.savePlan).toHaveBeenCalledTimes(2));
    expect(st().dirty).toBe(true);
    expect(pending[1].doc.meta.title).toBe('Zweite');
    expect(api.lockPlan).toHaveBeenCalledTimes(2); // opening, first save

    await act(async () => pending[1].answer());
    await waitFor(() => expect(st().dirty).toBe(false));
    expect(st().doc?.meta.title).toBe('Zweite');
  });

  it('a save asked for again while the plan is written, without changes, writes nothing more', async () => {
    const pending = heldSaves();
    await openRecent();
    await screen.findByTestId('plan-title');
    retitle('Erste');
    click('Speichern');
    await waitFor(() => expect(api.savePlan).toHaveBeenCalledTimes(1));
    click('Speichern');
    await act(async () => pending[0].answer());
    await waitFor(() => expect(st().dirty).toBe(false));
    await act(async () => {});
    expect(api.savePlan).toHaveBeenCalledTimes(1);
  });

  it('a failed save does not stop the next one', async () => {
    api.savePlan.mockRejectedValueOnce({ code: 'io', message: 'Datenträger voll' });
    api.savePlan.mockResolvedValue({ path: PATH, document: planDoc('EG') });
    await openRecent();
    await screen.findByTestId('plan-title');
    retitle('Erste');
    click('Speichern');
    click('Speichern');
    await waitFor(() => expect(st().dirty).toBe(false));
    expect(api.savePlan).toHaveBeenCalledTimes(2);
    screen.getByText('Speichern fehlgeschlagen: Datenträger voll');
  });
});

describe('file servers', () => {
  const readOnly =
    '„EG.skplan“ liegt in einem schreibgeschützten Ordner: Der Plan kann nur schreibgeschützt geöffnet werden. Eigene Änderungen mit „Speichern unter“ als neue Datei sichern.';

  it('a plan in a folder without the right to write opens read-only and says why', async () => {
    api.lockPlan.mockRejectedValue({ code: 'readonly', message: readOnly });
    await openRecent();
    await screen.findByText(readOnly);
    expect(useFileAccess.getState()).toEqual(expect.objectContaining({ readOnly: true, holder: null }));
    click('Speichern');
    await waitFor(() => expect(dialogs.pickSave).toHaveBeenCalledWith('EG.skplan', 'plan'));
    expect(api.savePlan).not.toHaveBeenCalled();
  });

  it('another failure of the lock still counts as no holder', async () => {
    api.lockPlan.mockRejectedValue({ code: 'io', message: 'irgendwas' });
    await openRecent();
    await screen.findByTestId('plan-title');
    expect(useFileAccess.getState()).toEqual(expect.objectContaining({ readOnly: false, holder: null }));
  });

  it('what the host says about a save is shown', async () => {
    const notice =
      '„EG.skplan“ hatte einen weiteren Namen (harte Verknüpfung): Der neue Stand steht nur unter diesem Namen, die anderen zeigen weiter den alten.';
    api.savePlan.mockResolvedValue({ path: PATH, document: planDoc('EG'), notice });
    await openRecent();
    await screen.findByTestId('plan-title');
    edit();
    click('Speichern');
    await screen.findByText(notice);
  });
});

describe('leaving a changed plan', () => {
  it('"Abbrechen" keeps the plan; "Nicht speichern" goes home', async () => {
    await openRecent();
    await screen.findByTestId('plan-title');
    edit();
    click('Startseite');
    fireEvent.click(await screen.findByRole('button', { name: 'Abbrechen' }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(st().doc).not.toBeNull();
    click('Startseite');
    const dialog = await screen.findByRole('alertdialog', { name: 'Änderungen speichern?' });
    within(dialog).getByText('„EG.skplan“ hat ungespeicherte Änderungen. Ohne Speichern gehen sie verloren.');
    click('Nicht speichern');
    await screen.findByRole('heading', { name: 'Skarvell' });
    expect(st().doc).toBeNull();
  });

  it('"Nicht speichern" before the wizard, then cancel: the same changed plan again', async () => {
    api.defaultDraft.mockResolvedValue(draft());
    await openRecent();
    await screen.findByTestId('plan-title');
    edit();
    const changed = st().doc;
    click('Neu');
    fireEvent.click(await screen.findByRole('button', { name: 'Nicht speichern' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Abbrechen' }));
    await screen.findByTestId('plan-title');
    expect(st().doc).toBe(changed);
    expect(st().dirty).toBe(true);
  });
});

describe('closing the window', () => {
  function host() {
    const handlers = new Map<string, (p: unknown) => void>();
    const invoke = vi.fn((_cmd: string) => Promise.resolve(null));
    window.__SKARVELL__ = {
      invoke,
      listen: (event, handler) => {
        handlers.set(event, handler);
        return () => handlers.delete(event);
      },
      __emit: (event, payload) => handlers.get(event)?.(payload),
    };
    const requestClose = () => act(() => window.__SKARVELL__!.__emit('shell:close-requested', null));
    const destroyed = () => invoke.mock.calls.filter(([c]) => c === 'shell:window.destroy').length;
    return { invoke, requestClose, destroyed };
  }

  it('with unsaved changes asks; "Abbrechen" keeps the window and a second request is swallowed', async () => {
    const h = host();
    await openRecent();
    await screen.findByTestId('plan-title');
    expect(h.invoke).toHaveBeenCalledWith('shell:window.listen_close', {});
    await waitFor(() =>
      expect(h.invoke).toHaveBeenCalledWith('shell:window.set_title', { title: 'EG.skplan – Skarvell' }),
    );
    edit();
    await waitFor(() =>
      expect(h.invoke).toHaveBeenCalledWith('shell:window.set_title', { title: 'EG.skplan • – Skarvell' }),
    );
    h.requestClose();
    h.requestClose();
    expect(screen.getAllByRole('alertdialog')).toHaveLength(1);
    click('Abbrechen');
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(h.destroyed()).toBe(0);
  });

  it('a never-saved plan: "Speichern", then cancelling the save dialog keeps the window', async () => {
    const h = host();
    api.takeStartupAction.mockResolvedValue({ kind: 'none' });
    start();
    await screen.findByRole('heading', { name: 'Skarvell' });
    act(() => st().load(planDoc(''), null));
    edit();
    h.requestClose();
    const dialog = await screen.findByRole('alertdialog');
    within(dialog).getByText(/^„Geändert\.skplan“/);
    click('Speichern');
    await waitFor(() => expect(dialogs.pickSave).toHaveBeenCalled());
    expect(h.destroyed()).toBe(0);
  });

  it('without changes the window closes at once', async () => {
    const h = host();
    start();
    await screen.findByRole('heading', { name: 'Skarvell' });
    h.requestClose();
    await waitFor(() => expect(h.destroyed()).toBe(1));
  });
});

describe('recovery', () => {
  const item = { key: 'k1', originalPath: PATH, title: 'EG', savedAt: '2026-12-30T09:14:00Z' };

  it('restores a copy as changed under its path, takes the lock and adopts the key', async () => {
    api.listAutosaves.mockResolvedValue([item]);
    api.loadAutosave.mockResolvedValue(planDoc('EG'));
    start();
    const dialog = await screen.findByRole('dialog', { name: 'Ungespeicherte Änderungen wiederherstellen?' });
    within(dialog).getByText(/Von diesem Plan gibt es eine automatische/);
    click('EG wiederherstellen');
    await screen.findByText(
      '„EG“ wiederhergestellt. Bitte speichern – erst dann ist die Datei „EG.skplan“ aktuell.',
    );
    expect(st().path).toBe(PATH);
    expect(st().dirty).toBe(true);
    expect(api.lockPlan).toHaveBeenCalledWith(PATH);
    await waitFor(() => expect(api.writeAutosave).toHaveBeenCalledWith('k1', PATH, st().doc));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a copy whose plan somebody else holds opens read-only', async () => {
    api.listAutosaves.mockResolvedValue([item]);
    api.loadAutosave.mockResolvedValue(planDoc('EG'));
    api.lockPlan.mockResolvedValue(anna);
    start();
    fireEvent.click(await screen.findByRole('button', { name: 'EG wiederherstellen' }));
    await waitFor(() => expect(useFileAccess.getState().readOnly).toBe(true));
    expect(st().dirty).toBe(true);
  });

  it('a failed restore keeps the copy on the list', async () => {
    api.listAutosaves.mockResolvedValue([item, { ...item, key: 'k2', originalPath: null, title: '' }]);
    api.loadAutosave.mockRejectedValue({ code: 'autosave', message: 'kaputt' });
    start();
    within(await screen.findByRole('dialog')).getByText(/Von diesen Plänen gibt/);
    screen.getByText('Unbenannt (noch nie gespeichert)');
    click('EG wiederherstellen');
    expect((await screen.findByRole('alert')).textContent).toContain(
      'Wiederherstellen fehlgeschlagen: kaputt',
    );
    screen.getByRole('button', { name: 'EG wiederherstellen' });
  });

  it('discard deletes the copy; "Später entscheiden" deletes nothing', async () => {
    api.listAutosaves.mockResolvedValue([item, { ...item, key: 'k2', title: 'OG' }]);
    start();
    fireEvent.click(await screen.findByRole('button', { name: 'Sicherung von EG verwerfen' }));
    expect(api.deleteAutosave).toHaveBeenCalledWith('k1');
    click('Später entscheiden');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(api.deleteAutosave).toHaveBeenCalledTimes(1);
  });
});

describe('windowTitle', () => {
  it.each([
    [
      { viewKind: 'editor', path: 'C:\\P\\EG.skplan', title: 'x', readOnly: false, dirty: false },
      'EG.skplan – Skarvell',
    ],
    [
      { viewKind: 'editor', path: '/p/EG.skplan', title: 'x', readOnly: true, dirty: true },
      'EG.skplan [schreibgeschützt] • – Skarvell',
    ],
    [{ viewKind: 'editor', path: null, title: 'Halle', readOnly: false, dirty: false }, 'Halle – Skarvell'],
    [{ viewKind: 'editor', path: null, title: '', readOnly: false, dirty: true }, 'Unbenannt • – Skarvell'],
    [{ viewKind: 'start', path: '/p/EG.skplan', title: 'x', readOnly: false, dirty: true }, 'Skarvell'],
  ])('%j → %s', (input, title) => {
    expect(windowTitle(input)).toBe(title);
  });
});

describe('projects', () => {
  const project = {
    schemaVersion: 1,
    name: 'Schule',
    fields: { address: 'Hauptstr. 1', owner: '  ' },
    plans: [],
  };

  async function openProject() {
    dialogs.pickOpen.mockResolvedValue('/bau/Schule.skproj');
    api.openProject.mockResolvedValue(project);
    api.saveProject.mockImplementation((path: string) => Promise.resolve(path));
    start();
    fireEvent.click(await screen.findByRole('button', { name: 'Projekt öffnen …' }));
    await screen.findByDisplayValue('Schule');
  }

  it('a new project is written empty, named after its file, then opened', async () => {
    dialogs.pickSave.mockResolvedValue('/bau/Neubau.SKPROJ');
    api.saveProject.mockResolvedValue('/bau/Neubau.SKPROJ');
    api.openProject.mockResolvedValue({ ...project, name: 'Neubau' });
    start();
    fireEvent.click(await screen.findByRole('button', { name: 'Neues Projekt …' }));
    await screen.findByDisplayValue('Neubau');
    expect(dialogs.pickSave).toHaveBeenCalledWith('Projekt.skproj', 'project');
    expect(api.saveProject).toHaveBeenCalledWith('/bau/Neubau.SKPROJ', {
      schemaVersion: 1,
      name: 'Neubau',
      fields: {},
      plans: [],
    });
    expect(api.openProject).toHaveBeenCalledWith('/bau/Neubau.SKPROJ');
  });

  it('a project that cannot be read ends on the start page with the error line', async () => {
    dialogs.pickOpen.mockResolvedValue('/bau/Kaputt.skproj');
    api.openProject.mockRejectedValue({ code: 'io', message: 'Keine gültige Skarvell-Datei: x' });
    start();
    fireEvent.click(await screen.findByRole('button', { name: 'Projekt öffnen …' }));
    expect((await screen.findByRole('alert')).textContent).toContain(
      'Projekt „/bau/Kaputt.skproj“ konnte nicht geöffnet werden: Keine gültige Skarvell-Datei: x',
    );
  });

  it('a new plan from the project carries its fields, is saved beside it and added to it', async () => {
    api.lastDraft.mockResolvedValue(draft());
    const created = planDoc('Aula');
    api.createPlan.mockResolvedValue(created);
    api.savePlan.mockResolvedValue({ path: '/bau/Aula.skplan', document: created });
    await openProject();
    dialogs.pickSave.mockResolvedValue('/bau/Aula.skplan');
    click('Neuer Plan …');
    await createInWizard();
    await screen.findByText('Plan gespeichert und ins Projekt „Schule“ aufgenommen.');
    expect(api.createPlan.mock.calls[0][0].titleBlock.fields).toEqual({ address: 'Hauptstr. 1' });
    expect(dialogs.pickSave).toHaveBeenCalledWith('/bau/Aula.skplan', 'plan');
    expect(api.saveProject).toHaveBeenLastCalledWith('/bau/Schule.skproj', {
      ...project,
      plans: [{ path: '/bau/Aula.skplan' }],
    });
    expect(st().dirty).toBe(false);
    expect(screen.getByRole('button', { name: 'Zum Projekt' }).title).toBe('Zum Projekt „Schule“');
  });

  it('without a file the new plan stays open and unsaved, outside the project', async () => {
    api.lastDraft.mockResolvedValue(draft());
    api.createPlan.mockResolvedValue(planDoc('Aula'));
    await openProject();
    dialogs.pickSave.mockResolvedValue(null);
    click('Neuer Plan …');
    await createInWizard();
    await screen.findByText('Der Plan ist noch nicht gespeichert und deshalb noch nicht im Projekt.');
    expect(st().path).toBeNull();
    // It opens as "Ganzes Blatt": the A3 sheet with a margin all round, not cut at the rulers.
    const view = st().doc!.pages[0].view;
    expect([view.x, view.y, view.w, view.h].map((n) => n.toFixed(2))).toEqual([
      '-16.80',
      '-11.88',
      '453.60',
      '320.76',
    ]);
    expect(api.saveProject).not.toHaveBeenCalled();
  });

  it('a project that cannot be written keeps the change shown and says so', async () => {
    await openProject();
    api.saveProject.mockRejectedValue({ code: 'io', message: 'schreibgeschützt' });
    dialogs.pickOpen.mockResolvedValue('/bau/EG.skplan');
    click('Vorhandenen Plan hinzufügen …');
    expect((await screen.findByRole('alert')).textContent).toContain(
      'Projekt konnte nicht gespeichert werden: schreibgeschützt',
    );
    screen.getByTitle('/bau/EG.skplan');
  });
});

describe('templates', () => {
  it('a design saved as a template in the editor is offered at once by the template editor', async () => {
    const own = {
      id: 'user-buero',
      planType: 'escape-rescue',
      name: 'Büro',
      defaultTitle: '',
      hasLegend: false,
      fields: [{ key: 'object', label: 'Objekt' }],
      builtin: false,
    };
    api.saveTemplate.mockResolvedValue([own]);
    await openRecent();
    await screen.findByTestId('plan-title');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Plan' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /^Schriftfeld gestalten …/ }));
    const dialog = await screen.findByRole('dialog', { name: 'Schriftfeld' });
    const field = (label: string, value: string) =>
      fireEvent.change(within(dialog).getAllByLabelText(label)[0], { target: { value } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Feld' }));
    field('Breite (mm)', '180');
    field('Logobreite (mm)', '40');
    field('Als eigene Vorlage speichern (für neue Pläne)', 'Büro');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Speichern' }));
    await within(dialog).findByText(/^Vorlage „Büro“ gespeichert/);
    expect(api.saveTemplate).toHaveBeenCalledWith(
      expect.objectContaining({ id: 'user-buero', name: 'Büro' }),
    );
    fireEvent.click(within(dialog).getByRole('button', { name: 'Schließen' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Datei' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /^Schriftfeld-Vorlagen …/ }));
    const nav = await screen.findByRole('navigation', { name: 'Vorlagenliste' });
    within(nav).getByRole('button', { name: /^Büro/ });
  });
});
