import { useCallback, useId, useRef, useState, type ReactElement } from 'react';
import { Button } from './Button';
import { Field, inputClass } from './Field';

export interface PromptOptions {
  title: string;
  label: string;
  hint?: string;
  defaultValue?: string;
  /** A choice list instead of free text. */
  options?: { value: string; label: string }[];
  /** "number" offers the number keys but takes the text as typed, a decimal comma included. */
  type?: 'text' | 'number';
  /** The smallest sensible value; a text field has no minimum of its own, so `validate` checks it. */
  min?: number;
  confirmLabel?: string;
  validate?: (text: string) => string | null;
}

interface Request {
  options: PromptOptions;
  resolve: (text: string | null) => void;
}

/** The dialog element to place in the view (or null), and `ask`, answering the entered text or null. */
export function usePrompt(): [ReactElement | null, (options: PromptOptions) => Promise<string | null>] {
  const [request, setRequest] = useState<Request | null>(null);
  const serial = useRef(0);
  const [key, setKey] = useState(0);
  const ask = useCallback(
    (options: PromptOptions) =>
      new Promise<string | null>((resolve) => {
        // An overlapping request replaces the open one.
        serial.current += 1;
        setKey(serial.current);
        setRequest({ options, resolve });
      }),
    [],
  );
  const finish = (text: string | null) => {
    if (!request) return;
    setRequest(null);
    request.resolve(text);
  };
  const element = request ? <PromptDialog key={key} options={request.options} onDone={finish} /> : null;
  return [element, ask];
}

function PromptDialog({
  options,
  onDone,
}: {
  options: PromptOptions;
  onDone: (text: string | null) => void;
}) {
  const [value, setValue] = useState(options.defaultValue ?? options.options?.[0]?.value ?? '');
  const [error, setError] = useState<string | null>(null);
  const titleId = useId();
  const inputId = useId();
  const submit = () => {
    const problem = options.validate?.(value) ?? null;
    if (problem) {
      setError(problem);
      return;
    }
    onDone(value);
  };
  return (
    <div className="modal-layer">
      <form
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="modal-panel"
        style={{ width: '24rem' }}
        onSubmit={(e) => {
          e.preventDefault();
          submit();
        }}
        onKeyDown={(e) => {
          if (e.key === 'Escape') {
            e.stopPropagation();
            onDone(null);
          }
        }}
      >
        <div className="modal-body">
          <h2 id={titleId} className="modal-title">
            {options.title}
          </h2>
          <Field label={options.label} htmlFor={inputId} hint={options.hint} error={error}>
            {options.options ? (
              <select
                id={inputId}
                className={inputClass}
                autoFocus
                value={value}
                onChange={(e) => setValue(e.target.value)}
              >
                {options.options.map((o) => (
                  <option key={o.value} value={o.value}>
                    {o.label}
                  </option>
                ))}
              </select>
            ) : (
              // A number input would drop "23,5" in a browser that reads numbers with a decimal
              // point, so numbers are typed as text and parsed by the caller.
              <input
                id={inputId}
                className={inputClass}
                autoFocus
                type="text"
                inputMode={options.type === 'number' ? 'decimal' : undefined}
                value={value}
                onChange={(e) => setValue(e.target.value)}
              />
            )}
          </Field>
        </div>
        <div className="modal-footer">
          <Button onClick={() => onDone(null)}>Abbrechen</Button>
          <Button type="submit" variant="primary">
            {options.confirmLabel ?? 'OK'}
          </Button>
        </div>
      </form>
    </div>
  );
}
