// The five steps of the new-plan wizard. Each reads and sets values of the one form it is given and
// shows the messages of its own fields.

import { useId, useRef } from 'react';
import { useFormState, useWatch, type FieldError, type UseFormReturn } from 'react-hook-form';
import {
  COMMON_SCALES,
  LEGEND_LANGUAGES,
  LENGTH_UNIT_LABELS,
  ORIENTATION_LABELS,
  PAPER_FORMATS,
  PLAN_TYPE_LABELS,
} from '@/app/labels';
import type { AngleUnit, LengthUnit, Orientation, PlanType, TemplateSummary } from '@/app/types';
import { drawingArea, sheetSize } from '@/lib/sheet';
import { Button } from '@/shared/ui/Button';
import { Field, inputClass } from '@/shared/ui/Field';
import { logoTooLarge, MAX_LOGO_DATA_URI } from '@/lib/logo';
import { effectiveTemplate, type DraftForm } from './draftSchema';

export interface StepProps {
  form: UseFormReturn<DraftForm>;
  templates: TemplateSummary[];
}

const ANGLE_UNITS: readonly { value: AngleUnit; label: string }[] = [
  { value: 'deg', label: 'Grad' },
  { value: 'gon', label: 'Gon' },
  { value: 'rad', label: 'Radiant' },
];

const set = { shouldDirty: true, shouldTouch: true, shouldValidate: true } as const;

function useDraft(form: StepProps['form']): DraftForm {
  return useWatch({ control: form.control }) as DraftForm;
}

export function PlanTypeStep({ form }: StepProps) {
  const planType = useWatch({ control: form.control, name: 'planType' });
  return (
    <div className="choice-grid" role="group" aria-label="Plantyp">
      {(Object.keys(PLAN_TYPE_LABELS) as PlanType[]).map((t) => (
        <button
          key={t}
          type="button"
          className="choice-card"
          aria-pressed={planType === t}
          onClick={() => {
            form.setValue('planType', t, set);
            form.setValue('titleBlock.templateId', null, { shouldDirty: true });
          }}
        >
          <span className="choice-title">{PLAN_TYPE_LABELS[t].title}</span>
          <span className="choice-text">{PLAN_TYPE_LABELS[t].description}</span>
        </button>
      ))}
    </div>
  );
}

const MARGINS = [
  ['top', 'Rand oben'],
  ['right', 'Rand rechts'],
  ['bottom', 'Rand unten'],
  ['left', 'Rand links'],
] as const;

export function SheetPreview({
  format,
  orientation,
  margins,
}: Pick<DraftForm['sheet'], 'format' | 'orientation' | 'margins'>) {
  const [W, H] = sheetSize(format, orientation);
  const m = (v: number) => (Number.isFinite(v) && v > 0 ? v : 0);
  const x = m(margins.left);
  const y = m(margins.top);
  const w = Math.max(0, W - x - m(margins.right));
  const h = Math.max(0, H - y - m(margins.bottom));
  return (
    <figure className="sheet-preview">
      <svg width={192} height={192} viewBox={`0 0 ${W} ${H}`} role="img" aria-label="Blattvorschau">
        <rect x={0} y={0} width={W} height={H} fill="#fff" stroke="#94a3b8" strokeWidth={W / 150} />
        <rect
          x={x}
          y={y}
          width={w}
          height={h}
          fill="#ecfdf5"
          stroke="#059669"
          strokeWidth={W / 250}
          strokeDasharray={`${W / 60} ${W / 120}`}
        />
      </svg>
      <figcaption className="xsmall muted">{`${format} · ${W} × ${H} mm`}</figcaption>
    </figure>
  );
}

export function SheetStep({ form }: StepProps) {
  const id = useId();
  const sheet = useWatch({ control: form.control, name: 'sheet' });
  const { errors } = useFormState({ control: form.control, name: 'sheet' });
  const marginErrors = errors.sheet?.margins;
  return (
    <div className="wizard-columns">
      <div className="wizard-stack">
        <div className="field">
          <span className="field-label">Blattformat</span>
          <div className="segmented" role="group" aria-label="Blattformat">
            {PAPER_FORMATS.map((f) => (
              <button
                key={f}
                type="button"
                className="segment"
                aria-pressed={sheet.format === f}
                onClick={() => {
                  form.setValue('sheet.format', f, set);
                  void form.trigger('sheet');
                }}
              >
                {f}
              </button>
            ))}
          </div>
        </div>
        <div className="field">
          <span className="field-label">Ausrichtung</span>
          <div className="segmented" role="group" aria-label="Ausrichtung">
            {(Object.keys(ORIENTATION_LABELS) as Orientation[]).map((o) => (
              <button
                key={o}
                type="button"
                className="segment"
                aria-pressed={sheet.orientation === o}
                onClick={() => {
                  form.setValue('sheet.orientation', o, set);
                  void form.trigger('sheet');
                }}
              >
                {ORIENTATION_LABELS[o]}
              </button>
            ))}
          </div>
        </div>
        <div className="margin-row">
          {MARGINS.map(([side, label]) => (
            <Field
              key={side}
              label={label}
              htmlFor={`${id}-${side}`}
              error={(marginErrors?.[side] as FieldError | undefined)?.message}
            >
              <input
                id={`${id}-${side}`}
                type="number"
                step={1}
                className={inputClass}
                {...form.register(`sheet.margins.${side}`, { valueAsNumber: true })}
              />
            </Field>
          ))}
        </div>
      </div>
      <SheetPreview format={sheet.format} orientation={sheet.orientation} margins={sheet.margins} />
    </div>
  );
}

