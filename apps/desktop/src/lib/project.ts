// The project functions of the user interface: list entries, project data carried into title blocks,
// and all pages of all plans for printing.

import type { Commands } from '@/app/commands';
import { errorMessage } from '@/app/commands';
import type { PageSvg, PlanDocument, Project, ProjectPlan } from '@/app/types';
import { fileName, planPathKey } from './paths';
import { pageToSvg } from './render';

export { dirName, fileName, isProjectPath } from './paths';

/** The project data offered for the title blocks, in the order the view shows them. */
export const PROJECT_FIELDS: readonly { key: string; label: string }[] = [
  { key: 'object', label: 'Objekt' },
  { key: 'address', label: 'Adresse' },
  { key: 'author', label: 'Erstellt von' },
  { key: 'issued', label: 'Stand' },
];

export interface ProjectPages {
  pages: PageSvg[];
  failed: { label: string; message: string }[];
}

export function emptyProject(name: string): Project {
  return { schemaVersion: 1, name, fields: {}, plans: [] };
}

/** The label without surrounding blanks, else the file name without ".skplan". */
export function planLabel(plan: ProjectPlan): string {
  const label = plan.label?.trim();
  if (label) return label;
  return fileName(plan.path).replace(/\.skplan$/i, '');
}

/**
 * The project with the plan appended, or the very same project when it lists that path already
 * (compared as the host compares plan paths).
 */
export function addPlan(project: Project, path: string): Project {
  const key = planPathKey(path);
  if (project.plans.some((p) => planPathKey(p.path) === key)) return project;
  return { ...project, plans: [...project.plans, { path }] };
}

/** The plan swapped with its neighbour, or the very same project when there is none. */
export function movePlan(project: Project, index: number, delta: -1 | 1): Project {
  const j = index + delta;
  if (index < 0 || index >= project.plans.length || j < 0 || j >= project.plans.length) return project;
  const plans = [...project.plans];
  [plans[index], plans[j]] = [plans[j], plans[index]];
  return { ...project, plans };
}

/**
 * Writes the project's non-blank values into the title fields of the same key on every page; blank
 * values never clear a field. Changes the document in place and answers the number of fields changed.
 */
export function applyProjectFields(doc: PlanDocument, fields: Record<string, string>): number {
  let count = 0;
  for (const page of doc.pages) {
    for (const field of page.titleBlock.fields) {
      const raw = Object.hasOwn(fields, field.key) ? fields[field.key] : undefined;
      const v = typeof raw === 'string' ? raw.trim() : '';
      if (v && v !== field.value) {
        field.value = v;
        count += 1;
      }
    }
  }
  return count;
}

/** Every page of every plan in list order; plans that cannot be read are listed, not fatal. */
export async function projectPages(api: Pick<Commands, 'readPlan'>, project: Project): Promise<ProjectPages> {
  const out: ProjectPages = { pages: [], failed: [] };
  for (const plan of project.plans) {
    let doc: PlanDocument;
    try {
      doc = await api.readPlan(plan.path);
    } catch (e) {
      out.failed.push({ label: planLabel(plan), message: errorMessage(e) });
      continue;
    }
    for (const page of doc.pages) out.pages.push(pageToSvg(page, doc.assets ?? {}));
  }
  return out;
}

/** " Nicht lesbar: …." naming each failed plan, or nothing when every plan was read. */
export function unreadableText(failed: ProjectPages['failed']): string {
  if (failed.length === 0) return '';
  return ` Nicht lesbar: ${failed.map((f) => `${f.label} (${f.message})`).join('; ')}.`;
}
