// The project view: the project's plans with adding, opening, labelling, reordering and removing,
// the project data carried into every plan's title blocks, and printing or exporting all pages as one
// PDF. The view never writes the project file: every change goes to the host through `onChange`.

import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { ArrowDown, ArrowUp, Trash2 } from 'lucide-react';
import type { Commands } from '@/app/commands';
import { errorMessage } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import type { Project } from '@/app/types';
import {
  addPlan,
  applyProjectFields,
  fileName,
  movePlan,
  planLabel,
  PROJECT_FIELDS,
  projectPages,
  unreadableText,
  type ProjectPages,
} from '@/lib/project';
import { Button } from '@/shared/ui/Button';
import { ErrorBanner } from '@/shared/ui/ErrorBanner';
import { inputClass } from '@/shared/ui/Field';
import { ToastSlot } from '@/shared/ui/ToastSlot';

export interface ProjectViewProps {
  project: Project;
  path: string;
  api: Commands;
  dialogs: Dialogs;
  onChange: (project: Project) => void;
  onOpenPlan: (path: string) => void;
  onNewPlan: () => void;
  onClose: () => void;
  /** The shell's notice or error box, shown below the project's bar. */
  banner?: ReactNode;
  /** An action starts: the shell's earlier notice or error no longer applies. */
  onAction?: () => void;
}

/**
 * Which of the plans cannot be read, with the reason: each file is tried once when it enters the list,
 * and the failed ones again when the window comes back into focus (the user may have moved a file back).
 */
function useUnreadablePlans(api: Commands, paths: string[]): ReadonlyMap<string, string> {
  const [unreadable, setUnreadable] = useState<ReadonlyMap<string, string>>(() => new Map());
  const known = useRef(unreadable);
  useEffect(() => {
    known.current = unreadable;
  });
  const tried = useRef(new Set<string>());
  const key = paths.join('\n');
  useEffect(() => {
    let live = true;
    const listed = key === '' ? [] : key.split('\n');
    const check = async (list: string[]) => {
      // One after another: plan files may be large and lie on a network share.
      for (const path of list) {
        let reason: string | null = null;
        try {
          await api.readPlan(path);
        } catch (e) {
          reason = errorMessage(e);
        }
        if (!live) return;
        tried.current.add(path);
        setUnreadable((m) => {
          if ((m.get(path) ?? null) === reason) return m;
          const next = new Map(m);
          if (reason === null) next.delete(path);
          else next.set(path, reason);
          return next;
        });
      }
    };
    void check(listed.filter((p) => !tried.current.has(p)));
    const onFocus = () => void check(listed.filter((p) => known.current.has(p)));
    window.addEventListener('focus', onFocus);
    return () => {
      live = false;
      window.removeEventListener('focus', onFocus);
    };
  }, [api, key]);
  return unreadable;
}

