import { describe, expect, it, vi } from 'vitest';
import type { PlanDocument } from '@/app/types';
import { page, planDoc } from '@/test/fixtures';
import {
  addPlan,
  applyProjectFields,
  dirName,
  emptyProject,
  fileName,
  isProjectPath,
  movePlan,
  planLabel,
  projectPages,
} from './project';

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

  it('adds a plan once, comparing paths as the host does: separators alike, letter case counts', () => {
    const p = addPlan(emptyProject('S'), 'C:\\Bau\\EG.skplan');
    expect(p.plans).toEqual([{ path: 'C:\\Bau\\EG.skplan' }]);
    const same = ['c:/Bau/EG.skplan', 'C:\\Bau\\.\\EG.skplan', 'C://Bau//EG.skplan'];
    for (const path of same) expect(addPlan(p, path)).toBe(p);
    const other = ['C:\\bau\\EG.skplan', 'C:\\Bau\\eg.SKPLAN', 'C:\\Bau\\OG.skplan'];
    for (const path of other) expect(addPlan(p, path).plans).toHaveLength(2);
    const linux = addPlan(emptyProject('L'), '/home/anna/Pläne/Haus.skplan');
    expect(addPlan(linux, '/home/anna/Pläne/haus.skplan').plans).toHaveLength(2);
    expect(addPlan(linux, '/home/anna//Pläne/./Haus.skplan')).toBe(linux);
  });
});

describe('plan entries', () => {
  it.each([
    [{ path: 'D:\\x\\Keller.SKPLAN', label: '  ' }, 'Keller'],
    [{ path: '/a/EG.skplan', label: ' Erdgeschoss ' }, 'Erdgeschoss'],
    [{ path: '/a/EG.skplan', label: null }, 'EG'],
    [{ path: '/a/EG.plan' }, 'EG.plan'],
  ])('labels %j as %s', (plan, label) => {
    expect(planLabel(plan)).toBe(label);
  });

  it('swaps neighbours and keeps the project at either end', () => {
    const p = { ...emptyProject('S'), plans: [{ path: 'a' }, { path: 'b' }, { path: 'c' }] };
    expect(movePlan(p, 0, -1)).toBe(p);
    expect(movePlan(p, 2, 1)).toBe(p);
    expect(movePlan(p, 1, 1).plans.map((x) => x.path)).toEqual(['a', 'c', 'b']);
  });
});

describe('applyProjectFields', () => {
  const withFields = (values: Record<string, string>): PlanDocument => {
    const p = page('p1');
    const fields = Object.entries(values).map(([key, value]) => ({
      key,
      label: key,
      value,
      rect: p.titleBlock.rect,
      fontSize: 3,
    }));
    return planDoc('EG', [{ ...p, titleBlock: { ...p.titleBlock, fields } }]);
  };

  it('sets trimmed non-blank values once and never clears a field', () => {
    const doc = withFields({ object: '', author: 'Meyer' });
    expect(applyProjectFields(doc, { object: ' Rathaus ', author: '', address: 'Hauptstr. 1' })).toBe(1);
    expect(doc.pages[0].titleBlock.fields.map((f) => f.value)).toEqual(['Rathaus', 'Meyer']);
    expect(applyProjectFields(doc, { object: 'Rathaus' })).toBe(0);
  });
});

describe('projectPages', () => {
  it('renders every page of the readable plans in order and lists the others', async () => {
    const readPlan = vi.fn(async (path: string) => {
      if (path === 'bad') throw { code: 'io', message: 'fehlt' };
      return planDoc(path);
    });
    const project = {
      ...emptyProject('S'),
      plans: [{ path: 'a' }, { path: 'bad', label: 'Keller' }, { path: 'b' }],
    };
    const out = await projectPages({ readPlan }, project);
    expect(out.pages).toHaveLength(4);
    expect(out.pages[0].svg).toContain('<svg');
    expect(out.failed).toEqual([{ label: 'Keller', message: 'fehlt' }]);
    expect(readPlan.mock.calls.map((c) => c[0])).toEqual(['a', 'bad', 'b']);
  });
});
