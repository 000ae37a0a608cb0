import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page as Tab } from 'playwright-core';
import type { Entity, Page, PlanDocument } from '../src/app/types';
import { opsToSvg, sheetOps, svgDefs } from '../src/lib/render';
import { planDoc } from '../src/test/fixtures';
import { everyKindPlan } from '../src/test/pixelPlans';
import { samplePage } from '../src/test/samplePage';
import { openApp, type Bridge, useBrowserAndBridge } from './harness';

// The canvas that shows the page at rest is held to the SVG drawing of the same page: a page of every
// entity kind and every catalogue sign is opened in the editor, and the canvas's pixels are compared
// with the browser's own rendering of the page's SVG over the same part of the sheet.

const P = (x: number, y: number) => ({ x, y });

function plan(): PlanDocument {
  return everyKindPlan();
}

/**
 * A layer large enough to be painted in tiles: overlapping squares of two colours, lines across
 * them and texts, led by a long text in the middle whose glyphs are wider than an average letter.
 */
function gridPlan(): PlanDocument {
  const base = samplePage();
  const cells: Entity[] = [
    { type: 'text', id: 'wide', position: P(9000, 11000), text: 'WMWMWMWMWMWMWMWMWM', size: 450 },
  ];
  for (let r = 0; r < 30; r++)
    for (let c = 0; c < 30; c++) {
      const x = 1000 + c * 650;
      const y = 1000 + r * 650;
      const n = r * 30 + c;
      cells.push({
        type: 'area',
        id: `a${n}`,
        points: [P(x, y), P(x + 900, y), P(x + 900, y + 900), P(x, y + 900)],
        fill: n % 2 === 0 ? '#fde68a' : '#93c5fd',
      });
      cells.push({
        type: 'line',
        id: `l${n}`,
        points: [P(x, y), P(x + 900, y + 650)],
        closed: false,
        stroke: n % 3 === 0 ? '#1f2937' : '#b91c1c',
        width: 0.5,
      });
      if (n % 3 === 0)
        cells.push({ type: 'text', id: `t${n}`, position: P(x, y + 500), text: 'WMWM', size: 250 });
    }
  const page: Page = {
    ...base,
    layers: [{ id: 'l-grid', name: 'Raster', visible: true, locked: false, entities: cells }],
  };
  return planDoc('Nachbesserung', [page]);
}

/**
 * One layer large enough for merged lines, whose look depends on the order of its entities:
 * overlapping translucent rooms of one colour drawn with their corners in both orders and of two
 * colours, a white room over a text, a dark room over a sign and a sign over a room, doors after
 * their walls, lines of two pens among them.
 */
function orderPlan(): PlanDocument {
  const base = samplePage();
  const es: Entity[] = [];
  const room = (id: string, x: number, y: number, w: number, h: number, fill: string, back = false) => {
    const pts = [P(x, y), P(x + w, y), P(x + w, y + h), P(x, y + h)];
    es.push({ type: 'area', id, points: back ? pts.reverse() : pts, fill });
  };
  for (let r = 0; r < 12; r++)
    for (let c = 0; c < 14; c++) {
      const n = r * 14 + c;
      const x = 1000 + c * 2600;
      const y = 1000 + r * 1500;
      es.push({ type: 'wall', id: `w${n}`, points: [P(x, y + 1200), P(x + 2400, y + 1200)], thickness: 200 });
      es.push({
        type: 'opening',
        id: `o${n}`,
        kind: 'door',
        position: P(x + 1200, y + 1200),
        width: 800,
        depth: 200,
        rotation: 0,
        flipHinge: n % 2 === 0,
        flipSwing: false,
      });
      if (n % 4 === 0) {
        room(`a${n}`, x, y, 1500, 1000, '#22c55e');
        room(`b${n}`, x + 700, y + 300, 1500, 800, '#22c55e', true);
      } else if (n % 4 === 1) {
        room(`a${n}`, x, y, 1500, 1000, '#3b82f6', true);
        room(`b${n}`, x + 700, y + 300, 1500, 800, '#f97316');
      } else if (n % 4 === 2) {
        es.push({ type: 'text', id: `t${n}`, position: P(x + 200, y + 700), text: 'Lager', size: 450 });
        room(`a${n}`, x, y, 2000, 1000, '#ffffff');
      } else {
        es.push({
          type: 'symbol',
          id: `s${n}`,
          symbolId: 'exit',
          position: P(x + 600, y + 500),
          size: 800,
          rotation: 0,
        });
        room(`a${n}`, x, y, 1400, 1000, '#1e293b');
        es.push({
          type: 'symbol',
          id: `f${n}`,
          symbolId: 'extinguisher',
          position: P(x + 1800, y + 500),
          size: 700,
          rotation: 0,
        });
      }
      es.push({
        type: 'line',
        id: `l${n}`,
        points: [P(x, y), P(x + 2400, y + 1100)],
        closed: false,
        stroke: n % 2 === 0 ? '#111827' : '#dc2626',
        width: 0.35,
      });
    }
  const page: Page = {
    ...base,
    layers: [{ id: 'l-order', name: 'Reihenfolge', visible: true, locked: false, entities: es }],
  };
  return planDoc('Reihenfolge', [page]);
}

