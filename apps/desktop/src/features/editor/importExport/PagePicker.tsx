// The choice of pages for PDF export and printing: one open request at a time, shown by the host
// component placed once in the editor window.

import { useId, useState } from 'react';
import { create } from 'zustand';
import { Button } from '@/shared/ui/Button';
import { formatPageRange, parsePageRange } from './pageRange';
import { useEscape } from '@/shared/ui/useEscape';

export interface PagePickRequest {
  title: string;
  confirmLabel: string;
  pages: string[];
  current: number;
  resolve: (indices: number[] | null) => void;
}

interface PagePickerState {
  request: PagePickRequest | null;
}

export const usePagePicker = create<PagePickerState>()(() => ({ request: null }));

/** Answers the open request, if any, and clears it. */
export function answerPagePick(indices: number[] | null): void {
  const request = usePagePicker.getState().request;
  if (!request) return;
  usePagePicker.setState({ request: null });
  request.resolve(indices);
}

/** The chosen page indices ascending, or null when the user cancels. */
export function pickPages(
  title: string,
  confirmLabel: string,
  pages: readonly string[],
  current: number,
): Promise<number[] | null> {
  // A new request replaces one still open; the old one counts as cancelled.
  answerPagePick(null);
  return new Promise((resolve) => {
    usePagePicker.setState({ request: { title, confirmLabel, pages: [...pages], current, resolve } });
  });
}

export function PagePickerHost() {
  const request = usePagePicker((s) => s.request);
  return request ? <PagePickerDialog key={request.title + request.pages.length} request={request} /> : null;
}

function PagePickerDialog({ request }: { request: PagePickRequest }) {
  const count = request.pages.length;
  const all = request.pages.map((_, i) => i);
  const [selected, setSelected] = useState<number[]>(all);
  const [range, setRange] = useState(formatPageRange(all));
  const [invalid, setInvalid] = useState(false);
  const titleId = useId();
  const rangeId = useId();

  const choose = (indices: number[]) => {
    const sorted = [...new Set(indices)].sort((a, b) => a - b);
    setSelected(sorted);
    setRange(formatPageRange(sorted));
    setInvalid(false);
  };
  const confirm = () => {
    if (selected.length > 0) answerPagePick(selected);
  };

  useEscape(() => answerPagePick(null));

  return (
    <div className="modal-layer">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="modal-panel"
        style={{ width: 420 }}
      >
        <div className="modal-body">
          <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center' }}>
            <h2 id={titleId} className="modal-title">
              {request.title}
            </h2>
            <Button
              variant="ghost"
              aria-label="Schließen"
              title="Schließen"
              onClick={() => answerPagePick(null)}
            >
              ×
            </Button>
          </div>
          <div style={{ display: 'flex', gap: 8, marginBottom: 8 }}>
            <Button onClick={() => choose(all)}>Alle</Button>
            <Button onClick={() => choose([request.current])}>Nur aktuelle Seite</Button>
            <Button onClick={() => choose([])}>Keine</Button>
          </div>
          <ul style={{ maxHeight: 240, overflowY: 'auto', listStyle: 'none', padding: 0 }}>
            {request.pages.map((name, i) => (
              <li key={i}>
                <label style={{ fontWeight: i === request.current ? 'bold' : undefined }}>
                  <input
                    type="checkbox"
                    checked={selected.includes(i)}
                    onChange={(e) =>
                      choose(e.target.checked ? [...selected, i] : selected.filter((s) => s !== i))
                    }
                  />{' '}
                  {i + 1}. {name}
                </label>
              </li>
            ))}
          </ul>
          <label htmlFor={rangeId}>Seitenbereich</label>
          <input
            id={rangeId}
            className="input"
            placeholder="z. B. 1-3, 5"
            value={range}
            aria-invalid={invalid}
            onChange={(e) => {
              const text = e.target.value;
              setRange(text);
              const parsed = parsePageRange(text, count);
              setInvalid(parsed === null);
              if (parsed) setSelected(parsed);
            }}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                e.preventDefault();
                confirm();
              }
            }}
          />
          {invalid && (
            <p role="alert" className="field-error">
              {`Ungültig – Seiten 1 bis ${count}, z. B. „1-3, 5“.`}
            </p>
          )}
        </div>
        <div className="modal-footer">
          <span>{`${selected.length} von ${count} Seiten`}</span>
          <Button onClick={() => answerPagePick(null)}>Abbrechen</Button>
          <Button variant="primary" disabled={selected.length === 0} onClick={confirm}>
            {request.confirmLabel}
          </Button>
        </div>
      </div>
    </div>
  );
}
