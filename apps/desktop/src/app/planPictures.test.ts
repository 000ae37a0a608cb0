import { describe, expect, it, vi } from 'vitest';
import type { PlanDocument } from './types';
import { openPlanDocument } from './planPictures';
import { planDoc } from '@/test/fixtures';

// Every byte value, so that a step through text or a cut shows in the base64.
const bytes = Uint8Array.from({ length: 70000 }, (_, i) => (i * 7 + 3) & 0xff);
const base64 = Buffer.from(bytes).toString('base64');

function apart(assets: PlanDocument['assets']) {
  const document = { ...planDoc(), assets };
  return {
    openPlanApart: vi.fn(() => Promise.resolve({ document, pictures: 'key-1' })),
    planPicture: vi.fn((_key: string, id: string) =>
      id === 'gone'
        ? Promise.reject({ code: 'io', message: 'nicht mehr bereit' })
        : Promise.resolve(bytes.slice().buffer),
    ),
  };
}

describe('openPlanDocument', () => {
  it('fills in each picture the reply left empty, from its bytes, and keeps the order and the rest', async () => {
    const api = apart({
      b: { mime: 'image/png', data: '' },
      a: { mime: 'image/jpeg', data: 'QUJD' },
      c: { mime: 'image/jpeg', data: '' },
    });
    const doc = await openPlanDocument(api, '/p.skplan');
    expect(api.openPlanApart).toHaveBeenCalledWith('/p.skplan', undefined);
    expect(api.planPicture.mock.calls).toEqual([
      ['key-1', 'b'],
      ['key-1', 'c'],
    ]);
    expect(doc.assets).toEqual({
      b: { mime: 'image/png', data: base64 },
      a: { mime: 'image/jpeg', data: 'QUJD' },
      c: { mime: 'image/jpeg', data: base64 },
    });
    expect(Object.keys(doc.assets!)).toEqual(['b', 'a', 'c']);
    expect(doc.pages).toEqual(planDoc().pages);
  });

  it('fails the open for a picture the host no longer holds, never answering a plan without it', async () => {
    await expect(
      openPlanDocument(apart({ gone: { mime: 'image/png', data: '' } }), '/p.skplan'),
    ).rejects.toEqual({
      code: 'io',
      message: 'nicht mehr bereit',
    });
  });

  it('answers a plan without assets as it came', async () => {
    const api = apart(undefined);
    const doc = await openPlanDocument(api, '/p.skplan');
    expect(doc.assets).toBeUndefined();
    expect(api.planPicture).not.toHaveBeenCalled();
  });

  it('is given up when the open was aborted meanwhile', async () => {
    const control = new AbortController();
    const api = apart({ b: { mime: 'image/png', data: '' } });
    api.planPicture.mockImplementation(() => {
      control.abort();
      return Promise.resolve(bytes.slice().buffer);
    });
    await expect(openPlanDocument(api, '/p.skplan', { signal: control.signal })).rejects.toMatchObject({
      name: 'AbortError',
    });
  });
});
