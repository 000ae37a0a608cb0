import { QuestionDialog } from '@/shared/ui/QuestionDialog';
import { describeOwner } from './fileAccess';
import type { LockOwner } from './types';

export type LockChoice = 'readonly' | 'edit' | 'cancel';
export type ConflictChoice = 'saveAs' | 'overwrite' | 'cancel';
export type SaveChoice = 'save' | 'discard' | 'cancel';

export function LockedDialog(props: {
  fileName: string;
  owner: LockOwner;
  onChoose: (c: LockChoice) => void;
}) {
  return (
    <QuestionDialog<LockChoice>
      title="Plan wird gerade bearbeitet"
      cancel="cancel"
      onChoose={props.onChoose}
      buttons={[
        { label: 'Abbrechen', choice: 'cancel' },
        { label: 'Trotzdem bearbeiten', choice: 'edit' },
        { label: 'Schreibgeschützt öffnen', choice: 'readonly' },
      ]}
    >
      <p>
        „{props.fileName}“ wird gerade bearbeitet von <strong>{describeOwner(props.owner)}</strong>.
      </p>
      <p>
        Schreibgeschützt öffnen: Du kannst den Plan ansehen, drucken und mit „Speichern unter“ als eigene
        Datei sichern.
      </p>
      <p className="muted">
        „Trotzdem bearbeiten“ nur wählen, wenn dort sicher niemand mehr arbeitet (z. B. nach einem Absturz).
        Wer zuletzt speichert, wird vorher gewarnt.
      </p>
    </QuestionDialog>
  );
}

export function SaveConflictDialog(props: { message: string; onChoose: (c: ConflictChoice) => void }) {
  return (
    <QuestionDialog<ConflictChoice>
      title="Speichern – Konflikt"
      cancel="cancel"
      onChoose={props.onChoose}
      buttons={[
        { label: 'Abbrechen', choice: 'cancel' },
        { label: 'Trotzdem überschreiben', choice: 'overwrite' },
        { label: 'Speichern unter …', choice: 'saveAs' },
      ]}
    >
      <p>{props.message}</p>
      <p>
        Beim Überschreiben gehen die Änderungen der anderen Person verloren. Sicherer ist „Speichern unter“
        als eigene Datei.
      </p>
    </QuestionDialog>
  );
}

export function SaveChangesDialog(props: { fileName: string; onChoose: (c: SaveChoice) => void }) {
  return (
    <QuestionDialog<SaveChoice>
      title="Änderungen speichern?"
      width={440}
      cancel="cancel"
      onChoose={props.onChoose}
      buttons={[
        { label: 'Abbrechen', choice: 'cancel' },
        { label: 'Nicht speichern', choice: 'discard' },
        { label: 'Speichern', choice: 'save' },
      ]}
    >
      <p>„{props.fileName}“ hat ungespeicherte Änderungen. Ohne Speichern gehen sie verloren.</p>
    </QuestionDialog>
  );
}
