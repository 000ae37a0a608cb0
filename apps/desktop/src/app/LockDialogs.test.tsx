import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { LockedDialog, SaveChangesDialog, SaveConflictDialog } from './LockDialogs';

const owner = { user: 'anna', computer: 'PC-17', since: '', sameComputer: false };

const dialogs = [
  {
    name: 'LockedDialog',
    render: (onChoose: (c: string) => void) => (
      <LockedDialog fileName="EG.skplan" owner={owner} onChoose={onChoose} />
    ),
    title: 'Plan wird gerade bearbeitet',
    buttons: [
      ['Abbrechen', 'cancel'],
      ['Trotzdem bearbeiten', 'edit'],
      ['Schreibgeschützt öffnen', 'readonly'],
    ],
  },
  {
    name: 'SaveConflictDialog',
    render: (onChoose: (c: string) => void) => (
      <SaveConflictDialog message="Die Datei wurde geändert." onChoose={onChoose} />
    ),
    title: 'Speichern – Konflikt',
    buttons: [
      ['Abbrechen', 'cancel'],
      ['Trotzdem überschreiben', 'overwrite'],
      ['Speichern unter …', 'saveAs'],
    ],
  },
  {
    name: 'SaveChangesDialog',
    render: (onChoose: (c: string) => void) => <SaveChangesDialog fileName="EG.skplan" onChoose={onChoose} />,
    title: 'Änderungen speichern?',
    buttons: [
      ['Abbrechen', 'cancel'],
      ['Nicht speichern', 'discard'],
      ['Speichern', 'save'],
    ],
  },
];

describe.each(dialogs)('$name', ({ render: make, title, buttons }) => {
  it('is a modal alert dialog named by its title, buttons in order, the last focused', () => {
    render(make(() => {}));
    const dialog = screen.getByRole('alertdialog', { name: title });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    const shown = screen.getAllByRole('button').map((b) => b.textContent);
    expect(shown).toEqual(buttons.map(([label]) => label));
    expect(document.activeElement?.textContent).toBe(buttons[2][0]);
  });

  it.each(buttons)('"%s" answers %s once', (label, choice) => {
    const onChoose = vi.fn();
    render(make(onChoose));
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect(onChoose).toHaveBeenCalledTimes(1);
    expect(onChoose).toHaveBeenCalledWith(choice);
  });

  it('Escape answers cancel', () => {
    const onChoose = vi.fn();
    render(make(onChoose));
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(onChoose).toHaveBeenCalledWith('cancel');
  });
});

describe('dialog texts', () => {
  it('names the file and the holder', () => {
    render(<LockedDialog fileName="EG.skplan" owner={owner} onChoose={() => {}} />);
    expect(screen.getByText(/wird gerade bearbeitet von/).textContent).toBe(
      '„EG.skplan“ wird gerade bearbeitet von anna am Rechner PC-17.',
    );
  });

  it('asks about the unsaved changes of the file', () => {
    render(<SaveChangesDialog fileName="Unbenannt.skplan" onChoose={() => {}} />);
    screen.getByText('„Unbenannt.skplan“ hat ungespeicherte Änderungen. Ohne Speichern gehen sie verloren.');
  });
});
