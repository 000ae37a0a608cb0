import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Entity, PlanDocument } from '@/app/types';
import { planDoc } from '@/test/fixtures';
import { samplePage } from '@/test/samplePage';
import { imageDataUri } from '../safety';
import type { ImageOp } from '../ops';
import { Painter } from './paint';
import { offerPending, pictureOf, preparePictures, releasePending } from './pictures';
import { markPending } from '../pendingPictures';

// The test document decodes nothing: each image made is held here with the means to end its
// decoding, as the window would, with the picture or with a refusal.

interface Decoding {
  img: { src: string; naturalWidth: number; complete: boolean };
  /** The bytes have loaded; decoding goes on. */
  load: () => void;
  finish: (ok: boolean) => void;
}
let decodings: Decoding[] = [];

class FakeImage {
  src = '';
  complete = false;
  naturalWidth = 0;
  naturalHeight = 0;
  private done: { resolve: () => void; reject: (e: unknown) => void } | null = null;
  constructor() {
    const load = () => {
      this.complete = true;
      this.naturalWidth = 40;
      this.naturalHeight = 30;
    };
    decodings.push({
      img: this,
      load,
      finish: (ok) => {
        if (ok) {
          load();
          this.done?.resolve();
        } else {
          this.complete = true;
          this.done?.reject(new Error('keine Bilddaten'));
        }
      },
    });
  }
  decode(): Promise<void> {
    return new Promise((resolve, reject) => (this.done = { resolve, reject }));
  }
}

const settle = () => new Promise((r) => setTimeout(r, 0));

// Large enough to be kept by its text, with a different picture each time.
let serial = 0;
const bigBase64 = () =>
  String(++serial)
    .padStart(8, '0')
    .replace(/\d/g, (d) => 'ABCDEFGHIJ'[Number(d)]) + 'QUJD'.repeat(20000);

function recorder() {
  const calls: unknown[][] = [];
  const ctx = new Proxy({ canvas: { width: 100, height: 100 } } as Record<string | symbol, unknown>, {
    get(target, key) {
      if (key in target) return target[key];
      return (...args: unknown[]) => void calls.push([key, ...args]);
    },
    set(target, key, value) {
      target[key] = value;
      return true;
    },
  });
  return { ctx: ctx as unknown as CanvasRenderingContext2D, calls };
}

const item = (href: string): ImageOp => ({
  k: 'image',
  href,
  x: 0,
  y: 0,
  w: 10,
  h: 10,
  fit: 'none',
  opacity: 1,
});

const noLayers = { paintLayer: () => {}, layerPieces: function* () {} };

