// "Skarvell Tavo – Handy verbinden": phones reach the open plan either through a walk on the company
// server, for which this PC need not run during the inspection, or directly through this PC's phone
// server.

import { useEffect, useId, useState, type ReactNode } from 'react';
import { errorMessage, type Commands } from '@/app/commands';
import { useDocumentStore } from '@/app/store/documentStore';
import type { WalkInfo } from '@/app/types';
import { tavoSessionOf } from '@/lib/companion';
import { Button } from '@/shared/ui/Button';
import { setWalk } from '@/features/tavo/findingEdits';
import { fetchWalk, type Notify } from './flows';
import { useTavo } from './useTavo';
import '@/features/tavo/findings.css';
import './tavo.css';

export type TavoTab = 'server' | 'pc';

export interface TavoDialogProps {
  commands: Commands;
  onClose: () => void;
  notify?: Notify;
}

const silent: Notify = () => {};

/** The code comes from the host as an SVG document; shown as an image, nothing in it can run. */
function QrArea({ error, qrSvg, waiting }: { error: string | null; qrSvg: string; waiting: string }) {
  return (
    <div className="tavo-qr" data-testid="tavo-qr" aria-live="polite">
      {error ? (
        <p className="tavo-error" role="alert">
          {error}
        </p>
      ) : qrSvg ? (
        <img
          src={`data:image/svg+xml;charset=utf-8,${encodeURIComponent(qrSvg)}`}
          width={230}
          height={230}
          alt="QR-Code"
        />
      ) : (
        <p className="tavo-waiting">{waiting}</p>
      )}
    </div>
  );
}

function AddressLine({ url }: { url: string }) {
  const [copied, setCopied] = useState(false);
  if (!url) return null;
  return (
    <div className="tavo-address">
      <code title={url}>{url}</code>
      <Button
        variant="ghost"
        onClick={() => {
          navigator.clipboard?.writeText(url).then(
            () => setCopied(true),
            () => {},
          );
        }}
      >
        {copied ? 'Kopiert' : 'Kopieren'}
      </Button>
    </div>
  );
}

function TabBody(props: {
  qr: ReactNode;
  steps: ReactNode[];
  url: string;
  hint: ReactNode;
  status: string | null;
}) {
  return (
    <div className="tavo-tab">
      {props.qr}
      <div className="tavo-text">
        <ol className="tavo-steps">
          {props.steps.map((s, i) => (
            <li key={i}>{s}</li>
          ))}
        </ol>
        <AddressLine url={props.url} />
        <p className="tavo-hint">{props.hint}</p>
        {props.status && <p className="tavo-status">{props.status}</p>}
      </div>
    </div>
  );
}

const ON_SITE_STEP = (
  <>
    Vor Ort <b>„+ Befund“</b> tippen, Stelle im Plan antippen, Foto und Text erfassen. Das geht auch ohne Netz
    – die Seite dabei offen lassen.
  </>
);

const useFindingCount = () => useDocumentStore((s) => s.doc?.findings?.length ?? 0);

function ServerTab({ commands, notify, onClose }: Required<TavoDialogProps>) {
  const [walk, setWalkInfo] = useState<WalkInfo | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState<'fetch' | 'end' | null>(null);
  const [confirming, setConfirming] = useState(false);
  const count = useFindingCount();

  useEffect(() => {
    const doc = useDocumentStore.getState().doc;
    if (!doc) return;
    let open = true;
    commands.walkPublish(tavoSessionOf(doc), doc.walk?.id ?? null).then(
      (info) => {
        if (!open) return;
        setWalkInfo(info);
        const old = useDocumentStore.getState().doc?.walk;
        if (!old || old.id !== info.id || old.token !== info.token || old.server !== info.server) {
          setWalk({
            server: info.server,
            id: info.id,
            token: info.token,
            since: old && old.id === info.id ? old.since : 0,
          });
        }
      },
      (e) => {
        if (open) setError(errorMessage(e));
      },
    );
    return () => {
      open = false;
    };
  }, [commands]);

  const published = walk !== null;
  const fetchNow = async () => {
    setBusy('fetch');
    await fetchWalk(commands, notify);
    setBusy(null);
  };
  const end = async () => {
    const current = useDocumentStore.getState().doc?.walk;
    if (!current) {
      onClose();
      return;
    }
    setBusy('end');
    // The last findings come over before the walk is gone.
    await fetchWalk(commands, notify, true);
    try {
      await commands.walkEnd(current.server, current.id);
      setWalk(null);
      notify('Skarvell Tavo: Begehung auf dem Server beendet. Plan speichern nicht vergessen.');
      onClose();
    } catch (e) {
      setError(errorMessage(e));
      setBusy(null);
      setConfirming(false);
    }
  };

  return (
    <>
      <div className="modal-body" role="tabpanel" aria-label="Über Skarvell-Server">
        <TabBody
          qr={<QrArea error={error} qrSvg={walk?.qrSvg ?? ''} waiting="Plan wird hochgeladen …" />}
          steps={[
            'Im Firmen-WLAN den QR-Code mit der Handy-Kamera scannen – Skarvell Tavo lädt den Plan vom Skarvell-Server.',
            ON_SITE_STEP,
            <>
              Zurück im Firmen-WLAN auf dem Handy <b>„Senden“</b> tippen. Die Befunde bleiben auf dem Server –{' '}
              <b>dieser PC muss dafür nicht laufen</b>.
            </>,
            <>
              In Skarvell <b>„Befunde abholen“</b> (passiert auch beim Öffnen des Plans).
            </>,
          ]}
          url={walk?.url ?? ''}
          hint={
            error
              ? 'Ohne Skarvell-Server geht es auch „Direkt von diesem PC“ (Reiter oben) – dann muss Skarvell während der Begehung laufen.'
              : 'Den Plan danach speichern, damit die Begehung mit ihm verbunden bleibt. Nur wer den QR-Code hat, kommt an den Plan.'
          }
          status={walk ? `Begehung Nr. ${walk.id} auf dem Server · im Plan ${count} Befunde` : null}
        />
        {confirming && (
          <p className="tavo-warning" role="alert">
            Neue Befunde werden noch abgeholt, dann wird die Begehung auf dem Server gelöscht. Der QR-Code
            funktioniert danach nicht mehr.
          </p>
        )}
      </div>
      <div className="modal-footer">
        <Button
          variant={confirming ? 'danger' : 'ghost'}
          disabled={!published || busy !== null}
          onClick={() => (confirming ? void end() : setConfirming(true))}
        >
          {confirming ? (busy === 'end' ? 'Wird beendet …' : 'Ja, Begehung beenden') : 'Begehung beenden …'}
        </Button>
        <span className="tavo-spacer" />
        <Button disabled={!published || busy !== null} onClick={() => void fetchNow()}>
          {busy === 'fetch' ? 'Wird abgeholt …' : 'Befunde abholen'}
        </Button>
        <Button variant="primary" onClick={onClose}>
          Schließen
        </Button>
      </div>
    </>
  );
}

