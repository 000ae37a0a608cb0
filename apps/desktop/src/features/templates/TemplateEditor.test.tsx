import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { Template, TemplateSummary } from '@/app/types';
import { TemplateEditor } from './TemplateEditor';

function template(id: string, name: string, over: Partial<Template> = {}): Template {
  return {
    id,
    planType: 'fire-brigade',
    name,
    defaultTitle: 'Feuerwehrplan',
    titleBlock: {
      width: 180,
      titleHeight: 14,
      rowHeight: 8,
      logoWidth: 40,
      columns: 2,
      fontSize: 2.5,
      titleFontSize: 5.5,
      fields: [
        { key: 'object', label: 'Objekt' },
        { key: 'issued', label: 'Stand' },
      ],
    },
    legend: null,
    ...over,
  };
}

const summaryOf = (t: Template): TemplateSummary => ({
  id: t.id,
  planType: t.planType,
  name: t.name,
  defaultTitle: t.defaultTitle,
  hasLegend: t.legend !== null,
  fields: t.titleBlock.fields,
  builtin: !t.id.startsWith('user-'),
});

const BUILTIN = template('fire-brigade-standard', 'Feuerwehrplan – Standard', {
  legend: { width: 180, height: 60 },
});
const OWN = template('user-buero', 'Büro');

function setup(stored: Template[] = [BUILTIN], answers: { confirm?: boolean; listed?: Template[] } = {}) {
  const store = new Map(stored.map((t) => [t.id, t]));
  const listed = answers.listed ?? [];
  const list = () => [...listed, ...store.values()].map(summaryOf);
  const api = {
    getTemplate: vi.fn((id: string) =>
      store.has(id)
        ? Promise.resolve(structuredClone(store.get(id)!))
        : Promise.reject({ code: 'template', message: `Unbekannte Vorlage '${id}'` }),
    ),
    saveTemplate: vi.fn((t: Template) => {
      store.set(t.id, structuredClone(t));
      return Promise.resolve(list());
    }),
    deleteTemplate: vi.fn((id: string) => {
      store.delete(id);
      return Promise.resolve(list());
    }),
  };
  const confirm = vi.fn(() => answers.confirm ?? true);
  const onClose = vi.fn();
  const onChange = vi.fn();
  // The top level hands every changed list back in, as the application does.
  function Host() {
    const [templates, set] = useState(list());
    return (
      <TemplateEditor
        api={api}
        templates={templates}
        onChange={(l) => {
          onChange(l);
          set(l);
        }}
        onClose={onClose}
        confirm={confirm}
      />
    );
  }
  render(<Host />);
  return { api, confirm, onClose, onChange };
}

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const nameInput = () => screen.getByLabelText('Name') as HTMLInputElement;
const banner = () => screen.queryAllByRole('alert').map((a) => a.firstChild?.textContent ?? '');
const loaded = (name: string) => waitFor(() => expect(nameInput().value).toBe(name));

describe('choosing and loading', () => {
  it('selects the first built-in when there is no own template, and shows it read-only', async () => {
    setup();
    await loaded('Feuerwehrplan – Standard');
    screen.getByText('Mitgelieferte Vorlage – nicht änderbar. Mit „Duplizieren“ eine eigene Kopie anlegen.');
    expect(nameInput().matches(':disabled')).toBe(true);
    expect(screen.queryByRole('button', { name: 'Löschen' })).toBeNull();
    expect((button('Speichern') as HTMLButtonElement).disabled).toBe(true);
    screen.getByText('Noch keine – „Neue Vorlage“ oder eine mitgelieferte duplizieren.');
  });

  it('selects the first own template and loads another on choice', async () => {
    const { api } = setup([BUILTIN, OWN]);
    await loaded('Büro');
    expect(nameInput().matches(':disabled')).toBe(false);
    const nav = within(screen.getByRole('navigation', { name: 'Vorlagenliste' }));
    fireEvent.click(nav.getByRole('button', { name: /Feuerwehrplan – Standard/ }));
    await loaded('Feuerwehrplan – Standard');
    expect(nav.getByRole('button', { name: /Feuerwehrplan – Standard/ }).getAttribute('aria-pressed')).toBe(
      'true',
    );
    expect(api.getTemplate.mock.calls.map((c) => c[0])).toEqual(['user-buero', 'fire-brigade-standard']);
  });

  it('asks before a dirty draft is left, and keeps it when declined', async () => {
    const { confirm, onClose } = setup([BUILTIN, OWN], { confirm: false });
    await loaded('Büro');
    fireEvent.change(nameInput(), { target: { value: 'Büro Nord' } });
    screen.getByText('Ungespeicherte Änderungen');
    fireEvent.click(button(/Feuerwehrplan – Standard/));
    await act(async () => {});
    fireEvent.click(button('Schließen'));
    await act(async () => {});
    expect(confirm).toHaveBeenCalledTimes(2);
    expect(confirm).toHaveBeenCalledWith('Ungespeicherte Änderungen an der Vorlage verwerfen?');
    expect(onClose).not.toHaveBeenCalled();
    expect(nameInput().value).toBe('Büro Nord');
  });

  it('shows a failed load in the banner', async () => {
    setup([], { listed: [OWN] });
    await waitFor(() => expect(banner()).toEqual(["Unbekannte Vorlage 'user-buero'"]));
  });
});

