// "Schriftfeld-Vorlagen": the user's own title-block templates created, changed, duplicated and deleted
// on the host's template store; the built-in ones shown read-only as starting points.

import { Lock } from 'lucide-react';
import { useEffect, useState } from 'react';
import { errorMessage, type Commands } from '@/app/commands';
import { PLAN_TYPE_LABELS } from '@/app/labels';
import type { PlanType, Template, TemplateSummary } from '@/app/types';
import { newTemplateId, templateProblems, withKeys } from '@/lib/titleBlockLayout';
import { Button } from '@/shared/ui/Button';
import { ErrorBanner } from '@/shared/ui/ErrorBanner';
import { FieldList, LegendControls, NumberGrid } from './LayoutControls';
import { TemplatePreview } from './TemplatePreview';
import './templates.css';
import { useEscape } from '@/shared/ui/useEscape';

export interface TemplateEditorProps {
  api: Pick<Commands, 'getTemplate' | 'saveTemplate' | 'deleteTemplate'>;
  templates: TemplateSummary[];
  onChange: (templates: TemplateSummary[]) => void;
  onClose: () => void;
  /** Asks a yes/no question; the web view's confirmation box unless given. */
  confirm?: (question: string) => boolean | Promise<boolean>;
}

export const NEW_TEMPLATE: Template = {
  id: '',
  planType: 'escape-rescue',
  name: '',
  defaultTitle: 'Flucht- und Rettungsplan',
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
      { key: 'address', label: 'Adresse' },
      { key: 'issued', label: 'Stand' },
      { key: 'author', label: 'Erstellt von' },
    ],
  },
  legend: { width: 180, height: 70 },
};

const LEAVE_QUESTION = 'Ungespeicherte Änderungen an der Vorlage verwerfen?';

function firstChoice(list: readonly TemplateSummary[]): string | null {
  return (list.find((t) => !t.builtin) ?? list[0])?.id ?? null;
}

const planTypeTitle = (t: PlanType) => PLAN_TYPE_LABELS[t]?.title ?? t;

