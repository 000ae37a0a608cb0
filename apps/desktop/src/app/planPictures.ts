// Opening a plan with its pictures apart from its drawing (see the host's plan_picture): the drawing
// arrives first and is shown at once. A large picture comes reduced first, decoded by the host
// meanwhile, and the canvas shows that; a small one comes whole. The bytes of the large ones follow
// once the drawing is on screen, so the two do not share the page's time. Each picture's bytes become
// the base64 text that the document holds for saving and export, and the bytes the canvas decodes
// the picture from, so no picture is read as text or decoded from base64 on its way to the screen;
// its own pixels are decoded only when a view needs more than its reduction.
import type { CallOptions } from './host';
import type { commands } from './commands';
import type { Asset, PlanDocument } from './types';
import { offerPending, offerPicture, type Reduced } from '@/lib/render/canvas2d/pictures';
import { markPending } from '@/lib/render/pendingPictures';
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

/**
 * An opened plan: its drawing as soon as it is read, and the pictures that travel apart from it.
 * Until `pictures` brings them, those assets' data is empty: nothing may change, save, copy or
 * export the drawing before.
 */
export interface OpenedPlan {
  document: PlanDocument;
  pictures: PicturesToCome | null;
}

export interface PicturesToCome {
  /**
   * Settles once the canvas has what it shows of each picture until its bytes are in: the host's
   * reduction, or for a picture without one its bytes, fetched ahead; never fails.
   */
  reduced: Promise<void>;
  /** Fetches the pictures' bytes (once): each asset the drawing came without, with its data. */
  bytes(): Promise<Record<string, Asset>>;
}

/**
 * Opens the plan at `path`: the drawing is answered before its pictures. Their reductions are asked
 * for at once (the host decodes them meanwhile); their bytes only when the caller wants them.
 */
export async function openPlan(api: Api, path: string, options?: CallOptions): Promise<OpenedPlan> {
  // A large plan's entity lists are most of the answer: read in pieces, the window keeps answering.
  const { document, pictures } = await api.openPlanApart(path, { parse: readPlanAnswer, ...options });
  const assets = document.assets;
  const missing = assets ? Object.keys(assets).filter((id) => assets[id].data === '') : [];
  if (!assets || missing.length === 0) return { document, pictures: null };
  // Each picture's bytes, fetched once: the host hands each out once.
  const fetched = new Map<string, Promise<Uint8Array>>();
  const bytesOf = (id: string) => {
    let got = fetched.get(id);
    if (!got) {
      got = api.planPicture(pictures, id).then((b) => new Uint8Array(b));
      got.catch(() => {});
      fetched.set(id, got);
    }
    return got;
  };
  const reductions = missing.map(async (id) => {
    const asset = assets[id];
    const address = markPending(asset);
    const reduced = await api
      .planPictureReduced(pictures, id)
      .then(reducedOf)
      .catch(() => null);
    if (reduced) offerPending(address, reduced);
    else {
      // Without a reduction (a small picture, or one the host does not reduce), its bytes come at once.
      const bytes = await bytesOf(id).catch(() => null);
      if (bytes) offerPending(address, null, { bytes, mime: asset.mime });
    }
    return reduced;
  });
  let filled: Promise<Record<string, Asset>> | null = null;
  const fetchAll = async () => {
    const entries = await Promise.all(
      missing.map(async (id, i): Promise<[string, Asset]> => {
        const asset = assets[id];
        const bytes = await bytesOf(id);
        const data = toBase64(bytes);
        offerPicture(asset.mime, data, bytes, await reductions[i]);
        return [id, { ...asset, data }];
      }),
    );
    if (options?.signal?.aborted) throw new DOMException('Abgebrochen', 'AbortError');
    return Object.fromEntries(entries);
  };
  return {
    document,
    pictures: {
      reduced: Promise.all(reductions).then(() => {}),
      bytes: () => (filled ??= fetchAll()),
    },
  };
}

/** The drawing with the pictures filled in. */
export function withPictures(document: PlanDocument, pictures: Record<string, Asset>): PlanDocument {
  if (!document.assets) return document;
  const assets: Record<string, Asset> = {};
  for (const [id, asset] of Object.entries(document.assets))
    assets[id] = Object.hasOwn(pictures, id) && asset.data === '' ? pictures[id] : asset;
  return { ...document, assets };
}
