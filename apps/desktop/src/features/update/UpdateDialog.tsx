import { useEffect, useState } from 'react';
import { errorMessage } from '@/app/commands';
import type { AvailableUpdate, UpdateConfig } from '@/app/types';
import { Button } from '@/shared/ui/Button';
import { ErrorBanner } from '@/shared/ui/ErrorBanner';
import { Field, inputClass } from '@/shared/ui/Field';
import { installAfterSaving, type UpdateCommands } from './UpdateCommands';
import { germanShortDate } from './updateDate';

type DialogState =
  | { kind: 'idle' }
  | { kind: 'checking' }
  | { kind: 'none' }
  | { kind: 'found'; update: AvailableUpdate }
  | { kind: 'installing'; update: AvailableUpdate | null };

export interface UpdateDialogProps {
  api: UpdateCommands;
  canLeave: () => Promise<boolean>;
  onClose: () => void;
}

const linkStyle = { padding: 0, textDecoration: 'underline' } as const;

export function UpdateDialog({ api, canLeave, onClose }: UpdateDialogProps) {
  const [config, setConfig] = useState<UpdateConfig | null>(null);
  const [url, setUrl] = useState('');
  const [editing, setEditing] = useState(false);
  const [state, setState] = useState<DialogState>({ kind: 'idle' });
  const [error, setError] = useState<string | null>(null);

  const takeConfig = (c: UpdateConfig) => {
    setConfig(c);
    setUrl(c.url ?? '');
    setEditing(!c.url);
  };

  useEffect(() => {
    let open = true;
    api.updateConfig().then(
      (c) => open && takeConfig(c),
      (e) => open && setError(errorMessage(e)),
    );
    return () => {
      open = false;
    };
  }, [api]);

  const busy = state.kind === 'checking' || state.kind === 'installing';
  const hasAddress = Boolean(config?.url);

  const takeOver = async (value: string | null) => {
    setError(null);
    try {
      takeConfig(await api.setUpdateUrl(value));
      setState({ kind: 'idle' });
    } catch (e) {
      setError(errorMessage(e));
    }
  };

  const check = async () => {
    setError(null);
    setState({ kind: 'checking' });
    try {
      const update = await api.checkUpdate();
      setState(update ? { kind: 'found', update } : { kind: 'none' });
    } catch (e) {
      setError(errorMessage(e));
      setState({ kind: 'idle' });
    }
  };

  const install = async () => {
    const update = state.kind === 'found' ? state.update : null;
    try {
      await installAfterSaving(api, canLeave, () => {
        setError(null);
        setState({ kind: 'installing', update });
      });
    } catch (e) {
      setError(errorMessage(e));
      setState({ kind: 'idle' });
    }
  };

  return (
    <div className="modal-layer" onKeyDown={(e) => e.key === 'Escape' && !busy && onClose()}>
      <div role="dialog" aria-modal="true" aria-label="Updates" className="modal-panel">
        <div className="modal-body">
          <h2 className="modal-title">Updates</h2>
          <ErrorBanner message={error} onClose={() => setError(null)} />
          <p className="small">
            Installierte Version: <strong>{config ? config.currentVersion : '…'}</strong>
          </p>
          {editing ? (
            <>
              <Field
                label="Update-Adresse (latest.json)"
                htmlFor="update-url"
                hint="Ordner im Heimnetz, z. B. \\SERVER\Freigabe\Skarvell – oder eine https://…/latest.json"
              >
                <div style={{ display: 'flex', gap: '0.5rem' }}>
                  <input
                    id="update-url"
                    className={inputClass}
                    style={{ flex: 1 }}
                    value={url}
                    placeholder="\\SERVER\Freigabe\Skarvell"
                    onChange={(e) => setUrl(e.target.value)}
                  />
                  <Button disabled={url.trim() === ''} onClick={() => void takeOver(url)}>
                    Übernehmen
                  </Button>
                </div>
              </Field>
              {config?.source === 'custom' && (
                <Button variant="ghost" style={linkStyle} onClick={() => void takeOver(null)}>
                  Standardadresse wiederherstellen
                </Button>
              )}
            </>
          ) : (
            <p className="small" style={{ display: 'flex', gap: '0.25rem', alignItems: 'baseline' }}>
              <span
                title={config?.url ?? undefined}
                style={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', minWidth: 0 }}
              >
                {`Update-Adresse${config?.source === 'builtIn' ? ' (Standard)' : ''}: ${config?.url ?? ''}`}
              </span>
              <Button variant="ghost" style={linkStyle} onClick={() => setEditing(true)}>
                Ändern
              </Button>
            </p>
          )}
          {state.kind === 'none' && (
            <p className="small" role="status">
              Skarvell ist auf dem neuesten Stand.
            </p>
          )}
          {state.kind === 'found' && <FoundUpdate update={state.update} />}
          {state.kind === 'installing' && (
            <p className="small" role="status">
              Update wird geladen und geprüft …
            </p>
          )}
        </div>
        <div className="modal-footer">
          <Button disabled={state.kind === 'installing'} onClick={onClose}>
            Schließen
          </Button>
          {state.kind === 'found' ? (
            <Button variant="primary" onClick={() => void install()}>
              Jetzt installieren
            </Button>
          ) : (
            <Button variant="primary" disabled={busy || !hasAddress} onClick={() => void check()}>
              {state.kind === 'checking' ? 'Suche …' : 'Nach Updates suchen'}
            </Button>
          )}
        </div>
      </div>
    </div>
  );
}

function FoundUpdate({ update }: { update: AvailableUpdate }) {
  const date = germanShortDate(update.date);
  return (
    <div className="small">
      <p>
        <strong>{`Version ${update.version} ist verfügbar${date ? ` (vom ${date})` : ''}.`}</strong>
      </p>
      {update.notes && <p style={{ whiteSpace: 'pre-line' }}>{update.notes}</p>}
      <p>Beim Installieren wird Skarvell beendet und danach neu gestartet. Vorher speichern!</p>
    </div>
  );
}
