import { memo, useEffect, useId, useMemo, useRef, useState } from 'react';
import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import { useDocumentStore } from '@/app/store/documentStore';
import type { Finding, FindingStatus, PlanDocument } from '@/app/types';
import { Button } from '@/shared/ui/Button';
import { deleteFinding, updateFinding } from './findingEdits';
import type { Notify } from '@/features/companion/flows';
import { useTavo } from '@/features/companion/useTavo';
import { assetUrl } from '@/lib/companion';
import { STATUS_COLOR, STATUS_LABEL, STATUS_ORDER } from './findings';
import { exportFindingsReport, formatShortDateTime } from './report';
import './findings.css';

export interface FindingsDialogProps {
  commands: Commands;
  dialogs: Dialogs;
  notify: Notify;
  onClose: () => void;
}

function showInPlan(f: Finding, onClose: () => void) {
  const store = useDocumentStore.getState();
  const index = store.doc?.pages.findIndex((p) => p.id === f.pageId) ?? -1;
  if (index >= 0) store.setPage(index);
  if (!useTavo.getState().showPins) useTavo.getState().togglePins();
  onClose();
}

// A row draws again only when its own finding, its page's name or the photos change: an edit of
// one finding in a plan of thousands must not redraw all the others.
const FindingRow = memo(function FindingRow({
  f,
  pageName,
  assets,
  onClose,
  onPhoto,
}: {
  f: Finding;
  pageName: string;
  assets: PlanDocument['assets'];
  onClose: () => void;
  onPhoto: (url: string) => void;
}) {
  const when = formatShortDateTime(f.created);
  const meta = [pageName, f.author || null, when].filter((x): x is string => x !== null).join(' · ');
  const photos = (f.photos ?? [])
    .map((id) => assetUrl(assets, id))
    .filter((u): u is string => u !== undefined);
  return (
    <li className="finding-row">
      <button
        type="button"
        className="finding-number"
        title="Im Plan zeigen"
        aria-label="Im Plan zeigen"
        style={{ background: STATUS_COLOR[f.status] }}
        onClick={() => showInPlan(f, onClose)}
      >
        {f.number}
      </button>
      <div className="finding-fields">
        <div className="finding-line">
          <input
            className="input"
            aria-label={`Titel ${f.number}`}
            value={f.title}
            onChange={(e) => updateFinding(f.id, { title: e.target.value })}
          />
          <select
            className="input"
            aria-label={`Art ${f.number}`}
            value={f.status}
            onChange={(e) => updateFinding(f.id, { status: e.target.value as FindingStatus })}
          >
            {STATUS_ORDER.map((s) => (
              <option key={s} value={s}>
                {STATUS_LABEL[s]}
              </option>
            ))}
          </select>
        </div>
        <textarea
          className="input"
          rows={2}
          aria-label={`Beschreibung ${f.number}`}
          value={f.note}
          onChange={(e) => updateFinding(f.id, { note: e.target.value })}
        />
        <small className="finding-meta">{meta}</small>
        {photos.length > 0 && (
          <div className="finding-photos">
            {photos.map((url, i) => (
              <button key={i} type="button" className="finding-thumb" onClick={() => onPhoto(url)}>
                <img src={url} alt={`Foto ${i + 1}`} />
              </button>
            ))}
          </div>
        )}
      </div>
      <Button variant="ghost" onClick={() => deleteFinding(f.id)}>
        Löschen
      </Button>
    </li>
  );
});

// Rows are made as the list is scrolled towards them, a batch at a time: a plan may hold thousands of
// findings, and making all their fields at once would keep the dialog from opening for seconds.
const BATCH = 150;

function useRowsInSight(total: number) {
  // Without an observer (outside a browser) every row is made at once.
  const [shown, setShown] = useState(() =>
    typeof IntersectionObserver === 'undefined' ? Number.POSITIVE_INFINITY : BATCH,
  );
  const more = useRef<HTMLLIElement>(null);
  const rest = shown < total;
  useEffect(() => {
    const end = more.current;
    if (!rest || !end) return;
    const seen = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) setShown((n) => n + BATCH);
      },
      { root: end.closest('.tavo-scroll'), rootMargin: '800px 0px' },
    );
    seen.observe(end);
    return () => seen.disconnect();
  }, [rest, shown]);
  return { shown, more };
}

/** Findings of the plan, edited in place; every edit is one undoable change. */
export function FindingsDialog({ commands, dialogs, notify, onClose }: FindingsDialogProps) {
  const findings = useDocumentStore((s) => s.doc?.findings) ?? [];
  const pages = useDocumentStore((s) => s.doc?.pages);
  const assets = useDocumentStore((s) => s.doc?.assets);
  const pageNames = useMemo(() => new Map((pages ?? []).map((p) => [p.id, p.name])), [pages]);
  const { shown, more } = useRowsInSight(findings.length);
  const [onlyOpen, setOnlyOpen] = useState(false);
  const [photo, setPhoto] = useState<string | null>(null);
  const titleId = useId();
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      if (photo) setPhoto(null);
      else onClose();
    };
    // Heard before the canvas, which would otherwise also drop its tool or selection.
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [photo, onClose]);
  return (
    <div className="modal-layer" role="dialog" aria-modal="true" aria-labelledby={titleId}>
      <div className="modal-panel tavo-panel" style={{ width: 'min(96vw, 900px)', maxHeight: '90vh' }}>
        <div className="tavo-header">
          <h2 id={titleId} className="modal-title">
            {`Befunde (${findings.length})`}
          </h2>
          <button
            type="button"
            className="tavo-close"
            aria-label="Schließen"
            title="Schließen"
            onClick={onClose}
          >
            ×
          </button>
        </div>
        <div className="modal-body tavo-scroll">
          {findings.length === 0 ? (
            <p>
              Noch keine Befunde. Mit „Begehung → Skarvell Tavo – Handy verbinden“ auf dem Handy erfassen.
            </p>
          ) : (
            <ul className="finding-list">
              {findings.slice(0, shown).map((f) => (
                <FindingRow
                  key={f.id}
                  f={f}
                  pageName={pageNames.get(f.pageId) ?? '?'}
                  assets={assets}
                  onClose={onClose}
                  onPhoto={setPhoto}
                />
              ))}
              {shown < findings.length && <li ref={more} className="finding-more" aria-hidden="true" />}
            </ul>
          )}
        </div>
        <div className="modal-footer">
          <label className="tavo-check">
            <input type="checkbox" checked={onlyOpen} onChange={(e) => setOnlyOpen(e.target.checked)} />
            Bericht nur mit offenen Mängeln
          </label>
          <Button onClick={() => void exportFindingsReport(commands, dialogs, notify, onlyOpen)}>
            Mängelbericht als PDF …
          </Button>
          <Button variant="primary" onClick={onClose}>
            Schließen
          </Button>
        </div>
      </div>
      {photo && (
        <button
          type="button"
          className="tavo-photo"
          aria-label="Foto schließen"
          onClick={() => setPhoto(null)}
        >
          <img src={photo} alt="" />
        </button>
      )}
    </div>
  );
}
