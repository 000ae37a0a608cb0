// The short form of the new-plan wizard: plan type, sheet, scale and title on one page. The guided
// wizard with templates, logo and legend takes its place later with the same inputs.

import { useId, useState } from 'react';
import { errorMessage, isCommandError, type Commands } from '@/app/commands';
import { COMMON_SCALES, ORIENTATION_LABELS, PAPER_FORMATS, PLAN_TYPE_LABELS } from '@/app/labels';
import type {
  DraftIssue,
  NewPlanDraft,
  Orientation,
  PaperFormat,
  PlanDocument,
  PlanType,
  TemplateSummary,
} from '@/app/types';
import { Button } from '@/shared/ui/Button';
import { ErrorBanner } from '@/shared/ui/ErrorBanner';
import { Field, inputClass } from '@/shared/ui/Field';

export interface NewPlanWizardProps {
  initial: NewPlanDraft;
  templates: TemplateSummary[];
  createPlan: Commands['createPlan'];
  onCreated: (doc: PlanDocument) => void;
  onCancel: () => void;
}

/** The draft as sent: title-block fields with blank values are left out. */
export function draftToSend(draft: NewPlanDraft): NewPlanDraft {
  const fields = Object.fromEntries(
    Object.entries(draft.titleBlock.fields).filter(([, v]) => v.trim() !== ''),
  );
  return { ...draft, titleBlock: { ...draft.titleBlock, fields } };
}

export function NewPlanWizard({ initial, createPlan, onCreated, onCancel }: NewPlanWizardProps) {
  const [draft, setDraft] = useState(initial);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [issues, setIssues] = useState<DraftIssue[]>([]);
  const id = useId();
  const issueFor = (field: string) => issues.find((i) => i.field === field)?.message;

  const submit = async () => {
    setBusy(true);
    setError(null);
    setIssues([]);
    try {
      onCreated(await createPlan(draftToSend(draft)));
    } catch (e) {
      if (isCommandError(e) && e.issues?.length) setIssues(e.issues);
      setError(`Plan konnte nicht erstellt werden: ${errorMessage(e)}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="start-page">
      <form
        className="frame-card"
        style={{ width: '100%', maxWidth: '32rem' }}
        aria-label="Neuer Plan"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <h1 style={{ fontSize: '1.25rem', fontWeight: 600 }}>Neuer Plan</h1>
        <ErrorBanner message={error} />
        <Field label="Plantyp" htmlFor={`${id}-type`}>
          <select
            id={`${id}-type`}
            className={inputClass}
            value={draft.planType}
            onChange={(e) =>
              setDraft({
                ...draft,
                planType: e.target.value as PlanType,
                titleBlock: { ...draft.titleBlock, templateId: null },
              })
            }
          >
            {(Object.keys(PLAN_TYPE_LABELS) as PlanType[]).map((t) => (
              <option key={t} value={t}>
                {PLAN_TYPE_LABELS[t].title}
              </option>
            ))}
          </select>
        </Field>
        <div style={{ display: 'flex', gap: '1rem' }}>
          <Field label="Format" htmlFor={`${id}-format`}>
            <select
              id={`${id}-format`}
              className={inputClass}
              value={draft.sheet.format}
              onChange={(e) =>
                setDraft({ ...draft, sheet: { ...draft.sheet, format: e.target.value as PaperFormat } })
              }
            >
              {PAPER_FORMATS.map((f) => (
                <option key={f}>{f}</option>
              ))}
            </select>
          </Field>
          <Field label="Ausrichtung" htmlFor={`${id}-orientation`}>
            <select
              id={`${id}-orientation`}
              className={inputClass}
              value={draft.sheet.orientation}
              onChange={(e) =>
                setDraft({ ...draft, sheet: { ...draft.sheet, orientation: e.target.value as Orientation } })
              }
            >
              {(Object.keys(ORIENTATION_LABELS) as Orientation[]).map((o) => (
                <option key={o} value={o}>
                  {ORIENTATION_LABELS[o]}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Maßstab 1:" htmlFor={`${id}-scale`} error={issueFor('scale.ratio')}>
            <input
              id={`${id}-scale`}
              className={inputClass}
              list={`${id}-scales`}
              inputMode="numeric"
              value={String(draft.scale.ratio)}
              onChange={(e) =>
                setDraft({ ...draft, scale: { ratio: Number(e.target.value.replace(',', '.')) } })
              }
            />
            <datalist id={`${id}-scales`}>
              {COMMON_SCALES.map((s) => (
                <option key={s} value={s} />
              ))}
            </datalist>
          </Field>
        </div>
        <Field label="Titel" htmlFor={`${id}-title`}>
          <input
            id={`${id}-title`}
            className={inputClass}
            value={draft.titleBlock.fields.title ?? ''}
            onChange={(e) =>
              setDraft({
                ...draft,
                titleBlock: {
                  ...draft.titleBlock,
                  fields: { ...draft.titleBlock.fields, title: e.target.value },
                },
              })
            }
          />
        </Field>
        {issues
          .filter((i) => i.field !== 'scale.ratio')
          .map((i) => (
            <p key={i.field + i.message} className="field-error" role="alert">
              {i.message}
            </p>
          ))}
        <div className="modal-footer" style={{ padding: 0, border: 'none' }}>
          <Button onClick={onCancel}>Abbrechen</Button>
          <Button type="submit" variant="primary" disabled={busy}>
            Plan erstellen
          </Button>
        </div>
      </form>
    </div>
  );
}
