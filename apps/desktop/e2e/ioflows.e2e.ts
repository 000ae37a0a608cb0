import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { commands } from '../src/app/commands';
import type { Dialogs } from '../src/app/dialogs';
import { initialDocumentState, useDocumentStore } from '../src/app/store/documentStore';
import { exportAs, importDxf, type IOContext } from '../src/features/editor/importExport';
import { page, planDoc } from '../src/test/fixtures';
import { removeDataHomes, startBridge, type Bridge } from './harness';

// The import and export flows with the real command wrappers, answered by the host's command table
// instead of the page's bridge; files are checked on disk.

const DXF = [
  '0',
  'SECTION',
  '2',
  'HEADER',
  '9',
  '$INSUNITS',
  '70',
  '4',
  '0',
  'ENDSEC',
  '0',
  'SECTION',
  '2',
  'ENTITIES',
  '0',
  'LINE',
  '8',
  'Wände',
  '10',
  '0',
  '20',
  '0',
  '30',
  '0',
  '11',
  '10000',
  '21',
  '5000',
  '31',
  '0',
  '0',
  'ENDSEC',
  '0',
  'EOF',
  '',
].join('\n');

describe('import and export flows against the host', () => {
  let bridge: Bridge;
  let dir: string;
  const notes: { message: string; kind: string }[] = [];
  let saveAnswer = '';
  let openAnswer = '';

  const ctx = (): IOContext => ({
    api: commands,
    dialogs: {
      pickOpen: async () => openAnswer,
      pickSave: async () => saveAnswer,
    } as Dialogs,
    ask: async () => null,
    notify: (message, kind = 'info') => void notes.push({ message, kind }),
  });

  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'skarvell-e2e-ioflows-'));
    bridge = await startBridge();
    const invoke = async (cmd: string, args: Record<string, unknown> = {}) => {
      const r = await bridge.call(cmd, args);
      if ('err' in r) throw r.err;
      return r.ok;
    };
    (globalThis as { window?: unknown }).window = {
      __SKARVELL__: { invoke, listen: () => () => {}, __emit() {} },
    };
  });
  afterAll(async () => {
    delete (globalThis as { window?: unknown }).window;
    await bridge.stop();
    removeDataHomes();
    rmSync(dir, { recursive: true, force: true });
  });

  const openPlan = () => {
    useDocumentStore.setState(initialDocumentState());
    useDocumentStore.getState().load(planDoc('EG', [page('p1')]), join(dir, 'EG.skplan'));
    notes.length = 0;
  };

  it('imports a DXF drawing as a prefixed layer in one undo step', async () => {
    openPlan();
    openAnswer = join(dir, 'Grundriss.dxf');
    // Older DXF files carry their texts in Windows-1252.
    writeFileSync(openAnswer, DXF, 'latin1');
    await importDxf(ctx());
    const s = useDocumentStore.getState();
    expect(notes).toEqual([
      { message: '1 Objekte aus 1 Ebene(n) importiert (Millimeter, 10.0 × 5.0 m).', kind: 'info' },
    ]);
    expect(s.doc!.pages[0].layers.map((l) => l.name)).toEqual(['Grundriss', 'DXF: Wände']);
    expect(s.past).toHaveLength(1);
  });

  it('reports the host refusing a file that is no DXF', async () => {
    openPlan();
    openAnswer = join(dir, 'kaputt.dxf');
    writeFileSync(openAnswer, 'kein DXF');
    await importDxf(ctx());
    expect(notes).toHaveLength(1);
    expect(notes[0].kind).toBe('error');
    expect(notes[0].message.startsWith('DXF-Import fehlgeschlagen: DXF-Datei ist ungültig: ')).toBe(true);
  });

  it('exports the page as PDF and DXF files', async () => {
    openPlan();
    saveAnswer = join(dir, 'EG.pdf');
    await exportAs(ctx(), 'pdf');
    expect(notes.at(-1)).toEqual({ message: `Exportiert: ${saveAnswer}.`, kind: 'info' });
    expect(readFileSync(saveAnswer).subarray(0, 5).toString()).toBe('%PDF-');

    saveAnswer = join(dir, 'EG.dxf');
    await exportAs(ctx(), 'dxf');
    expect(notes.at(-1)).toEqual({ message: `Exportiert: ${saveAnswer}. 0 Objekte.`, kind: 'info' });
    expect(readFileSync(saveAnswer, 'utf8')).toContain('AC1027');
  });
});
