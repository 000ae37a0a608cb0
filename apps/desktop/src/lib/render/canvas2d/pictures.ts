// The pictures the canvas draws, decoded before they are drawn, and their halving steps for where
// they are shown much smaller. Where the page can, a worker decodes each picture from its bytes and
// halves it step by step (`createImageBitmap`, `OffscreenCanvas`), off the main thread, and hands the
// steps over whole: the main thread only ever draws a finished bitmap. Elsewhere the image element's
// `decode()` decodes off the main thread and the steps are made on it when first drawn (an image
// drawn before it is decoded is decoded by the draw itself, on the main thread; drawn while
// `decode()` is still at work on it, the window's engine draws nothing). A plan's pictures start as
// soon as their bytes arrive (`offerPicture`, `preparePictures`), so by the first painting of the
// plan they are mostly decoded.

import type { Entity, PlanDocument } from '@/app/types';
import { imageDataUri, ownImageDataUri } from '../safety';
import { forgetAddress, imageAddress, imageBlob, offerBytes } from './imageAddress';
import { TextKeyMap } from '../textKeys';
import { isPendingAddress, pictureAddress } from '../pendingPictures';

/** Halvings at most: a picture shown at less than 1/4096 of its pixels is a few pixels anyway. */
export const MAX_STEPS = 12;

// Each step is halved from the one before with high-quality smoothing (an even average of its
// pixels), down to a pixel or MAX_STEPS halvings; the same steps as the main thread makes.
const WORKER = `'use strict';
onmessage = async (e) => {
  const { n, blob } = e.data;
  let steps = null;
  try {
    const full = await createImageBitmap(blob);
    steps = [full];
    let src = full, w = full.width, h = full.height;
    while (steps.length <= ${MAX_STEPS} && w > 1 && h > 1) {
      w = Math.max(1, Math.round(w / 2));
      h = Math.max(1, Math.round(h / 2));
      const c = new OffscreenCanvas(w, h);
      const ctx = c.getContext('2d');
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'high';
      ctx.drawImage(src, 0, 0, w, h);
      src = c.transferToImageBitmap();
      steps.push(src);
    }
  } catch {
    steps = null;
  }
  postMessage({ n, steps }, steps || []);
};`;

interface Decoder {
  worker: Worker;
  busy: number;
}
let decoders: Decoder[] | null = null;
/** The workers could not be made or failed: pictures are decoded by image elements from then on. */
let decodersBroken = false;
let tasks = 0;
// Each task's answer: its steps, null for bytes that are no picture, undefined where no worker ran it.
const waiting = new Map<
  number,
  { decoder: Decoder; done: (steps: ImageBitmap[] | null | undefined) => void }
>();

function canDecodeApart(): boolean {
  return (
    !decodersBroken &&
    typeof Worker !== 'undefined' &&
    typeof createImageBitmap !== 'undefined' &&
    typeof OffscreenCanvas !== 'undefined' &&
    typeof URL.createObjectURL === 'function'
  );
}

/** The workers, made on first use: a few, so that a plan's pictures decode side by side. */
function decoderPool(): Decoder[] {
  if (decoders) return decoders;
  const url = URL.createObjectURL(new Blob([WORKER], { type: 'text/javascript' }));
  const count = Math.max(1, Math.min(4, (navigator.hardwareConcurrency || 2) - 1));
  const pool: Decoder[] = [];
  for (let i = 0; i < count; i++) {
    const d: Decoder = { worker: new Worker(url), busy: 0 };
    d.worker.onmessage = (e: MessageEvent<{ n: number; steps: ImageBitmap[] | null }>) => {
      d.busy--;
      const task = waiting.get(e.data.n);
      waiting.delete(e.data.n);
      task?.done(e.data.steps);
    };
    // A worker that fails takes its pictures back to the image elements, and all later ones.
    d.worker.onerror = () => {
      decodersBroken = true;
      for (const [n, task] of [...waiting])
        if (task.decoder === d) {
          waiting.delete(n);
          task.done(undefined);
        }
    };
    pool.push(d);
  }
  return (decoders = pool);
}

/**
 * The picture's steps from full size down, decoded by the least busy worker; null for bytes that are
 * no picture, undefined where no worker could decode it.
 */
function decodeApart(blob: Blob): Promise<ImageBitmap[] | null | undefined> {
  let pool: Decoder[];
  try {
    pool = decoderPool();
  } catch {
    decodersBroken = true;
    return Promise.resolve(undefined);
  }
  const d = pool.reduce((a, b) => (b.busy < a.busy ? b : a));
  const n = ++tasks;
  d.busy++;
  return new Promise((resolve) => {
    waiting.set(n, { decoder: d, done: resolve });
    d.worker.postMessage({ n, blob });
  });
}