describe('editing the fields', () => {
  it('moves fields and keeps the last one', async () => {
    setup([OWN]);
    await loaded('Büro');
    expect((button('Feld 1 nach oben') as HTMLButtonElement).disabled).toBe(true);
    expect((button('Feld 2 nach unten') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(button('Feld 1 nach unten'));
    expect((screen.getByLabelText('Feld 1') as HTMLInputElement).value).toBe('Stand');
    fireEvent.click(button('Feld 1 entfernen'));
    expect((button('Feld 1 entfernen') as HTMLButtonElement).disabled).toBe(true);
  });

  it('adds fields up to 40', async () => {
    const fields = Array.from({ length: 39 }, (_, i) => ({ key: `f${i}`, label: `F${i}` }));
    setup([template('user-voll', 'Voll', { titleBlock: { ...OWN.titleBlock, fields } })]);
    await loaded('Voll');
    fireEvent.click(button('Feld'));
    screen.getByText('Felder (40)');
    expect((screen.getByLabelText('Feld 40') as HTMLInputElement).value).toBe('Neues Feld');
    expect((button('Feld') as HTMLButtonElement).disabled).toBe(true);
  });

  it('switches the legend on at the block width and off again', async () => {
    setup([OWN]);
    await loaded('Büro');
    fireEvent.change(screen.getByLabelText('Breite (mm)'), { target: { value: '150' } });
    fireEvent.click(screen.getByRole('checkbox', { name: 'Legende über dem Schriftfeld' }));
    expect((screen.getByLabelText('Legende Breite (mm)') as HTMLInputElement).value).toBe('150');
    expect((screen.getByLabelText('Höhe (mm)') as HTMLInputElement).value).toBe('70');
    fireEvent.change(screen.getByLabelText('Breite (mm)'), { target: { value: '' } });
    fireEvent.click(screen.getByRole('checkbox', { name: 'Legende über dem Schriftfeld' }));
    expect(screen.queryByLabelText('Legende Breite (mm)')).toBeNull();
    // The emptied width counts as 0, which a legend switched on again starts with.
    fireEvent.click(screen.getByRole('checkbox', { name: 'Legende über dem Schriftfeld' }));
    expect((screen.getByLabelText('Legende Breite (mm)') as HTMLInputElement).value).toBe('0');
  });
});

describe('saving', () => {
  it('duplicates a built-in and saves it under an id from the name it has when saved', async () => {
    const { api, onChange } = setup();
    await loaded('Feuerwehrplan – Standard');
    fireEvent.click(button('Duplizieren'));
    await loaded('Feuerwehrplan – Standard (Kopie)');
    expect(nameInput().matches(':disabled')).toBe(false);
    screen.getByText('Feuerwehrplan – Standard (Kopie) (neu)');
    fireEvent.change(nameInput(), { target: { value: 'Mein Büro' } });
    fireEvent.click(button('Feld'));
    fireEvent.click(button('Feld'));
    fireEvent.change(screen.getByLabelText('Feld 3'), { target: { value: 'Bauherr' } });
    fireEvent.click(screen.getByRole('checkbox', { name: 'Feld 3 über die ganze Breite' }));
    fireEvent.click(button('Speichern'));
    await waitFor(() => expect(api.saveTemplate).toHaveBeenCalledOnce());
    const sent = api.saveTemplate.mock.calls[0][0];
    expect(sent.id).toBe('user-mein-buero');
    expect(sent.legend).toEqual({ width: 180, height: 60 });
    expect(sent.titleBlock.fields).toEqual([
      { key: 'object', label: 'Objekt' },
      { key: 'issued', label: 'Stand' },
      { key: 'bauherr', label: 'Bauherr', wide: true },
      // Still labelled "Neues Feld", it keeps the key it was added with.
      { key: 'neues-feld-2', label: 'Neues Feld' },
    ]);
    expect(onChange).toHaveBeenCalledOnce();
    // The saved template is now the selected own one, loaded back from the store.
    await waitFor(() => expect(api.getTemplate).toHaveBeenLastCalledWith('user-mein-buero'));
    expect(button(/^Mein Büro/).getAttribute('aria-pressed')).toBe('true');
    expect(screen.queryByText('Ungespeicherte Änderungen')).toBeNull();
    expect((button('Speichern') as HTMLButtonElement).disabled).toBe(true);
  });

  it('takes text sizes with a decimal comma or point and keeps the text while it is typed', async () => {
    const { api } = setup([OWN]);
    await loaded('Büro');
    const title = screen.getByLabelText('Schrift Titel (mm)') as HTMLInputElement;
    expect(title.value).toBe('5,5');
    fireEvent.change(title, { target: { value: '4,' } });
    expect(title.value).toBe('4,');
    fireEvent.change(title, { target: { value: '4,2' } });
    fireEvent.change(screen.getByLabelText('Schrift Felder (mm)'), { target: { value: '2.8' } });
    fireEvent.click(button('Speichern'));
    await waitFor(() => expect(api.saveTemplate).toHaveBeenCalledOnce());
    expect(api.saveTemplate.mock.calls[0][0].titleBlock).toMatchObject({ titleFontSize: 4.2, fontSize: 2.8 });
    expect(title.value).toBe('4,2');
  });

  it('keeps the id of a listed template when it is renamed', async () => {
    const { api } = setup([OWN]);
    await loaded('Büro');
    fireEvent.change(nameInput(), { target: { value: 'Zentrale' } });
    fireEvent.click(button('Speichern'));
    await waitFor(() => expect(api.saveTemplate).toHaveBeenCalledOnce());
    expect(api.saveTemplate.mock.calls[0][0].id).toBe('user-buero');
  });

  it('gives a relabelled new field a key that is not taken', async () => {
    const own = template('user-buero', 'Büro', {
      titleBlock: { ...OWN.titleBlock, fields: [{ key: 'bauherr', label: 'Bauherr' }] },
    });
    const { api } = setup([own]);
    await loaded('Büro');
    fireEvent.click(button('Feld'));
    fireEvent.change(screen.getByLabelText('Feld 2'), { target: { value: 'Bauherr' } });
    fireEvent.click(button('Speichern'));
    await waitFor(() => expect(api.saveTemplate).toHaveBeenCalledOnce());
    expect(api.saveTemplate.mock.calls[0][0].titleBlock.fields.map((f) => f.key)).toEqual([
      'bauherr',
      'bauherr-2',
    ]);
  });

  it('sends nothing while the checks find problems', async () => {
    const { api } = setup([OWN]);
    await loaded('Büro');
    fireEvent.change(nameInput(), { target: { value: ' ' } });
    fireEvent.change(screen.getByLabelText('Feld 1'), { target: { value: '' } });
    fireEvent.click(button('Speichern'));
    expect(banner()).toEqual(['Name fehlt. Jedes Feld braucht eine Beschriftung.']);
    expect(api.saveTemplate).not.toHaveBeenCalled();
    screen.getByText('Ungespeicherte Änderungen');
  });

  it('shows the refusal of the host and keeps the draft', async () => {
    const { api } = setup([OWN]);
    await loaded('Büro');
    api.saveTemplate.mockRejectedValueOnce('Maße zu groß');
    fireEvent.change(screen.getByLabelText('Breite (mm)'), { target: { value: '2000' } });
    fireEvent.click(button('Speichern'));
    await waitFor(() => expect(banner()).toEqual(['Speichern fehlgeschlagen: Maße zu groß']));
    expect((screen.getByLabelText('Breite (mm)') as HTMLInputElement).value).toBe('2000');
    screen.getByText('Ungespeicherte Änderungen');
  });

  it.each([
    ['Spalten', '2,5', 'Spalten: nur ganze Zahlen.', null],
    ['Breite (mm)', '1e400', 'Alle Maße müssen größer als 0 sein.', 'Keine gültige Zahl.'],
    ['Zeilenhöhe (mm)', 'abc', 'Alle Maße müssen größer als 0 sein.', 'Keine gültige Zahl.'],
  ])('checks %s = %s in the form and sends nothing', async (label, typed, problem, mark) => {
    const { api } = setup([OWN]);
    await loaded('Büro');
    const field = screen.getByLabelText(label) as HTMLInputElement;
    fireEvent.change(field, { target: { value: typed } });
    expect(field.getAttribute('aria-invalid')).toBe(mark ? 'true' : null);
    if (mark) screen.getByText(mark);
    fireEvent.click(button('Speichern'));
    await waitFor(() => expect(banner()).toEqual([problem]));
    expect(api.saveTemplate).not.toHaveBeenCalled();
    expect(field.value).toBe(typed);
  });
});

describe('deleting', () => {
  it('deletes a listed own template after asking and returns to the first own one', async () => {
    const other = template('user-zentrale', 'Zentrale');
    const { api, confirm, onChange } = setup([BUILTIN, OWN, other]);
    await loaded('Büro');
    fireEvent.click(button('Löschen'));
    await waitFor(() => expect(api.deleteTemplate).toHaveBeenCalledWith('user-buero'));
    expect(confirm).toHaveBeenCalledWith(
      'Vorlage „Büro“ löschen? Bestehende Pläne behalten ihr Schriftfeld.',
    );
    expect(onChange.mock.calls[0][0].map((t: TemplateSummary) => t.id)).toEqual([
      'fire-brigade-standard',
      'user-zentrale',
    ]);
    await loaded('Zentrale');
  });

  it('drops a new draft with "Verwerfen" without a command', async () => {
    const { api } = setup([BUILTIN, OWN]);
    await loaded('Büro');
    fireEvent.click(button('Neue Vorlage'));
    await loaded('Neue Vorlage');
    expect(screen.getAllByLabelText(/^Feld \d$/).map((i) => (i as HTMLInputElement).value)).toEqual([
      'Objekt',
      'Adresse',
      'Stand',
      'Erstellt von',
    ]);
    fireEvent.click(button('Verwerfen'));
    await loaded('Büro');
    expect(api.deleteTemplate).not.toHaveBeenCalled();
    expect(api.saveTemplate).not.toHaveBeenCalled();
  });

  it('closes after consent', async () => {
    const { onClose } = setup();
    await loaded('Feuerwehrplan – Standard');
    fireEvent.click(button('Vorlagen schließen'));
    await waitFor(() => expect(onClose).toHaveBeenCalledOnce());
  });
});

describe('the preview', () => {
  const preview = (t: Template) => setup([t]);

  it('draws a wide block narrowed to the sheet and lists the sheets it fits on', async () => {
    preview(template('user-breit', 'Breit', { titleBlock: { ...OWN.titleBlock, width: 500 } }));
    await loaded('Breit');
    const picture = screen.getByRole('img', { name: 'Vorschau auf A3 quer' });
    expect(picture.querySelectorAll('rect')[2].getAttribute('width')).toBe('400');
    fireEvent.change(screen.getByLabelText('Vorschau-Blatt'), { target: { value: '0' } });
    const a4 = screen.getByRole('img', { name: 'Vorschau auf A4 hoch' });
    expect(a4.querySelectorAll('rect')[2].getAttribute('width')).toBe('190');
  });

  it('says when the block does not fit', async () => {
    preview(template('user-hoch', 'Hoch', { titleBlock: { ...OWN.titleBlock, titleHeight: 96 } }));
    await loaded('Hoch');
    fireEvent.change(screen.getByLabelText('Vorschau-Blatt'), { target: { value: '1' } });
    screen.getByText('Passt nicht auf A4 quer');
    expect([...document.querySelectorAll('.fits-list li')].map((l) => l.textContent)).toEqual([
      '✓ A4 hoch',
      '✗ A4 quer',
      '✓ A3 quer',
      '✓ A2 quer',
      '✓ A0 quer',
    ]);
  });
});
