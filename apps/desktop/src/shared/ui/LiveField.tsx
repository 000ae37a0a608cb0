// A text or number field whose typing takes effect at once (the plan redraws with every keystroke)
// while the field keeps what the user types. A text that is refused leaves the plan as it was: the
// field says why while it is typed, and shows the plan's value again once it is left. Together with
// an edit session (the document store's `edit` and `endEdit`) one visit of the field is one undo
// step, however many keystrokes it took.

import { useId, useRef, useState, type KeyboardEvent } from 'react';
import { inputClass } from './Field';

// The reasons number fields give, the same wherever a number is typed.
export const NOT_A_NUMBER = 'Bitte eine Zahl eingeben.';
export const ABOVE_ZERO = 'Nur Werte größer als 0.';
export const fromTo = (lo: number, hi: number) => `Nur ${lo} bis ${hi}.`;

/** Where the changes of one visit of the field are joined into one step. */
export interface EditSession {
  edit(key: string, change: () => void): void;
  endEdit(key: string, keep: boolean): void;
}

export interface LiveFieldProps {
  label: string;
  /** The value as the field shows it while nobody types in it. */
  shown: string;
  /** Takes a typed text over; answers null when taken, else the short German reason why not. */
  take: (text: string) => string | null;
  session?: EditSession;
  /** A multi-line field with this many rows; Enter then starts a new line instead of committing. */
  rows?: number;
  readOnly?: boolean;
  maxLength?: number;
  placeholder?: string;
  inputMode?: 'decimal' | 'numeric';
  /** "stacked": label above (the properties panel); "inline": label before a small box (tool options). */
  layout?: 'stacked' | 'inline';
  /** Extra attributes for the input, e.g. data-step. */
  extra?: Record<string, string | number | undefined>;
}

interface Typing {
  text: string;
  /** The shown value when the visit began: ending where it began is no change. */
  start: string;
  key: string;
  reason: string | null;
  /** Some text of this visit was taken over. */
  took: boolean;
}

export function LiveField({
  label,
  shown,
  take,
  session,
  rows,
  readOnly,
  maxLength,
  placeholder,
  inputMode,
  layout = 'stacked',
  extra,
}: LiveFieldProps) {
  const id = useId();
  const visits = useRef(0);
  const [typing, setTyping] = useState<Typing | null>(null);
  const [note, setNote] = useState<string | null>(null);

  const begin = (): Typing => {
    visits.current += 1;
    return { text: shown, start: shown, key: `${id}#${visits.current}`, reason: null, took: false };
  };
  // A visit that ends on a refused text gives the whole visit back, so the plan holds what it held
  // before rather than some value typed on the way.
  const commit = (t: Typing) => {
    const refused = t.reason !== null;
    if (session) session.endEdit(t.key, !refused && shown !== t.start);
    else if (refused && t.took) take(t.start);
    setNote(refused ? `Nicht übernommen: ${t.reason}` : null);
  };
  const change = (text: string) => {
    const t = typing ?? begin();
    let reason: string | null = null;
    const run = () => {
      reason = take(text);
    };
    if (session) session.edit(t.key, run);
    else run();
    setNote(null);
    setTyping({ ...t, text, reason, took: t.took || reason === null });
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key !== 'Enter' || rows !== undefined || !typing) return;
    commit(typing);
    setTyping(begin());
  };

  const invalid = typing?.reason != null;
  const message = invalid ? typing.reason : note;
  const common = {
    id,
    value: typing ? typing.text : shown,
    readOnly,
    maxLength,
    placeholder,
    'aria-invalid': invalid || undefined,
    'aria-describedby': message ? `${id}-msg` : undefined,
    onFocus: () => {
      if (!readOnly) setTyping(begin());
    },
    onBlur: () => {
      if (typing) commit(typing);
      setTyping(null);
    },
    onKeyDown,
    ...extra,
  };
  const input =
    rows !== undefined ? (
      <textarea {...common} className={inputClass} rows={rows} onChange={(e) => change(e.target.value)} />
    ) : (
      <input
        {...common}
        className={layout === 'inline' ? `${inputClass} ws-option-input` : inputClass}
        type="text"
        inputMode={inputMode}
        onChange={(e) => change(e.target.value)}
      />
    );
  const text = message && (
    <p
      id={`${id}-msg`}
      className={invalid ? 'field-error' : 'field-hint'}
      role={invalid ? 'alert' : 'status'}
    >
      {message}
    </p>
  );
  if (layout === 'inline') {
    return (
      <div className="ws-option-block">
        <div className="ws-option-field">
          <label htmlFor={id}>{label}</label>
          {input}
        </div>
        {text}
      </div>
    );
  }
  return (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      {input}
      {text}
    </div>
  );
}
