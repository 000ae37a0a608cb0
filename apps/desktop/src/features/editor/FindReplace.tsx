// The floating find-and-replace panel over the canvas's top right corner, so hits stay visible in the
// plan. Choosing a hit shows it; replacing is one undo step through the store.

import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useDocumentStore } from '@/app/store/documentStore';
import { DEFAULT_SEARCH, findTexts, snippet, type SearchOptions, type TextMatch } from '@/lib/textSearch';
import { Button } from '@/shared/ui/Button';
import { inputClass } from '@/shared/ui/Field';
import { revealEntity } from './editCommands';

export interface FindReplaceProps {
  mode: 'find' | 'replace';
  onClose: () => void;
}

const OPTION_LABELS: [keyof SearchOptions, string][] = [
  ['matchCase', 'Groß-/Kleinschreibung'],
  ['wholeWord', 'Ganzes Wort'],
  ['allPages', 'Alle Seiten'],
  ['sheet', 'Schriftfeld & Legende'],
];

function where(m: TextMatch): string {
  switch (m.target.kind) {
    case 'entity':
      return 'Text';
    case 'titleField':
      return `Schriftfeld · ${m.target.label}`;
    case 'sheetTab':
      return 'Blattreiter';
    default:
      return 'Legende';
  }
}

function showMatch(m: TextMatch): void {
  if (m.target.kind === 'entity') {
    revealEntity(m.pageIndex, m.target.id);
    return;
  }
  const store = useDocumentStore.getState();
  if (m.pageIndex !== store.pageIndex) store.setPage(m.pageIndex);
}

function replacedText(n: number): string {
  if (n === 0) return 'Nichts ersetzt (gesperrte Ebene?).';
  return n === 1 ? '1 Stelle ersetzt.' : `${n} Stellen ersetzt.`;
}

export function FindReplace({ mode, onClose }: FindReplaceProps) {
  const doc = useDocumentStore((s) => s.doc);
  const pageIndex = useDocumentStore((s) => s.pageIndex);
  const [query, setQuery] = useState('');
  const [replacement, setReplacement] = useState('');
  const [showReplace, setShowReplace] = useState(mode === 'replace');
  const [options, setOptions] = useState<SearchOptions>(DEFAULT_SEARCH);
  const [position, setPosition] = useState(0);
  const [status, setStatus] = useState('');
  const searchRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    searchRef.current?.focus();
    searchRef.current?.select();
  }, []);

  const matches = useMemo(
    () => (doc ? findTexts(doc, query, options, pageIndex) : []),
    [doc, query, options, pageIndex],
  );
  const current = matches.length > 0 ? Math.min(position, matches.length - 1) : -1;

  const go = (index: number) => {
    const m = matches[index];
    if (!m) return;
    setPosition(index);
    showMatch(m);
  };
  const step = (delta: number) => {
    if (matches.length === 0) return;
    go((current + delta + matches.length) % matches.length);
  };
  const replace = (list: TextMatch[]) => {
    if (list.length === 0) return;
    const n = useDocumentStore.getState().replaceTexts(list, query, replacement, options);
    setStatus(replacedText(n));
  };
  const replaceCurrent = () => {
    if (current >= 0) replace([matches[current]]);
  };

  const onPanelKey = (e: KeyboardEvent) => {
    // The editor's shortcuts must not act on what is typed here.
    e.stopPropagation();
    if (e.key === 'Escape') {
      e.preventDefault();
      onClose();
    }
  };

  const counter = query === '' ? '' : matches.length > 0 ? `${current + 1} / ${matches.length}` : '0 Treffer';

  return (
    <div role="dialog" aria-label="Suchen und Ersetzen" className="find-panel" onKeyDown={onPanelKey}>
      <div className="find-row">
        <Button
          variant="ghost"
          aria-label={showReplace ? 'Ersetzen ausblenden' : 'Ersetzen einblenden'}
          title={showReplace ? 'Ersetzen ausblenden' : 'Ersetzen einblenden'}
          onClick={() => setShowReplace((v) => !v)}
        >
          {showReplace ? '▾' : '▸'}
        </Button>
        <input
          ref={searchRef}
          className={inputClass}
          aria-label="Suchen nach"
          placeholder="Suchen …"
          value={query}
          onChange={(e) => {
            setQuery(e.target.value);
            setPosition(0);
            setStatus('');
          }}
          onKeyDown={(e) => {
            if (e.key !== 'Enter') return;
            e.preventDefault();
            step(e.shiftKey ? -1 : 1);
          }}
        />
        <span className="xsmall muted find-counter" aria-live="polite">
          {counter}
        </span>
        <Button
          variant="ghost"
          aria-label="Vorheriger Treffer"
          disabled={matches.length === 0}
          onClick={() => step(-1)}
        >
          ↑
        </Button>
        <Button
          variant="ghost"
          aria-label="Nächster Treffer"
          disabled={matches.length === 0}
          onClick={() => step(1)}
        >
          ↓
        </Button>
        <Button variant="ghost" aria-label="Suchen schließen" onClick={onClose}>
          ×
        </Button>
      </div>
      {showReplace && (
        <div className="find-row">
          <input
            className={inputClass}
            aria-label="Ersetzen durch"
            placeholder="Ersetzen durch …"
            value={replacement}
            onChange={(e) => setReplacement(e.target.value)}
            onKeyDown={(e) => {
              if (e.key !== 'Enter') return;
              e.preventDefault();
              if (e.ctrlKey) replace(matches);
              else replaceCurrent();
            }}
          />
          <Button disabled={current < 0} onClick={replaceCurrent}>
            Ersetzen
          </Button>
          <Button disabled={matches.length === 0} onClick={() => replace(matches)}>
            Alle ersetzen
          </Button>
        </div>
      )}
      <div className="find-options">
        {OPTION_LABELS.map(([key, label]) => (
          <label key={key} className="xsmall">
            <input
              type="checkbox"
              checked={options[key]}
              onChange={(e) => setOptions((o) => ({ ...o, [key]: e.target.checked }))}
            />{' '}
            {label}
          </label>
        ))}
      </div>
      {status && (
        <p className="xsmall" role="status">
          {status}
        </p>
      )}
      {matches.length > 0 && (
        <ul className="find-list" aria-label="Treffer">
          {matches.map((m, i) => {
            const s = snippet(m.text, query, options);
            return (
              <li key={`${m.pageIndex}-${i}`}>
                <button
                  type="button"
                  className={i === current ? 'find-entry current' : 'find-entry'}
                  aria-current={i === current ? 'true' : undefined}
                  onClick={() => go(i)}
                >
                  <span className="small">
                    {s.before}
                    <mark>{s.hit}</mark>
                    {s.after}
                  </span>
                  <span className="xsmall muted">
                    {m.pageName} · {where(m)}
                    {m.count > 1 ? ` · ${m.count}×` : ''}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {query !== '' && matches.length === 0 && <p className="xsmall muted">Kein Treffer.</p>}
    </div>
  );
}
