import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initialDocumentState, useDocumentStore } from '@/app/store/documentStore';
import { planDoc } from '@/test/fixtures';
import type { PlanDocument } from '@/app/types';
import { fakeCommands, type FakeCommands } from '@/test/fakeHost';
import { AUTOSAVE_INTERVAL_MS, createAutosaver, newAutosaveKey, type Autosaver } from './autosave';

const st = () => useDocumentStore.getState();
const edit = (title: string) =>
  st().apply((d) => {
    d.meta.title = title;
  });

let api: FakeCommands;
let onError: ReturnType<typeof vi.fn<(message: string) => void>>;
let saver: Autosaver;
let stop: () => void;

const tick = () => vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);

beforeEach(() => {
  vi.useFakeTimers();
  useDocumentStore.setState(initialDocumentState());
  api = fakeCommands();
  onError = vi.fn<(message: string) => void>();
  saver = createAutosaver(api, onError);
  stop = saver.start();
  st().load(planDoc(), '/p/EG.skplan');
});

afterEach(() => {
  stop();
  vi.useRealTimers();
});

describe('autosaver', () => {
  it('never writes a clean document, writes once per change, and nothing on a tick without changes', async () => {
    await tick();
    await tick();
    expect(api.writeAutosave).not.toHaveBeenCalled();

    edit('A');
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS - 1);
    expect(api.writeAutosave).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(api.writeAutosave).toHaveBeenCalledTimes(1);
    const [key, path, doc] = api.writeAutosave.mock.calls[0];
    expect(path).toBe('/p/EG.skplan');
    expect(doc).toBe(st().doc);
    expect(saver.currentKey()).toBe(key);

    await tick();
    expect(api.writeAutosave).toHaveBeenCalledTimes(1);

    edit('B');
    await tick();
    expect(api.writeAutosave).toHaveBeenCalledTimes(2);
    expect(api.writeAutosave.mock.calls[1][0]).toBe(key);
  });

  it('sends null as the path of a plan never saved', async () => {
    st().load(planDoc(), null);
    edit('A');
    await tick();
    expect(api.writeAutosave.mock.calls[0][1]).toBeNull();
  });

  it.each([
    ['saving', () => st().markSaved('/p/EG.skplan', st().doc!)],
    ['closing', () => st().close()],
    ['loading another plan', () => st().load(planDoc('OG'), '/p/OG.skplan')],
    ['discarding', () => saver.discard()],
  ])('%s deletes the copy and the next change makes a new key', async (_name, act) => {
    edit('A');
    await tick();
    const key = saver.currentKey();
    expect(key).not.toBeNull();
    act();
    expect(api.deleteAutosave).toHaveBeenCalledWith(key);
    expect(saver.currentKey()).toBeNull();
    if (!st().doc) return;
    edit('B');
    await tick();
    expect(saver.currentKey()).not.toBe(key);
  });

  it('a save finishing during a write leaves no copy behind', async () => {
    let finish!: () => void;
    api.writeAutosave.mockImplementationOnce(() => new Promise<string>((r) => (finish = () => r('t'))));
    edit('A');
    await tick();
    const key = api.writeAutosave.mock.calls[0][0];
    st().markSaved('/p/EG.skplan', st().doc!);
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(api.deleteAutosave).toHaveBeenCalledWith(key);
    expect(saver.currentKey()).toBeNull();
  });

  it('reports a failure once, keeps the key, and reports again after a success', async () => {
    api.writeAutosave.mockRejectedValue({ code: 'autosave', message: 'Platte voll' });
    edit('A');
    await tick();
    const key = saver.currentKey();
    edit('B');
    await tick();
    expect(onError).toHaveBeenCalledTimes(1);
    expect(onError).toHaveBeenCalledWith('Automatische Sicherung fehlgeschlagen: Platte voll');
    expect(api.writeAutosave.mock.calls[1][0]).toBe(key);

    api.writeAutosave.mockResolvedValueOnce('t');
    edit('C');
    await tick();
    edit('D');
    await tick();
    expect(onError).toHaveBeenCalledTimes(2);
  });

  it('adopt continues a restored copy under its key and writes at once', async () => {
    st().load(planDoc(), '/p/EG.skplan');
    useDocumentStore.setState({ dirty: true });
    await saver.adopt('k-restored');
    expect(api.writeAutosave).toHaveBeenCalledWith('k-restored', '/p/EG.skplan', st().doc);
    expect(saver.currentKey()).toBe('k-restored');
  });

  it('a view change writes nothing; the copy after the next edit carries the view', async () => {
    edit('A');
    await tick();
    st().setView({ x: 1, y: 1, w: 100, h: 50 });
    await tick();
    expect(api.writeAutosave).toHaveBeenCalledTimes(1);
    edit('B');
    await tick();
    expect(api.writeAutosave).toHaveBeenCalledTimes(2);
    const written = api.writeAutosave.mock.calls[1][2] as PlanDocument;
    expect(written.pages[0].view).toEqual({ x: 1, y: 1, w: 100, h: 50 });
  });

  it('stop ends the timer', async () => {
    stop();
    edit('A');
    await tick();
    expect(api.writeAutosave).not.toHaveBeenCalled();
  });
});

describe('newAutosaveKey', () => {
  it.each([
    [0, 0.5, '0-i'],
    [
      1767225600000,
      0.123456789,
      `${(1767225600000).toString(36)}-${(0.123456789).toString(36).slice(2, 10)}`,
    ],
  ])('time %s, random %s → %s', (now, random, key) => {
    expect(newAutosaveKey(now, random)).toBe(key);
    expect(key).toMatch(/^[a-z0-9]+-[a-z0-9]{0,8}$/);
  });
});
