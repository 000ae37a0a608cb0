import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Page, PageSetup, Template, TemplateSummary } from '@/app/types';
import { Editor } from '@/features/editor/Editor';
import { rebuildTitleBlock, type TitleBlockDesign } from '@/lib/titleBlockLayout';
import { page } from '@/test/fixtures';
import { open, st } from '@/test/storeFixtures';
import { TitleBlockDialog, type TemplateApi } from './TitleBlockDialog';

const BUILT_IN: TitleBlockDesign = {
  layout: {
    width: 180,
    titleHeight: 14,
    rowHeight: 8,
    logoWidth: 40,
    columns: 2,
    fontSize: 2.5,
    titleFontSize: 5.5,
    fields: [
      { key: 'object', label: 'Objekt' },
      { key: 'floor', label: 'Geschoss / Bereich' },
    ],
  },
  logo: { kind: 'placeholder' },
  legend: { width: 180, height: 70 },
};

/** A page whose block was placed as a new plan places it, with the given values and extra fields. */
function placed(id: string, values: Record<string, string> = {}, setup: Partial<PageSetup> = {}): Page {
  const p = page(id);
  p.setup = { ...p.setup, ...setup };
  p.titleBlock.templateId = 'escape-rescue-standard';
  const keys = Object.keys(values).filter((k) => k !== 'title');
  const design: TitleBlockDesign = {
    ...BUILT_IN,
    layout: {
      ...BUILT_IN.layout,
      fields: [
        ...BUILT_IN.layout.fields,
        ...keys.filter((k) => k !== 'object' && k !== 'floor').map((key) => ({ key, label: key })),
      ],
    },
  };
  // A4 portrait with these margins leaves no room; such a page keeps a block placed elsewhere.
  const tb = rebuildTitleBlock(p, design) ?? rebuildTitleBlock(page(id), design)!;
  tb.title.value = values.title ?? '';
  for (const f of tb.fields) f.value = values[f.key] ?? '';
  return { ...p, titleBlock: tb };
}

const TOO_SMALL: Partial<PageSetup> = {
  format: 'A4',
  orientation: 'portrait',
  margins: { top: 10, right: 10, bottom: 10, left: 150 },
};

function show(props: Partial<Parameters<typeof TitleBlockDialog>[0]> = {}) {
  const onClose = vi.fn();
  render(<TitleBlockDialog onClose={onClose} {...props} />);
  return { onClose };
}

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const box = (label: string) => screen.getByRole('checkbox', { name: label }) as HTMLInputElement;
const type = (el: HTMLElement, value: string) => fireEvent.change(el, { target: { value } });
const status = () => screen.getByRole('status').textContent;
const tb = (i: number) => st().doc!.pages[i].titleBlock;
const valueOf = (i: number, key: string) =>
  key === 'title' ? tb(i).title.value : tb(i).fields.find((f) => f.key === key)?.value;

beforeEach(() => {
  open([placed('p1', { object: 'Schule', floor: 'EG' }), placed('p2', { floor: 'OG', zone: 'Z1' })]);
});

