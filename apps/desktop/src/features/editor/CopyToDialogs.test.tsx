import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import type { Entity, PlanDocument } from '@/app/types';
import { ROUTE_CARD_TEMPLATE } from '@/lib/copyTo';
import { line } from '@/test/fixtures';
import { layer, open, pageWith, rect, st } from '@/test/storeFixtures';
import { CopyToDialog, planWithPage, RouteCardDialog } from './CopyToDialogs';
import type { EditorIO } from './editorIO';

function io(over: Partial<Commands> = {}, pick: string | null = '/out/Neu.skplan') {
  const notify = vi.fn();
  const api = {
    getTemplate: vi.fn(async () => ROUTE_CARD_TEMPLATE),
    savePlan: vi.fn(async (path: string, document: PlanDocument) => ({ path, document })),
    ...over,
  } as unknown as Commands;
  const dialogs: Dialogs = { pickOpen: vi.fn(), pickSave: vi.fn(async () => pick) };
  return { api, dialogs, notify } satisfies EditorIO;
}

const primary = (name: string) => screen.getByRole('button', { name });

describe('CopyToDialog', () => {
  it('shows the source and inserts the region as a page', async () => {
    open([pageWith('p1', [layer('a', 'Grundriss', [rect('r', 0, 0, 10000, 5000)])])]);
    st().select('r');
    const x = io();
    const onClose = vi.fn();
    render(<CopyToDialog io={x} onClose={onClose} />);
    screen.getByText(
      'Quelle: die markierten Objekte (10,6 × 5,6 m). Alle sichtbaren Objekte in diesem Bereich werden mit ihren Ebenen kopiert.',
    );
    expect((screen.getByLabelText('Seitenname') as HTMLInputElement).value).toBe('Seite p1 – Ausschnitt');
    expect((screen.getByLabelText('Ausrichtung') as HTMLSelectElement).value).toBe('landscape');
    await waitFor(() => expect(primary('Seite anlegen')).toHaveProperty('disabled', false));
    fireEvent.change(screen.getByLabelText('Seitenname'), { target: { value: '  ' } });
    fireEvent.click(primary('Seite anlegen'));
    expect(st().doc!.pages[1].name).toBe('Ausschnitt');
    expect(st().pageIndex).toBe(1);
    expect(x.notify).toHaveBeenCalledWith('Ausschnitt als Seite „Ausschnitt“ im Maßstab 1:50 angelegt.');
    expect(onClose).toHaveBeenCalled();
  });

  it('keeps the button disabled when the template is missing', async () => {
    open();
    render(
      <CopyToDialog
        io={io({
          getTemplate: vi.fn(async () => Promise.reject({ code: 'template', message: 'weg' })),
        } as never)}
        onClose={() => {}}
      />,
    );
    await screen.findByText('Schriftfeld-Vorlage „builtin-escape“ nicht verfügbar: weg');
    expect(primary('Seite anlegen')).toHaveProperty('disabled', true);
  });

  it('saves a new plan file, stays open on cancel and shows a failed save', async () => {
    open();
    const before = st().doc;
    const x = io({}, null);
    const onClose = vi.fn();
    render(<CopyToDialog io={x} onClose={onClose} />);
    fireEvent.click(screen.getByLabelText('Neue Plandatei'));
    await waitFor(() => expect(primary('Datei speichern …')).toHaveProperty('disabled', false));
    fireEvent.click(primary('Datei speichern …'));
    await waitFor(() =>
      expect(x.dialogs.pickSave).toHaveBeenCalledWith('Seite p1 – Ausschnitt.skplan', 'plan'),
    );
    expect(onClose).not.toHaveBeenCalled();
    (x.dialogs.pickSave as ReturnType<typeof vi.fn>).mockResolvedValue('/out/a.skplan');
    (x.api.savePlan as ReturnType<typeof vi.fn>).mockRejectedValueOnce({ code: 'io', message: 'voll' });
    fireEvent.click(primary('Datei speichern …'));
    await screen.findByText('Speichern fehlgeschlagen: voll');
    fireEvent.click(primary('Datei speichern …'));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(x.notify).toHaveBeenCalledWith('Ausschnitt als neue Datei gespeichert: /out/a.skplan');
    const [, saved] = (x.api.savePlan as ReturnType<typeof vi.fn>).mock.calls.at(-1)!;
    expect(saved.pages).toHaveLength(1);
    expect(st().doc).toBe(before);
  });
});

