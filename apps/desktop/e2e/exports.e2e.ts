import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Entity, Page } from '../src/app/types';
import { evaluatePages, evaluationTable } from '../src/lib/evaluate';
import { pagePrimitives } from '../src/lib/primitives';
import { pageToSvg } from '../src/lib/render';
import { page } from '../src/test/fixtures';
import { removeDataHomes, startBridge, type Bridge } from './harness';

// What the export flows hand to the host, written by the real command table and read back from disk.

const wall = (id: string, len: number): Entity => ({
  type: 'wall',
  id,
  points: [
    { x: 0, y: 0 },
    { x: len, y: 0 },
  ],
  thickness: 240,
});

function plan(): Page {
  const p = page('p1', [wall('w1', 5000), wall('w2', 3000)]);
  return {
    ...p,
    layers: [
      ...p.layers,
      { id: 'm1', name: 'Möbel', visible: true, locked: false, entities: [] },
      {
        id: 'm2',
        name: 'Moebel',
        visible: false,
        locked: false,
        entities: [{ type: 'text', id: 't', position: { x: 100, y: 200 }, text: 'A\nB', size: 5 }],
      },
    ],
  };
}

describe('exports through the host', () => {
  let bridge: Bridge;
  let out: string;

  beforeAll(async () => {
    out = mkdtempSync(join(tmpdir(), 'skarvell-e2e-exports-'));
    bridge = await startBridge();
  });
  afterAll(async () => {
    await bridge.stop();
    removeDataHomes();
    rmSync(out, { recursive: true, force: true });
  });

  it('writes the decomposed page as a DXF with unique layer names', async () => {
    const prim = pagePrimitives(plan());
    const r = await bridge.call('export_dxf', { path: join(out, 'EG'), layers: prim.layers });
    expect(r.err).toBeUndefined();
    const answer = r.ok as { path: string; report: { entityCount: number; warnings: string[] } };
    expect(answer.report).toEqual({ entityCount: 4, warnings: [] });
    const dxf = readFileSync(answer.path, 'utf8');
    expect(dxf).toContain('AC1027');
    for (const name of ['Grundriss', 'Moebel', 'Moebel_2'])
      expect(dxf).toMatch(new RegExp(`\\n\\s*${name}\\r?\\n`));
  });

  it('writes the bill of quantities as German CSV', async () => {
    const table = evaluationTable(evaluatePages([plan()]), 'EG – Stückliste');
    const r = await bridge.call('export_table', { path: join(out, 'Liste.csv'), table });
    expect(r.err).toBeUndefined();
    const bytes = readFileSync(r.ok as string);
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(bytes.subarray(3).toString('utf8')).toBe(
      'Kategorie;Bezeichnung;Anzahl;Länge (m);Fläche (m²)\r\nWände;Wand 24 cm;2;8;\r\n',
    );
  });

  it('names the chosen file and the reason when it cannot be written', async () => {
    const table = { title: 'T', headers: ['a'], rows: [] };
    const cases: [string, Record<string, unknown>, string, string][] = [
      ['export_svg', { svg: '<svg/>' }, 'x.svg', 'io'],
      ['export_table', { table }, 'x.xlsx', 'export'],
      ['export_table', { table }, 'x.csv', 'export'],
    ];
    for (const [cmd, args, name, code] of cases) {
      const target = join(out, 'fehlt', name);
      const r = await bridge.call(cmd, { ...args, path: target });
      expect(r.err).toEqual({
        code,
        message: `Datei konnte nicht geschrieben werden: Ordner nicht gefunden (${target})`,
      });
    }
  });

  it('writes the rendered page as SVG unchanged', async () => {
    const { svg } = pageToSvg(plan());
    const r = await bridge.call('export_svg', { path: join(out, 'EG'), svg });
    expect(r.ok).toBe(join(out, 'EG.svg'));
    expect(readFileSync(join(out, 'EG.svg'), 'utf8')).toBe(svg);
  });
});
