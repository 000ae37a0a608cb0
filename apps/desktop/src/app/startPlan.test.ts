import { describe, expect, it, vi } from 'vitest';
import { planDoc } from '@/test/fixtures';
import { startPlanEarly } from './startPlan';
import type { CallOptions } from './host';
import type { LockOwner, StartupAction } from './types';

const PATH = '/plans/EG.skplan';
const anna: LockOwner = { user: 'anna', computer: 'PC-17', since: '', sameComputer: false };

function calls(action: StartupAction | Error, holder: LockOwner | null | Error = null) {
  const seen: CallOptions[] = [];
  const api = {
    takeStartupAction: vi.fn(() =>
      action instanceof Error ? Promise.reject(action) : Promise.resolve(action),
    ),
    lockHolder: vi.fn(() => (holder instanceof Error ? Promise.reject(holder) : Promise.resolve(holder))),
    openPlanApart: vi.fn((_path: string, options?: CallOptions) => {
      seen.push(options ?? {});
      return Promise.resolve({ document: planDoc('EG'), pictures: '' });
    }),
    planPicture: vi.fn(),
    planPictureReduced: vi.fn(),
  };
  return { api, seen };
}

describe('the start plan asked for early', () => {
  it.each<[string, StartupAction | Error, LockOwner | null | Error, string, boolean, boolean]>([
    ['an open of a plan nobody holds', { kind: 'open', path: PATH }, null, PATH, true, true],
    ['asked for another path', { kind: 'open', path: PATH }, null, '/plans/OG.skplan', true, false],
    ['a plan somebody holds', { kind: 'open', path: PATH }, anna, PATH, false, false],
    ['a holder query that fails', { kind: 'open', path: PATH }, new Error('x'), PATH, false, false],
    ['a project', { kind: 'open', path: '/p/Haus.skproj' }, null, '/p/Haus.skproj', false, false],
    ['a new plan', { kind: 'new' }, null, PATH, false, false],
    ['no action', { kind: 'none' }, null, PATH, false, false],
    ['an action query that fails', new Error('x'), null, PATH, false, false],
  ])('%s: opens early only for that path', async (_name, action, holder, asked, opened, taken) => {
    const { api, seen } = calls(action, holder);
    const start = startPlanEarly(api);
    await start.ready;
    const early = await start.take(asked, {});
    expect(early !== null).toBe(taken);
    expect(api.openPlanApart).toHaveBeenCalledTimes(opened ? 1 : 0);
    if (opened) expect(api.openPlanApart).toHaveBeenCalledWith(PATH, seen[0]);
    if (early) expect(await early.open).toEqual({ document: planDoc('EG'), pictures: null });
    expect(api.takeStartupAction).toHaveBeenCalledTimes(1);
  });

  it('hands the taker the progress and its abort, and is taken once', async () => {
    const { api, seen } = calls({ kind: 'open', path: PATH });
    const start = startPlanEarly(api);
    const onProgress = vi.fn();
    const control = new AbortController();
    expect(await start.take(PATH, { signal: control.signal, onProgress })).not.toBeNull();
    expect(await start.take(PATH, {})).toBeNull();
    seen[0].onProgress?.(5, 10);
    expect(onProgress).toHaveBeenCalledWith(5, 10);
    start.drop();
    expect(seen[0].signal?.aborted).toBe(false);
    control.abort();
    expect(seen[0].signal?.aborted).toBe(true);
  });

  it('gives up an open nobody took, and starts none once given up', async () => {
    const first = calls({ kind: 'open', path: PATH });
    const start = startPlanEarly(first.api);
    await start.ready;
    start.drop();
    expect(first.seen[0].signal?.aborted).toBe(true);
    expect(await start.take(PATH, {})).toBeNull();

    const second = calls({ kind: 'open', path: PATH });
    const dropped = startPlanEarly(second.api);
    dropped.drop();
    await dropped.ready;
    expect(second.api.openPlanApart).not.toHaveBeenCalled();
  });
});
