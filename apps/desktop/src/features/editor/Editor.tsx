// The editor view until the drawing workspace takes its place: it shows the open plan's title and pages
// and carries the file actions, so that opening, saving, closing and recovery can be used.

import { useEffect, useRef } from 'react';
import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import { useFileAccess } from '@/app/fileAccess';
import { ORIENTATION_LABELS, PLAN_TYPE_LABELS } from '@/app/labels';
import { useDocumentStore } from '@/app/store/documentStore';
import { Button } from '@/shared/ui/Button';
import { inputClass } from '@/shared/ui/Field';

export interface FileActions {
  home: () => void;
  newPlan: () => void;
  open: () => void;
  save: () => void;
  saveAs: () => void;
  templates?: () => void;
  updates?: () => void;
}

export type NotifyKind = 'info' | 'error';

export interface EditorIO {
  api: Commands;
  dialogs: Dialogs;
  notify: (message: string, kind?: NotifyKind) => void;
}

export interface EditorProps {
  actions: FileActions;
  io: EditorIO;
  projectName?: string | null;
}

export function Editor({ actions, projectName }: EditorProps) {
  const doc = useDocumentStore((s) => s.doc);
  const dirty = useDocumentStore((s) => s.dirty);
  const canUndo = useDocumentStore((s) => s.past.length > 0);
  const canRedo = useDocumentStore((s) => s.future.length > 0);
  const readOnly = useFileAccess((s) => s.readOnly);
  const latest = useRef(actions);
  useEffect(() => {
    latest.current = actions;
  });

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!e.ctrlKey || e.altKey) return;
      const k = e.key.toLowerCase();
      const a = latest.current;
      if (k === 'n' && !e.shiftKey) a.newPlan();
      else if (k === 'o' && !e.shiftKey) a.open();
      else if (k === 's' && e.shiftKey) a.saveAs();
      else if (k === 's') a.save();
      else if (k === 'z' && !e.shiftKey) useDocumentStore.getState().undo();
      else if (k === 'y' || (k === 'z' && e.shiftKey)) useDocumentStore.getState().redo();
      else return;
      e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const rename = (title: string) =>
    useDocumentStore.getState().apply((d) => {
      d.meta.title = title;
    });

  return (
    <div className="frame">
      <div className="frame-bar" role="toolbar" aria-label="Datei">
        <Button variant="ghost" onClick={actions.home}>
          {projectName ? `Zum Projekt „${projectName}“` : 'Startseite'}
        </Button>
        <Button variant="ghost" onClick={actions.newPlan}>
          Neu
        </Button>
        <Button variant="ghost" onClick={actions.open}>
          Öffnen…
        </Button>
        <Button variant="ghost" onClick={actions.save}>
          Speichern
        </Button>
        <Button variant="ghost" onClick={actions.saveAs}>
          Speichern unter…
        </Button>
        <Button variant="ghost" disabled={!canUndo} onClick={() => useDocumentStore.getState().undo()}>
          Rückgängig
        </Button>
        <Button variant="ghost" disabled={!canRedo} onClick={() => useDocumentStore.getState().redo()}>
          Wiederholen
        </Button>
        <span className="spacer" />
        {actions.templates && (
          <Button variant="ghost" onClick={actions.templates}>
            Vorlagen
          </Button>
        )}
        {actions.updates && (
          <Button variant="ghost" onClick={actions.updates}>
            Updates
          </Button>
        )}
      </div>
      <div className="frame-body">
        {doc && (
          <div className="frame-card">
            <div style={{ display: 'flex', gap: '0.5rem', alignItems: 'center' }}>
              <h1 style={{ fontSize: '1.25rem', fontWeight: 600 }} data-testid="plan-title">
                {doc.meta.title || 'Unbenannt'}
              </h1>
              {readOnly && <span className="badge">schreibgeschützt</span>}
              {dirty && <span className="badge">ungespeichert</span>}
            </div>
            <label className="field">
              <span className="field-label">Plantitel</span>
              <input
                className={inputClass}
                value={doc.meta.title}
                onChange={(e) => rename(e.target.value)}
                aria-label="Plantitel"
              />
            </label>
            <section>
              <h2 className="section-title">Seiten</h2>
              <ol className="card-list" aria-label="Seiten">
                {doc.pages.map((p) => (
                  <li key={p.id} style={{ padding: '0.5rem 1rem' }}>
                    <div style={{ fontWeight: 500 }}>{p.name}</div>
                    <div className="xsmall muted">
                      {PLAN_TYPE_LABELS[p.planType]?.title ?? p.planType} · {p.setup.format}{' '}
                      {ORIENTATION_LABELS[p.setup.orientation] ?? p.setup.orientation} · 1:
                      {p.setup.scale.ratio}
                    </div>
                  </li>
                ))}
              </ol>
            </section>
          </div>
        )}
      </div>
    </div>
  );
}
