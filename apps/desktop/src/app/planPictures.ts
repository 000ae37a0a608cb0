// Opening a plan with its pictures apart from its drawing (see the host's plan_picture): the drawing
// arrives first, then every picture as raw bytes, all at once. Each becomes the base64 text that the
// document holds for saving and export, and the bytes the canvas decodes the picture from, so no
// picture is read as text or decoded from base64 on its way to the screen.

import type { CallOptions } from './host';
import type { commands } from './commands';
import type { Asset, PlanDocument } from './types';
import { offerPicture } from '@/lib/render/canvas2d/pictures';

type Api = Pick<typeof commands, 'openPlanApart' | 'planPicture'>;

function toBase64(bytes: Uint8Array): string {
  const native = (bytes as unknown as { toBase64?: () => string }).toBase64;
  if (typeof native === 'function') return native.call(bytes);
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

/** The plan at `path` with every asset's data in it, as `open_plan` alone would answer it. */
export async function openPlanDocument(api: Api, path: string, options?: CallOptions): Promise<PlanDocument> {
  const { document, pictures } = await api.openPlanApart(path, options);
  const assets = document.assets;
  if (!assets) return document;
  const filled = await Promise.all(
    Object.keys(assets).map(async (id): Promise<[string, Asset]> => {
      const asset = assets[id];
      if (asset.data !== '') return [id, asset];
      const bytes = new Uint8Array(await api.planPicture(pictures, id));
      const data = toBase64(bytes);
      offerPicture(asset.mime, data, bytes);
      return [id, { ...asset, data }];
    }),
  );
  if (options?.signal?.aborted) throw new DOMException('Abgebrochen', 'AbortError');
  return { ...document, assets: Object.fromEntries(filled) };
}
