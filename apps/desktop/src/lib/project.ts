import type { Project } from '@/app/types';

export { dirName, fileName, isProjectPath } from './paths';

export function emptyProject(name: string): Project {
  return { schemaVersion: 1, name, fields: {}, plans: [] };
}

function samePath(a: string): string {
  return a.replace(/\\/g, '/').toLowerCase();
}

/** The project with the plan appended, or the very same project when it lists that path already. */
export function addPlan(project: Project, path: string): Project {
  const key = samePath(path);
  if (project.plans.some((p) => samePath(p.path) === key)) return project;
  return { ...project, plans: [...project.plans, { path }] };
}