const german = new Intl.NumberFormat('de-DE', { maximumFractionDigits: 1 });
const metres = (v: number) => (Number.isFinite(v) ? german.format(v) : '–');

export function ScaleUnitsStep({ form }: StepProps) {
  const id = useId();
  const draft = useDraft(form);
  const { errors } = useFormState({ control: form.control, name: ['scale', 'units'] });
  const ratio = draft.scale.ratio;
  const area = drawingArea({ ...draft.sheet, scale: draft.scale, units: draft.units });
  const r = Number.isFinite(ratio) ? ratio : 100;
  return (
    <div className="wizard-stack">
      <Field label="Maßstab 1 :" htmlFor={`${id}-ratio`} error={errors.scale?.ratio?.message}>
        <div className="scale-row">
          <input
            id={`${id}-ratio`}
            type="number"
            min={1}
            className={inputClass}
            style={{ width: '8rem' }}
            {...form.register('scale.ratio', { valueAsNumber: true })}
          />
          {COMMON_SCALES.map((s) => (
            <button
              key={s}
              type="button"
              className="segment"
              aria-pressed={ratio === s}
              onClick={() => form.setValue('scale.ratio', s, set)}
            >
              {`1:${s}`}
            </button>
          ))}
        </div>
      </Field>
      <p className="small">
        Der Zeichenbereich bildet bei diesem Maßstab etwa <strong>{metres((area.w * r) / 1000)} m</strong> ×{' '}
        <strong>{metres((area.h * r) / 1000)} m</strong> ab.
      </p>
      <div className="wizard-columns">
        <Field label="Längeneinheit" htmlFor={`${id}-length`}>
          <select id={`${id}-length`} className={inputClass} {...form.register('units.length')}>
            {(Object.keys(LENGTH_UNIT_LABELS) as LengthUnit[]).map((u) => (
              <option key={u} value={u}>
                {LENGTH_UNIT_LABELS[u]}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Winkeleinheit" htmlFor={`${id}-angle`}>
          <select id={`${id}-angle`} className={inputClass} {...form.register('units.angle')}>
            {ANGLE_UNITS.map((u) => (
              <option key={u.value} value={u.value}>
                {u.label}
              </option>
            ))}
          </select>
        </Field>
      </div>
    </div>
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

export function TitleBlockStep({ form, templates }: StepProps) {
  const id = useId();
  const chooser = useRef<HTMLInputElement>(null);
  const draft = useDraft(form);
  const { errors } = useFormState({ control: form.control, name: 'titleBlock' });
  const tb = draft.titleBlock;
  const ofType = templates.filter((t) => t.planType === draft.planType);
  const current = effectiveTemplate(templates, draft.planType, tb.templateId);
  const logoErrors = errors.titleBlock?.logo as (FieldError & { dataUri?: FieldError }) | undefined;
  const logoError = logoErrors?.message ?? logoErrors?.dataUri?.message;

  const chooseFile = async (file: File) => {
    if (!file.type.startsWith('image/')) {
      form.setError('titleBlock.logo', { message: 'Bitte eine Bilddatei wählen' });
      return;
    }
    if (logoTooLarge(file)) {
      form.setError('titleBlock.logo', { message: 'Logo ist größer als 3 MB' });
      return;
    }
    try {
      const dataUri = await readDataUri(file);
      if (dataUri.length > MAX_LOGO_DATA_URI) {
        form.setError('titleBlock.logo', { message: 'Logo ist größer als 3 MB' });
        return;
      }
      form.clearErrors('titleBlock.logo');
      form.setValue('titleBlock.logo', { kind: 'dataUri', dataUri }, { shouldDirty: true });
    } catch (e) {
      form.setError('titleBlock.logo', { message: e instanceof Error ? e.message : String(e) });
    }
  };

  const toggleLanguage = (code: string, on: boolean) => {
    const chosen = new Set(tb.legendLanguages);
    if (on) chosen.add(code);
    else chosen.delete(code);
    form.setValue(
      'titleBlock.legendLanguages',
      LEGEND_LANGUAGES.map((l) => l.code).filter((c) => chosen.has(c)),
      set,
    );
  };

  return (
    <div className="wizard-stack">
      <Field label="Schriftfeld-Vorlage" htmlFor={`${id}-template`}>
        <select
          id={`${id}-template`}
          className={inputClass}
          value={current?.id ?? ''}
          onChange={(e) =>
            form.setValue('titleBlock.templateId', e.target.value === '' ? null : e.target.value, set)
          }
        >
          {!current && <option value="">–</option>}
          {ofType.map((t) => (
            <option key={t.id} value={t.id}>
              {t.name}
              {t.hasLegend ? ' (mit Legende)' : ''}
              {t.builtin ? '' : ' – eigene'}
            </option>
          ))}
        </select>
      </Field>
      <div className="field">
        <span className="field-label">Logo</span>
        <div className="logo-row">
          <div className="logo-box">
            {tb.logo.kind === 'dataUri' ? (
              <img src={tb.logo.dataUri} alt="Logo" />
            ) : (
              <span className="xsmall muted">Platzhalter</span>
            )}
          </div>
          <label className="btn btn-secondary">
            Bild wählen…
            <input
              ref={chooser}
              type="file"
              accept="image/*"
              className="visually-hidden"
              aria-label="Bild wählen…"
              onChange={(e) => {
                const file = e.target.files?.[0];
                // Emptied at once, so that choosing the same file again is heard.
                e.target.value = '';
                if (file) void chooseFile(file);
              }}
            />
          </label>
          {tb.logo.kind === 'dataUri' && (
            <Button
              onClick={() => {
                form.clearErrors('titleBlock.logo');
                form.setValue('titleBlock.logo', { kind: 'placeholder' }, { shouldDirty: true });
              }}
            >
              Entfernen
            </Button>
          )}
        </div>
        {logoError ? (
          <p className="field-error" role="alert">
            {logoError}
          </p>
        ) : (
          <p className="field-hint">
            PNG, JPG oder SVG, höchstens 3 MB. Ohne Logo wird ein Platzhalter gesetzt.
          </p>
        )}
      </div>
      <fieldset className="field language-set">
        <legend className="field-label">Sprachen der Legende</legend>
        <div className="language-row">
          {LEGEND_LANGUAGES.map((l) => (
            <label key={l.code} className="check">
              <input
                type="checkbox"
                checked={tb.legendLanguages.includes(l.code)}
                onChange={(e) => toggleLanguage(l.code, e.target.checked)}
              />
              {l.label}
            </label>
          ))}
        </div>
        {errors.titleBlock?.legendLanguages && (
          <p className="field-error" role="alert">
            {errors.titleBlock.legendLanguages.message}
          </p>
        )}
      </fieldset>
    </div>
  );
}

function SummaryRow({ label, value }: { label: string; value: string }) {
  return (
    <div className="summary-row">
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}

export function SummaryStep({ form, templates }: StepProps) {
  const id = useId();
  const draft = useDraft(form);
  const tb = draft.titleBlock;
  const template = effectiveTemplate(templates, draft.planType, tb.templateId);
  const [W, H] = sheetSize(draft.sheet.format, draft.sheet.orientation);
  // Keys are set through the whole map, since a key may hold characters a form path would split on.
  const setField = (key: string, value: string) =>
    form.setValue(
      'titleBlock.fields',
      { ...form.getValues('titleBlock.fields'), [key]: value },
      {
        shouldDirty: true,
      },
    );
  const input = (key: string, label: string, placeholder?: string, hint?: string) => (
    <Field key={key} label={label} htmlFor={`${id}-${key}`} hint={hint}>
      <input
        id={`${id}-${key}`}
        className={inputClass}
        value={tb.fields[key] ?? ''}
        placeholder={placeholder}
        onChange={(e) => setField(key, e.target.value)}
      />
    </Field>
  );
  return (
    <div className="wizard-stack">
      {input('title', 'Plantitel', template?.defaultTitle, 'Leer lassen für den Standardtitel der Vorlage.')}
      <div className="field-columns">{template?.fields.map((f) => input(f.key, f.label))}</div>
      <dl className="summary-list">
        <SummaryRow label="Plantyp" value={PLAN_TYPE_LABELS[draft.planType]?.title ?? draft.planType} />
        <SummaryRow
          label="Blatt"
          value={`${draft.sheet.format} ${ORIENTATION_LABELS[draft.sheet.orientation]} (${W} × ${H} mm)`}
        />
        <SummaryRow label="Maßstab" value={`1:${draft.scale.ratio}`} />
        <SummaryRow label="Einheit" value={LENGTH_UNIT_LABELS[draft.units.length]} />
        <SummaryRow label="Vorlage" value={template?.name ?? '–'} />
        <SummaryRow label="Logo" value={tb.logo.kind === 'dataUri' ? 'eigenes Bild' : 'Platzhalter'} />
      </dl>
    </div>
  );
}
