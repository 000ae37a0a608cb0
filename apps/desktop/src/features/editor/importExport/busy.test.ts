import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CallOptions } from '@/app/host';
import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import type { DxfImport } from '@/app/types';
import { line } from '@/test/fixtures';
import { fakeContext } from '@/test/editContext';
import { open, st } from '@/test/storeFixtures';
import { describeStep, formatElapsed, runBusy, useBusy } from './busy';
import { exportAs, importDxf, type IOContext } from './ioFlows';
import { answerPagePick, usePagePicker } from './PagePicker';

afterEach(() => useBusy.setState({ jobs: [] }));

describe('the job line', () => {
  it.each([
    [
      { stage: 'read', done: 13 * 1024 * 1024, total: 27 * 1024 * 1024 },
      'Datei lesen: 13,0 von 27,0 MB',
      13 / 27,
    ],
    [
      { stage: 'convert', done: 12_288, total: 150_000 },
      'Objekte umwandeln: 12.288 von 150.000',
      12_288 / 150_000,
    ],
    [{ stage: 'dwg', done: 0, total: 0 }, 'DWG-Zeichnung wird umgewandelt …', null],
    [{ stage: 'answer', done: 5 * 1024 * 1024, total: 0 }, 'Ergebnis übertragen: 5,0 MB', null],
    [{ stage: 'render', done: 0, total: 3 }, 'Seite 1 von 3 vorbereiten', 0],
    [{ stage: 'render', done: 0, total: 1 }, 'Seite 1 von 1 vorbereiten', null],
    [{ stage: 'pages', done: 1, total: 3 }, 'Seite 2 von 3 schreiben', 1 / 3],
    [{ stage: 'pages', done: 3, total: 3 }, 'PDF abschließen: 3 von 3 Seiten', null],
    [{ stage: 'pages', done: 0, total: 1 }, 'Seite 1 von 1 schreiben', null],
    [{ stage: 'reply', done: 0, total: 0 }, 'Ergebnis zusammenstellen …', null],
    [{ stage: 'raster', done: 0, total: 0 }, 'PDF-Seite rastern …', null],
  ])('%o reads "%s"', (step, text, fraction) => {
    const d = describeStep(step);
    expect(d.text).toBe(text);
    if (fraction === null) expect(d.fraction).toBeNull();
    else expect(d.fraction).toBeCloseTo(fraction);
  });

  it.each([
    [0, '0 s'],
    [59_999, '59 s'],
    [65_000, '1:05 min'],
  ])('%i ms elapsed reads %s', (ms, text) => {
    expect(formatElapsed(ms)).toBe(text);
  });

  it('shows the host reports of its call and goes when the action ends', async () => {
    let options: CallOptions | undefined;
    const done = runBusy('DXF-Import: a.dxf', async (job) => {
      options = job.call();
      options.onWork!({ stage: 'convert', done: 10, total: 20 });
      expect(useBusy.getState().jobs[0]).toMatchObject({
        title: 'DXF-Import: a.dxf',
        step: { stage: 'convert', done: 10, total: 20 },
      });
      return 7;
    });
    await expect(done).resolves.toBe(7);
    expect(useBusy.getState().jobs).toEqual([]);
    expect(options!.signal!.aborted).toBe(false);
  });
});

const drawing: DxfImport = {
  layers: [{ name: 'Wände', entities: [line('d1'), line('d2', 500)] }],
  bounds: { x: 0, y: 0, w: 20000, h: 10000 },
  unit: 'Millimeter',
  entityCount: 2,
  warnings: [],
};

// A host call that answers only when told to, or rejects as the page's script does on abort.
function heldCall<T>(answer: T) {
  let release = () => {};
  const fn = vi.fn(
    (...args: unknown[]) =>
      new Promise<T>((resolve, reject) => {
        const options = args.find((a) => a && typeof a === 'object' && 'signal' in a) as CallOptions;
        options.signal!.addEventListener('abort', () =>
          reject(new DOMException('Abgebrochen', 'AbortError')),
        );
        release = () => resolve(answer);
      }),
  );
  return { fn, release: () => release() };
}

function io(api: Partial<Record<keyof Commands, unknown>>, dialogs: Partial<Dialogs>) {
  const base = fakeContext([]);
  const ctx: IOContext & typeof base = {
    ...base,
    api: api as unknown as Commands,
    dialogs: { pickOpen: vi.fn(async () => null), pickSave: vi.fn(async () => null), ...dialogs } as Dialogs,
  };
  return ctx;
}

describe('cancelling', () => {
  it('a DXF import leaves the plan as it was and says so', async () => {
    const before = open();
    const call = heldCall(drawing);
    const ctx = io({ importDxf: call.fn }, { pickOpen: vi.fn(async () => '/plans/Grundriss.dxf') });
    const running = importDxf(ctx);
    await vi.waitFor(() => expect(useBusy.getState().jobs).toHaveLength(1));
    const [job] = useBusy.getState().jobs;
    expect(job.title).toBe('DXF-Import: Grundriss.dxf');
    job.cancel();
    await running;
    expect(st().doc).toBe(before);
    expect(st().past).toHaveLength(0);
    expect(ctx.notes.at(-1)).toEqual({ message: 'DXF-Import abgebrochen.', kind: 'info' });
    expect(useBusy.getState().jobs).toEqual([]);
  });

  it('a PDF export writes nothing when cancelled while the host draws it', async () => {
    open();
    const call = heldCall('/out/Plan.pdf');
    const ctx = io({ exportPdf: call.fn }, { pickSave: vi.fn(async () => '/out/Plan.pdf') });
    const running = exportAs(ctx, 'pdf');
    await vi.waitFor(() => expect(usePagePicker.getState().request).not.toBeNull());
    answerPagePick([0]);
    await vi.waitFor(() => expect(call.fn).toHaveBeenCalledTimes(1));
    expect(useBusy.getState().jobs.map((j) => j.title)).toEqual(['Export: Plan.pdf']);
    useBusy.getState().jobs[0].cancel();
    await running;
    expect(ctx.notes.map((n) => n.message)).toEqual(['Export abgebrochen.']);
    expect(useBusy.getState().jobs).toEqual([]);
  });
});
