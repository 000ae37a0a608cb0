import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { commands, errorMessage, inDesktopHost, isCommandError } from './commands';
import { planDoc } from '@/test/fixtures';

const doc = planDoc();
const session = { planId: 'p', title: 't', pages: [] };
const page = { svg: '<svg/>', widthMm: 420, heightMm: 297 };

type Call = [string, Record<string, unknown>?];
let calls: unknown[][];

beforeEach(() => {
  calls = [];
  window.__SKARVELL__ = {
    invoke: vi.fn((...args: unknown[]) => {
      calls.push(args);
      return Promise.resolve(null);
    }),
    listen: () => () => {},
    __emit: () => {},
  };
});

afterEach(() => {
  delete window.__SKARVELL__;
});

describe('command wrappers', () => {
  // Each row: the call made through the wrapper, and exactly what reaches the host.
  const cases: [string, () => Promise<unknown>, Call][] = [
    ['takeStartupAction', () => commands.takeStartupAction(), ['take_startup_action']],
    ['listTemplates', () => commands.listTemplates(), ['list_templates']],
    ['getTemplate', () => commands.getTemplate('t1'), ['get_template', { id: 't1' }]],
    ['deleteTemplate', () => commands.deleteTemplate('t1'), ['delete_template', { id: 't1' }]],
    [
      'savePlan without force',
      () => commands.savePlan('/a.skplan', doc),
      ['save_plan', { path: '/a.skplan', document: doc }],
    ],
    [
      'savePlan with force',
      () => commands.savePlan('/a.skplan', doc, true),
      ['save_plan', { path: '/a.skplan', document: doc, force: true }],
    ],
    ['importDxf without unit', () => commands.importDxf('/a.dxf'), ['import_dxf', { path: '/a.dxf' }]],
    [
      'importDxf with unit',
      () => commands.importDxf('/a.dxf', 1000),
      ['import_dxf', { path: '/a.dxf', unitlessMm: 1000 }],
    ],
    ['importDwg without unit', () => commands.importDwg('/a.dwg'), ['import_dwg', { path: '/a.dwg' }]],
    [
      'importDwg with unit',
      () => commands.importDwg('/a.dwg', 10),
      ['import_dwg', { path: '/a.dwg', unitlessMm: 10 }],
    ],
    [
      'writeAutosave never saved',
      () => commands.writeAutosave('k1', null, doc),
      ['write_autosave', { key: 'k1', originalPath: null, document: doc }],
    ],
    ['setUpdateUrl built-in', () => commands.setUpdateUrl(null), ['set_update_url', { url: null }]],
    [
      'walkPublish first time',
      () => commands.walkPublish(session, null),
      ['walk_publish', { session, id: null }],
    ],
    [
      'walkFetch',
      () => commands.walkFetch('https://s', 4, 7),
      ['walk_fetch', { server: 'https://s', id: 4, since: 7 }],
    ],
    ['walkEnd', () => commands.walkEnd('https://s', 4), ['walk_end', { server: 'https://s', id: 4 }]],
    [
      'walkInfo',
      () => commands.walkInfo('https://s', 4, 'tok'),
      ['walk_info', { server: 'https://s', id: 4, token: 'tok' }],
    ],
    ['tavoSetFindings any value', () => commands.tavoSetFindings(7), ['tavo_set_findings', { findings: 7 }]],
    [
      'exportPng',
      () => commands.exportPng('/a.png', page, 150.5),
      ['export_png', { path: '/a.png', page, dpi: 150.5 }],
    ],
    [
      'exportPdf',
      () => commands.exportPdf('/a.pdf', [page], 'EG'),
      ['export_pdf', { path: '/a.pdf', pages: [page], title: 'EG' }],
    ],
    ['printPages', () => commands.printPages([page], 'EG'), ['print_pages', { pages: [page], title: 'EG' }]],
    [
      'saveProject',
      () => commands.saveProject('/p.skproj', { schemaVersion: 1, name: 'P', fields: {}, plans: [] }),
      [
        'save_project',
        { path: '/p.skproj', project: { schemaVersion: 1, name: 'P', fields: {}, plans: [] } },
      ],
    ],
    ['lockPlan', () => commands.lockPlan('/a.skplan'), ['lock_plan', { path: '/a.skplan' }]],
    ['unlockPlan', () => commands.unlockPlan(), ['unlock_plan']],
    ['readPdf', () => commands.readPdf('/a.pdf'), ['read_pdf', { path: '/a.pdf' }]],
    [
      'openPlanApart',
      () => commands.openPlanApart('/a.skplan'),
      ['open_plan', { path: '/a.skplan', picturesApart: true }],
    ],
    [
      'planPicture',
      () => commands.planPicture('k', 'img-1'),
      ['plan_picture', { pictures: 'k', id: 'img-1' }],
    ],
  ];

  it.each(cases)('%s sends exactly its keys', async (_name, call, expected) => {
    await call();
    expect(calls).toEqual([expected]);
    const args = calls[0][1];
    if (expected[1]) expect(Object.keys(args as object)).toEqual(Object.keys(expected[1]));
  });

  it('has one wrapper per command, 51 in all', () => {
    expect(Object.keys(commands)).toHaveLength(51);
  });

  it('passes a rejection through unchanged', async () => {
    const err = { code: 'locked', message: 'gesperrt' };
    window.__SKARVELL__!.invoke = () => Promise.reject(err);
    await expect(commands.savePlan('/a', doc)).rejects.toBe(err);
  });

  it('rejects outside the desktop host instead of throwing', async () => {
    delete window.__SKARVELL__;
    await expect(commands.recentFiles()).rejects.toBeInstanceOf(Error);
  });
});

describe('isCommandError and errorMessage', () => {
  it.each([
    ['a text', 'Command x not found', false],
    ['null', null, false],
    ['code without message', { code: 'io' }, false],
    ['code and message', { code: 'io', message: 'kaputt' }, true],
    ['numbers as members', { code: 1, message: 2 }, true],
    ['undefined', undefined, false],
  ])('isCommandError of %s', (_n, value, expected) => {
    expect(isCommandError(value)).toBe(expected);
  });

  it.each([
    [
      'a CommandError, issues left out',
      { code: 'invalid', message: 'Eingaben ungültig', issues: [{ field: 'f', message: 'm' }] },
      'Eingaben ungültig',
    ],
    [
      'a rejection text',
      'invalid args `path` for command `open_plan`: x',
      'invalid args `path` for command `open_plan`: x',
    ],
    ['a script error', new TypeError('weg'), 'weg'],
    [
      'a full storage',
      new DOMException("Failed to execute 'setItem' on 'Storage'", 'QuotaExceededError'),
      "Der Speicher des Programms ist voll (Failed to execute 'setItem' on 'Storage')",
    ],
    [
      'an image the engine cannot decode',
      new DOMException('The source image cannot be decoded.', 'EncodingError'),
      'Die Daten konnten nicht dekodiert werden (The source image cannot be decoded.)',
    ],
    [
      'an engine failure of a rare kind',
      new DOMException('', 'OperationError'),
      'Unerwarteter Fehler des Programms',
    ],
    ['undefined', undefined, 'undefined'],
    ['a number', 42, '42'],
  ])('errorMessage of %s', (_n, value, expected) => {
    expect(errorMessage(value)).toBe(expected);
  });

  it('inDesktopHost follows the bridge object', () => {
    expect(inDesktopHost()).toBe(true);
    delete window.__SKARVELL__;
    expect(inDesktopHost()).toBe(false);
  });
});
