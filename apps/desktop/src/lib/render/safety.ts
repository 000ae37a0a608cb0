// Everything a plan file puts into the drawing is outside input. Texts and attribute values are
// escaped when the markup is written; what escaping cannot make harmless is narrowed here: colours
// that could reference other resources, characters XML cannot carry, ids that end up inside url(#…),
// and embedded images other than plain base64 pictures.

import { TextKeyMap } from './textKeys';

/** XML 1.0 forbids these even as character references; a plan text holding one would spoil the file. */
const NOT_XML =
  // eslint-disable-next-line no-control-regex
  /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

export function xmlText(s: string): string {
  return typeof s === 'string' ? s.replace(NOT_XML, '') : '';
}

const HEX = /^#(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;
const NAMED = /^[a-zA-Z]{1,30}$/;
const FUNC = /^(?:rgba?|hsla?)\(\s*[-+0-9.,%\s/a-z]{1,80}\)$/i;

/**
 * A colour the drawing may carry: hex, a colour name or an rgb()/hsl() form. Anything else (a url()
 * reference above all) is replaced by the fallback, so a plan cannot make the drawing fetch.
 */
export function safeColor(c: unknown, fallback: string): string {
  if (typeof c !== 'string') return fallback;
  const s = c.trim();
  return HEX.test(s) || NAMED.test(s) || FUNC.test(s) ? s : fallback;
}

/** An id usable in an id attribute and in url(#…): letters, digits, "-" and "_" only. */
export function safeId(s: string): string {
  return String(s).replace(/[^A-Za-z0-9_-]/g, '_');
}

export const IMAGE_MIMES: readonly string[] = [
  'image/png',
  'image/jpeg',
  'image/gif',
  'image/webp',
  'image/bmp',
  'image/svg+xml',
];

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

// A plan's photos are megabytes of base64 each, and every drawing of their page asks for their
// addresses again: checking the text costs milliseconds a photo each time, and a new address text
// each time is read whole again by whoever looks pictures up by it. The answers for large pictures
// are kept, by the asset's own text, so one picture keeps one address; the oldest go beyond a bound.
const KEEP_FROM = 64 * 1024;
const KEEP_CHARS = 64 * 1024 * 1024;
const kept = new TextKeyMap<{ mime: string; uri: string | null }>();
let keptChars = 0;

const SKIPPED = ['\t', '\n', '\f', '\r', ' '];

/**
 * Whether the text is what `BASE64` accepts. The expression reads a photo's text at a few hundred
 * MB/s; the engine's own base64 decoder is several times faster, and what it accepts without the
 * blanks it skips is accepted by the expression too. What it refuses goes to the expression, which
 * keeps the last word (it takes some texts the decoder does not).
 */
function isBase64(data: string): boolean {
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: (s: string) => Uint8Array }).fromBase64;
  if (fromBase64 && data.length >= KEEP_FROM && SKIPPED.every((c) => !data.includes(c))) {
    try {
      fromBase64(data);
      return true;
    } catch {
      // decided below
    }
  }
  return BASE64.test(data);
}

function checkedDataUri(mime: string, data: string): string | null {
  const m = mime.trim().toLowerCase();
  if (!IMAGE_MIMES.includes(m) || !isBase64(data)) return null;
  return `data:${m};base64,${data}`;
}

/** The data URI of an embedded picture, or null when its type or content is not a plain base64 image. */
export function imageDataUri(mime: unknown, data: unknown): string | null {
  if (typeof mime !== 'string' || typeof data !== 'string') return null;
  if (data.length < KEEP_FROM) return checkedDataUri(mime, data);
  const known = kept.get(data);
  if (known && known.mime === mime) {
    kept.delete(data);
    kept.set(data, known);
    return known.uri;
  }
  return keep(data, mime, checkedDataUri(mime, data));
}

/** Keeps a large picture's data URI as the newest, letting go of the oldest beyond KEEP_CHARS. */
function keep(data: string, mime: string, uri: string | null): string | null {
  if (!kept.delete(data)) keptChars += data.length;
  kept.set(data, { mime, uri });
  for (const d of kept.keys()) {
    if (keptChars <= KEEP_CHARS || d === data) break;
    kept.delete(d);
    keptChars -= d.length;
  }
  return uri;
}

/**
 * The data URI of base64 text that this program made itself from a picture's bytes (so it is
 * canonical base64 by construction): only the media type is checked, the text is not read again.
 */
export function ownImageDataUri(mime: string, data: string): string | null {
  const m = mime.trim().toLowerCase();
  if (!IMAGE_MIMES.includes(m)) return null;
  const uri = `data:${m};base64,${data}`;
  if (data.length < KEEP_FROM) return uri;
  return keep(data, mime, uri);
}

const DATA_URI = /^data:([a-zA-Z0-9.+/-]+);base64,([A-Za-z0-9+/]*={0,2})$/;

/** A logo reference from the plan, kept only when it is a base64 image of an allowed type. */
export function safeImageUri(uri: unknown): string | null {
  if (typeof uri !== 'string') return null;
  const m = DATA_URI.exec(uri.trim());
  return m ? imageDataUri(m[1], m[2]) : null;
}
