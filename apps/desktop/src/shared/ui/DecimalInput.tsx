import { useState, type InputHTMLAttributes } from 'react';

/** A number as the user reads it: with a decimal comma; nothing for a value that is no number. */
export const showDecimal = (v: number): string => (Number.isFinite(v) ? String(v).replace('.', ',') : '');

export interface DecimalInputProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'onChange' | 'type' | 'inputMode'
> {
  value: number;
  /** The number a typed text stands for; the caller decides about empty or wrong text. */
  parse: (text: string) => number;
  onValue: (value: number) => void;
}

/**
 * A field for a decimal number that takes "2,5" as well as "2.5" whatever the browser's locale (a
 * number input drops the comma where numbers are read with a point). It keeps the typed text while
 * that stands for the value, so "2," stays on screen, and shows a value that changed from elsewhere.
 */
export function DecimalInput({ value, parse, onValue, ...rest }: DecimalInputProps) {
  const [text, setText] = useState(() => showDecimal(value));
  const [seen, setSeen] = useState(value);
  if (!Object.is(seen, value)) {
    setSeen(value);
    if (!Object.is(parse(text), value)) setText(showDecimal(value));
  }
  return (
    <input
      {...rest}
      type="text"
      inputMode="decimal"
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        onValue(parse(e.target.value));
      }}
    />
  );
}
