// The list of title-block templates; editing them comes with the template editor proper.

import type { Commands } from '@/app/commands';
import { PLAN_TYPE_LABELS } from '@/app/labels';
import type { TemplateSummary } from '@/app/types';
import { Button } from '@/shared/ui/Button';

export interface TemplateEditorProps {
  api: Commands;
  templates: TemplateSummary[];
  onChange: (templates: TemplateSummary[]) => void;
  onClose: () => void;
}

export function TemplateEditor({ templates, onClose }: TemplateEditorProps) {
  return (
    <div className="modal-layer" onKeyDown={(e) => e.key === 'Escape' && onClose()}>
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Schriftfeld-Vorlagen"
        className="modal-panel"
        style={{ width: 560 }}
      >
        <div className="modal-body">
          <h2 className="modal-title">Schriftfeld-Vorlagen</h2>
          <ul className="card-list">
            {templates.map((t) => (
              <li key={t.id} style={{ padding: '0.5rem 1rem' }}>
                <div style={{ fontWeight: 500 }}>{t.name}</div>
                <div className="xsmall muted">
                  {PLAN_TYPE_LABELS[t.planType]?.title ?? t.planType}
                  {t.builtin ? ' · mitgeliefert' : ''}
                </div>
              </li>
            ))}
          </ul>
        </div>
        <div className="modal-footer">
          <Button variant="primary" onClick={onClose}>
            Schließen
          </Button>
        </div>
      </div>
    </div>
  );
}
