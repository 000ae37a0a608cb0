// The pen of lines and circles: colour, width, dash and fill.

import type { Dash, Pen } from '@/app/types';
import { ColorInput } from '@/shared/ui/ColorInput';
import { inputClass } from '@/shared/ui/Field';
import { WIDTHS, widthLabel } from '../workspace/MainToolbar';

export const DASH_OPTIONS: readonly { value: Dash; label: string }[] = [
  { value: 'solid', label: 'durchgezogen' },
  { value: 'dashed', label: 'gestrichelt' },
  { value: 'dotted', label: 'gepunktet' },
  { value: 'dashDot', label: 'Strich-Punkt' },
];

export function PenEditor({
  title,
  pen,
  onChange,
}: {
  title: string;
  pen: Pen;
  onChange: (p: Partial<Pen>) => void;
}) {
  const widths = WIDTHS.includes(pen.width) ? WIDTHS : [...WIDTHS, pen.width].sort((a, b) => a - b);
  return (
    <fieldset className="ws-pen-editor">
      <legend>{title}</legend>
      <label className="ws-row">
        Farbe{' '}
        <ColorInput value={pen.stroke} aria-label="Linienfarbe" onCommit={(stroke) => onChange({ stroke })} />
      </label>
      <label className="ws-row">
        Stärke
        <select
          className={inputClass}
          aria-label="Linienstärke"
          value={String(pen.width)}
          onChange={(e) => onChange({ width: Number(e.target.value) })}
        >
          {widths.map((w) => (
            <option key={w} value={String(w)}>
              {widthLabel(w)}
            </option>
          ))}
        </select>
      </label>
      <label className="ws-row">
        Linienart
        <select
          className={inputClass}
          aria-label="Linienart"
          value={pen.dash ?? 'solid'}
          onChange={(e) => onChange({ dash: e.target.value as Dash })}
        >
          {DASH_OPTIONS.map((d) => (
            <option key={d.value} value={d.value}>
              {d.label}
            </option>
          ))}
        </select>
      </label>
      <label className="ws-row">
        <input
          type="checkbox"
          checked={!!pen.fill}
          onChange={(e) => onChange({ fill: e.target.checked ? '#bfdbfe' : null })}
        />
        Füllung
        {pen.fill && (
          <ColorInput value={pen.fill} aria-label="Füllfarbe" onCommit={(fill) => onChange({ fill })} />
        )}
        <span className="xsmall muted">(nur geschlossene Formen)</span>
      </label>
    </fieldset>
  );
}
