// What the window shows while a plan is read: how much of it has arrived, and a way out.

export interface LoadingProgress {
  received: number;
  total: number;
  abort: () => void;
}

const MB = 1024 * 1024;

function amount(bytes: number): string {
  return (bytes / MB).toLocaleString('de-DE', { maximumFractionDigits: 1, minimumFractionDigits: 1 });
}

export function LoadingView({ progress }: { progress: LoadingProgress | null }) {
  if (!progress) return <div className="centered-text">Lädt…</div>;
  const { received, total } = progress;
  const percent = total > 0 ? Math.min(100, Math.floor((received * 100) / total)) : null;
  return (
    <div className="centered-text loading-view">
      <p>{percent === null ? 'Lädt…' : `Lädt… ${percent} %`}</p>
      <progress
        aria-label="Plan wird geladen"
        max={total > 0 ? total : undefined}
        value={total > 0 ? received : undefined}
      />
      {total > 0 && (
        <p className="loading-amount">
          {amount(received)} von {amount(total)} MB
        </p>
      )}
      <button type="button" onClick={progress.abort}>
        Abbrechen
      </button>
    </div>
  );
}
