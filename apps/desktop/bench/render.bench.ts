// Export drawing of a page with 20,000 imported lines. Peers measured in the same run: the same
// lines spread over layers below the merge threshold (each line its own element), and the plain
// JSON text of the page, which every save sends anyway.

import type { Entity, Page } from '@/app/types';
import { MERGE_THRESHOLD, pageToSvg } from '@/lib/render';
import { samplePage } from '@/test/samplePage';

function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function lines(count: number): Entity[] {
  const rnd = random(count);
  const pens = ['#000000', '#1f2937', '#dc2626'];
  return Array.from({ length: count }, (_, i) => {
    const x = Math.round(rnd() * 40_000);
    const y = Math.round(rnd() * 27_000);
    const l = 500 + Math.round(rnd() * 2500);
    return {
      type: 'line',
      id: `l${i}`,
      points: [{ x, y }, rnd() < 0.5 ? { x: x + l, y } : { x, y: y + l }],
      closed: false,
      stroke: pens[i % 3],
      width: 0.18,
    };
  });
}

function pageWith(layers: Entity[][]): Page {
  const p = samplePage();
  return {
    ...p,
    layers: layers.map((entities, i) => ({
      id: `L${i}`,
      name: `DWG ${i}`,
      visible: true,
      locked: false,
      entities,
    })),
  };
}

/** Milliseconds per call, the best of five rounds. */
function time(rounds: number, body: () => void): number {
  let best = Infinity;
  for (let r = 0; r < 5; r++) {
    const t0 = performance.now();
    for (let i = 0; i < rounds; i++) body();
    best = Math.min(best, (performance.now() - t0) / rounds);
  }
  return best;
}

export function run(): void {
  const all = lines(20_000);
  const merged = pageWith([all]);
  const chunks: Entity[][] = [];
  for (let i = 0; i < all.length; i += MERGE_THRESHOLD - 1)
    chunks.push(all.slice(i, i + MERGE_THRESHOLD - 1));
  const separate = pageWith(chunks);
  let size = 0;
  const a = time(3, () => (size = pageToSvg(merged).svg.length));
  const b = time(3, () => pageToSvg(separate));
  const c = time(3, () => JSON.stringify(merged));
  const row = (name: string, ms: number) =>
    console.log(`${name.padEnd(46)} ${ms.toFixed(1).padStart(8)} ms  ${(ms / a).toFixed(2).padStart(6)}×`);
  console.log(`pageToSvg, 20,000 lines (${(size / 1e6).toFixed(1)} MB of SVG)`);
  row('one layer, merged into one path per pen', a);
  row('peer: 41 layers below the merge threshold', b);
  row('peer: JSON.stringify of the same page', c);
}
