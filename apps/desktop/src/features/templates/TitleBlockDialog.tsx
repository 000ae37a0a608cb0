// "Schriftfeld": the title block of the open plan, filled in ("Ausfüllen") or redesigned ("Gestaltung")
// on the current page or on all of them. Nothing reaches the document before "Übernehmen" or "OK".

import { useId, useState } from 'react';
import { errorMessage, type Commands } from '@/app/commands';
import { useDocumentStore } from '@/app/store/documentStore';
import { sharedTitleFields } from '@/app/store/queries';
import type { Page, PlanDocument } from '@/app/types';
import {
  designOf,
  designProblems,
  designTemplate,
  MAX_TITLE_VALUE,
  MSG_WHOLE_COLUMNS,
  newTemplateId,
  type TitleBlockDesign,
} from '@/lib/titleBlockLayout';
import { logoTooLarge, MAX_LOGO_DATA_URI } from '@/lib/logo';
import { Button } from '@/shared/ui/Button';
import { FieldList, LegendControls, NumberGrid } from './LayoutControls';
import { TemplatePreview } from './TemplatePreview';
import './templates.css';
import { useEscape } from '@/shared/ui/useEscape';

export type TitleTab = 'fill' | 'design';

/** Who hands these in keeps the list that `saveTemplate` answers as the templates offered for new plans. */
export type TemplateApi = Pick<Commands, 'listTemplates' | 'saveTemplate'>;

export interface TitleBlockDialogProps {
  onClose: () => void;
  /** Without it, saving the design as a template is not offered. */
  api?: TemplateApi;
  initialTab?: TitleTab;
}

export const MSG_LOGO_TOO_LARGE = 'Das Bild ist größer als 3 MB – bitte verkleinern.';

const TABS: readonly { tab: TitleTab; label: string }[] = [
  { tab: 'fill', label: 'Ausfüllen' },
  { tab: 'design', label: 'Gestaltung (Felder, Logo)' },
];

export function TitleBlockDialog({ onClose, api, initialTab = 'fill' }: TitleBlockDialogProps) {
  const [tab, setTab] = useState<TitleTab>(initialTab);
  const doc = useDocumentStore((s) => s.doc);
  const pageIndex = useDocumentStore((s) => s.pageIndex);
  const page = doc?.pages[pageIndex];

  const choose = (t: TitleTab) => {
    setTab(t);
    useDocumentStore.getState().setTitleDialogOpen(t);
  };

  useEscape(onClose);

  return (
    <div className="modal-layer">
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Schriftfeld"
        className={`modal-panel title-dialog ${tab === 'design' ? 'is-design' : 'is-fill'}`}
      >
        <div className="template-editor-head">
          <h2 className="modal-title">Schriftfeld</h2>
          <button type="button" className="banner-close" aria-label="Schließen" onClick={onClose}>
            ×
          </button>
        </div>
        <div role="tablist" className="title-tabs">
          {TABS.map((t) => (
            <button
              key={t.tab}
              type="button"
              role="tab"
              className="title-tab"
              aria-selected={tab === t.tab}
              onClick={() => choose(t.tab)}
            >
              {t.label}
            </button>
          ))}
        </div>
        {doc && page ? (
          tab === 'fill' ? (
            <FillTab key={page.id} doc={doc} page={page} onClose={onClose} />
          ) : (
            <TitleBlockDesignTab key={page.id} doc={doc} page={page} api={api} onClose={onClose} />
          )
        ) : (
          <p className="modal-body muted">Kein Plan geöffnet.</p>
        )}
      </div>
    </div>
  );
}

interface TabProps {
  doc: PlanDocument;
  page: Page;
  onClose: () => void;
}