export function TemplateEditor({
  api,
  templates,
  onChange,
  onClose,
  confirm = (q) => window.confirm(q),
}: TemplateEditorProps) {
  const [selectedId, setSelectedId] = useState<string | null>(() => firstChoice(templates));
  const [draft, setDraft] = useState<Template | null>(null);
  const [dirty, setDirty] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [reload, setReload] = useState(0);

  const selected = templates.find((t) => t.id === selectedId) ?? null;
  const readOnly = draft === null || (selected?.builtin ?? false);
  const isNew = draft !== null && selectedId === null;

  useEffect(() => {
    if (selectedId === null || !templates.some((t) => t.id === selectedId)) return;
    // A late answer for a selection the user has left again is of no use.
    let current = true;
    api.getTemplate(selectedId).then(
      (t) => {
        if (!current) return;
        setDraft(t);
        setDirty(false);
        setError(null);
      },
      (e: unknown) => {
        if (current) setError(errorMessage(e));
      },
    );
    return () => {
      current = false;
    };
  }, [api, selectedId, templates, reload]);

  const mayLeave = async () => !dirty || (await confirm(LEAVE_QUESTION));

  const select = async (id: string) => {
    if (id === selectedId) return;
    if (!(await mayLeave())) return;
    setDraft(null);
    setDirty(false);
    setError(null);
    setSelectedId(id);
  };

  const startFrom = async (source: Template, name: string) => {
    if (!(await mayLeave())) return;
    const copy = structuredClone(source);
    copy.name = name;
    copy.id = newTemplateId(
      name,
      templates.map((t) => t.id),
    );
    setSelectedId(null);
    setDraft(copy);
    setDirty(true);
    setError(null);
  };

  const edit = (t: Template) => {
    setDraft(t);
    setDirty(true);
  };

  const save = async () => {
    if (!draft || readOnly || !dirty || saving) return;
    // Fields added in the form take the key of the label they have now.
    const fields = withKeys(draft.titleBlock.fields);
    const id = isNew
      ? newTemplateId(
          draft.name,
          templates.map((t) => t.id),
        )
      : draft.id;
    const template: Template = { ...draft, id, titleBlock: { ...draft.titleBlock, fields } };
    const problems = templateProblems(template);
    if (problems.length > 0) {
      setError(problems.join(' '));
      return;
    }
    setSaving(true);
    try {
      const list = await api.saveTemplate(template);
      onChange(list);
      setDirty(false);
      setError(null);
      setSelectedId(id);
      setReload((n) => n + 1);
    } catch (e) {
      setError(`Speichern fehlgeschlagen: ${errorMessage(e)}`);
    } finally {
      setSaving(false);
    }
  };

  const remove = async () => {
    if (!draft || readOnly) return;
    if (!(await confirm(`Vorlage „${draft.name}“ löschen? Bestehende Pläne behalten ihr Schriftfeld.`)))
      return;
    try {
      const list = isNew || selectedId === null ? templates : await api.deleteTemplate(selectedId);
      onChange(list);
      setDraft(null);
      setDirty(false);
      setError(null);
      setSelectedId(firstChoice(list));
      setReload((n) => n + 1);
    } catch (e) {
      setError(errorMessage(e));
    }
  };

  const close = async () => {
    if (await mayLeave()) onClose();
  };

  useEscape(() => void close());

  const own = templates.filter((t) => !t.builtin);
  const builtin = templates.filter((t) => t.builtin);
  const entry = (t: TemplateSummary) => (
    <li key={t.id}>
      <button
        type="button"
        className="template-entry"
        aria-pressed={t.id === selectedId}
        onClick={() => void select(t.id)}
      >
        <span className="template-entry-name">
          {t.name}
          {t.builtin && <Lock className="lock-mark" size={12} aria-label="mitgeliefert" role="img" />}
        </span>
        <span className="xsmall muted">{planTypeTitle(t.planType)}</span>
      </button>
    </li>
  );

  return (
    <div className="modal-layer">
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Schriftfeld-Vorlagen"
        className="modal-panel template-editor"
      >
        <div className="template-editor-head">
          <h2 className="modal-title">Schriftfeld-Vorlagen</h2>
          <button
            type="button"
            className="banner-close"
            aria-label="Vorlagen schließen"
            onClick={() => void close()}
          >
            ×
          </button>
        </div>
        <div className="template-editor-main">
          <nav className="template-nav" aria-label="Vorlagenliste">
            <Button variant="primary" onClick={() => void startFrom(NEW_TEMPLATE, 'Neue Vorlage')}>
              Neue Vorlage
            </Button>
            <h3 className="section-title">Eigene Vorlagen</h3>
            {own.length === 0 && !isNew ? (
              <p className="xsmall muted">Noch keine – „Neue Vorlage“ oder eine mitgelieferte duplizieren.</p>
            ) : (
              <ul className="template-entries">
                {own.map(entry)}
                {isNew && (
                  <li>
                    <button type="button" className="template-entry is-new" aria-pressed="true">
                      <span className="template-entry-name">{`${draft.name || 'Neue Vorlage'} (neu)`}</span>
                      <span className="xsmall muted">{planTypeTitle(draft.planType)}</span>
                    </button>
                  </li>
                )}
              </ul>
            )}
            <h3 className="section-title">Mitgeliefert</h3>
            <ul className="template-entries">{builtin.map(entry)}</ul>
          </nav>
          <div className="template-work">
            <ErrorBanner message={error} onClose={() => setError(null)} />
            {draft === null ? (
              <p className="muted">Vorlage wählen oder neu anlegen.</p>
            ) : (
              <div className="template-form-row">
                <TemplateForm template={draft} readOnly={readOnly} onChange={edit} />
                <TemplatePreview template={draft} />
              </div>
            )}
          </div>
        </div>
        <div className="modal-footer template-editor-foot">
          {draft && (
            <Button
              onClick={() => void startFrom(draft, draft.name.trim() ? `${draft.name} (Kopie)` : 'Vorlage')}
            >
              Duplizieren
            </Button>
          )}
          {draft && !readOnly && (
            <Button variant="danger" onClick={() => void remove()}>
              {isNew ? 'Verwerfen' : 'Löschen'}
            </Button>
          )}
          <span className="template-status">{dirty ? 'Ungespeicherte Änderungen' : ''}</span>
          <Button onClick={() => void close()}>Schließen</Button>
          <Button variant="primary" disabled={readOnly || !dirty || saving} onClick={() => void save()}>
            Speichern
          </Button>
        </div>
      </div>
    </div>
  );
}

function TemplateForm({
  template: t,
  readOnly,
  onChange,
}: {
  template: Template;
  readOnly: boolean;
  onChange: (t: Template) => void;
}) {
  const layout = t.titleBlock;
  const setLayout = (titleBlock: Template['titleBlock']) => onChange({ ...t, titleBlock });
  return (
    <fieldset className="template-form" disabled={readOnly}>
      {readOnly && (
        <p className="notice-box">
          Mitgelieferte Vorlage – nicht änderbar. Mit „Duplizieren“ eine eigene Kopie anlegen.
        </p>
      )}
      <div className="template-names">
        <label className="field">
          <span className="field-label">Name</span>
          <input
            className="input"
            value={t.name}
            onChange={(e) => onChange({ ...t, name: e.target.value })}
          />
        </label>
        <label className="field">
          <span className="field-label">Plantyp</span>
          <select
            className="input"
            value={t.planType}
            onChange={(e) => onChange({ ...t, planType: e.target.value as PlanType })}
          >
            {(Object.keys(PLAN_TYPE_LABELS) as PlanType[]).map((p) => (
              <option key={p} value={p}>
                {PLAN_TYPE_LABELS[p].title}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span className="field-label">Standardtitel</span>
          <input
            className="input"
            value={t.defaultTitle}
            onChange={(e) => onChange({ ...t, defaultTitle: e.target.value })}
          />
        </label>
      </div>
      <NumberGrid layout={layout} onChange={setLayout} />
      <LegendControls
        legend={t.legend}
        width={layout.width}
        onChange={(legend) => onChange({ ...t, legend })}
      />
      <FieldList fields={layout.fields} onChange={(fields) => setLayout({ ...layout, fields })} />
    </fieldset>
  );
}
