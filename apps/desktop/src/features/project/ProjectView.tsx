// The project view in its plain form: the project's plans with open and remove, adding plans, and a
// way back. The full view with shared title-block fields replaces it later with the same inputs.

import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import type { Project } from '@/app/types';
import { addPlan, fileName } from '@/lib/project';
import { Button } from '@/shared/ui/Button';

export interface ProjectViewProps {
  project: Project;
  path: string;
  api: Commands;
  dialogs: Dialogs;
  onChange: (project: Project) => void;
  onOpenPlan: (path: string) => void;
  onNewPlan: () => void;
  onClose: () => void;
}

export function ProjectView({
  project,
  path,
  dialogs,
  onChange,
  onOpenPlan,
  onNewPlan,
  onClose,
}: ProjectViewProps) {
  const addExisting = async () => {
    const picked = await dialogs.pickOpen('plan');
    if (picked) onChange(addPlan(project, picked));
  };
  return (
    <div className="frame">
      <div className="frame-bar">
        <Button variant="ghost" onClick={onClose}>
          Projekt schließen
        </Button>
        <Button variant="ghost" onClick={onNewPlan}>
          Neuer Plan
        </Button>
        <Button variant="ghost" onClick={() => void addExisting()}>
          Plan hinzufügen …
        </Button>
      </div>
      <div className="frame-body">
        <div className="frame-card">
          <div>
            <h1 style={{ fontSize: '1.25rem', fontWeight: 600 }}>{project.name}</h1>
            <p className="xsmall muted">{path}</p>
          </div>
          {project.plans.length === 0 ? (
            <p className="muted small">Noch keine Pläne im Projekt.</p>
          ) : (
            <ul className="card-list" aria-label="Pläne">
              {project.plans.map((plan) => (
                <li key={plan.path} style={{ display: 'flex', alignItems: 'center' }}>
                  <button type="button" className="recent-entry" onClick={() => onOpenPlan(plan.path)}>
                    <span className="name">{plan.label || fileName(plan.path)}</span>
                    <span className="path ellipsis">{plan.path}</span>
                  </button>
                  <Button
                    variant="ghost"
                    aria-label={`${plan.label || fileName(plan.path)} aus dem Projekt entfernen`}
                    onClick={() => onChange({ ...project, plans: project.plans.filter((p) => p !== plan) })}
                  >
                    Entfernen
                  </Button>
                </li>
              ))}
            </ul>
          )}
        </div>
      </div>
    </div>
  );
}
