// The full-window "Neuer Plan": a draft filled in five steps, checked step by step on "Weiter" with the
// host's own limits, and sent as one `create_plan` at the end.

import { zodResolver } from '@hookform/resolvers/zod';
import { useState } from 'react';
import { useForm, type FieldPath, type Resolver } from 'react-hook-form';
import { errorMessage, isCommandError, type Commands } from '@/app/commands';
import type { NewPlanDraft, PlanDocument, TemplateSummary } from '@/app/types';
import { Button } from '@/shared/ui/Button';
import { ErrorBanner } from '@/shared/ui/ErrorBanner';
import { draftSchema, draftToSend, type DraftForm } from './draftSchema';
import {
  PlanTypeStep,
  ScaleUnitsStep,
  SheetStep,
  SummaryStep,
  TitleBlockStep,
  type StepProps,
} from './steps';
import './wizard.css';

export { draftToSend, effectiveTemplate } from './draftSchema';

export interface NewPlanWizardProps {
  initial: NewPlanDraft;
  templates: TemplateSummary[];
  createPlan: Commands['createPlan'];
  onCreated: (doc: PlanDocument) => void;
  onCancel: () => void;
}

export const STEPS: readonly { title: string; Component: (p: StepProps) => React.ReactNode }[] = [
  { title: 'Plantyp', Component: PlanTypeStep },
  { title: 'Blatt', Component: SheetStep },
  { title: 'Maßstab & Einheiten', Component: ScaleUnitsStep },
  { title: 'Schriftfeld & Logo', Component: TitleBlockStep },
  { title: 'Plankopf & Übersicht', Component: SummaryStep },
];

export const STEP_FIELDS: readonly FieldPath<DraftForm>[][] = [
  ['planType'],
  ['sheet'],
  ['scale', 'units'],
  ['titleBlock.templateId', 'titleBlock.logo', 'titleBlock.legendLanguages'],
  ['titleBlock.fields'],
];

const LAST = STEPS.length - 1;

export function NewPlanWizard({ initial, templates, createPlan, onCreated, onCancel }: NewPlanWizardProps) {
  const form = useForm<DraftForm>({
    defaultValues: initial,
    mode: 'onTouched',
    resolver: zodResolver(draftSchema) as Resolver<DraftForm>,
  });
  const [step, setStep] = useState(0);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const create = async () => {
    if (!(await form.trigger())) {
      setError('Bitte die markierten Eingaben in den vorherigen Schritten prüfen.');
      return;
    }
    setBusy(true);
    setError(null);
    try {
      onCreated(await createPlan(draftToSend(form.getValues())));
    } catch (e) {
      setError(
        isCommandError(e) && e.issues?.length ? e.issues.map((i) => i.message).join(' · ') : errorMessage(e),
      );
    } finally {
      setBusy(false);
    }
  };

  const submit = async () => {
    if (busy) return;
    if (step === LAST) return create();
    if (await form.trigger(STEP_FIELDS[step])) setStep((s) => Math.min(s + 1, LAST));
  };

  const { title, Component } = STEPS[step];
  return (
    <div className="wizard-page">
      <form
        className="wizard-card"
        aria-label="Neuer Plan"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <h1 className="wizard-heading">Neuer Plan</h1>
        <ol className="wizard-steps" aria-label="Schritte">
          {STEPS.map((s, i) => (
            <li key={s.title}>
              <button
                type="button"
                className={`wizard-step ${i < step ? 'is-done' : i === step ? 'is-current' : 'is-later'}`}
                aria-current={i === step ? 'step' : undefined}
                disabled={i > step}
                onClick={() => setStep(i)}
              >
                {`${i + 1}. ${s.title}`}
              </button>
            </li>
          ))}
        </ol>
        <section className="wizard-content" aria-labelledby="wizard-step-title">
          <h2 id="wizard-step-title" className="section-title">
            {title}
          </h2>
          <Component form={form} templates={templates} />
        </section>
        <ErrorBanner message={error} onClose={() => setError(null)} />
        <div className="wizard-footer">
          <Button onClick={onCancel}>Abbrechen</Button>
          <div className="wizard-footer-right">
            <Button disabled={step === 0} onClick={() => setStep((s) => Math.max(0, s - 1))}>
              Zurück
            </Button>
            <Button type="submit" variant="primary" disabled={busy}>
              {busy ? 'Wird erstellt…' : step === LAST ? 'Plan erstellen' : 'Weiter'}
            </Button>
          </div>
        </div>
      </form>
    </div>
  );
}
