import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { initialDocumentState, useDocumentStore } from '../src/app/store/documentStore';
import { exportAs, importDxf } from '../src/features/editor/importExport';
import { page, planDoc } from '../src/test/fixtures';
import { useFlowsAgainstHost } from './hostFlows';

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
  const flows = useFlowsAgainstHost('ioflows', async () => null);

  const openPlan = () => {
    useDocumentStore.setState(initialDocumentState());
    useDocumentStore.getState().load(planDoc('EG', [page('p1')]), join(flows.dir, 'EG.skplan'));
    flows.notes.length = 0;
  };

  it('imports a DXF drawing as a prefixed layer in one undo step', async () => {
    openPlan();
    flows.openAnswer = join(flows.dir, 'Grundriss.dxf');
    // Older DXF files carry their texts in Windows-1252.
    writeFileSync(flows.openAnswer, DXF, 'latin1');
    await importDxf(flows.ctx());
    const s = useDocumentStore.getState();
    expect(flows.notes).toEqual([
      { message: '1 Objekte aus 1 Ebene(n) importiert (Millimeter, 10.0 × 5.0 m).', kind: 'info' },
    ]);
    expect(s.doc!.pages[0].layers.map((l) => l.name)).toEqual(['Grundriss', 'DXF: Wände']);
    expect(s.past).toHaveLength(1);
  });

  it('reports the host refusing a file that is no DXF', async () => {
    openPlan();
    flows.openAnswer = join(flows.dir, 'kaputt.dxf');
    writeFileSync(flows.openAnswer, 'kein DXF');
    await importDxf(flows.ctx());
    expect(flows.notes).toHaveLength(1);
    expect(flows.notes[0].kind).toBe('error');
    expect(flows.notes[0].message.startsWith('DXF-Import fehlgeschlagen: DXF-Datei ist ungültig: ')).toBe(
      true,
    );
  });

  it('exports the page as PDF and DXF files', async () => {
    openPlan();
    flows.saveAnswer = join(flows.dir, 'EG.pdf');
    await exportAs(flows.ctx(), 'pdf');
    expect(flows.notes.at(-1)).toEqual({ message: `Exportiert: ${flows.saveAnswer}.`, kind: 'info' });
    expect(readFileSync(flows.saveAnswer).subarray(0, 5).toString()).toBe('%PDF-');

    flows.saveAnswer = join(flows.dir, 'EG.dxf');
    await exportAs(flows.ctx(), 'dxf');
    expect(flows.notes.at(-1)).toEqual({
      message: `Exportiert: ${flows.saveAnswer}. 0 Objekte.`,
      kind: 'info',
    });
    expect(readFileSync(flows.saveAnswer, 'utf8')).toContain('AC1027');
  });
});
