import { useEffect, useRef, type InputHTMLAttributes } from 'react';

export interface ColorInputProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'value' | 'defaultValue' | 'onChange' | 'type'
> {
  value: string;
  onCommit: (color: string) => void;
}

/**
 * Reports a colour once the chooser is closed, not for every colour passed while dragging: one undo
 * step and one redraw per choice. React's onChange fires on every intermediate colour, so the native
 * change event is used instead.
 */
export function ColorInput({ value, onCommit, ...rest }: ColorInputProps) {
  const ref = useRef<HTMLInputElement>(null);
  const latest = useRef({ value, onCommit });
  useEffect(() => {
    latest.current = { value, onCommit };
  });
  useEffect(() => {
    const input = ref.current;
    if (!input) return;
    const commit = () => {
      const { value: current, onCommit: report } = latest.current;
      if (!input.value || input.value.toLowerCase() === current.toLowerCase()) return;
      // The change and the blur that follows it carry one choice; the new value arrives only with the
      // next render.
      latest.current = { value: input.value, onCommit: report };
      report(input.value);
    };
    input.addEventListener('change', commit);
    input.addEventListener('blur', commit);
    return () => {
      input.removeEventListener('change', commit);
      input.removeEventListener('blur', commit);
    };
  }, [value]);
  // A new value from outside (another selection, an undo) makes the input anew.
  return <input key={value} ref={ref} type="color" defaultValue={value} {...rest} />;
}
