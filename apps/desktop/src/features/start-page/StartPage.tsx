import { fileName } from '@/lib/paths';
import { Button } from '@/shared/ui/Button';
import { ErrorBanner } from '@/shared/ui/ErrorBanner';
import { ThemeSwitch } from './ThemeSwitch';

export interface StartPageProps {
  recent: string[];
  hasLastDraft: boolean;
  error: string | null;
  onDismissError: () => void;
  onNew: () => void;
  onNewWithLast: () => void;
  onOpen: () => void;
  onOpenRecent: (path: string) => void;
  onTemplates?: () => void;
  onNewProject?: () => void;
  onOpenProject?: () => void;
  onUpdates?: () => void;
  updateVersion?: string | null;
}

export function StartPage(props: StartPageProps) {
  const { recent, hasLastDraft, error, onUpdates, updateVersion } = props;
  const tiles = [
    {
      title: 'Neuer Plan',
      text: 'Assistent für Plantyp, Blatt, Maßstab und Schriftfeld',
      action: props.onNew,
      variant: 'primary' as const,
    },
    {
      title: 'Neu mit letzten Einstellungen',
      text: hasLastDraft ? 'Ohne Assistent – wie beim letzten Mal' : 'Noch keine – nutzt Standardwerte',
      action: props.onNewWithLast,
      variant: 'secondary' as const,
    },
    {
      title: 'Öffnen…',
      text: 'Vorhandene .skplan-Datei öffnen',
      action: props.onOpen,
      variant: 'secondary' as const,
    },
  ];
  const links = [
    { label: 'Neues Projekt …', action: props.onNewProject },
    { label: 'Projekt öffnen …', action: props.onOpenProject },
    { label: 'Schriftfeld-Vorlagen verwalten …', action: props.onTemplates },
    { label: 'Nach Updates suchen …', action: onUpdates },
  ];
  return (
    <div className="start-page">
      <div className="start-column">
        <header className="start-header">
          <ThemeSwitch />
          <h1>Skarvell</h1>
          <p className="muted">Flucht- und Rettungspläne, Feuerwehr- und Brandschutzpläne erstellen.</p>
        </header>
        <ErrorBanner message={error} onClose={props.onDismissError} />
        {onUpdates && updateVersion ? (
          <div role="status" className="update-notice">
            <span>Skarvell {updateVersion} ist verfügbar.</span>
            <Button variant="primary" onClick={() => onUpdates()}>
              Ansehen und installieren
            </Button>
          </div>
        ) : null}
        <div className="tiles">
          {tiles.map((t) => (
            <Button key={t.title} variant={t.variant} className="tile" onClick={() => t.action()}>
              <span className="tile-title">{t.title}</span>
              <span className="tile-text">{t.text}</span>
            </Button>
          ))}
        </div>
        <div className="link-row">
          {links.map(({ label, action }) =>
            action ? (
              <Button key={label} variant="ghost" onClick={() => action()}>
                {label}
              </Button>
            ) : null,
          )}
        </div>
        <section>
          <h2 className="section-title">Zuletzt bearbeitet</h2>
          {recent.length === 0 ? (
            <p className="muted small">Noch keine Dateien.</p>
          ) : (
            <ul className="card-list">
              {recent.map((path, i) => (
                <li key={`${i}:${path}`}>
                  <button type="button" className="recent-entry" onClick={() => props.onOpenRecent(path)}>
                    <span className="name">{fileName(path)}</span>
                    <span className="path ellipsis" title={path}>
                      {path}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
      </div>
    </div>
  );
}
