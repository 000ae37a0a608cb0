// Pictures reach the painter as the data addresses the exported drawing carries. Given to an image
// as they are, each one also travels as a URL of many megabytes through the window's own process,
// which parses it on its main thread (a second and more for a plan's photos). An object address of
// the decoded bytes is a few dozen characters, and the picture is decoded from bytes, not from text.

const addresses = new Map<string, string>();

function bytesOf(base64: string): Uint8Array {
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: (s: string) => Uint8Array }).fromBase64;
  if (fromBase64) return fromBase64(base64);
  const text = atob(base64);
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
  return out;
}

/** The address to load a picture from: an object address for a base64 data address, else `href`. */
export function imageAddress(href: string): string {
  const known = addresses.get(href);
  if (known) return known;
  const m = /^data:([^;,]*)(;[^,]*)?;base64,/.exec(href.slice(0, 200));
  if (!m || typeof URL.createObjectURL !== 'function') return href;
  let address: string;
  try {
    const bytes = bytesOf(href.slice(m[0].length));
    address = URL.createObjectURL(
      new Blob([bytes as BlobPart], { type: m[1] || 'application/octet-stream' }),
    );
  } catch {
    return href;
  }
  addresses.set(href, address);
  return address;
}

/** Lets go of the bytes behind a picture's object address, for a plan no longer open. */
export function forgetAddress(href: string): void {
  const address = addresses.get(href);
  if (address === undefined) return;
  addresses.delete(href);
  if (typeof URL.revokeObjectURL === 'function') URL.revokeObjectURL(address);
}
