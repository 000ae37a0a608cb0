import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { NewPlanDraft, PlanDocument, TemplateSummary } from '@/app/types';
import { draft, planDoc } from '@/test/fixtures';
import { effectiveTemplate } from './draftSchema';
import { NewPlanWizard } from './NewPlanWizard';

const summary = (id: string, planType: TemplateSummary['planType'], over: Partial<TemplateSummary> = {}) => ({
  id,
  planType,
  name: id,
  defaultTitle: `Titel ${id}`,
  hasLegend: false,
  fields: [
    { key: 'object', label: 'Objekt' },
    { key: 'issued', label: 'Stand' },
  ],
  builtin: true,
  ...over,
});

const TEMPLATES: TemplateSummary[] = [
  summary('escape-rescue-standard', 'escape-rescue', { name: 'Flucht – mit Legende', hasLegend: true }),
  summary('escape-rescue-compact', 'escape-rescue', { name: 'Flucht – kompakt' }),
  summary('fire-brigade-standard', 'fire-brigade', { name: 'Feuerwehrplan – Standard', hasLegend: true }),
  summary('user-buero', 'fire-brigade', { name: 'Büro', builtin: false }),
];

function setup(
  initial: NewPlanDraft = draft(),
  createPlan = vi.fn((_d: NewPlanDraft) => Promise.resolve(planDoc())),
) {
  const onCreated = vi.fn();
  const onCancel = vi.fn();
  render(
    <NewPlanWizard
      initial={initial}
      templates={TEMPLATES}
      createPlan={createPlan}
      onCreated={onCreated}
      onCancel={onCancel}
    />,
  );
  return { createPlan, onCreated, onCancel };
}

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const heading = () => screen.getByRole('heading', { level: 2 }).textContent;
const next = async (expected: string) => {
  fireEvent.click(button('Weiter'));
  await waitFor(() => expect(heading()).toBe(expected));
};
const toSummary = async () => {
  await next('Blatt');
  await next('Maßstab & Einheiten');
  await next('Schriftfeld & Logo');
  await next('Plankopf & Übersicht');
};
const type = (label: string, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
const alerts = () => screen.queryAllByRole('alert').map((a) => a.firstChild?.textContent ?? '');

describe('the frame of the wizard', () => {
  it('walks the five steps forward and back and keeps later steps closed', async () => {
    const { onCancel } = setup();
    const steps = within(screen.getByRole('list', { name: 'Schritte' })).getAllByRole('button');
    expect(steps.map((s) => s.textContent)).toEqual([
      '1. Plantyp',
      '2. Blatt',
      '3. Maßstab & Einheiten',
      '4. Schriftfeld & Logo',
      '5. Plankopf & Übersicht',
    ]);
    expect(steps.map((s) => (s as HTMLButtonElement).disabled)).toEqual([false, true, true, true, true]);
    expect((button('Zurück') as HTMLButtonElement).disabled).toBe(true);
    await toSummary();
    screen.getByRole('button', { name: 'Plan erstellen' });
    fireEvent.click(button('2. Blatt'));
    expect(heading()).toBe('Blatt');
    fireEvent.click(button('Zurück'));
    expect(heading()).toBe('Plantyp');
    // Values survive moving about.
    fireEvent.click(button(/^Feuerwehrplan/));
    await next('Blatt');
    fireEvent.click(button('Zurück'));
    expect(button(/^Feuerwehrplan/).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(button('Abbrechen'));
    expect(onCancel).toHaveBeenCalledOnce();
  });
});

describe('the checks of each step', () => {
  it.each<[string, string, string]>([
    ['Rand links', '60', 'Höchstens 50 mm'],
    ['Rand rechts', '-1', 'Mindestens 0 mm'],
    ['Rand unten', '', 'Zahl eingeben'],
  ])('%s %s on the sheet step shows %s and stays', async (label, value, message) => {
    setup();
    await next('Blatt');
    type(label, value);
    fireEvent.click(button('Weiter'));
    await waitFor(() => expect(alerts()).toEqual([message]));
    expect(heading()).toBe('Blatt');
  });

  it('passes 50 mm on every side of A4 portrait and reports a too small area under the top margin', async () => {
    const a4 = {
      format: 'A4',
      orientation: 'portrait',
      margins: { top: 10, right: 10, bottom: 10, left: 10 },
    } as const;
    setup({ ...draft(), sheet: a4 });
    await next('Blatt');
    for (const side of ['Rand oben', 'Rand rechts', 'Rand unten', 'Rand links']) type(side, '50');
    await next('Maßstab & Einheiten');
    fireEvent.click(button('Zurück'));
    type('Rand links', '100');
    type('Rand rechts', '100');
    fireEvent.click(button('Weiter'));
    await waitFor(() =>
      expect(alerts()).toEqual([
        'Ränder zu groß – Zeichenbereich wäre kleiner als 50 × 50 mm',
        'Höchstens 50 mm',
        'Höchstens 50 mm',
      ]),
    );
    expect(heading()).toBe('Blatt');
    expect(screen.getByText('A4 · 210 × 297 mm')).toBeTruthy();
    fireEvent.click(button('Querformat'));
    expect(screen.getByText('A4 · 297 × 210 mm')).toBeTruthy();
  });

  it.each<[string, string]>([
    ['', 'Zahl eingeben'],
    ['0.5', 'Maßstab mindestens 1:1'],
    ['20000', 'Maßstab höchstens 1:10000'],
  ])('scale %j shows %s', async (value, message) => {
    setup();
    await next('Blatt');
    await next('Maßstab & Einheiten');
    type('Maßstab 1 :', value);
    fireEvent.click(button('Weiter'));
    await waitFor(() => expect(alerts()).toEqual([message]));
    expect(heading()).toBe('Maßstab & Einheiten');
  });

  it('shows what the drawing area covers and marks the chosen quick scale', async () => {
    setup();
    await next('Blatt');
    await next('Maßstab & Einheiten');
    expect(screen.getByText(/Der Zeichenbereich bildet/).textContent).toBe(
      'Der Zeichenbereich bildet bei diesem Maßstab etwa 40 m × 27,7 m ab.',
    );
    fireEvent.click(button('1:200'));
    expect(button('1:200').getAttribute('aria-pressed')).toBe('true');
    expect(button('1:100').getAttribute('aria-pressed')).toBe('false');
    expect(screen.getByText(/Der Zeichenbereich bildet/).textContent).toContain('80 m × 55,4 m');
  });

  it('asks for at least one legend language', async () => {
    setup();
    await toSummary();
    fireEvent.click(button('4. Schriftfeld & Logo'));
    fireEvent.click(screen.getByRole('checkbox', { name: 'Deutsch' }));
    fireEvent.click(button('Weiter'));
    await waitFor(() => expect(alerts()).toEqual(['Mindestens eine Sprache wählen']));
    expect(heading()).toBe('Schriftfeld & Logo');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Spanisch' }));
    fireEvent.click(screen.getByRole('checkbox', { name: 'Englisch' }));
    await next('Plankopf & Übersicht');
  });
});

describe('templates and logo', () => {
  it('offers the templates of the chosen type and resets the choice with the type', async () => {
    const { createPlan } = setup({
      ...draft(),
      titleBlock: { ...draft().titleBlock, templateId: 'escape-rescue-compact' },
    });
    fireEvent.click(button(/^Feuerwehrplan/));
    await next('Blatt');
    await next('Maßstab & Einheiten');
    await next('Schriftfeld & Logo');
    const select = screen.getByLabelText('Schriftfeld-Vorlage') as HTMLSelectElement;
    expect([...select.options].map((o) => o.textContent)).toEqual([
      'Feuerwehrplan – Standard (mit Legende)',
      'Büro – eigene',
    ]);
    expect(select.value).toBe('fire-brigade-standard');
    await next('Plankopf & Übersicht');
    fireEvent.click(button('Plan erstellen'));
    await waitFor(() => expect(createPlan).toHaveBeenCalledOnce());
    expect(createPlan.mock.calls[0][0].planType).toBe('fire-brigade');
    expect(createPlan.mock.calls[0][0].titleBlock.templateId).toBeNull();
  });

  it('shows the first template of the type for an id that has gone, but sends that id', async () => {
    const { createPlan } = setup({
      ...draft(),
      titleBlock: { ...draft().titleBlock, templateId: 'user-weg' },
    });
    await next('Blatt');
    await next('Maßstab & Einheiten');
    await next('Schriftfeld & Logo');
    expect((screen.getByLabelText('Schriftfeld-Vorlage') as HTMLSelectElement).value).toBe(
      'escape-rescue-standard',
    );
    await next('Plankopf & Übersicht');
    expect(screen.getByText('Flucht – mit Legende')).toBeTruthy();
    fireEvent.click(button('Plan erstellen'));
    await waitFor(() => expect(createPlan).toHaveBeenCalledOnce());
    expect(createPlan.mock.calls[0][0].titleBlock.templateId).toBe('user-weg');
  });

  it('picks the effective template by id and type', () => {
    expect(effectiveTemplate(TEMPLATES, 'fire-brigade', 'user-buero')?.id).toBe('user-buero');
    expect(effectiveTemplate(TEMPLATES, 'escape-rescue', 'user-buero')?.id).toBe('escape-rescue-standard');
    expect(effectiveTemplate(TEMPLATES, 'custom', null)).toBeNull();
  });

  const file = (size: number, mime: string) => {
    const f = new File(['x'], 'logo', { type: mime });
    Object.defineProperty(f, 'size', { value: size });
    return f;
  };

  it.each<[string, File, string | null]>([
    // The host takes a data URI of at most 4 MiB: "data:image/png;base64," and 4 letters per 3 bytes.
    ['the largest the host takes', file(3145710, 'image/png'), null],
    ['one byte more', file(3145711, 'image/png'), 'Logo ist größer als 3 MB'],
    ['exactly 3 MiB', file(3 * 1024 * 1024, 'image/png'), 'Logo ist größer als 3 MB'],
    ['a PDF', file(10, 'application/pdf'), 'Bitte eine Bilddatei wählen'],
  ])('a logo file of %s', async (_, f, message) => {
    setup();
    await next('Blatt');
    await next('Maßstab & Einheiten');
    await next('Schriftfeld & Logo');
    const chooser = screen.getByLabelText('Bild wählen…') as HTMLInputElement;
    await act(async () => {
      fireEvent.change(chooser, { target: { files: [f] } });
    });
    if (message) {
      await waitFor(() => expect(alerts()).toEqual([message]));
      expect(screen.queryByRole('img', { name: 'Logo' })).toBeNull();
    } else {
      await screen.findByRole('img', { name: 'Logo' });
      expect(alerts()).toEqual([]);
      fireEvent.click(button('Entfernen'));
      screen.getByText('Platzhalter');
    }
    expect(chooser.value).toBe('');
  });
});

describe('creating the plan', () => {
  it('sends typed values untrimmed, leaves blank ones out and hands over the document', async () => {
    const doc = planDoc('Schule');
    const { createPlan, onCreated } = setup(
      draft(),
      vi.fn((_d: NewPlanDraft) => Promise.resolve(doc)),
    );
    await toSummary();
    expect(screen.getByLabelText('Plantitel').getAttribute('placeholder')).toBe(
      'Titel escape-rescue-standard',
    );
    type('Plantitel', '   ');
    type('Objekt', '  Haus B ');
    const rows = [...document.querySelectorAll('.summary-row')].map((r) => r.textContent);
    expect(rows).toEqual([
      'PlantypFlucht- und Rettungsplan',
      'BlattA3 Querformat (420 × 297 mm)',
      'Maßstab1:100',
      'EinheitMeter',
      'VorlageFlucht – mit Legende',
      'LogoPlatzhalter',
    ]);
    fireEvent.keyDown(screen.getByLabelText('Objekt'), { key: 'Enter' });
    fireEvent.submit(screen.getByRole('form', { name: 'Neuer Plan' }));
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(doc));
    expect(createPlan).toHaveBeenCalledOnce();
    expect(createPlan.mock.calls[0][0]).toEqual({
      ...draft(),
      titleBlock: { ...draft().titleBlock, fields: { object: '  Haus B ' } },
    });
  });

  it('refuses a title of 201 characters with the banner only', async () => {
    const { createPlan } = setup();
    await toSummary();
    type('Plantitel', 'x'.repeat(201));
    fireEvent.click(button('Plan erstellen'));
    await waitFor(() =>
      expect(alerts()).toEqual(['Bitte die markierten Eingaben in den vorherigen Schritten prüfen.']),
    );
    expect(createPlan).not.toHaveBeenCalled();
  });

  it.each<[string, unknown, string]>([
    [
      'draft issues',
      {
        code: 'invalid',
        message: 'Eingaben ungültig',
        issues: [
          { field: 'a', message: 'A' },
          { field: 'b', message: 'B' },
        ],
      },
      'A · B',
    ],
    [
      'a template error',
      { code: 'template', message: "Unbekannte Vorlage 'user-weg'" },
      "Unbekannte Vorlage 'user-weg'",
    ],
    [
      'a plain text',
      'invalid args `draft` for command `create_plan`: x',
      'invalid args `draft` for command `create_plan`: x',
    ],
  ])('shows %s of the host and stays on the last step', async (_, err, text) => {
    const { onCreated } = setup(
      draft(),
      vi.fn((_d: NewPlanDraft) => Promise.reject(err)),
    );
    await toSummary();
    fireEvent.click(button('Plan erstellen'));
    await waitFor(() => expect(alerts()).toEqual([text]));
    expect(heading()).toBe('Plankopf & Übersicht');
    expect(onCreated).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Schließen' }));
    expect(alerts()).toEqual([]);
  });

  it('cannot be pressed twice while the creation runs', async () => {
    let finish: (d: PlanDocument) => void = () => {};
    const createPlan = vi.fn((_d: NewPlanDraft) => new Promise<PlanDocument>((r) => (finish = r)));
    setup(draft(), createPlan);
    await toSummary();
    fireEvent.click(button('Plan erstellen'));
    const busy = await screen.findByRole('button', { name: 'Wird erstellt…' });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    fireEvent.submit(screen.getByRole('form', { name: 'Neuer Plan' }));
    await act(async () => finish(planDoc()));
    expect(createPlan).toHaveBeenCalledOnce();
    await screen.findByRole('button', { name: 'Plan erstellen' });
  });
});
