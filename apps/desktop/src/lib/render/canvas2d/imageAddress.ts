// Pictures reach the painter as the data addresses the exported drawing carries. Given to an image
// as they are, each one also travels as a URL of many megabytes through the window's own process,
// which parses it on its main thread (a second and more for a plan's photos). An object address of
// the decoded bytes is a few dozen characters, and the picture is decoded from bytes, not from text.

import { TextKeyMap } from '../textKeys';

const addresses = new TextKeyMap<{ url: string; blob: Blob }>();

function bytesOf(base64: string): Uint8Array {
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: (s: string) => Uint8Array }).fromBase64;
  if (fromBase64) return fromBase64(base64);
  const text = atob(base64);
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
  return out;
}

function held(href: string): { url: string; blob: Blob } | null {
  const known = addresses.get(href);
  if (known) return known;
  const m = /^data:([^;,]*)(;[^,]*)?;base64,/.exec(href.slice(0, 200));
  if (!m || typeof URL.createObjectURL !== 'function') return null;
  try {
    const blob = new Blob([bytesOf(href.slice(m[0].length)) as BlobPart], {
      type: m[1] || 'application/octet-stream',
    });
    const entry = { url: URL.createObjectURL(blob), blob };
    addresses.set(href, entry);
    return entry;
  } catch {
    return null;
  }
}

/** The address to load a picture from: an object address for a base64 data address, else `href`. */
export function imageAddress(href: string): string {
  return held(href)?.url ?? href;
}

/** The bytes of a base64 data address, as a blob; none for any other address. */
export function imageBlob(href: string): Blob | null {
  return held(href)?.blob ?? null;
}

/** Gives the picture of a data address the bytes it holds, which the caller has at hand already. */
export function offerBytes(href: string, bytes: Uint8Array, mime: string): void {
  if (addresses.has(href) || typeof URL.createObjectURL !== 'function') return;
  const blob = new Blob([bytes as BlobPart], { type: mime });
  addresses.set(href, { url: URL.createObjectURL(blob), blob });
}

/** Lets go of the bytes behind a picture's object address, for a plan no longer open. */
export function forgetAddress(href: string): void {
  const known = addresses.get(href);
  if (known === undefined) return;
  addresses.delete(href);
  if (typeof URL.revokeObjectURL === 'function') URL.revokeObjectURL(known.url);
}
