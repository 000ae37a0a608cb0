import { describe, expect, it, vi } from 'vitest';
import type { PlanDocument } from './types';
import { openPlan, reducedOf, withPictures } from './planPictures';
import { planDoc } from '@/test/fixtures';

// Every byte value, so that a step through text or a cut shows in the base64.
const bytes = Uint8Array.from({ length: 70000 }, (_, i) => (i * 7 + 3) & 0xff);
const base64 = Buffer.from(bytes).toString('base64');

function apart(assets: PlanDocument['assets']) {
  const document = { ...planDoc(), assets };
  return {
    openPlanApart: vi.fn(() => Promise.resolve({ document, pictures: 'key-1' })),
    planPictureReduced: vi.fn(() => Promise.resolve(new ArrayBuffer(0))),
    planPicture: vi.fn((_key: string, id: string) =>
      id === 'gone'
        ? Promise.reject({ code: 'io', message: 'nicht mehr bereit' })
        : Promise.resolve(bytes.slice().buffer),
    ),
  };
}

/** The plan with every picture in it, as `open_plan` alone would answer it. */
async function openPlanDocument(...args: Parameters<typeof openPlan>) {
  const { document, pictures } = await openPlan(...args);
  return pictures ? withPictures(document, await pictures.bytes()) : document;
}

/** Bitmaps made from pixels, as far as their size. */
function stubBitmaps() {
  vi.stubGlobal(
    'ImageData',
    class {
      constructor(
        readonly data: Uint8ClampedArray,
        readonly width: number,
        readonly height: number,
      ) {}
    },
  );
  vi.stubGlobal('createImageBitmap', (d: { width: number; height: number }) =>
    Promise.resolve({ width: d.width, height: d.height }),
  );
}

describe('a plan whose pictures travel apart', () => {
  it('fills in each picture the reply left empty, from its bytes, and keeps the order and the rest', async () => {
    const api = apart({
      b: { mime: 'image/png', data: '' },
      a: { mime: 'image/jpeg', data: 'QUJD' },
      c: { mime: 'image/jpeg', data: '' },
    });
    const doc = await openPlanDocument(api, '/p.skplan');
    // Its entity lists are read from the answer in pieces.
    expect(api.openPlanApart).toHaveBeenCalledWith('/p.skplan', { parse: expect.any(Function) });
    expect(api.planPicture.mock.calls).toEqual([
      ['key-1', 'b'],
      ['key-1', 'c'],
    ]);
    expect(api.planPictureReduced.mock.calls).toEqual(api.planPicture.mock.calls);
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

describe('openPlan', () => {
  it.each([
    ['a large picture: its bytes once they are wanted', true],
    ['a picture without a reduction: its bytes at once', false],
  ])('asks for the reduction first, and for %s, once', async (_name, reducible) => {
    stubBitmaps();
    const api = apart({
      b: { mime: 'image/png', data: '' },
      a: { mime: 'image/jpeg', data: 'QUJD' },
    });
    // The host's reduction: a picture of 4000 × 2000 halved three times, 500 × 250 pixels.
    const reduction = new ArrayBuffer(16 + 500 * 250 * 4);
    [4000, 2000, 500, 250].forEach((v, i) => new DataView(reduction).setUint32(i * 4, v, true));
    api.planPictureReduced.mockResolvedValue(reducible ? reduction : new ArrayBuffer(0));
    const { document, pictures } = await openPlan(api, '/p.skplan');
    expect(document.assets).toEqual({
      b: { mime: 'image/png', data: '' },
      a: { mime: 'image/jpeg', data: 'QUJD' },
    });
    await pictures!.reduced;
    expect(api.planPictureReduced.mock.calls).toEqual([['key-1', 'b']]);
    expect(api.planPicture).toHaveBeenCalledTimes(reducible ? 0 : 1);
    const first = pictures!.bytes();
    expect(pictures!.bytes()).toBe(first);
    expect(await first).toEqual({ b: { mime: 'image/png', data: base64 } });
    expect(api.planPicture).toHaveBeenCalledTimes(1);
    vi.unstubAllGlobals();
  });

  it('has no pictures to bring for a plan whose pictures came with it', async () => {
    expect(
      (await openPlan(apart({ a: { mime: 'image/png', data: 'QUJD' } }), '/p.skplan')).pictures,
    ).toBeNull();
    expect((await openPlan(apart(undefined), '/p.skplan')).pictures).toBeNull();
  });
});

describe('reducedOf', () => {
  // The host's form: the picture's size and the reduction's, then its RGBA pixels.
  const answer = (sizes: number[], pixels = sizes[2] * sizes[3]) => {
    const b = new ArrayBuffer(16 + pixels * 4);
    sizes.forEach((v, i) => new DataView(b).setUint32(i * 4, v, true));
    return b;
  };
  it.each([
    ['a picture halved three times', answer([4000, 2089, 500, 262]), { width: 4000, height: 2089, steps: 3 }],
    ['a picture halved once', answer([33, 17, 17, 9]), { width: 33, height: 17, steps: 1 }],
    ['no reduction', new ArrayBuffer(0), null],
    ['pixels missing', answer([4000, 2089, 500, 262], 500 * 261), null],
    ['a size no halving gives', answer([4000, 2089, 400, 262]), null],
    ['the picture itself', answer([40, 20, 40, 20]), null],
  ])('reads %s', async (_name, buffer, expected) => {
    stubBitmaps();
    const r = await reducedOf(buffer);
    vi.unstubAllGlobals();
    expect(r === null ? null : { width: r.width, height: r.height, steps: r.steps }).toEqual(expected);
  });
});
