import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll } from 'vitest';
import { commands } from '../src/app/commands';
import type { Dialogs } from '../src/app/dialogs';
import type { IOContext } from '../src/features/editor/importExport';
import { removeDataHomes, startBridge, type Bridge } from './harness';

/**
 * The page's import and export flows, run in the test process with the real command wrappers and
 * answered by the host's command table through a bridge: set up before a suite's tests and taken
 * down after them (the folder stays with KEEP set). The file dialogs answer what the test puts
 * into `openAnswer` and `saveAnswer`, questions what `ask` answers; notices are kept in `notes`.
 */
export function useFlowsAgainstHost(name: string, ask: () => Promise<string | null>) {
  const flows = {
    bridge: undefined as unknown as Bridge,
    dir: '',
    notes: [] as { message: string; kind: string }[],
    openAnswer: '',
    saveAnswer: '',
    ctx: (): IOContext => ({
      api: commands,
      dialogs: {
        pickOpen: async () => flows.openAnswer,
        pickSave: async () => flows.saveAnswer,
      } as Dialogs,
      ask,
      notify: (message, kind = 'info') => void flows.notes.push({ message, kind }),
    }),
  };
  beforeAll(async () => {
    flows.dir = mkdtempSync(join(tmpdir(), `skarvell-e2e-${name}-`));
    flows.bridge = await startBridge();
    const invoke = async (cmd: string, args: Record<string, unknown> = {}) => {
      const r = await flows.bridge.call(cmd, args);
      if ('err' in r) throw r.err;
      return r.ok;
    };
    (globalThis as { window?: unknown }).window = {
      __SKARVELL__: { invoke, listen: () => () => {}, __emit() {} },
    };
  });
  afterAll(async () => {
    delete (globalThis as { window?: unknown }).window;
    await flows.bridge?.stop();
    removeDataHomes();
    if (!process.env.KEEP && flows.dir) rmSync(flows.dir, { recursive: true, force: true });
  });
  return flows;
}