/** Something that comes later: whether it came, once it has settled. */
export class Settling {
  /** Came and is drawable now. */
  ready = false;
  /** Has ended, with what it waited for or without it (bytes that are no picture). */
  settled = false;
  private waiters = new Set<() => void>();

  protected settle(ok: boolean): void {
    if (this.settled) return;
    this.settled = true;
    this.ready = ok;
    const waiters = [...this.waiters];
    this.waiters.clear();
    for (const w of waiters) w();
  }

  /** Calls `fn` once it has settled; at once when it has. */
  whenSettled(fn: () => void): void {
    if (this.settled) fn();
    else this.waiters.add(fn);
  }
}

class Decoding extends Settling {
  done(ok: boolean): void {
    this.settle(ok);
  }
}

/** A picture already halved `steps` times (by the host), with the size of the picture itself. */
export interface Reduced {
  width: number;
  height: number;
  steps: number;
  bitmap: ImageBitmap;
}

export class Picture extends Settling {
  /** Its size in pixels, once known. */
  width = 0;
  height = 0;
  /** The decoded picture (steps[0]) and its halvings, each from the one before. */
  private steps: CanvasImageSource[] = [];
  /** Until then, or instead: a reduction made elsewhere (list[0], `at` halvings) and its halvings. */
  private coarse: { at: number; list: CanvasImageSource[] } | null = null;
  /** The picture as an element, when the page's own loader decodes it; its halvings come later. */
  private img: HTMLImageElement | null = null;
  private full: Decoding | null = null;

  /**
   * With `pending`, the picture of an asset whose bytes are still on their way: it shows its
   * reduction once given one (`takeReduction`), or its bytes fetched ahead (`takeBytes`), and is
   * waited for until then or until `release`, when the bytes are in under the address of their own.
   */
  constructor(
    readonly href: string,
    reduced?: Reduced | null,
    private pending = false,
  ) {
    super();
    if (reduced) {
      this.takeReduction(reduced);
      return;
    }
    if (pending) return;
    const full = this.decodeFull();
    full.whenSettled(() => this.settle(full.ready));
  }

  /** Shows the picture from a reduction made elsewhere until its own pixels are decoded. */
  takeReduction(reduced: Reduced): void {
    if (this.settled) return;
    this.width = reduced.width;
    this.height = reduced.height;
    this.coarse = { at: reduced.steps, list: [reduced.bitmap] };
    this.settle(true);
  }

  /** Decodes a picture waited for from the bytes given to its address (see `offerPending`). */
  takeBytes(): void {
    if (this.settled || !this.pending) return;
    this.pending = false;
    const full = this.decodeFull();
    full.whenSettled(() => this.settle(full.ready));
  }

  /** Ends the wait for a picture whose bytes came under another address, or never came. */
  release(): void {
    this.full?.done(false);
    this.settle(false);
  }

  /** The decoding of the picture's own pixels, started on first use. */
  private decodeFull(): Decoding {
    if (this.full) return this.full;
    const full = (this.full = new Decoding());
    if (this.pending) return full;
    const blob = canDecodeApart() ? imageBlob(this.href) : null;
    if (blob)
      decodeApart(blob).then((steps) => {
        if (steps === undefined) return this.decodeByImage(full);
        const ok = steps !== null && steps.length > 0 && steps[0].width > 0;
        if (ok) {
          this.steps = steps;
          this.width = steps[0].width;
          this.height = steps[0].height;
        }
        full.done(ok);
      });
    else this.decodeByImage(full);
    return full;
  }

  private decodeByImage(full: Decoding): void {
    const img = new Image();
    this.img = img;
    img.src = imageAddress(this.href);
    const done = (ok: boolean) => {
      if (ok && img.naturalWidth > 0) {
        this.steps = [img];
        this.width = img.naturalWidth;
        this.height = img.naturalHeight;
      }
      full.done(ok && img.naturalWidth > 0);
    };
    if (typeof img.decode === 'function')
      img.decode().then(
        () => done(true),
        () => done(false),
      );
    else {
      img.onload = () => done(true);
      img.onerror = () => done(false);
    }
  }

  /** Whether `halved(n)` shows pixels of that size, not a coarser reduction stretched. */
  sharpAt(n: number): boolean {
    return this.steps.length > 0 || (this.coarse !== null && n >= this.coarse.at);
  }

  /** The picture's own pixels, decoded when a view first needs them (see `sharpAt`). */
  refined(): Settling {
    return this.decodeFull();
  }

