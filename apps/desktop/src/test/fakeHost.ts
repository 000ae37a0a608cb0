import { vi } from 'vitest';
import { commands, type Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';

export type FakeCommands = { [K in keyof Commands]: ReturnType<typeof vi.fn> & Commands[K] };

/**
 * A command set whose every member is a mock; the start sequence's calls answer as an empty host
 * would, every other call fails until a test gives it an answer.
 */
export function fakeCommands(answers: Partial<Record<keyof Commands, unknown>> = {}): FakeCommands {
  const defaults: Partial<Record<keyof Commands, unknown>> = {
    listTemplates: [],
    recentFiles: [],
    lastDraft: null,
    updateConfig: { currentVersion: '0.11.0', url: null },
    listAutosaves: [],
    takeStartupAction: { kind: 'none' },
    lockHolder: null,
    lockPlan: null,
    unlockPlan: null,
    deleteAutosave: null,
    writeAutosave: '2026-01-01T00:00:00Z',
  };
  const all = { ...defaults, ...answers };
  const fake = {} as Record<string, unknown>;
  for (const name of Object.keys(commands) as (keyof Commands)[]) {
    fake[name] = vi.fn(() =>
      name in all ? Promise.resolve(all[name]) : Promise.reject(`Command ${name} not stubbed`),
    );
  }
  // An open with its pictures apart answers what the plain open is told to, every picture inline.
  if (!('openPlanApart' in answers)) {
    const plain = fake.openPlan as (...args: unknown[]) => Promise<unknown>;
    fake.openPlanApart = vi.fn((...args: unknown[]) =>
      plain(...args).then((document) => ({ document, pictures: '' })),
    );
  }
  return fake as FakeCommands;
}

export function fakeDialogs(): Dialogs & {
  pickOpen: ReturnType<typeof vi.fn>;
  pickSave: ReturnType<typeof vi.fn>;
} {
  return {
    pickOpen: vi.fn(() => Promise.resolve(null)),
    pickSave: vi.fn(() => Promise.resolve(null)),
  };
}
