import { useEffect, useId, useRef } from 'react';
import { fileName } from '@/lib/paths';
import { Button } from '@/shared/ui/Button';
import type { AutosaveInfo } from './types';

const WEEKDAYS = ['So.', 'Mo.', 'Di.', 'Mi.', 'Do.', 'Fr.', 'Sa.'];
const two = (n: number) => String(n).padStart(2, '0');

/** "Do., 31.12.2026, 09:14" in local time; a text that is no time is shown as it came. */
export function formatSavedAt(text: string): string {
  const t = new Date(text);
  if (!text || Number.isNaN(t.getTime())) return text;
  return `${WEEKDAYS[t.getDay()]}, ${two(t.getDate())}.${two(t.getMonth() + 1)}.${t.getFullYear()}, ${two(
    t.getHours(),
  )}:${two(t.getMinutes())}`;
}

export interface RecoveryDialogProps {
  items: AutosaveInfo[];
  onRestore: (item: AutosaveInfo) => void;
  onDiscard: (item: AutosaveInfo) => void;
  onLater: () => void;
}

export function RecoveryDialog({ items, onRestore, onDiscard, onLater }: RecoveryDialogProps) {
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    panel.current?.querySelector<HTMLButtonElement>('button.btn-primary')?.focus();
  }, []);
  const intro = [
    'Skarvell wurde zuletzt nicht normal beendet. Von',
    items.length === 1 ? 'diesem Plan gibt' : 'diesen Plänen gibt',
    'es eine automatische',
    'Sicherungskopie mit Änderungen, die noch nicht gespeichert waren.',
  ].join(' ');
  return (
    <div
      className="modal-layer"
      onKeyDown={(e) => {
        if (e.key === 'Escape') {
          e.stopPropagation();
          onLater();
        }
      }}
    >
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="modal-panel"
        style={{ width: 560, maxHeight: '90vh' }}
      >
        <div className="modal-body" style={{ minHeight: 0, flex: 1 }}>
          <h2 id={titleId} className="modal-title">
            Ungespeicherte Änderungen wiederherstellen?
          </h2>
          <p>{intro}</p>
          <ul className="recovery-list">
            {items.map((item) => {
              const title = item.title || 'Unbenannt';
              const name = item.originalPath
                ? fileName(item.originalPath)
                : `${title} (noch nie gespeichert)`;
              const when = `gesichert ${formatSavedAt(item.savedAt)}`;
              return (
                <li key={item.key} className="recovery-item">
                  <div style={{ minWidth: 0, flex: 1 }} title={item.originalPath ?? undefined}>
                    <div className="ellipsis" style={{ fontWeight: 600 }}>
                      {name}
                    </div>
                    <div className="xsmall muted ellipsis">
                      {item.originalPath ? `${when} · ${item.originalPath}` : when}
                    </div>
                  </div>
                  <Button aria-label={`Sicherung von ${title} verwerfen`} onClick={() => onDiscard(item)}>
                    Verwerfen
                  </Button>
                  <Button
                    variant="primary"
                    aria-label={`${title} wiederherstellen`}
                    onClick={() => onRestore(item)}
                  >
                    Wiederherstellen
                  </Button>
                </li>
              );
            })}
          </ul>
        </div>
        <div className="modal-footer" style={{ justifyContent: 'space-between' }}>
          <span className="small muted">Wiederhergestellte Pläne bitte danach speichern.</span>
          <Button onClick={onLater}>Später entscheiden</Button>
        </div>
      </div>
    </div>
  );
}
