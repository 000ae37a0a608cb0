import { useCallback, useRef, useState } from 'react';
import { ChevronDown } from 'lucide-react';
import { ColorInput } from '@/shared/ui/ColorInput';
import { useDismiss } from '@/shared/ui/useDismiss';
import { PEN_COLORS, colorLabel } from './toolDefs';

export interface ColorPickerProps {
  value: string;
  onChange: (color: string) => void;
  label?: string;
}

export function ColorPicker({ value, onChange, label = 'Linienfarbe' }: ColorPickerProps) {
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useDismiss(ref, close, open);
  const name = colorLabel(value);
  return (
    <div ref={ref} className="ws-color-picker">
      <button
        type="button"
        className="ws-color-button"
        aria-label={`${label}: ${name}`}
        title={label}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <span className="ws-swatch" style={{ background: value }} />
        <span className="ws-color-name">{name}</span>
        <ChevronDown size={12} aria-hidden="true" />
      </button>
      {open && (
        <div className="ws-color-drop" role="list" aria-label={label}>
          <div className="ws-color-grid">
            {PEN_COLORS.map((c) => (
              <button
                key={c.value}
                type="button"
                role="listitem"
                aria-label={c.name}
                title={c.name}
                className={`ws-swatch-btn${c.value === value.toLowerCase() ? ' is-current' : ''}`}
                style={{ background: c.value }}
                onClick={() => {
                  onChange(c.value);
                  setOpen(false);
                }}
              />
            ))}
          </div>
          <label className="ws-color-more">
            Weitere Farben …
            <ColorInput
              value={value}
              aria-label="Eigene Linienfarbe"
              onCommit={(c) => {
                if (c.toLowerCase() !== value.toLowerCase()) onChange(c);
              }}
            />
          </label>
        </div>
      )}
    </div>
  );
}