beforeEach(() => {
  decodings = [];
  vi.stubGlobal('Image', FakeImage);
  URL.createObjectURL ??= () => 'blob:x';
  vi.spyOn(URL, 'createObjectURL').mockImplementation(() => `blob:skarvell/${decodings.length}`);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('pictures that came reduced', () => {
  // The reduction: 5 × 4 pixels of a picture of 40 × 30, halved three times.
  const reduced = { width: 40, height: 30, steps: 3, bitmap: { width: 5, height: 4 } as ImageBitmap };
  const drawn = (calls: unknown[][]) => calls.filter((c) => c[0] === 'drawImage').map((c) => c[1]);

  it.each([
    // Scale of the view: the 10 mm shown at 0.1 px/mm is a 1-pixel picture, far below its reduction.
    ['shown smaller than the reduction', 0.1, false],
    ['shown at the size of the reduction', 0.5, false],
    ['shown larger than the reduction', 4, true],
  ])(
    '%s: drawn at once from it, its own pixels decoded only where needed',
    async (_name, scale, needsOwn) => {
      const href = `data:image/png;base64,${bigBase64()}`;
      const picture = pictureOf(href, reduced);
      expect(picture.ready).toBe(true);
      expect([picture.width, picture.height]).toEqual([40, 30]);
      const onAsset = vi.fn();
      const painter = new Painter(noLayers, onAsset);
      const { ctx, calls } = recorder();
      const paint = () =>
        painter.paintBatches(ctx, [{ k: 'image', op: item(href) }], [scale, 0, 0, scale, 0, 0], null);
      paint();
      expect(drawn(calls)).toHaveLength(1);
      // Further halvings of it are made on a canvas, which the test document lacks.
      if (scale >= 0.5) expect(drawn(calls)[0]).toBe(reduced.bitmap);
      expect(painter.waitsForPictures()).toBe(needsOwn);
      expect(decodings).toHaveLength(needsOwn ? 1 : 0);
      if (!needsOwn) return;
      decodings[0].finish(true);
      await settle();
      expect(onAsset).toHaveBeenCalledTimes(1);
      calls.length = 0;
      paint();
      expect(drawn(calls)).toEqual([decodings[0].img]);
      expect(painter.waitsForPictures()).toBe(false);
    },
  );
});

describe('pictures whose bytes are still on their way', () => {
  const reduced = { width: 40, height: 30, steps: 3, bitmap: { width: 5, height: 4 } as ImageBitmap };
  const drawn = (calls: unknown[][]) => calls.filter((c) => c[0] === 'drawImage').map((c) => c[1]);

  it('show their reduction, are waited for where it is too coarse or missing, and not after release', async () => {
    const coarse = markPending({ mime: 'image/png', data: '' });
    const none = markPending({ mime: 'image/png', data: '' });
    const onAsset = vi.fn();
    const painter = new Painter(noLayers, onAsset);
    const { ctx, calls } = recorder();
    // Shown at 4 px/mm: larger than the reduction has pixels for.
    const paint = () =>
      painter.paintBatches(
        ctx,
        [coarse, none].map((href) => ({ k: 'image' as const, op: item(href) })),
        [4, 0, 0, 4, 0, 0],
        null,
      );
    // Painted before the host's reduction came: nothing to draw yet, and waited for.
    paint();
    expect(drawn(calls)).toEqual([]);
    offerPending(coarse, reduced);
    offerPending(none, null);
    await settle();
    expect(onAsset).toHaveBeenCalledTimes(1);
    calls.length = 0;
    paint();
    expect(drawn(calls)).toEqual([reduced.bitmap]);
    // Neither its own pixels nor the other picture can come from these addresses: no image loads.
    expect(decodings).toHaveLength(0);
    expect(painter.waitsForPictures()).toBe(true);
    releasePending();
    await settle();
    expect(painter.waitsForPictures()).toBe(false);
    // A drawing still painted from these addresses waits for nothing.
    calls.length = 0;
    paint();
    expect(drawn(calls)).toEqual([]);
    expect(painter.waitsForPictures()).toBe(false);
  });
});

describe('pictures on the canvas', () => {
  it('are left out until decoded, and painted again then', async () => {
    const href = `data:image/png;base64,${bigBase64()}`;
    const onAsset = vi.fn();
    const painter = new Painter(noLayers, onAsset);
    const { ctx, calls } = recorder();
    const paint = () => painter.paintBatches(ctx, [{ k: 'image', op: item(href) }], [1, 0, 0, 1, 0, 0], null);

    paint();
    expect(calls.filter((c) => c[0] === 'drawImage')).toEqual([]);
    expect(painter.waitsForPictures()).toBe(true);
    // The bytes were handed over as an object address, not as the data address itself.
    expect(decodings).toHaveLength(1);
    expect(decodings[0].img.src).toMatch(/^blob:/);

    decodings[0].finish(true);
    await settle();
    expect(onAsset).toHaveBeenCalledTimes(1);
    expect(painter.waitsForPictures()).toBe(false);
    paint();
    expect(calls.filter((c) => c[0] === 'drawImage')).toHaveLength(1);
    // Painting again decodes nothing again.
    expect(decodings).toHaveLength(1);
  });

  it('are left out while decoding though their bytes have loaded, and painted again once decoded', async () => {
    const href = `data:image/png;base64,${bigBase64()}`;
    const onAsset = vi.fn();
    const painter = new Painter(noLayers, onAsset);
    const { ctx, calls } = recorder();
    const paint = () => painter.paintBatches(ctx, [{ k: 'image', op: item(href) }], [1, 0, 0, 1, 0, 0], null);
    paint();
    decodings[0].load();
    paint();
    expect(calls.filter((c) => c[0] === 'drawImage')).toEqual([]);
    expect(painter.waitsForPictures()).toBe(true);
    decodings[0].finish(true);
    await settle();
    expect(onAsset).toHaveBeenCalledTimes(1);
    paint();
    expect(calls.filter((c) => c[0] === 'drawImage')).toHaveLength(1);
  });

  it('leave out what is no picture, and stop waiting for it', async () => {
    const href = `data:image/png;base64,${bigBase64()}`;
    const onAsset = vi.fn();
    const painter = new Painter(noLayers, onAsset);
    const { ctx, calls } = recorder();
    const paint = () => painter.paintBatches(ctx, [{ k: 'image', op: item(href) }], [1, 0, 0, 1, 0, 0], null);
    paint();
    decodings[0].finish(false);
    await settle();
    // Painted once more, so the canvas no longer says it waits; the picture stays out.
    expect(onAsset).toHaveBeenCalledTimes(1);
    expect(painter.waitsForPictures()).toBe(false);
    paint();
    expect(calls.filter((c) => c[0] === 'drawImage')).toEqual([]);
  });

  it("start decoding with the document: the first page's shown pictures, once each", () => {
    const shown = bigBase64();
    const grouped = bigBase64();
    const hidden = bigBase64();
    const other = bigBase64();
    const under = (id: string, assetId: string): Entity => ({
      type: 'underlay',
      id,
      assetId,
      rect: { x: 0, y: 0, w: 100, h: 100 },
      opacity: 1,
    });
    const first = samplePage();
    first.layers = [
      {
        id: 'a',
        name: 'A',
        visible: true,
        locked: false,
        entities: [
          under('u1', 'shown'),
          under('u2', 'shown'),
          { type: 'group', id: 'g', children: [under('u3', 'grouped')] },
          under('u4', 'absent'),
          under('u5', 'notPicture'),
        ],
      },
      { id: 'b', name: 'B', visible: false, locked: false, entities: [under('u6', 'hidden')] },
    ];
    const second = { ...samplePage(), id: 'p2' };
    second.layers = [{ id: 'c', name: 'C', visible: true, locked: false, entities: [under('u7', 'other')] }];
    const doc: PlanDocument = {
      ...planDoc('Bilder', [first, second]),
      assets: {
        shown: { mime: 'image/jpeg', data: shown },
        grouped: { mime: 'image/png', data: grouped },
        hidden: { mime: 'image/png', data: hidden },
        other: { mime: 'image/png', data: other },
        notPicture: { mime: 'text/html', data: shown },
      },
    };
    preparePictures(doc);
    expect(decodings).toHaveLength(2);
    // The painter then finds them ready-made.
    const painter = new Painter(noLayers);
    const { ctx } = recorder();
    for (const data of [shown, grouped]) {
      const href = imageDataUri(data === shown ? 'image/jpeg' : 'image/png', data)!;
      painter.paintBatches(ctx, [{ k: 'image', op: item(href) }], [1, 0, 0, 1, 0, 0], null);
    }
    expect(decodings).toHaveLength(2);
  });
});

describe('pictures of a plan no longer open', () => {
  it('are let go when another plan opens, and those it carries too are kept', () => {
    const revoked: string[] = [];
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation((a) => void revoked.push(a));
    let made = 0;
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => `blob:skarvell/own-${++made}`);
    const page = (assetIds: string[]) => {
      const p = samplePage();
      p.layers = [
        {
          id: 'a',
          name: 'A',
          visible: true,
          locked: false,
          entities: assetIds.map((assetId, i) => ({
            type: 'underlay',
            id: `u${i}`,
            assetId,
            rect: { x: 0, y: 0, w: 100, h: 100 },
            opacity: 1,
          })),
        },
      ];
      return p;
    };
    const [kept, gone] = [bigBase64(), bigBase64()];
    preparePictures({
      ...planDoc('Erster', [page(['k', 'g'])]),
      assets: { k: { mime: 'image/png', data: kept }, g: { mime: 'image/png', data: gone } },
    });
    expect(decodings).toHaveLength(2);
    const [keptAt, goneAt] = decodings.map((d) => d.img.src);
    // The next plan carries one of the two pictures, on a page it does not show first.
    preparePictures({
      ...planDoc('Zweiter', [page([]), page(['k'])]),
      assets: { k: { mime: 'image/png', data: kept } },
    });
    // (Pictures of the tests before go as well.)
    expect(revoked).toContain(goneAt);
    expect(revoked).not.toContain(keptAt);
    // The one kept is not decoded again when it is drawn; the one let go is made anew.
    const painter = new Painter(noLayers);
    const { ctx } = recorder();
    for (const data of [kept, gone])
      painter.paintBatches(
        ctx,
        [{ k: 'image', op: item(imageDataUri('image/png', data)!) }],
        [1, 0, 0, 1, 0, 0],
        null,
      );
    expect(decodings).toHaveLength(3);
    expect(decodings[2].img.src).not.toBe(keptAt);
  });
});

describe('the data address of an embedded picture', () => {
  const large = bigBase64();
  const cases: [string, unknown, unknown, string | null][] = [
    ['a small picture', 'image/png', 'QUJD', 'data:image/png;base64,QUJD'],
    ['its type in capitals and blanks', ' IMAGE/PNG ', 'QUJD', 'data:image/png;base64,QUJD'],
    ['a type that is no picture', 'text/html', 'QUJD', null],
    ['text that is not base64', 'image/png', 'QU JD', null],
    ['a large picture', 'image/jpeg', large, `data:image/jpeg;base64,${large}`],
    ['the same large text as another type', 'image/png', large, `data:image/png;base64,${large}`],
    ['the same large text as no picture', 'text/html', large, null],
    ['a large text that is not base64', 'image/png', `${large}<svg`, null],
    ['no text at all', 'image/png', 42, null],
  ];
  it.each(cases)('%s', (_what, mime, data, want) => {
    // Asked twice: a kept answer is the answer.
    expect(imageDataUri(mime, data)).toBe(want);
    expect(imageDataUri(mime, data)).toBe(want);
  });

  // The window's engine has its own base64 decoder, which skips blanks and refuses some texts the
  // expression takes; with it, each answer stays the same. (Texts not seen before, so nothing kept
  // answers for it.)
  const engine = (s: string) => {
    const t = s.replace(/[\t\n\f\r ]/g, '');
    if (!/^[A-Za-z0-9+/]*={0,2}$/.test(t) || t.replace(/=+$/, '').length % 4 === 1)
      throw new SyntaxError('kein base64');
    return new Uint8Array(0);
  };
  const more: [string, string, boolean][] = [
    ['a large picture', bigBase64(), true],
    ['with blanks the decoder skips', `${bigBase64()}\nQUJD`, false],
    ['with a blank at the end', `${bigBase64()} `, false],
    ['with padding', `${bigBase64()}QQ==`, true],
    ['of a length the decoder refuses', `${bigBase64()}Q`, true],
    ['with padding inside', `${bigBase64()}Q=QUJD`, false],
  ];
  it.each(more)('with the engine decoder, %s', (_what, data, valid) => {
    const holder = Uint8Array as unknown as { fromBase64?: unknown };
    const own = holder.fromBase64;
    holder.fromBase64 = engine;
    try {
      expect(imageDataUri('image/png', data)).toBe(valid ? `data:image/png;base64,${data}` : null);
    } finally {
      holder.fromBase64 = own;
      if (own === undefined) delete holder.fromBase64;
    }
  });
});