describe('filling in', () => {
  it('writes ticked values on every page, the rest on this page, and the title into the plan', () => {
    const { onClose } = show();
    expect(screen.getByText(/^Seite „Seite p1“ von 2 Seiten\. Mit Haken/)).toBeDefined();
    expect(document.activeElement).toBe(input('Titel'));
    // Without a stored list every field is shared and the plan title is not.
    expect([box('Titel für alle Seiten'), box('Objekt für alle Seiten')].map((b) => b.checked)).toEqual([
      false,
      true,
    ]);
    type(input('Titel'), 'Grundschule');
    type(input('Objekt'), 'Rathaus');
    fireEvent.click(box('Geschoss / Bereich für alle Seiten'));
    type(input('Geschoss / Bereich'), '1. OG');
    fireEvent.click(button('Übernehmen'));
    expect(onClose).not.toHaveBeenCalled();
    expect([valueOf(0, 'title'), valueOf(1, 'title'), st().doc!.meta.title]).toEqual([
      'Grundschule',
      '',
      'Grundschule',
    ]);
    expect([valueOf(0, 'object'), valueOf(1, 'object')]).toEqual(['Rathaus', 'Rathaus']);
    expect([valueOf(0, 'floor'), valueOf(1, 'floor')]).toEqual(['1. OG', 'OG']);
    expect(st().past).toHaveLength(1);
  });

  it('ticks all rows from the head box and keeps the ticks of fields only other pages have', () => {
    show();
    const all = box('Alle Felder für alle Seiten');
    expect(all.checked).toBe(false);
    fireEvent.click(all);
    expect(screen.getAllByRole('checkbox').every((b) => (b as HTMLInputElement).checked)).toBe(true);
    type(input('Titel'), 'Grundschule');
    fireEvent.click(button('Übernehmen'));
    expect([valueOf(0, 'title'), valueOf(1, 'title')]).toEqual(['Grundschule', 'Grundschule']);
    fireEvent.click(all);
    expect(screen.getAllByRole('checkbox').some((b) => (b as HTMLInputElement).checked)).toBe(false);
    fireEvent.click(button('Übernehmen'));
    // "zone" is on the second page only: this page cannot untick it.
    expect(st().doc!.sharedTitleFields).toEqual(['zone']);
  });

  it('applies and closes with Enter or "OK"; "Abbrechen" changes nothing', () => {
    const first = show();
    type(input('Objekt'), 'Halle');
    fireEvent.click(button('Abbrechen'));
    expect([first.onClose.mock.calls.length, st().past.length]).toEqual([1, 0]);
    first.onClose.mockClear();
    fireEvent.submit(input('Objekt').form!);
    expect([first.onClose.mock.calls.length, st().past.length]).toEqual([1, 1]);
  });

  it('names no page count on a plan of one page', () => {
    open([placed('p1')]);
    show();
    expect(screen.getByText(/^Seite „Seite p1“\. Mit Haken/)).toBeDefined();
  });
});

