// A plan's pictures may reach the page after its drawing. Until their bytes are in, such an asset's
// data is empty; the canvas shows the host's reduction of the picture meanwhile, under an address
// of its own that only the canvas knows (see canvas2d/pictures.ts, `offerPending`).

import type { Asset } from '@/app/types';
import { imageDataUri } from './safety';

const addresses = new WeakMap<object, string>();
let made = 0;

const PREFIX = 'pending:';

/** Whether an address is one of those below. */
export function isPendingAddress(href: string): boolean {
  return href.startsWith(PREFIX);
}

/** The address of the picture an asset still waits for; null for any other asset. */
export function pendingAddress(asset: object): string | null {
  return addresses.get(asset) ?? null;
}

/**
 * The address the drawing shows an asset's picture by: its data URI, or the address of its own
 * while its bytes are still on their way; null for neither.
 */
export function pictureAddress(asset: Asset): string | null {
  return asset.data === '' ? pendingAddress(asset) : imageDataUri(asset.mime, asset.data);
}

/** Gives an asset whose bytes are still on their way an address of its own. */
export function markPending(asset: object): string {
  let address = addresses.get(asset);
  if (address === undefined) {
    address = `${PREFIX}${++made}`;
    addresses.set(asset, address);
  }
  return address;
}