interface Difference {
  width: number;
  height: number;
  /** Share of pixels with a visible difference (a channel off by more than 64 of 255). */
  off: number;
  /** Mean absolute difference per channel, 0–255. */
  mean: number;
  /** The largest share of visibly different pixels in one 16 × 16 square: a missing detail shows here. */
  worst: number;
}

/**
 * Paints the page's SVG over the part of the sheet the canvas bitmap covers and compares the two
 * on white. The SVG is the screen's (sheet border and drawing-area frame included).
 */
function compare(tab: Tab, svg: string): Promise<Difference> {
  return tab.evaluate(async (svg) => {
    const canvas = document.querySelector<HTMLCanvasElement>('canvas.ws-canvas-rest')!;
    const live = document.querySelector('svg.ws-canvas-live')!;
    const [vx, vy, vw, vh] = live.getAttribute('viewBox')!.split(' ').map(Number);
    const css = canvas.getBoundingClientRect();
    const over = (css.width / live.getBoundingClientRect().width - 1) / 2;
    const box = `${vx - over * vw} ${vy - over * vh} ${vw * (1 + 2 * over)} ${vh * (1 + 2 * over)}`;
    const { width, height } = canvas;
    const markup = svg
      .replace('VIEWBOX', box)
      .replace('WIDTH', String(width))
      .replace('HEIGHT', String(height));
    const img = new Image();
    img.src = URL.createObjectURL(new Blob([markup], { type: 'image/svg+xml' }));
    await img.decode();
    const onWhite = (source: CanvasImageSource) => {
      const c = document.createElement('canvas');
      c.width = width;
      c.height = height;
      const ctx = c.getContext('2d')!;
      ctx.fillStyle = '#fff';
      ctx.fillRect(0, 0, width, height);
      ctx.drawImage(source, 0, 0, width, height);
      return ctx.getImageData(0, 0, width, height).data;
    };
    const a = onWhite(canvas);
    const b = onWhite(img);
    let off = 0;
    let sum = 0;
    const S = 16;
    const across = Math.ceil(width / S);
    const squares = new Map<number, number>();
    for (let i = 0; i < a.length; i += 4) {
      let most = 0;
      for (let k = 0; k < 3; k++) {
        const d = Math.abs(a[i + k] - b[i + k]);
        sum += d;
        most = Math.max(most, d);
      }
      if (most > 64) {
        off++;
        const px = (i / 4) % width;
        const py = Math.floor(i / 4 / width);
        const key = Math.floor(py / S) * across + Math.floor(px / S);
        squares.set(key, (squares.get(key) ?? 0) + 1);
      }
    }
    const n = a.length / 4;
    const worst = Math.max(0, ...squares.values()) / (S * S);
    return { width, height, off: off / n, mean: sum / (3 * n), worst };
  }, svg);
}