export function ProjectView({
  project,
  path,
  api,
  dialogs,
  onChange,
  onOpenPlan,
  onNewPlan,
  onClose,
  banner,
  onAction,
}: ProjectViewProps) {
  const [busy, setBusy] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const fieldIds = useId();
  const unreadable = useUnreadablePlans(
    api,
    project.plans.map((p) => p.path),
  );

  /** One action at a time: its returned text becomes the message, a failure the error line. */
  const run = async (name: string, action: () => Promise<string | null | undefined>) => {
    setBusy(name);
    setError(null);
    setMessage(null);
    onAction?.();
    try {
      const text = await action();
      if (text) setMessage(text);
    } catch (e) {
      setError(`${name} fehlgeschlagen: ${errorMessage(e)}`);
    } finally {
      setBusy(null);
    }
  };

  const addExisting = () =>
    run('Hinzufügen', async () => {
      const picked = await dialogs.pickOpen('plan');
      if (!picked) return null;
      const next = addPlan(project, picked);
      if (next === project) return `„${fileName(picked)}“ ist schon im Projekt.`;
      onChange(next);
      return null;
    });

  const carryFields = () =>
    run('Übernehmen', async () => {
      let plans = 0;
      let fields = 0;
      const failed: ProjectPages['failed'] = [];
      for (const plan of project.plans) {
        try {
          const doc = structuredClone(await api.readPlan(plan.path));
          const changed = applyProjectFields(doc, project.fields);
          if (changed === 0) continue;
          await api.savePlan(plan.path, doc);
          plans += 1;
          fields += changed;
        } catch (e) {
          failed.push({ label: planLabel(plan), message: errorMessage(e) });
        }
      }
      return `${fields} Schriftfeld-Angaben in ${plans} ${plans === 1 ? 'Plan' : 'Plänen'} aktualisiert.${unreadableText(failed)}`;
    });

  const title = project.name || 'Projekt';

  const print = () =>
    run('Drucken', async () => {
      const { pages, failed } = await projectPages(api, project);
      if (pages.length === 0) return `Keine Seiten zum Drucken.${unreadableText(failed)}`;
      await api.printPages(pages, title);
      return `${pages.length} Seiten im Druck-PDF geöffnet – „Tatsächliche Größe“ wählen.${unreadableText(failed)}`;
    });

  const exportPdf = () =>
    run('PDF-Export', async () => {
      const { pages, failed } = await projectPages(api, project);
      if (pages.length === 0) return `Keine Seiten zum Drucken.${unreadableText(failed)}`;
      const target = await dialogs.pickSave(`${title}.pdf`, 'pdf');
      if (!target) return null;
      const written = await api.exportPdf(target, pages, title);
      return `${pages.length} Seiten exportiert: ${written}.${unreadableText(failed)}`;
    });

  const setLabel = (index: number, text: string) =>
    onChange({
      ...project,
      plans: project.plans.map((p, i) => (i === index ? { ...p, label: text === '' ? null : text } : p)),
    });

  const noPlans = project.plans.length === 0;
  const running = busy !== null;

  return (
    <div className="frame">
      <div className="frame-bar project-head">
        <div className="project-title">
          <span className="xsmall muted">Projekt</span>
          <input
            className={`${inputClass} project-name`}
            aria-label="Projektname"
            value={project.name}
            onChange={(e) => onChange({ ...project, name: e.target.value })}
          />
          <span className="xsmall muted ellipsis" title={path}>
            {path}
          </span>
        </div>
        <span className="spacer" />
        <Button variant="ghost" onClick={onClose}>
          Projekt schließen
        </Button>
      </div>
      <ToastSlot>{banner}</ToastSlot>
      <div className="frame-body">
        <div className="frame-card">
          <ErrorBanner message={error} onClose={() => setError(null)} />
          {message && (
            <p role="status" className="small">
              {message}
            </p>
          )}

          <section aria-label="Pläne">
            <div className="project-section-head">
              <h2 className="section-title">Pläne ({project.plans.length})</h2>
              <span className="spacer" />
              <Button disabled={running} onClick={() => void addExisting()}>
                Vorhandenen Plan hinzufügen …
              </Button>
              <Button variant="primary" disabled={running} onClick={onNewPlan}>
                Neuer Plan …
              </Button>
            </div>
            {noPlans ? (
              <p className="muted small">
                Noch keine Pläne. Einen neuen Plan anlegen oder vorhandene .skplan-Dateien hinzufügen – z. B.
                ein Plan je Geschoss.
              </p>
            ) : (
              <ol className="card-list project-plans">
                {project.plans.map((plan, i) => {
                  const label = planLabel(plan);
                  const reason = unreadable.get(plan.path);
                  return (
                    <li key={plan.path} className="project-plan">
                      <span className="project-plan-number">{i + 1}</span>
                      <div className="project-plan-text">
                        <input
                          className={inputClass}
                          aria-label={`Bezeichnung Plan ${i + 1}`}
                          value={plan.label ?? ''}
                          placeholder={planLabel({ path: plan.path })}
                          onChange={(e) => setLabel(i, e.target.value)}
                        />
                        <span className="xsmall muted ellipsis" title={plan.path}>
                          {fileName(plan.path)}
                        </span>
                        {reason !== undefined && (
                          <span className="xsmall project-plan-unreadable">
                            <span className="badge">Datei fehlt oder ist nicht lesbar</span> {reason}
                          </span>
                        )}
                      </div>
                      <Button
                        disabled={running || reason !== undefined}
                        title={
                          reason !== undefined
                            ? `„${fileName(plan.path)}“ kann nicht geöffnet werden: ${reason}`
                            : undefined
                        }
                        onClick={() => onOpenPlan(plan.path)}
                      >
                        Öffnen
                      </Button>
                      <Button
                        variant="ghost"
                        aria-label={`${label} nach oben`}
                        title={`${label} nach oben`}
                        disabled={i === 0}
                        onClick={() => onChange(movePlan(project, i, -1))}
                      >
                        <ArrowUp size={16} aria-hidden />
                      </Button>
                      <Button
                        variant="ghost"
                        aria-label={`${label} nach unten`}
                        title={`${label} nach unten`}
                        disabled={i === project.plans.length - 1}
                        onClick={() => onChange(movePlan(project, i, 1))}
                      >
                        <ArrowDown size={16} aria-hidden />
                      </Button>
                      <Button
                        variant="ghost"
                        aria-label={`${label} aus dem Projekt entfernen`}
                        title="Aus dem Projekt entfernen (die Datei bleibt erhalten)"
                        onClick={() =>
                          onChange({ ...project, plans: project.plans.filter((_, k) => k !== i) })
                        }
                      >
                        <Trash2 size={16} aria-hidden />
                      </Button>
                    </li>
                  );
                })}
              </ol>
            )}
          </section>

          <section aria-label="Projektdaten für die Schriftfelder">
            <h2 className="section-title">Projektdaten für die Schriftfelder</h2>
            <div className="two-columns">
              {PROJECT_FIELDS.map((f) => (
                <div key={f.key} className="field">
                  <label className="field-label" htmlFor={`${fieldIds}-${f.key}`}>
                    {f.label}
                  </label>
                  <input
                    id={`${fieldIds}-${f.key}`}
                    className={inputClass}
                    value={Object.hasOwn(project.fields, f.key) ? project.fields[f.key] : ''}
                    onChange={(e) =>
                      onChange({ ...project, fields: { ...project.fields, [f.key]: e.target.value } })
                    }
                  />
                </div>
              ))}
            </div>
            <div className="project-section-head">
              <Button disabled={running || noPlans} onClick={() => void carryFields()}>
                In alle Pläne übernehmen
              </Button>
              <span className="xsmall muted">
                Füllt die gleichnamigen Schriftfeld-Felder aller Seiten; leere Angaben ändern nichts. Neue
                Pläne bekommen sie automatisch.
              </span>
            </div>
          </section>

          <section aria-label="Projektdruck">
            <h2 className="section-title">Projektdruck</h2>
            <div className="project-section-head">
              <Button disabled={running || noPlans} onClick={() => void print()}>
                Projekt drucken
              </Button>
              <Button disabled={running || noPlans} onClick={() => void exportPdf()}>
                Projekt als PDF …
              </Button>
              {busy && <span className="small muted">{busy} …</span>}
            </div>
            <p className="xsmall muted">Alle Seiten aller Pläne in der Reihenfolge der Liste.</p>
          </section>
        </div>
      </div>
    </div>
  );
}