export function FillTab({ doc, page, onClose }: TabProps) {
  const tb = page.titleBlock;
  const rows = [tb.title, ...tb.fields];
  const [values, setValues] = useState<Record<string, string>>(() =>
    Object.fromEntries(rows.map((r) => [r.key, r.value])),
  );
  const [ticked, setTicked] = useState<Set<string>>(() => new Set(sharedTitleFields(doc)));
  const all = rows.every((r) => ticked.has(r.key));

  // Ticks of fields that only other pages carry are not shown here, so they stay as they were.
  const apply = () => useDocumentStore.getState().fillTitleBlock(values, [...ticked]);
  const tick = (key: string, on: boolean) =>
    setTicked((s) => {
      const next = new Set(s);
      if (on) next.add(key);
      else next.delete(key);
      return next;
    });

  const pages = doc.pages.length;
  return (
    <form
      className="title-fill"
      onSubmit={(e) => {
        e.preventDefault();
        apply();
        onClose();
      }}
    >
      <div className="modal-body">
        <p className="small">
          {`Seite „${page.name}“${pages > 1 ? ` von ${pages} Seiten` : ''}. Mit Haken bei „Für alle Seiten“ wird der Inhalt auf jede Seite des Plans übernommen – ohne Haken gilt er nur für diese Seite.`}
        </p>
        <table className="fill-table">
          <thead>
            <tr>
              <th>
                <label className="check">
                  <input
                    type="checkbox"
                    aria-label="Alle Felder für alle Seiten"
                    checked={all}
                    onChange={(e) =>
                      setTicked((t) => {
                        const next = new Set(t);
                        for (const r of rows) {
                          if (e.target.checked) next.add(r.key);
                          else next.delete(r.key);
                        }
                        return next;
                      })
                    }
                  />
                  Für alle Seiten
                </label>
              </th>
              <th>Feld</th>
              <th>Inhalt</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((r, i) => (
              <tr key={r.key}>
                <td>
                  <input
                    type="checkbox"
                    aria-label={`${r.label} für alle Seiten`}
                    checked={ticked.has(r.key)}
                    onChange={(e) => tick(r.key, e.target.checked)}
                  />
                </td>
                <td>
                  <label htmlFor={`fill-${i}`}>{r.label}</label>
                </td>
                <td>
                  <input
                    id={`fill-${i}`}
                    className="input"
                    autoFocus={i === 0}
                    maxLength={MAX_TITLE_VALUE}
                    value={values[r.key] ?? ''}
                    onChange={(e) => setValues((v) => ({ ...v, [r.key]: e.target.value }))}
                  />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div className="modal-footer">
        <Button onClick={onClose}>Abbrechen</Button>
        <Button onClick={apply}>Übernehmen</Button>
        <Button type="submit" variant="primary">
          OK
        </Button>
      </div>
    </form>
  );
}

function readDataUri(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Datei konnte nicht gelesen werden'));
    reader.readAsDataURL(file);
  });
}

interface Status {
  text: string;
  error: boolean;
}

