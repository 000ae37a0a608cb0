import { Download } from 'lucide-react';
import { useState } from 'react';
import { errorMessage } from '@/app/commands';
import type { AvailableUpdate } from '@/app/types';
import { Button } from '@/shared/ui/Button';
import { ErrorBanner } from '@/shared/ui/ErrorBanner';
import { installAfterSaving, type InstallCommands } from './UpdateCommands';
import { germanShortDate } from './updateDate';

export interface UpdatePromptProps {
  update: AvailableUpdate;
  api: InstallCommands;
  canLeave: () => Promise<boolean>;
  onLater: () => void;
}

export function UpdatePrompt({ update, api, canLeave, onLater }: UpdatePromptProps) {
  const [installing, setInstalling] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const date = germanShortDate(update.date);

  const install = async () => {
    try {
      await installAfterSaving(api, canLeave, () => {
        setError(null);
        setInstalling(true);
      });
    } catch (e) {
      setError(errorMessage(e));
      setInstalling(false);
    }
  };

  return (
    <div className="modal-layer">
      <div role="dialog" aria-modal="true" aria-label="Update verfügbar" className="modal-panel">
        <div className="modal-body">
          <h2 className="modal-title" style={{ display: 'flex', alignItems: 'center', gap: '0.5rem' }}>
            <Download size={20} aria-hidden="true" />
            Update verfügbar
          </h2>
          <p className="small">
            Skarvell <strong>{update.version}</strong> ist da{date ? ` (vom ${date})` : ''}. Installiert ist{' '}
            {update.currentVersion}.
          </p>
          {update.notes && (
            <div className="small">
              <p>
                <strong>Neu:</strong>
              </p>
              <p style={{ whiteSpace: 'pre-line' }}>{update.notes}</p>
            </div>
          )}
          <p className="small">Beim Installieren wird Skarvell kurz beendet und danach neu gestartet.</p>
          <ErrorBanner message={error} onClose={() => setError(null)} />
          {installing && (
            <p className="small" role="status">
              Update wird geholt und geprüft …
            </p>
          )}
        </div>
        <div className="modal-footer">
          <Button disabled={installing} onClick={onLater}>
            Später
          </Button>
          <Button variant="primary" disabled={installing} onClick={() => void install()}>
            Jetzt installieren
          </Button>
        </div>
      </div>
    </div>
  );
}
