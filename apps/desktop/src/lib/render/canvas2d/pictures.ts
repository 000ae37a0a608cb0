// The pictures the canvas draws, decoded before they are drawn. An image drawn before it is decoded
// is decoded by the draw itself, on the page's main thread, one photo after the other (tens of
// milliseconds per photo of 12 megapixels); drawn while `decode()` is still at work on it, the
// window's engine draws nothing. `decode()` does that work off the main thread, for all pictures at
// once, and only a decoded picture is drawn. A plan's pictures start as soon as its document arrives
// (`preparePictures`), so by the first painting of the plan they are mostly decoded.

import type { Entity, PlanDocument } from '@/app/types';
import { imageDataUri } from '../safety';
import { forgetAddress, imageAddress } from './imageAddress';

export class Picture {
  readonly img: HTMLImageElement;
  /** Decoded and drawable now. */
  ready = false;
  /** Decoding has ended, with the picture or without it (bytes that are no picture). */
  settled = false;
  private waiters = new Set<() => void>();

  constructor(href: string) {
    const img = new Image();
    this.img = img;
    img.src = imageAddress(href);
    const done = (ok: boolean) => {
      if (this.settled) return;
      this.settled = true;
      this.ready = ok && img.naturalWidth > 0;
      const waiters = [...this.waiters];
      this.waiters.clear();
      for (const w of waiters) w();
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

  /** Calls `fn` once decoding has ended; at once when it has. */
  whenSettled(fn: () => void): void {
    if (this.settled) fn();
    else this.waiters.add(fn);
  }
}

const pictures = new Map<string, Picture>();

/**
 * Lets go of the pictures the plan just opened does not carry: those of the plans before it would
 * otherwise stay, address text, bytes and decoded image, for as long as the program runs.
 */
function forgetOthers(doc: PlanDocument): void {
  const carried = new Set<string>();
  for (const asset of Object.values(doc.assets ?? {})) {
    const href = imageDataUri(asset.mime, asset.data);
    if (href !== null) carried.add(href);
  }
  for (const href of [...pictures.keys()]) {
    if (carried.has(href)) continue;
    pictures.delete(href);
    forgetAddress(href);
  }
}

/** The picture of a data address the drawing carries; made (and its decoding started) on first use. */
export function pictureOf(href: string): Picture {
  let p = pictures.get(href);
  if (!p) {
    p = new Picture(href);
    pictures.set(href, p);
  }
  return p;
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
        const href = asset ? imageDataUri(asset.mime, asset.data) : null;
        if (href !== null) pictureOf(href);
      }
    }
  }
}