  /**
   * The picture halved `n` times (0: itself), each step from the one before; those not made yet are
   * made here on first use. Before the picture's own pixels are decoded, its coarse reduction.
   */
  halved(n: number): CanvasImageSource {
    let list = this.steps;
    let k = n;
    if (list.length === 0 && this.coarse) {
      list = this.coarse.list;
      k = Math.max(0, n - this.coarse.at);
    }
    let src = list[list.length - 1];
    let w = list.length > 1 || list !== this.steps ? (src as HTMLCanvasElement).width : this.width;
    let h = list.length > 1 || list !== this.steps ? (src as HTMLCanvasElement).height : this.height;
    const more = this.img !== null || list !== this.steps;
    while (more && list.length <= k && w > 1 && h > 1) {
      w = Math.max(1, Math.round(w / 2));
      h = Math.max(1, Math.round(h / 2));
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const ctx = c.getContext('2d');
      if (!ctx) break;
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'high';
      ctx.drawImage(src, 0, 0, w, h);
      list.push(c);
      src = c;
    }
    return list[Math.min(k, list.length - 1)];
  }
}

const pictures = new TextKeyMap<Picture>();
/** The pictures shown before their bytes were in, and the addresses of those done with. */
const pending = new Set<Picture>();
const released = new Set<string>();

/**
 * Lets go of the pictures the plan just opened does not carry: those of the plans before it would
 * otherwise stay, address text, bytes and decoded image, for as long as the program runs.
 */
function forgetOthers(doc: PlanDocument): void {
  const carried = new TextKeyMap<true>();
  for (const asset of Object.values(doc.assets ?? {})) {
    const href = pictureAddress(asset);
    if (href !== null) carried.set(href, true);
  }
  for (const href of [...pictures.keys()]) {
    if (carried.has(href)) continue;
    const p = pictures.get(href);
    if (p) pending.delete(p);
    pictures.delete(href);
    forgetAddress(href);
  }
}

/**
 * A picture whose bytes arrived as such, with the base64 text of them that the document holds: its
 * address is taken from the bytes, and neither the text nor the bytes are read again.
 */
export function offerPicture(mime: string, data: string, bytes: Uint8Array, reduced?: Reduced | null): void {
  const href = ownImageDataUri(mime, data);
  if (href === null) return;
  offerBytes(href, bytes, mime.trim().toLowerCase());
  if (typeof Image !== 'undefined') pictureOf(href, reduced);
}

/**
 * The picture of a data address the drawing carries; made (and its decoding started) on first use,
 * from a reduction of it when one is given.
 */
export function pictureOf(href: string, reduced?: Reduced | null): Picture {
  let p = pictures.get(href);
  if (!p) {
    const waits = isPendingAddress(href);
    p = new Picture(href, reduced, waits);
    pictures.set(href, p);
    // A drawing still painted from the addresses before its pictures came waits for nothing.
    if (waits && released.has(href)) p.release();
    else if (waits) pending.add(p);
  }
  return p;
}

/**
 * What the canvas shows of a picture whose bytes are still on their way to the plan (`address`
 * from `markPending`): the host's reduction of it, or, where the host has none, its bytes fetched
 * ahead; with neither, it is waited for until its bytes are in.
 */
export function offerPending(
  address: string,
  reduced: Reduced | null,
  own?: { bytes: Uint8Array; mime: string },
): void {
  if (typeof Image === 'undefined') return;
  if (own && !reduced) offerBytes(address, own.bytes, own.mime.trim().toLowerCase());
  const p = pictureOf(address);
  if (reduced) p.takeReduction(reduced);
  else if (own) p.takeBytes();
}

/** The pictures shown before their bytes were in are done with: their bytes came, or will not. */
export function releasePending(): void {
  for (const p of pending) {
    pictures.delete(p.href);
    forgetAddress(p.href);
    released.add(p.href);
    p.release();
  }
  pending.clear();
}

/**
 * Starts decoding the pictures that the first page of a plan shows, before it is painted. Only that
 * page's: the others are decoded when they are first drawn, so a plan of many photographs does not
 * hold all of them decoded at once.
 */
export function preparePictures(doc: PlanDocument): void {
  forgetOthers(doc);
  const assets = doc.assets;
  const page = doc.pages[0];
  if (!assets || !page || typeof Image === 'undefined') return;
  const pending: Entity[][] = page.layers.filter((l) => l.visible).map((l) => l.entities);
  const seen = new Set<string>();
  while (pending.length > 0) {
    for (const e of pending.pop()!) {
      if (e.type === 'group') pending.push(e.children);
      else if (e.type === 'underlay' && !seen.has(e.assetId)) {
        seen.add(e.assetId);
        const asset = Object.hasOwn(assets, e.assetId) ? assets[e.assetId] : undefined;
        // One still on its way is shown from its reduction; see `offerPending`.
        const href = asset && asset.data !== '' ? imageDataUri(asset.mime, asset.data) : null;
        if (href !== null) pictureOf(href);
      }
    }
  }
}