describe('the canvas of the page at rest', () => {
  let browser: Browser;
  let bridge: Bridge;
  let plans: string;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  beforeAll(async () => {
    plans = mkdtempSync(join(tmpdir(), 'skarvell-e2e-canvas-'));
  });
  afterAll(async () => {
    if (plans) rmSync(plans, { recursive: true, force: true });
  });

  /** Saves the plan and opens it in the editor of the tab, up to its title. */
  async function openIn(tab: Tab, doc: PlanDocument) {
    const path = join(plans, `${doc.meta.title}.skplan`);
    expect((await bridge.call('save_plan', { path, document: doc })).err).toBeUndefined();
    await bridge.call('unlock_plan', {});
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await tab.getByRole('button', { name: /^Öffnen…/ }).click();
    await tab.getByTestId('plan-title').filter({ hasText: doc.meta.title }).waitFor();
  }

  /** Opens the plan in the editor of a new tab of 1800 × 1200. */
  async function opened(doc: PlanDocument) {
    const { page: tab, problems } = await openApp(browser, bridge);
    await tab.setViewportSize({ width: 1800, height: 1200 });
    await tab.getByRole('heading', { name: 'Skarvell', exact: true }).waitFor();
    await openIn(tab, doc);
    return { tab, problems };
  }

  it('paints what the SVG of the same page shows: every entity kind and all signs', async () => {
    const doc = plan();
    const { tab, problems } = await opened(doc);
    // Painted, the picture decoded and painted again.
    await tab.waitForFunction(() => {
      const c = document.querySelector<HTMLCanvasElement>('canvas.ws-canvas-rest');
      return c !== null && c.width > 100;
    });
    await tab.waitForTimeout(800);

    const page = doc.pages[0];
    const svg =
      '<svg xmlns="http://www.w3.org/2000/svg" width="WIDTH" height="HEIGHT" viewBox="VIEWBOX">' +
      svgDefs() +
      opsToSvg(sheetOps(page, { assets: doc.assets })) +
      '</svg>';
    // The whole sheet, then enlarged (2.25×) around its middle, where details are large enough to
    // tell: the arrowheads, dashes, the texts of the signs.
    for (const zoom of [0, 2]) {
      for (let i = 0; i < zoom; i++) await tab.getByRole('button', { name: 'Darstellung größer' }).click();
      // Painted anew once the view rests.
      await tab.waitForTimeout(zoom > 0 ? 600 : 0);
      const d = await compare(tab, svg);
      expect(d.width).toBeGreaterThan(1000);
      console.log(
        `canvas vs SVG, ${zoom} zoom steps: ${(100 * d.off).toFixed(3)} % of pixels differ visibly, ` +
          `at most ${(100 * d.worst).toFixed(1)} % in a square, mean ${d.mean.toFixed(3)}`,
      );
      expect(d.off).toBeLessThan(0.003);
      expect(d.worst).toBeLessThan(0.35);
      expect(d.mean).toBeLessThan(1.5);
    }
    expect(problems).toEqual([]);
    await tab.close();
  });

  it('paints a large layer in the order of its entities, as the SVG of the page does', async () => {
    const doc = orderPlan();
    expect(doc.pages[0].layers[0].entities.length).toBeGreaterThan(600);
    const { tab, problems } = await opened(doc);
    await tab.waitForFunction(() => {
      const c = document.querySelector<HTMLCanvasElement>('canvas.ws-canvas-rest');
      return c !== null && c.width > 100 && !c.hasAttribute('aria-busy');
    });
    await tab.waitForTimeout(500);
    const svg =
      '<svg xmlns="http://www.w3.org/2000/svg" width="WIDTH" height="HEIGHT" viewBox="VIEWBOX">' +
      svgDefs() +
      opsToSvg(sheetOps(doc.pages[0], {})) +
      '</svg>';
    for (const zoom of [0, 3]) {
      for (let i = 0; i < zoom; i++) await tab.getByRole('button', { name: 'Darstellung größer' }).click();
      await tab.waitForTimeout(zoom > 0 ? 800 : 0);
      const d = await compare(tab, svg);
      console.log(
        `large layer, canvas vs SVG, ${zoom} zoom steps: ${(100 * d.off).toFixed(3)} % of pixels differ ` +
          `visibly, at most ${(100 * d.worst).toFixed(1)} % in a square, mean ${d.mean.toFixed(3)}`,
      );
      expect(d.off).toBeLessThan(0.003);
      expect(d.worst).toBeLessThan(0.35);
    }
    // Dragged with the middle button, then again: the bitmap moved and the strips it uncovered
    // painted show what the SVG shows there.
    const area = (await tab.locator('canvas.ws-canvas-rest').boundingBox())!;
    const [cx, cy] = [area.x + area.width / 2, area.y + area.height / 2];
    for (const [dx, dy] of [
      [-137, -61],
      [90, 200],
    ]) {
      await tab.mouse.move(cx, cy);
      await tab.mouse.down({ button: 'middle' });
      await tab.mouse.move(cx + dx / 2, cy + dy / 2);
      await tab.mouse.move(cx + dx, cy + dy);
      await tab.mouse.up({ button: 'middle' });
      await tab.waitForTimeout(800);
      const d = await compare(tab, svg);
      console.log(`large layer, canvas vs SVG after a drag: ${(100 * d.off).toFixed(3)} % differ visibly`);
      expect(d.off).toBeLessThan(0.003);
      expect(d.worst).toBeLessThan(0.35);
    }
    expect(problems).toEqual([]);
    await tab.close();
  });

  it('after entities are moved, paints again where they were and are what a whole painting shows', async () => {
    const { tab, problems } = await opened(gridPlan());
    await tab.waitForTimeout(600);
    // The canvas's pixels are kept in the page under a name, and compared there.
    const pixels = (name: string) =>
      tab.evaluate((name) => {
        const c = document.querySelector<HTMLCanvasElement>('canvas.ws-canvas-rest')!;
        const w = window as unknown as Record<string, Uint8ClampedArray>;
        w[name] = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
      }, name);
    await pixels('before');

    // The long text first in drawing order is moved across its neighbours and back part of the way:
    // each step paints again only where it was and where it is.
    await tab.getByRole('application', { name: 'Zeichenfläche' }).focus();
    await tab.keyboard.press('Tab');
    await tab.getByText('1 ausgewählt').waitFor();
    for (const key of ['Shift+ArrowLeft', 'Shift+ArrowLeft', 'Shift+ArrowUp', 'Shift+ArrowRight'])
      await tab.keyboard.press(key);
    await tab.waitForTimeout(300);
    await pixels('repaired');

    // The whole layer painted anew: hidden and shown again.
    const shown = tab.getByRole('button', { name: 'Raster sichtbar' });
    await shown.click();
    await tab.waitForTimeout(300);
    await shown.click();
    await tab.waitForTimeout(300);
    await pixels('whole');
    const { moved, off, same } = await tab.evaluate(() => {
      const w = window as unknown as Record<string, Uint8ClampedArray>;
      const [before, repaired, whole] = [w.before, w.repaired, w.whole];
      let moved = 0;
      let off = 0;
      for (let i = 0; i < whole.length; i++) {
        if (Math.abs(before[i] - whole[i]) > 64) moved++;
        if (Math.abs(repaired[i] - whole[i]) > 40) off++;
      }
      return { moved, off, same: repaired.length === whole.length };
    });
    expect(same).toBe(true);
    // The text did move, and what was painted again is what the whole painting shows (antialiasing
    // along a path may differ by a few levels where fewer shapes share it).
    expect(moved).toBeGreaterThan(500);
    expect(off).toBe(0);
    expect(problems).toEqual([]);
    await tab.close();
  });

  it("shows a plan's pictures as soon as it counts as drawn, and bytes that are no picture or a missing picture as before", async () => {
    const { page: tab, problems } = await openApp(browser, bridge);
    await tab.setViewportSize({ width: 1600, height: 1000 });
    await tab.getByRole('heading', { name: 'Skarvell', exact: true }).waitFor();
    // A photograph of some megapixels (decoding it takes a while) and a small drawing, made here.
    const [photo, drawing] = await tab.evaluate(() => {
      const make = (w: number, h: number, type: string) => {
        const c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        const ctx = c.getContext('2d')!;
        const g = ctx.createLinearGradient(0, 0, w, h);
        g.addColorStop(0, '#1d4ed8');
        g.addColorStop(1, '#f97316');
        ctx.fillStyle = g;
        ctx.fillRect(0, 0, w, h);
        ctx.fillStyle = '#16a34a';
        ctx.fillRect(w / 4, h / 4, w / 2, h / 2);
        return c.toDataURL(type, 0.9).replace(/^data:[^,]*,/, '');
      };
      return [make(2400, 1800, 'image/jpeg'), make(64, 48, 'image/png')];
    });
    const under = (id: string, assetId: string, x: number, y: number): Entity => ({
      type: 'underlay',
      id,
      assetId,
      rect: { x, y, w: 9000, h: 6750 },
      opacity: 1,
    });
    const base = samplePage();
    const page: Page = {
      ...base,
      layers: [
        ...base.layers,
        {
          id: 'l-pictures',
          name: 'Bilder',
          visible: true,
          locked: false,
          entities: [
            under('photo', 'photo', 1000, 1000),
            under('drawing', 'drawing', 11000, 1000),
            under('broken', 'broken', 21000, 1000),
            under('absent', 'absent', 1000, 9000),
          ],
        },
      ],
    };
    const doc: PlanDocument = {
      ...planDoc('Bildervergleich', [page]),
      assets: {
        photo: { mime: 'image/jpeg', data: photo },
        drawing: { mime: 'image/png', data: drawing },
        // Proper base64 of bytes that are no picture.
        broken: {
          mime: 'image/png',
          data: Buffer.from('<svg onload="alert(1)"/>'.repeat(4000)).toString('base64'),
        },
      },
    };
    // Loading and decoding a photograph can take longer than the first painting of the plan: here
    // they do, the pictures count as not loaded until they are decoded, by an image element or by
    // a worker (whose answers come late).
    await tab.evaluate(() => {
      const onmessage = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage')!;
      Object.defineProperty(Worker.prototype, 'onmessage', {
        get(this: Worker) {
          return onmessage.get!.call(this);
        },
        set(this: Worker, fn: ((e: MessageEvent) => void) | null) {
          onmessage.set!.call(this, fn && ((e: MessageEvent) => setTimeout(() => fn.call(this, e), 700)));
        },
      });
      const proto = HTMLImageElement.prototype;
      const decode = proto.decode;
      const complete = Object.getOwnPropertyDescriptor(proto, 'complete')!.get!;
      const late = new WeakSet<HTMLImageElement>();
      Object.defineProperty(proto, 'complete', {
        get(this: HTMLImageElement) {
          return !late.has(this) && complete.call(this);
        },
      });
      proto.decode = function (this: HTMLImageElement) {
        late.add(this);
        const after = () =>
          new Promise<void>((resolve) =>
            setTimeout(() => {
              late.delete(this);
              resolve();
            }, 700),
          );
        return decode.call(this).then(after, (e: unknown) => after().then(() => Promise.reject(e)));
      };
    });
    await openIn(tab, doc);
    // Drawn as the window's probe counts it: a frame after the canvas's painting, which no longer
    // says it waits for a picture. No time is given beyond that.
    const waited = await tab.evaluate(async () => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const canvas = () => document.querySelector<HTMLCanvasElement>('canvas.ws-canvas-rest');
      const t0 = performance.now();
      while (!canvas()) await frame();
      let busy = 0;
      for (;;) {
        await frame();
        if (canvas()!.getAttribute('aria-busy') !== 'true') break;
        busy++;
        if (performance.now() - t0 > 20000) return -1;
      }
      return busy;
    });
    // It waited for the pictures, and not for ever for the one that is none.
    expect(waited).toBeGreaterThan(0);

    const svg =
      '<svg xmlns="http://www.w3.org/2000/svg" width="WIDTH" height="HEIGHT" viewBox="VIEWBOX">' +
      svgDefs() +
      opsToSvg(sheetOps(page, { assets: doc.assets })) +
      '</svg>';
    const d = await compare(tab, svg);
    console.log(
      `pictures, canvas vs SVG: ${(100 * d.off).toFixed(3)} % of pixels differ visibly, ` +
        `at most ${(100 * d.worst).toFixed(1)} % in a square, mean ${d.mean.toFixed(3)}`,
    );
    expect(d.off).toBeLessThan(0.003);
    expect(d.worst).toBeLessThan(0.35);
    expect(d.mean).toBeLessThan(1.5);
    expect(problems).toEqual([]);
    await tab.close();
  });
});
