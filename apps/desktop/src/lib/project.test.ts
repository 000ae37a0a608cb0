import { describe, expect, it } from 'vitest';
import { addPlan, dirName, emptyProject, fileName, isProjectPath } from './project';

describe('path texts', () => {
  it.each([
    ['C:\\Pläne\\EG.skplan', 'EG.skplan', 'C:\\Pläne'],
    ['/home/a\\b/OG.skplan', 'OG.skplan', '/home/a\\b'],
    ['Keller.skplan', 'Keller.skplan', 'Keller.skplan'],
    ['/EG.skplan', 'EG.skplan', ''],
  ])('%s: name %s, folder %s', (path, name, dir) => {
    expect(fileName(path)).toBe(name);
    expect(dirName(path)).toBe(dir);
  });

  it.each([
    ['Bau.skproj', true],
    ['Bau.SKPROJ', true],
    ['Bau.skplan', false],
    ['skproj', false],
  ])('%s names a project: %s', (path, yes) => {
    expect(isProjectPath(path)).toBe(yes);
  });
});

describe('projects', () => {
  it('an empty project has schema 1, the name, no fields and no plans', () => {
    expect(emptyProject('Schule')).toEqual({ schemaVersion: 1, name: 'Schule', fields: {}, plans: [] });
  });

  it('adds a plan once, comparing paths without case and separator kind', () => {
    const p = addPlan(emptyProject('S'), 'C:\\Bau\\EG.skplan');
    expect(p.plans).toEqual([{ path: 'C:\\Bau\\EG.skplan' }]);
    expect(addPlan(p, 'c:/bau/eg.SKPLAN')).toBe(p);
    expect(addPlan(p, 'C:\\Bau\\OG.skplan').plans).toHaveLength(2);
  });
});