export function TitleBlockDesignTab({
  doc,
  page,
  api,
  onClose,
}: TabProps & Pick<TitleBlockDialogProps, 'api'>) {
  const [design, setDesign] = useState<TitleBlockDesign>(() => designOf(page.titleBlock));
  const [allPages, setAllPages] = useState(true);
  const [status, setStatus] = useState<Status | null>(null);
  const [name, setName] = useState('');
  const [saving, setSaving] = useState(false);
  const id = useId();
  const pages = doc.pages.length;
  const layout = design.layout;

  const fail = (text: string) => setStatus({ text, error: true });

  const apply = (): boolean => {
    const problems = designProblems(design);
    if (problems.length > 0) {
      fail(problems.join(' '));
      return false;
    }
    const everyPage = allPages && pages > 1;
    const store = useDocumentStore.getState();
    const misfits = store.setTitleBlockDesign(design, everyPage);
    if (misfits.length > 0) {
      fail(`Passt nicht auf: ${misfits.join(', ')}. Schriftfeld schmaler oder niedriger machen.`);
      return false;
    }
    const after = useDocumentStore.getState();
    const now = after.doc?.pages[after.pageIndex];
    if (now) setDesign(designOf(now.titleBlock));
    setStatus({ text: everyPage ? `Auf alle ${pages} Seiten übernommen.` : 'Übernommen.', error: false });
    return true;
  };

  const chooseLogo = async (file: File) => {
    if (logoTooLarge(file)) {
      fail(MSG_LOGO_TOO_LARGE);
      return;
    }
    try {
      const dataUri = await readDataUri(file);
      if (dataUri.length > MAX_LOGO_DATA_URI) {
        fail(MSG_LOGO_TOO_LARGE);
        return;
      }
      setDesign((d) => ({ ...d, logo: { kind: 'dataUri', dataUri } }));
    } catch (e) {
      fail(errorMessage(e));
    }
  };

  const saveAsTemplate = async () => {
    if (!api) return;
    const trimmed = name.trim();
    if (!trimmed) return;
    // A design applies a fractional column count rounded; a stored template holds whole columns only.
    const problems = designProblems(design);
    if (problems.length === 0 && !Number.isInteger(design.layout.columns)) problems.push(MSG_WHOLE_COLUMNS);
    if (problems.length > 0) {
      fail(problems.join(' '));
      return;
    }
    setSaving(true);
    try {
      const ids = (await api.listTemplates()).map((t) => t.id);
      const template = designTemplate(page, design, trimmed, newTemplateId(trimmed, ids));
      await api.saveTemplate(template);
      setName('');
      setStatus({
        text: `Vorlage „${trimmed}“ gespeichert – sie steht beim Anlegen neuer Pläne zur Wahl.`,
        error: false,
      });
    } catch (e) {
      fail(`Vorlage nicht gespeichert: ${errorMessage(e)}`);
    } finally {
      setSaving(false);
    }
  };

  return (
    <>
      <div className="modal-body title-design">
        <div className="template-form-row">
          <div className="template-form">
            <FieldList
              fields={layout.fields}
              onChange={(fields) => setDesign({ ...design, layout: { ...layout, fields } })}
              note="Inhalte bleiben erhalten, solange ein Feld nicht entfernt wird – auch beim Umbenennen."
            />
            <NumberGrid layout={layout} onChange={(l) => setDesign({ ...design, layout: l })} />
            <section className="logo-section" aria-label="Firmenlogo">
              <h3 className="section-title">Firmenlogo</h3>
              <div className="logo-row">
                <div className="logo-box">
                  {design.logo.kind === 'dataUri' ? (
                    <img src={design.logo.dataUri} alt="Firmenlogo" />
                  ) : (
                    <span className="xsmall muted">kein Logo</span>
                  )}
                </div>
                <label className="btn btn-secondary">
                  Logo wählen …
                  <input
                    type="file"
                    accept="image/png,image/jpeg,image/svg+xml,image/webp"
                    aria-label="Logo-Datei"
                    className="visually-hidden"
                    onChange={(e) => {
                      const file = e.target.files?.[0];
                      e.target.value = '';
                      if (file) void chooseLogo(file);
                    }}
                  />
                </label>
                {design.logo.kind === 'dataUri' && (
                  <Button onClick={() => setDesign({ ...design, logo: { kind: 'placeholder' } })}>
                    Logo entfernen
                  </Button>
                )}
              </div>
            </section>
            <LegendControls
              legend={design.legend}
              width={layout.width}
              widthLabel="Breite (mm)"
              onChange={(legend) => setDesign({ ...design, legend })}
            />
            {api && (
              <section className="save-as" aria-label="Als Vorlage speichern">
                <h3 className="section-title">Als Vorlage speichern</h3>
                <div className="field">
                  <label className="field-label" htmlFor={`${id}-name`}>
                    Als eigene Vorlage speichern (für neue Pläne)
                  </label>
                  <span className="save-as-row">
                    <input
                      id={`${id}-name`}
                      className="input"
                      placeholder="Name der Vorlage"
                      value={name}
                      onChange={(e) => setName(e.target.value)}
                    />
                    <Button disabled={name.trim() === '' || saving} onClick={() => void saveAsTemplate()}>
                      Speichern
                    </Button>
                  </span>
                </div>
              </section>
            )}
          </div>
          <TemplatePreview template={designTemplate(page, design)} />
        </div>
      </div>
      <div className="modal-footer">
        {pages > 1 && (
          <label className="check">
            <input type="checkbox" checked={allPages} onChange={(e) => setAllPages(e.target.checked)} />
            {`Auf alle ${pages} Seiten anwenden`}
          </label>
        )}
        <span
          className={`template-status ${status?.error ? 'is-error' : 'is-ok'}`}
          role="status"
          title={status?.text}
        >
          {status?.text ?? ''}
        </span>
        <Button onClick={onClose}>Abbrechen</Button>
        <Button onClick={() => void apply()}>Übernehmen</Button>
        <Button
          variant="primary"
          onClick={() => {
            if (apply()) onClose();
          }}
        >
          OK
        </Button>
      </div>
    </>
  );
}
