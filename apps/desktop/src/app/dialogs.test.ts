import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FILTERS, realDialogs } from './dialogs';
import { PLAN_TYPE_LABELS } from './labels';

let answer: unknown;
let invoke: ReturnType<typeof vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>>;

beforeEach(() => {
  answer = null;
  invoke = vi.fn((_cmd: string, _args?: Record<string, unknown>) => Promise.resolve(answer));
  window.__SKARVELL__ = { invoke, listen: () => () => {}, __emit: () => {} };
});

afterEach(() => {
  delete window.__SKARVELL__;
});

describe('file filters', () => {
  it('every kind of document has exactly one filter; programs, which have no extension, none', () => {
    for (const [kind, filters] of Object.entries(FILTERS))
      expect(filters).toHaveLength(kind === 'exe' ? 0 : 1);
  });

  it.each([
    ['image', 'Bilder', ['png', 'jpg', 'jpeg', 'tif', 'tiff', 'bmp', 'gif', 'webp']],
    ['plan', 'Skarvell-Plan', ['skplan']],
    ['csv', 'CSV-Tabelle (Semikolon)', ['csv']],
  ] as const)('%s', (kind, name, extensions) => {
    expect(FILTERS[kind]).toEqual([{ name, extensions }]);
  });
});

describe('realDialogs', () => {
  it('pickOpen asks for one file of the kind and answers a path or null', async () => {
    answer = '/p/a.dxf';
    await expect(realDialogs.pickOpen('dxf')).resolves.toBe('/p/a.dxf');
    expect(invoke).toHaveBeenCalledWith('shell:dialog.open', {
      filters: FILTERS.dxf,
      multiple: false,
      directory: false,
    });
    answer = null;
    await expect(realDialogs.pickOpen()).resolves.toBeNull();
    expect(invoke.mock.calls[1][1]?.filters).toBe(FILTERS.plan);
  });

  it.each([
    [
      ['/a.png', '/b.png'],
      ['/a.png', '/b.png'],
    ],
    ['/a.png', ['/a.png']],
    [null, []],
  ])('pickOpenMany turns %j into %j', async (given, paths) => {
    answer = given;
    await expect(realDialogs.pickOpenMany!('image')).resolves.toEqual(paths);
    expect(invoke.mock.calls[0][1]?.multiple).toBe(true);
  });

  it('pickSave suggests the name under the kind filter', async () => {
    answer = '/p/EG.skplan';
    await expect(realDialogs.pickSave('EG.skplan')).resolves.toBe('/p/EG.skplan');
    expect(invoke).toHaveBeenCalledWith('shell:dialog.save', {
      filters: FILTERS.plan,
      defaultPath: 'EG.skplan',
    });
  });
});

describe('labels', () => {
  it('plan types in the order the views offer them', () => {
    const titles = Object.values(PLAN_TYPE_LABELS).map((l) => l.title);
    expect(titles).toHaveLength(5);
    expect(titles[0]).toBe('Flucht- und Rettungsplan');
    expect(titles[4]).toBe('Freier Plan');
  });
});
