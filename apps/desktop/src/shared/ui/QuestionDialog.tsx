import { useEffect, useId, useRef, type ReactNode } from 'react';
import { Button, type ButtonVariant } from './Button';

export interface QuestionButton<T extends string> {
  label: string;
  choice: T;
}

export interface QuestionDialogProps<T extends string> {
  title: string;
  width?: number;
  children: ReactNode;
  /** In display order; the last is the primary one and takes the focus. */
  buttons: QuestionButton<T>[];
  cancel: T;
  onChoose: (choice: T) => void;
}

/** A modal question over everything else; Escape answers the cancel choice. */
export function QuestionDialog<T extends string>(props: QuestionDialogProps<T>) {
  const { title, width = 480, children, buttons, cancel, onChoose } = props;
  const titleId = useId();
  const primary = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    primary.current?.focus();
  }, []);
  return (
    <div
      className="modal-layer"
      role="alertdialog"
      aria-modal="true"
      aria-labelledby={titleId}
      onKeyDown={(e) => {
        if (e.key === 'Escape') {
          e.stopPropagation();
          onChoose(cancel);
        }
      }}
    >
      <div className="modal-panel" style={{ width }}>
        <div className="modal-body">
          <h2 id={titleId} className="modal-title">
            {title}
          </h2>
          {children}
        </div>
        <div className="modal-footer">
          {buttons.map((b, i) => {
            const last = i === buttons.length - 1;
            const variant: ButtonVariant = last ? 'primary' : 'secondary';
            return (
              <Button
                key={b.choice}
                variant={variant}
                ref={last ? primary : undefined}
                onClick={() => onChoose(b.choice)}
              >
                {b.label}
              </Button>
            );
          })}
        </div>
      </div>
    </div>
  );
}