function PcTab({ commands, onClose }: { commands: Commands; onClose: () => void }) {
  const info = useTavo((s) => s.info);
  const received = useTavo((s) => s.received);
  const [error, setError] = useState<string | null>(null);
  const count = useFindingCount();

  useEffect(() => {
    const doc = useDocumentStore.getState().doc;
    if (!doc) return;
    let open = true;
    // While the server runs this serves the plan afresh and keeps the address.
    commands.tavoStart(tavoSessionOf(doc)).then(
      (started) => {
        if (open) useTavo.setState({ info: started });
      },
      (e) => {
        if (open) setError(errorMessage(e));
      },
    );
    return () => {
      open = false;
    };
  }, [commands]);

  return (
    <>
      <div className="modal-body" role="tabpanel" aria-label="Direkt von diesem PC">
        <TabBody
          qr={
            <QrArea
              error={error}
              qrSvg={info?.qrSvg ?? ''}
              waiting={info ? 'QR-Code nicht verfügbar' : 'Wird eingeschaltet …'}
            />
          }
          steps={[
            'Handy ins selbe WLAN wie diesen PC bringen.',
            'QR-Code mit der Handy-Kamera scannen – Skarvell Tavo öffnet sich im Browser und lädt diesen Plan.',
            ON_SITE_STEP,
            'Zurück im WLAN auf dem Handy „Senden“ tippen. Skarvell muss dabei laufen – die Befunde erscheinen hier im Plan (Menü Begehung → Befunde).',
          ]}
          url={info?.url ?? ''}
          hint={
            <>
              Ist auf diesem PC eine Firewall eingeschaltet (etwa ufw oder firewalld), muss sie Verbindungen
              aus dem <b>eigenen WLAN</b> zu Skarvell zulassen. Nur wer den QR-Code hat, kommt an den Plan.
            </>
          }
          status={
            info
              ? `Eingeschaltet · in dieser Sitzung ${received} Befunde empfangen · im Plan ${count} Befunde`
              : null
          }
        />
      </div>
      <div className="modal-footer">
        <span className="tavo-spacer" />
        <Button
          onClick={() => {
            useTavo.setState({ info: null });
            commands.tavoStop().catch(() => {});
            onClose();
          }}
        >
          Ausschalten
        </Button>
        <Button variant="primary" onClick={onClose}>
          Eingeschaltet lassen
        </Button>
      </div>
    </>
  );
}

const TABS: readonly [TavoTab, string][] = [
  ['server', 'Über Skarvell-Server'],
  ['pc', 'Direkt von diesem PC'],
];

/** Connects phones with the open plan; opens on this PC's tab while its phone server runs. */
export function TavoDialog({ commands, onClose, notify = silent }: TavoDialogProps) {
  const [tab, setTab] = useState<TavoTab>(() => (useTavo.getState().info ? 'pc' : 'server'));
  const titleId = useId();
  // Heard before the canvas, which would otherwise also drop its tool or selection.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      onClose();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onClose]);
  return (
    <div className="modal-layer" role="dialog" aria-modal="true" aria-labelledby={titleId}>
      <div className="modal-panel tavo-panel" style={{ width: 'min(96vw, 720px)' }}>
        <div className="tavo-header">
          <h2 id={titleId} className="modal-title">
            Skarvell Tavo – Handy verbinden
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
        <div className="tavo-tabs" role="tablist">
          {TABS.map(([id, label]) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              className={tab === id ? 'tavo-tab-button active' : 'tavo-tab-button'}
              onClick={() => setTab(id)}
            >
              {label}
            </button>
          ))}
        </div>
        {/* Each opening of a tab publishes or starts afresh; a reply for a closed tab is dropped. */}
        {tab === 'server' ? (
          <ServerTab key="server" commands={commands} notify={notify} onClose={onClose} />
        ) : (
          <PcTab key="pc" commands={commands} onClose={onClose} />
        )}
      </div>
    </div>
  );
}
