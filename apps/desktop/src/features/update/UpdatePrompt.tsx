import { useEffect, useState } from 'react';
import { errorMessage, type Commands } from '@/app/commands';
import type { AvailableUpdate, UpdateConfig } from '@/app/types';
import { Button } from '@/shared/ui/Button';
import { ErrorBanner } from '@/shared/ui/ErrorBanner';

async function install(api: Commands, canLeave: () => Promise<boolean>, onError: (m: string) => void) {
  if (!(await canLeave())) return;
  try {
    // On success the host ends, installs and restarts the program.
    await api.installUpdate();
  } catch (e) {
    onError(`Update fehlgeschlagen: ${errorMessage(e)}`);
  }
}

export interface UpdatePromptProps {
  update: AvailableUpdate;
  api: Commands;
  canLeave: () => Promise<boolean>;
  onLater: () => void;
}

export function UpdatePrompt({ update, api, canLeave, onLater }: UpdatePromptProps) {
  const [error, setError] = useState<string | null>(null);
  return (
    <div
      role="dialog"
      aria-label="Update verfügbar"
      className="notice-box toast"
      style={{ top: 'auto', bottom: '1rem' }}
    >
      <div style={{ display: 'flex', flexDirection: 'column', gap: '0.5rem', flex: 1 }}>
        <span>
          Skarvell {update.version} ist verfügbar (installiert: {update.currentVersion}).
        </span>
        <ErrorBanner message={error} />
      </div>
      <Button variant="primary" onClick={() => void install(api, canLeave, setError)}>
        Installieren
      </Button>
      <Button variant="ghost" onClick={onLater}>
        Später
      </Button>
    </div>
  );
}

export interface UpdateDialogProps {
  api: Commands;
  canLeave: () => Promise<boolean>;
  onClose: () => void;
}

export function UpdateDialog({ api, canLeave, onClose }: UpdateDialogProps) {
  const [config, setConfig] = useState<UpdateConfig | null>(null);
  const [found, setFound] = useState<AvailableUpdate | null | undefined>(undefined);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    api.updateConfig().then(setConfig, (e) => setError(errorMessage(e)));
  }, [api]);
  const check = async () => {
    setError(null);
    try {
      setFound(await api.checkUpdate());
    } catch (e) {
      setError(`Update-Prüfung fehlgeschlagen: ${errorMessage(e)}`);
    }
  };
  return (
    <div className="modal-layer" onKeyDown={(e) => e.key === 'Escape' && onClose()}>
      <div role="dialog" aria-modal="true" aria-label="Updates" className="modal-panel">
        <div className="modal-body">
          <h2 className="modal-title">Updates</h2>
          {config && (
            <p className="small">
              Installiert: {config.currentVersion}
              <br />
              Update-Quelle: {config.url || 'keine'}
            </p>
          )}
          <ErrorBanner message={error} />
          {found === null && <p className="small">Skarvell ist auf dem neuesten Stand.</p>}
          {found && <p className="small">Skarvell {found.version} ist verfügbar.</p>}
        </div>
        <div className="modal-footer">
          <Button onClick={onClose}>Schließen</Button>
          {found ? (
            <Button variant="primary" onClick={() => void install(api, canLeave, setError)}>
              Installieren
            </Button>
          ) : (
            <Button variant="primary" onClick={() => void check()}>
              Nach Updates suchen
            </Button>
          )}
        </div>
      </div>
    </div>
  );
}