describe('the dialog', () => {
  it('switches tabs, keeps the tab in the editor state and drops the other tab’s inputs', () => {
    show();
    type(input('Objekt'), 'nicht übernommen');
    fireEvent.click(screen.getByRole('tab', { name: 'Gestaltung (Felder, Logo)' }));
    expect(st().titleDialogOpen).toBe('design');
    expect(screen.getByRole('dialog', { name: 'Schriftfeld' }).className).toContain('is-design');
    fireEvent.click(screen.getByRole('tab', { name: 'Ausfüllen' }));
    expect(input('Objekt').value).toBe('Schule');
    expect(st().past).toHaveLength(0);
  });

  it('closes with Escape and with "Schließen"', () => {
    const { onClose } = show({ initialTab: 'design' });
    fireEvent.keyDown(screen.getByLabelText('Feld 1'), { key: 'Escape' });
    fireEvent.click(button('Schließen'));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('is opened from the editor’s menu on the design tab and closed again', async () => {
    const io = {
      api: { loadSymbolLibrary: vi.fn(async () => ({ symbols: [], assets: {} })) } as never,
      dialogs: {} as never,
      notify: vi.fn(),
    };
    const actions = { home: vi.fn(), newPlan: vi.fn(), open: vi.fn(), save: vi.fn(), saveAs: vi.fn() };
    render(<Editor actions={actions} io={io} />);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Plan' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /^Schriftfeld gestalten …/ }));
    const dialog = await screen.findByRole('dialog', { name: 'Schriftfeld' });
    expect(within(dialog).getByRole('tab', { selected: true }).textContent).toBe('Gestaltung (Felder, Logo)');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Schließen' }));
    expect(st().titleDialogOpen).toBe(false);
    expect(screen.queryByRole('dialog', { name: 'Schriftfeld' })).toBeNull();
    // Escape belongs to the dialog while it is open; the canvas keeps its selection.
    fireEvent.click(screen.getByRole('menuitem', { name: 'Plan' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /^Schriftfeld ausfüllen …/ }));
    screen.getByRole('tab', { name: 'Ausfüllen', selected: true });
    act(() => st().select(['e1']));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(st().titleDialogOpen).toBe(false);
    expect(st().selection).toEqual(['e1']);
  });
});

describe('redesigning', () => {
  it('applies an unchanged design to all pages without changing their blocks', () => {
    open([placed('p1', { object: 'Schule' }), placed('p2', { floor: 'OG' })]);
    const before = st().doc!.pages.map((p) => p.titleBlock);
    show({ initialTab: 'design' });
    expect(box('Auf alle 2 Seiten anwenden').checked).toBe(true);
    fireEvent.click(button('Übernehmen'));
    expect(status()).toBe('Auf alle 2 Seiten übernommen.');
    expect(st().doc!.pages.map((p) => p.titleBlock)).toEqual(before);
  });

  it('gives new fields keys from their labels and keeps the values of renamed fields', () => {
    open([placed('p1', { object: 'Schule', floor: 'EG' })]);
    const { onClose } = show({ initialTab: 'design' });
    expect(screen.queryByRole('checkbox', { name: /^Auf alle/ })).toBeNull();
    fireEvent.click(button('Feld'));
    fireEvent.click(button('Feld'));
    type(input('Feld 1'), 'Gebäude');
    type(input('Feld 3'), 'Bauherr');
    type(input('Feld 4'), 'Bauherr');
    fireEvent.click(button('OK'));
    expect(onClose).toHaveBeenCalled();
    expect(tb(0).fields.map((f) => [f.key, f.label, f.value])).toEqual([
      ['object', 'Gebäude', 'Schule'],
      ['floor', 'Geschoss / Bereich', 'EG'],
      ['bauherr', 'Bauherr', ''],
      ['bauherr-2', 'Bauherr', ''],
    ]);
  });

  it('shows every problem and changes nothing', () => {
    const { onClose } = show({ initialTab: 'design' });
    type(input('Feld 2'), '  ');
    type(input('Spalten'), '7');
    type(input('Zeilenhöhe (mm)'), '');
    fireEvent.click(button('OK'));
    expect(status()).toBe(
      'Jedes Feld braucht eine Beschriftung. Spalten: 1 bis 6. Zeilen- und Titelhöhe mindestens 3 mm.',
    );
    expect(screen.getByRole('status').className).toContain('is-error');
    expect([onClose.mock.calls.length, st().past.length]).toEqual([0, 0]);
  });

  it('applies a column count typed as a fraction with the rounded count', () => {
    open([placed('p1', { object: 'Schule', floor: 'EG' })]);
    show({ initialTab: 'design' });
    type(input('Spalten'), '1.4');
    fireEvent.click(button('Übernehmen'));
    expect(status()).toBe('Übernommen.');
    // One column: both fields span the 140 mm beside the logo, and the form shows the count placed.
    expect(tb(0).fields.map((f) => f.rect.w)).toEqual([140, 140]);
    expect(input('Spalten').value).toBe('1');
  });

  it('names the pages the design does not fit and applies to this page alone when asked', () => {
    open([placed('p1'), placed('p2'), placed('p3', {}, TOO_SMALL)]);
    show({ initialTab: 'design' });
    type(input('Titelhöhe (mm)'), '20');
    fireEvent.click(button('Übernehmen'));
    expect(status()).toBe('Passt nicht auf: Seite p3. Schriftfeld schmaler oder niedriger machen.');
    expect(st().past).toHaveLength(0);
    fireEvent.click(box('Auf alle 3 Seiten anwenden'));
    fireEvent.click(button('Übernehmen'));
    expect(status()).toBe('Übernommen.');
    expect(st().doc!.pages.map((p) => p.titleBlock.title.rect.h)).toEqual([20, 14, 14]);
  });

  it('switches the legend off and on at the block’s width', () => {
    show({ initialTab: 'design' });
    const legend = box('Legende über dem Schriftfeld');
    fireEvent.click(legend);
    expect(screen.queryByLabelText('Höhe (mm)')).toBeNull();
    fireEvent.click(button('Übernehmen'));
    expect([tb(0).legendRect, tb(1).legendRect]).toEqual([null, null]);
    type(input('Breite (mm)'), '150');
    fireEvent.click(legend);
    expect(
      [screen.getAllByLabelText('Breite (mm)')[1], input('Höhe (mm)')].map(
        (i) => (i as HTMLInputElement).value,
      ),
    ).toEqual(['150', '70']);
  });

  it.each([
    // The host takes a data URI of at most 4 MiB: "data:image/svg+xml;base64," and 4 letters per 3 bytes.
    ['refuses a logo of exactly 3 MiB, whose data URI the host would refuse', 3 * 1024 * 1024, false],
    ['refuses a logo one byte over the largest the host takes', 3145708, false],
    ['takes the largest logo the host takes', 3145707, true],
  ])('%s', async (_name, size, taken) => {
    show({ initialTab: 'design' });
    // The size decides before anything is read, so a small picture that reports the size will do.
    const file = new File(['<svg xmlns="http://www.w3.org/2000/svg"/>'], 'logo.svg', {
      type: 'image/svg+xml',
    });
    Object.defineProperty(file, 'size', { value: size });
    fireEvent.change(screen.getByLabelText('Logo-Datei'), { target: { files: [file] } });
    if (!taken) {
      expect(status()).toBe('Das Bild ist größer als 3 MB – bitte verkleinern.');
      expect(screen.getByText('kein Logo')).toBeDefined();
      return;
    }
    const img = (await screen.findByRole(
      'img',
      { name: 'Firmenlogo' },
      { timeout: 10_000 },
    )) as HTMLImageElement;
    expect(img.src.startsWith('data:image/svg+xml;base64,')).toBe(true);
    fireEvent.click(button('Übernehmen'));
    expect(tb(0).logo.kind).toBe('dataUri');
    fireEvent.click(button('Logo entfernen'));
    expect(screen.getByText('kein Logo')).toBeDefined();
    fireEvent.click(button('Übernehmen'));
    expect(tb(0).logo).toEqual({ kind: 'placeholder' });
  });
});

describe('saving the design as a template', () => {
  const summary = (id: string): TemplateSummary => ({
    id,
    planType: 'escape-rescue',
    name: id,
    defaultTitle: '',
    hasLegend: false,
    fields: [],
    builtin: false,
  });
  const api = (save?: () => Promise<TemplateSummary[]>) => ({
    listTemplates: vi.fn(async () => [summary('escape-rescue-standard'), summary('user-mein-buero')]),
    saveTemplate: vi.fn<TemplateApi['saveTemplate']>(save ?? (async () => [summary('user-mein-buero-2')])),
  });

  it('saves under a free id from the trimmed name and leaves the plan alone', async () => {
    const a = api();
    open([placed('p1', { title: 'Grundschule', object: 'Schule' })]);
    show({ initialTab: 'design', api: a });
    const name = input('Als eigene Vorlage speichern (für neue Pläne)');
    expect(name.placeholder).toBe('Name der Vorlage');
    expect((button('Speichern') as HTMLButtonElement).disabled).toBe(true);
    type(name, ' Mein Büro ');
    fireEvent.click(button('Feld'));
    type(input('Feld 3'), 'Bauherr');
    await act(async () => fireEvent.click(button('Speichern')));
    expect(status()).toBe('Vorlage „Mein Büro“ gespeichert – sie steht beim Anlegen neuer Pläne zur Wahl.');
    expect(name.value).toBe('');
    const sent: Template = a.saveTemplate.mock.calls[0][0];
    expect(sent).toEqual({
      id: 'user-mein-buero-2',
      planType: 'escape-rescue',
      name: 'Mein Büro',
      defaultTitle: 'Grundschule',
      titleBlock: {
        ...BUILT_IN.layout,
        fields: [...BUILT_IN.layout.fields, { key: 'bauherr', label: 'Bauherr' }],
      },
      legend: { width: 180, height: 70 },
    });
    expect(st().past).toHaveLength(0);
  });

  it('shows the host’s refusal and checks the design before asking the host', async () => {
    const a = api(() =>
      Promise.reject({ code: 'template', message: 'Vorlage konnte nicht gespeichert werden: voll' }),
    );
    show({ initialTab: 'design', api: a });
    type(input('Als eigene Vorlage speichern (für neue Pläne)'), 'Büro');
    type(input('Feld 1'), '');
    fireEvent.click(button('Speichern'));
    expect(status()).toBe('Jedes Feld braucht eine Beschriftung.');
    expect(a.listTemplates).not.toHaveBeenCalled();
    type(input('Feld 1'), 'Objekt');
    type(input('Spalten'), '2,5');
    fireEvent.click(button('Speichern'));
    expect(status()).toBe('Spalten: nur ganze Zahlen.');
    expect(a.listTemplates).not.toHaveBeenCalled();
    type(input('Spalten'), '2');
    fireEvent.click(button('Speichern'));
    await waitFor(() =>
      expect(status()).toBe('Vorlage nicht gespeichert: Vorlage konnte nicht gespeichert werden: voll'),
    );
    expect(input('Als eigene Vorlage speichern (für neue Pläne)').value).toBe('Büro');
  });

  it('is not offered without the template commands', () => {
    show({ initialTab: 'design' });
    expect(screen.queryByRole('region', { name: 'Als Vorlage speichern' })).toBeNull();
    expect(screen.queryByLabelText('Als eigene Vorlage speichern (für neue Pläne)')).toBeNull();
  });
});
