// The bill of quantities of the open plan, for the active page or all pages, exported as a workbook
// or as CSV through the host.

import { useId, useMemo, useState } from 'react';
import type { Commands } from '@/app/commands';
import { errorMessage } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import { useDocumentStore } from '@/app/store/documentStore';
import { evaluatePages, evaluationTable } from '@/lib/evaluate';
import { fmtM, fmtM2 } from '@/lib/geometry';
import { Button } from '@/shared/ui/Button';
import { useEscape } from '@/shared/ui/useEscape';

export type EvaluationScope = 'page' | 'all';

export interface EvaluationDialogProps {
  api: Commands;
  dialogs: Dialogs;
  notify: (message: string, kind?: 'info' | 'error') => void;
  onClose: () => void;
}

export function EvaluationDialog({ api, dialogs, notify, onClose }: EvaluationDialogProps) {
  const doc = useDocumentStore((s) => s.doc);
  const pageIndex = useDocumentStore((s) => s.pageIndex);
  const [scope, setScope] = useState<EvaluationScope>('page');
  const titleId = useId();
  const scopeId = useId();

  const activePage = doc?.pages[pageIndex] ?? null;
  const rows = useMemo(() => {
    if (!doc) return [];
    return evaluatePages(scope === 'all' ? doc.pages : activePage ? [activePage] : []);
  }, [doc, activePage, scope]);

  useEscape(onClose);

  if (!doc) return null;

  const tableTitle = `${scope === 'all' ? doc.meta.title : (activePage?.name ?? 'Seite')} – Stückliste`;

  const exportAs = async (kind: 'csv' | 'xlsx') => {
    const suggested = `${doc.meta.title || 'Plan'} - Stückliste.${kind}`;
    const picked = await dialogs.pickSave(suggested, kind);
    if (!picked) return;
    const path = picked.toLowerCase().endsWith(`.${kind}`) ? picked : `${picked}.${kind}`;
    try {
      const written = await api.exportTable(path, evaluationTable(rows, tableTitle));
      notify(`Stückliste exportiert: ${written}`);
    } catch (e) {
      notify(`Export fehlgeschlagen: ${errorMessage(e)}`, 'error');
    }
  };

  return (
    <div className="modal-layer">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="modal-panel"
        style={{ width: 720 }}
      >
        <h2 id={titleId} className="modal-title">
          Auswertung / Stückliste
        </h2>
        <div className="modal-body">
          <label htmlFor={scopeId}>Umfang</label>{' '}
          <select
            id={scopeId}
            className="input"
            value={scope}
            onChange={(e) => setScope(e.target.value as EvaluationScope)}
          >
            <option value="page">Aktuelle Seite</option>
            <option value="all">Alle Seiten</option>
          </select>
          <div style={{ maxHeight: 360, overflowY: 'auto', marginTop: 8 }}>
            {rows.length === 0 ? (
              <p>{`Keine auswertbaren Objekte auf ${scope === 'all' ? 'den Seiten' : 'dieser Seite'}.`}</p>
            ) : (
              <table style={{ width: '100%', borderCollapse: 'collapse' }}>
                <thead style={{ position: 'sticky', top: 0, background: 'var(--panel, #fff)' }}>
                  <tr>
                    <th align="left">Kategorie</th>
                    <th align="left">Bezeichnung</th>
                    <th align="right">Anzahl</th>
                    <th align="right">Länge (m)</th>
                    <th align="right">Fläche (m²)</th>
                  </tr>
                </thead>
                <tbody>
                  {rows.map((r) => (
                    <tr key={`${r.category}\u0000${r.name}`}>
                      <td>{r.category}</td>
                      <td>{r.name}</td>
                      <td align="right">{r.count}</td>
                      <td align="right">{r.length === 0 ? '' : fmtM(r.length)}</td>
                      <td align="right">{r.area === 0 ? '' : fmtM2(r.area)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            )}
          </div>
        </div>
        <div className="modal-footer">
          <span className="hint">
            Material weist du im Eigenschaften-Panel zu (Längen- bzw. Flächenermittlung).
          </span>
          <Button disabled={rows.length === 0} onClick={() => void exportAs('csv')}>
            Als CSV…
          </Button>
          <Button variant="primary" disabled={rows.length === 0} onClick={() => void exportAs('xlsx')}>
            Als Excel…
          </Button>
          <Button onClick={onClose}>Schließen</Button>
        </div>
      </div>
    </div>
  );
}
