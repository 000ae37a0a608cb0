import { useId, useState } from 'react';

export interface OptionFieldProps {
  id?: string;
  label: string;
  value: number | string;
  onChange: (text: string) => void;
  /** Shows a value that changed from elsewhere, unless the typed text already stands for it. */
  follow?: (text: string, value: number | string) => boolean;
}

const shown = (v: number | string) => (typeof v === 'number' ? String(v).replace('.', ',') : v);

/** Keeps the typed text while it is not (yet) a valid value; starts from the value. */
export function OptionField({ id, label, value, onChange, follow }: OptionFieldProps) {
  const auto = useId();
  const inputId = id ?? auto;
  const [text, setText] = useState(() => shown(value));
  const [seen, setSeen] = useState(value);
  if (seen !== value) {
    setSeen(value);
    if (follow && !follow(text, value)) setText(shown(value));
  }
  return (
    <div className="ws-option-field">
      <label htmlFor={inputId}>{label}</label>
      <input
        id={inputId}
        className="input ws-option-input"
        inputMode={typeof value === 'number' ? 'decimal' : undefined}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          onChange(e.target.value);
        }}
      />
    </div>
  );
}
