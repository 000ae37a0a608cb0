// Opening a plan with its pictures apart from its drawing (see the host's plan_picture): the drawing
// arrives first, then every picture as raw bytes, all at once. Each becomes the base64 text that the
// document holds for saving and export, and the bytes the canvas decodes the picture from, so no
// picture is read as text or decoded from base64 on its way to the screen. A large picture comes
// reduced as well, decoded by the host while its bytes travel: the canvas shows that until a view
// needs the picture's own pixels, which are decoded only then.

import type { CallOptions } from './host';
import type { commands } from './commands';
import type { Asset, PlanDocument } from './types';
import { offerPicture, type Reduced } from '@/lib/render/canvas2d/pictures';
import { parseJsonInSlices } from '@/lib/slicedJson';

type Api = Pick<typeof commands, 'openPlanApart' | 'planPicture' | 'planPictureReduced'>;

/** The host's reduction of a picture (see plan_picture_reduced) as a bitmap; none when it has none. */
export async function reducedOf(buffer: ArrayBuffer | null): Promise<Reduced | null> {
  if (!buffer || buffer.byteLength < 16 || typeof createImageBitmap === 'undefined') return null;
  const head = new DataView(buffer, 0, 16);
  const [width, height, w, h] = [0, 4, 8, 12].map((at) => head.getUint32(at, true));
  if (w < 1 || h < 1 || buffer.byteLength !== 16 + w * h * 4) return null;
  // The halvings that give this size, rounding up at each.
  let steps = 0;
  while (steps < 3 && (Math.ceil(width / 2 ** steps) !== w || Math.ceil(height / 2 ** steps) !== h)) steps++;
  if (steps === 0 || Math.ceil(width / 2 ** steps) !== w || Math.ceil(height / 2 ** steps) !== h) return null;
  try {
    const bitmap = await createImageBitmap(new ImageData(new Uint8ClampedArray(buffer, 16, w * h * 4), w, h));
    return { width, height, steps, bitmap };
  } catch {
    return null;
  }
}

function toBase64(bytes: Uint8Array): string {
  const native = (bytes as unknown as { toBase64?: () => string }).toBase64;
  if (typeof native === 'function') return native.call(bytes);
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

const readPlanAnswer = (text: string) => parseJsonInSlices(text, { keys: ['entities'] });

/** The plan at `path` with every asset's data in it, as `open_plan` alone would answer it. */
export async function openPlanDocument(api: Api, path: string, options?: CallOptions): Promise<PlanDocument> {
  // A large plan's entity lists are most of the answer: read in pieces, the window keeps answering.
  const { document, pictures } = await api.openPlanApart(path, { parse: readPlanAnswer, ...options });
  const assets = document.assets;
  if (!assets) return document;
  const filled = await Promise.all(
    Object.keys(assets).map(async (id): Promise<[string, Asset]> => {
      const asset = assets[id];
      if (asset.data !== '') return [id, asset];
      // Asked for first: the host decodes it while the bytes travel.
      const reduced = api
        .planPictureReduced(pictures, id)
        .then(reducedOf)
        .catch(() => null);
      const bytes = new Uint8Array(await api.planPicture(pictures, id));
      const data = toBase64(bytes);
      offerPicture(asset.mime, data, bytes, await reduced);
      return [id, { ...asset, data }];
    }),
  );
  if (options?.signal?.aborted) throw new DOMException('Abgebrochen', 'AbortError');
  return { ...document, assets: Object.fromEntries(filled) };
}
