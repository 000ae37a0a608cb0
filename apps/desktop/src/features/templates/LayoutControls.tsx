// The controls that shape a title block, shared by the template editor and the title-block dialog:
// the seven sizes, the list of fields and the legend area.

import { useId } from 'react';
import type { FieldSpec, LegendLayout, TitleBlockLayout } from '@/app/types';
import { fieldKey } from '@/lib/titleBlockLayout';
import { Button } from '@/shared/ui/Button';
import { DecimalInput } from '@/shared/ui/DecimalInput';

type NumKey = 'width' | 'logoWidth' | 'titleHeight' | 'rowHeight' | 'columns' | 'titleFontSize' | 'fontSize';

export const NUM_FIELDS: readonly { key: NumKey; label: string; step: number; min: number; max?: number }[] =
  [
    { key: 'width', label: 'Breite (mm)', step: 1, min: 0 },
    { key: 'logoWidth', label: 'Logobreite (mm)', step: 1, min: 0 },
    { key: 'titleHeight', label: 'Titelhöhe (mm)', step: 1, min: 0 },
    { key: 'rowHeight', label: 'Zeilenhöhe (mm)', step: 1, min: 0 },
    { key: 'columns', label: 'Spalten', step: 1, min: 1, max: 6 },
    { key: 'titleFontSize', label: 'Schrift Titel (mm)', step: 0.1, min: 0 },
    { key: 'fontSize', label: 'Schrift Felder (mm)', step: 0.1, min: 0 },
  ];

export const MAX_FIELDS = 40;

/**
 * An emptied input counts as 0, so the checks name the size rather than the form losing it. A decimal
 * comma reads as a point. A text that is no finite number gives NaN, which every check refuses, so
 * "1e400" is never taken as some other size.
 */
export const inputNumber = (text: string) => {
  if (text.trim() === '') return 0;
  const v = Number(text.trim().replace(',', '.'));
  return Number.isFinite(v) ? v : NaN;
};

export const MSG_NOT_A_NUMBER = 'Keine gültige Zahl.';

/** A size in mm (or a count), typed with a comma or a point; marked while its text is no number. */
function SizeInput({
  id,
  label,
  value,
  onValue,
}: {
  id: string;
  label: string;
  value: number;
  onValue: (v: number) => void;
}) {
  const bad = Number.isNaN(value);
  return (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <DecimalInput
        id={id}
        className="input"
        value={value}
        parse={inputNumber}
        onValue={onValue}
        aria-invalid={bad || undefined}
        aria-describedby={bad ? `${id}-msg` : undefined}
      />
      {bad && (
        <p id={`${id}-msg`} className="field-error">
          {MSG_NOT_A_NUMBER}
        </p>
      )}
    </div>
  );
}

export function NumberGrid({
  layout,
  onChange,
}: {
  layout: TitleBlockLayout;
  onChange: (layout: TitleBlockLayout) => void;
}) {
  const id = useId();
  return (
    <div className="number-grid">
      {NUM_FIELDS.map((f) => (
        <SizeInput
          key={f.key}
          id={`${id}-${f.key}`}
          label={f.label}
          value={layout[f.key]}
          onValue={(v) => onChange({ ...layout, [f.key]: v })}
        />
      ))}
    </div>
  );
}

/** A field that is not wide carries no `wide` at all, as the host writes it. */
function withWide(f: FieldSpec, wide: boolean): FieldSpec {
  const out: FieldSpec = { key: f.key, label: f.label };
  if (wide) out.wide = true;
  return out;
}

function swap<T>(list: readonly T[], i: number, j: number): T[] {
  const out = [...list];
  [out[i], out[j]] = [out[j], out[i]];
  return out;
}

export function FieldList({
  fields,
  onChange,
  note,
}: {
  fields: readonly FieldSpec[];
  onChange: (fields: FieldSpec[]) => void;
  note?: string;
}) {
  const change = (i: number, f: FieldSpec) => onChange(fields.map((g, k) => (k === i ? f : g)));
  const add = () =>
    onChange([
      ...fields,
      {
        key: fieldKey(
          'Neues Feld',
          fields.map((f) => f.key),
        ),
        label: 'Neues Feld',
      },
    ]);
  return (
    <section className="field-list" aria-label="Felder des Schriftfelds">
      <div className="field-list-head">
        <h3 className="section-title">{`Felder (${fields.length})`}</h3>
        <Button onClick={add} disabled={fields.length >= MAX_FIELDS}>
          Feld
        </Button>
      </div>
      <ol className="field-rows">
        {fields.map((f, i) => {
          const n = i + 1;
          return (
            <li key={i} className="field-row">
              <span className="field-number">{n}</span>
              <input
                className="input"
                aria-label={`Feld ${n}`}
                value={f.label}
                onChange={(e) => change(i, { ...f, label: e.target.value })}
              />
              <label className="check" title="Feld über die ganze Breite, z. B. für lange Adressen">
                <input
                  type="checkbox"
                  aria-label={`Feld ${n} über die ganze Breite`}
                  checked={f.wide === true}
                  onChange={(e) => change(i, withWide(f, e.target.checked))}
                />
                breit
              </label>
              <Button
                variant="ghost"
                aria-label={`Feld ${n} nach oben`}
                disabled={i === 0}
                onClick={() => onChange(swap(fields, i, i - 1))}
              >
                ↑
              </Button>
              <Button
                variant="ghost"
                aria-label={`Feld ${n} nach unten`}
                disabled={i === fields.length - 1}
                onClick={() => onChange(swap(fields, i, i + 1))}
              >
                ↓
              </Button>
              <Button
                variant="ghost"
                aria-label={`Feld ${n} entfernen`}
                disabled={fields.length <= 1}
                onClick={() => onChange(fields.filter((_, k) => k !== i))}
              >
                ×
              </Button>
            </li>
          );
        })}
      </ol>
      {note && <p className="field-hint">{note}</p>}
    </section>
  );
}

export function LegendControls({
  legend,
  width,
  onChange,
  widthLabel = 'Legende Breite (mm)',
}: {
  legend: LegendLayout | null;
  /** The block's width, which a legend switched on starts with. */
  width: number;
  onChange: (legend: LegendLayout | null) => void;
  widthLabel?: string;
}) {
  const id = useId();
  return (
    <div className="legend-controls">
      <label className="check">
        <input
          type="checkbox"
          checked={legend !== null}
          onChange={(e) => onChange(e.target.checked ? { width, height: 70 } : null)}
        />
        Legende über dem Schriftfeld
      </label>
      {legend && (
        <>
          <SizeInput
            id={`${id}-w`}
            label={widthLabel}
            value={legend.width}
            onValue={(v) => onChange({ ...legend, width: v })}
          />
          <SizeInput
            id={`${id}-h`}
            label="Höhe (mm)"
            value={legend.height}
            onValue={(v) => onChange({ ...legend, height: v })}
          />
        </>
      )}
    </div>
  );
}