describe('planWithPage', () => {
  it('keeps the images of underlays in groups and of custom symbols only', () => {
    const u = (id: string, assetId: string): Entity => ({
      type: 'underlay',
      id,
      assetId,
      rect: { x: 0, y: 0, w: 1, h: 1 },
      opacity: 1,
    });
    const doc = open([
      pageWith('p1', [layer('a', 'A', [{ type: 'group', id: 'g', children: [u('u1', 'img1')] }])]),
    ]);
    const full: PlanDocument = {
      ...doc,
      assets: {
        img1: { mime: 'image/png', data: 'A' },
        img2: { mime: 'image/png', data: 'B' },
        other: { mime: 'image/png', data: 'C' },
      },
      customSymbols: [{ id: 's', name: 'S', children: [u('u2', 'img2')] }],
    };
    const out = planWithPage(
      full,
      {
        ...doc.pages[0],
        titleBlock: { ...doc.pages[0].titleBlock, title: { ...doc.pages[0].titleBlock.title, value: '' } },
      },
      new Date('2026-12-31T10:00:00.123Z'),
    );
    expect(Object.keys(out.assets!).sort()).toEqual(['img1', 'img2']);
    expect(out.meta).toMatchObject({
      title: 'Seite p1',
      created: '2026-12-31T10:00:00.123Z',
      modified: '2026-12-31T10:00:00.123Z',
    });
    expect(out.customSymbols).toHaveLength(1);
  });
});

describe('RouteCardDialog', () => {
  it('asks for the group and refuses an empty page', () => {
    open([pageWith('p1', [layer('a', 'A')])]);
    render(<RouteCardDialog io={io()} onClose={() => {}} />);
    fireEvent.click(primary('Laufkarte anlegen'));
    screen.getByText('Bitte die Meldergruppe angeben.');
    fireEvent.change(screen.getByLabelText('Meldergruppe'), { target: { value: '3' } });
    fireEvent.click(primary('Laufkarte anlegen'));
    screen.getByText('Die Seite ist leer – es gibt nichts für die Laufkarte.');
  });

  it('adds front and back with at least 8 m × 5 m around a small selection', () => {
    const sym: Entity = {
      type: 'symbol',
      id: 'sym',
      position: { x: 20000, y: 20000 },
      symbolId: 'exit',
      size: 500,
      rotation: 0,
    };
    open([pageWith('p1', [layer('a', 'A', [line('wall', 0), sym])])]);
    st().select('sym');
    const x = io();
    render(<RouteCardDialog io={x} onClose={() => {}} />);
    expect(screen.getByText(/Rückseite mit den markierten Objekten als Detail/)).toBeTruthy();
    expect((screen.getByLabelText('Objekt') as HTMLInputElement).value).toBe('');
    fireEvent.change(screen.getByLabelText('Meldergruppe'), { target: { value: ' 12 ' } });
    fireEvent.click(primary('Laufkarte anlegen'));
    const pages = st().doc!.pages;
    expect(pages.map((p) => p.name)).toEqual([
      'Seite p1',
      'Laufkarte MG 12 – Vorderseite',
      'Laufkarte MG 12 – Rückseite',
    ]);
    const back = pages[2];
    // 8 m × 5 m in the usable 277 × 163 sheet mm needs about 1:32; the next usual scale is 1:50.
    expect(back.setup.scale.ratio).toBe(50);
    expect(x.notify).toHaveBeenCalledWith(
      'Laufkarte MG 12 angelegt (Vorder- und Rückseite). Laufweg mit dem Fluchtweg-Werkzeug einzeichnen.',
    );
  });
});

describe('Escape', () => {
  it.each([
    ['Kopieren nach …', CopyToDialog],
    ['Laufkarte erstellen', RouteCardDialog],
  ])('closes "%s" wherever the focus is and reaches nothing behind it', (_, Dialog) => {
    open();
    const onClose = vi.fn();
    const behind = vi.fn();
    window.addEventListener('keydown', behind);
    render(<Dialog io={io()} onClose={onClose} />);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    window.removeEventListener('keydown', behind);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(behind).not.toHaveBeenCalled();
  });
});
