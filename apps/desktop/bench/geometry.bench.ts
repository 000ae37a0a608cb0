// Per-pointer-move costs of the geometry kernel on synthetic plans of 2,000 and 20,000 lines. The
// small plan is the peer of the large one: what matters is how the time per call grows with the plan.
// Lines have the same density on both plans (a larger plan covers a larger area), as real plans do.

import type { Entity, Point } from '@/app/types';
import { findDuplicateLines, findSnap, hitsEntity } from '@/lib/geometry';

function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

/** Wall-like axis-parallel lines of 0.5 to 3 m, about 2,000 per 100 m × 100 m, some traced twice. */
function plan(count: number): Entity[] {
  const rnd = random(count);
  const side = 100_000 * Math.sqrt(count / 2000);
  const out: Entity[] = [];
  for (let i = 0; i < count; i++) {
    const x = Math.round(rnd() * side);
    const y = Math.round(rnd() * side);
    const l = 500 + Math.round(rnd() * 2500);
    const end = rnd() < 0.5 ? { x: x + l, y } : { x, y: y + l };
    const copy = i > 0 && rnd() < 0.05 ? (out[i - 1] as Extract<Entity, { type: 'line' }>) : null;
    out.push({
      type: 'line',
      id: `l${i}`,
      points: copy ? copy.points : [{ x, y }, end],
      closed: false,
      stroke: '#000000',
      width: 0.35,
    });
  }
  return out;
}

function probes(entities: Entity[], n: number, seed: number): Point[] {
  const rnd = random(seed);
  return Array.from({ length: n }, () => {
    const e = entities[Math.floor(rnd() * entities.length)] as Extract<Entity, { type: 'line' }>;
    const [a, b] = e.points;
    const t = rnd();
    return { x: a.x + t * (b.x - a.x) + (rnd() - 0.5) * 400, y: a.y + t * (b.y - a.y) + (rnd() - 0.5) * 400 };
  });
}

/** Microseconds per call, the best of five rounds. */
function time(rounds: number, body: (i: number) => void): number {
  let best = Infinity;
  for (let r = 0; r < 5; r++) {
    const t0 = performance.now();
    for (let i = 0; i < rounds; i++) body(i);
    best = Math.min(best, (performance.now() - t0) / rounds);
  }
  return best * 1000;
}

const TOL_SNAP = 2.5 * 100;
const TOL_HIT = 1.5 * 100;
const SINK: unknown[] = [];

function measure(count: number) {
  const entities = plan(count);
  const ps = probes(entities, 2000, 7);
  findSnap(entities, ps[0], TOL_SNAP);
  findSnap(entities, ps[1], TOL_SNAP);
  const snap = time(ps.length, (i) =>
    SINK.push(findSnap(entities, ps[i], TOL_SNAP, ps[(i + 1) % ps.length])),
  );
  const targets = ps.map((_, i) => entities[(i * 7919) % entities.length]);
  const hit = time(ps.length, (i) => SINK.push(hitsEntity(targets[i], ps[i], TOL_HIT)));
  const sweep = time(50, (i) => SINK.push(entities.findLast((e) => hitsEntity(e, ps[i], TOL_HIT))));
  const dup = time(3, () => SINK.push(findDuplicateLines(entities)));
  // The peer of the duplicate search: one plain pass that every such search needs, sorting the lines by
  // length. Its ratio shows how much of the growth the machine's caches alone bring.
  const lengthOf = (e: Entity) => {
    const [a, b] = (e as Extract<Entity, { type: 'line' }>).points;
    return Math.hypot(b.x - a.x, b.y - a.y);
  };
  const peer = time(3, () => SINK.push([...entities].sort((a, b) => lengthOf(b) - lengthOf(a))));
  return { snap, hit, sweep, dup, peer };
}

export function run(): void {
  // One discarded round first, so that neither size is timed while the engine still compiles the code.
  measure(2000);
  const small = measure(2000);
  const large = measure(20000);
  const row = (name: string, a: number, b: number, goal: string) =>
    console.log(
      `${name.padEnd(34)} ${a.toFixed(2).padStart(10)} µs  ${b.toFixed(2).padStart(10)} µs  ${(b / a).toFixed(2).padStart(6)}×  ${goal}`,
    );
  console.log(
    `${'per call'.padEnd(34)} ${'2,000 lines'.padStart(13)}  ${'20,000 lines'.padStart(13)}  ratio`,
  );
  row('findSnap (pointer move)', small.snap, large.snap, 'goal ≤ 2×');
  row('hitsEntity (one entity)', small.hit, large.hit, 'goal ≤ 2×');
  row('hitsEntity over the whole plan', small.sweep, large.sweep, '(linear, for reference)');
  row('findDuplicateLines', small.dup, large.dup, 'goal ≤ 12×');
  row('peer: sort the lines by length', small.peer, large.peer, '(n log n, for reference)');
  if (SINK.length === 0) console.log('');
}
