import { describe, expect, it } from 'vitest';
import type { Entity, Point } from '@/app/types';
import { findDuplicateLines, isDuplicateOf, type DuplicateResult } from './duplicates';
import { line, pts, text } from './testing';

const l = (id: string, ...xy: number[]) => line(pts(...xy), { id });
const rect = (id: string, ...xy: number[]) => line(pts(...xy), { id, closed: true });

/**
 * A line (0, 0)–(400, 0) over 80 pieces in mixed order with gaps of 0.9, or 1.1 after piece `short`.
 * Each piece has a tail upwards, so it is longer than the line and stays.
 */
const comb = (short = -1) => [
  ...Array.from({ length: 80 }, (_, j) => {
    const i = (j * 17) % 80;
    const end = i * 5 + (i === short ? 3.9 : 4.1);
    return l(`p${i}`, i * 5, 0, end, 0, end, 500);
  }),
  l('x', 0, 0, 400, 0),
];

describe('findDuplicateLines', () => {
  it.each([
    ['two equal lines', [l('a', 0, 0, 10, 0), l('b', 0, 0, 10, 0)], ['b'], 1],
    ['a reversed copy', [l('a', 0, 0, 10, 0), l('b', 10, 0, 0, 0)], ['b'], 1],
    ['a line 0.8 mm beside a longer one', [l('a', 0, 0, 100, 0), l('b', 10, 0.8, 90, 0.8)], ['b'], 0],
    ['a line 1.2 mm beside a longer one', [l('a', 0, 0, 100, 0), l('b', 10, 1.2, 90, 1.2)], [], 0],
    ['a copy shifted 0.4 mm along', [l('a', 0, 0, 10, 0), l('b', 0.4, 0, 10.4, 0)], ['b'], 1],
    [
      'a line below two polylines with a gap of 0.9',
      [l('p', 0, 0, 49.5, 0, 49.5, 60), l('q', 50.4, 0, 100, 0, 100, 60), l('x', 0, 0, 100, 0)],
      ['x'],
      0,
    ],
    [
      'a line below two polylines with a gap of 1.1',
      [l('p', 0, 0, 49.5, 0, 49.5, 60), l('q', 50.6, 0, 100, 0, 100, 60), l('x', 0, 0, 100, 0)],
      [],
      0,
    ],
    [
      'a closed rectangle drawn twice from another corner',
      [rect('a', 0, 0, 10, 0, 10, 5, 0, 5), rect('b', 10, 0, 10, 5, 0, 5, 0, 0)],
      ['b'],
      0,
    ],
    [
      'a closed line with a fill on another',
      [rect('a', 0, 0, 10, 0, 10, 5, 0, 5), { ...rect('b', 0, 0, 10, 0, 10, 5, 0, 5), fill: '#ff0000' }],
      [],
      0,
    ],
    [
      'a copy whose first side has length 0',
      [l('k', 0.3, 0, 0, 0, 10, 0), l('d', 0, 0, 0, 0, 10, 0)],
      ['d'],
      1,
    ],
    [
      'a covered line equal to none',
      [l('a', 0, 0, 10, 0), l('b', 2, 0, 8, 0), l('c', 2.2, 0, 8.2, 0)],
      ['b', 'c'],
      0,
    ],
    ['a line over 80 pieces with gaps of 0.9', comb(), ['x'], 0],
    ['a line over 80 pieces with one gap of 1.1', comb(23), [], 0],
    [
      'a line too long to measure covering another',
      [l('a', -1e308, 0, 1e308, 0), l('b', 0, 0, 10, 0)],
      ['b'],
      0,
    ],
    [
      'lines so far out that cell numbers lose their units',
      [
        l('a', 2 ** 75, 0, 2 ** 75 + 2 ** 30, 0),
        l('b', 2 ** 75 + 2 ** 27, 0, 2 ** 75 + 2 ** 27 + 2 ** 25, 0),
      ],
      ['b'],
      0,
    ],
    ['an empty list', [], [], 0],
    ['a list without lines', [text()], [], 0],
    ['a line whose points are all equal', [l('a', 5, 5, 5, 5), l('b', 5, 5, 5, 5)], [], 0],
    [
      'the shorter of two is reported, whatever their order',
      [l('s', 2, 0, 8, 0), l('long', 0, 0, 10, 0)],
      ['s'],
      0,
    ],
  ] as [string, Entity[], string[], number][])('%s', (_name, entities, ids, identical) => {
    expect(findDuplicateLines(entities)).toEqual({ ids, identical });
  });

  it('finds a line whose box meets too many cells when shorter stored lines cover it', () => {
    // Each covering polyline is longer in total (its tail) than the diagonal, so it is tested and stored first.
    const step = 100_000;
    const cover = Array.from({ length: 20 }, (_, i) =>
      l(
        `p${i}`,
        i * step,
        i * step,
        (i + 1) * step,
        (i + 1) * step,
        (i + 1) * step,
        (i + 1) * step + 3_000_000,
      ),
    );
    const diagonal = l('long', 0, 0, 20 * step, 20 * step);
    expect(findDuplicateLines([diagonal, ...cover])).toEqual({ ids: ['long'], identical: 0 });
  });

  it('lines inside groups are neither tested nor cover', () => {
    const g: Entity = { type: 'group', id: 'g', children: [l('a', 0, 0, 10, 0)] };
    expect(findDuplicateLines([g, l('b', 0, 0, 10, 0)]).ids).toEqual([]);
  });
});

type Line = Extract<Entity, { type: 'line' }>;
type Segment = [Point, Point];

function segmentsOf(l: Line): Segment[] {
  const p = l.points;
  const all: Segment[] = p.slice(1).map((b, i) => [p[i], b]);
  if (l.closed && p.length > 2) all.push([p[p.length - 1], p[0]]);
  return all.filter(([a, b]) => a.x !== b.x || a.y !== b.y);
}

/** The search written as plainly as possible: each line against every segment of the lines kept so far. */
function plainSearch(entities: readonly Entity[], tol: number): DuplicateResult {
  const key = (l: Line) => {
    const k = l.points.map((p) => `${Math.round(p.x / tol)},${Math.round(p.y / tol)}`);
    const fwd = k.join(';');
    const rev = [...k].reverse().join(';');
    return (l.closed ? 'c|' : 'o|') + (rev < fwd ? rev : fwd);
  };
  const tested = entities
    .filter((e): e is Line => e.type === 'line' && e.points.length >= 2 && !(e.closed && !!e.fill))
    .map((l) => {
      const segments = segmentsOf(l);
      return {
        l,
        segments,
        length: segments.reduce((sum, [a, b]) => sum + Math.hypot(b.x - a.x, b.y - a.y), 0),
      };
    })
    .sort((a, b) => b.length - a.length);
  const kept: { segments: Segment[]; key: string }[] = [];
  const result: DuplicateResult = { ids: [], identical: 0 };
  for (const { l, segments } of tested) {
    const cover = kept.flatMap((k) => k.segments);
    if (segments.length > 0 && segments.every((s) => plainCover(s, cover, tol))) {
      result.ids.push(l.id);
      if (kept.some((k) => k.key === key(l))) result.identical++;
    } else {
      kept.push({ segments, key: key(l) });
    }
  }
  return result;
}

function plainCover([a, b]: Segment, cover: Segment[], tol: number): boolean {
  const L = Math.hypot(b.x - a.x, b.y - a.y);
  if (L === 0) return true;
  const ux = (b.x - a.x) / L;
  const uy = (b.y - a.y) / L;
  const off = (p: Point) => Math.abs(-(p.x - a.x) * uy + (p.y - a.y) * ux);
  const station = (p: Point) => (p.x - a.x) * ux + (p.y - a.y) * uy;
  const intervals = cover
    .filter(([p, q]) => off(p) <= tol && off(q) <= tol)
    .map(([p, q]) => [Math.min(station(p), station(q)), Math.max(station(p), station(q))])
    .sort((i, j) => i[0] - j[0]);
  if (intervals.length === 0) return false;
  let reach = 0;
  for (const [lo, hi] of intervals) {
    if (lo > reach + tol) return false;
    reach = Math.max(reach, hi);
    if (reach >= L - tol) return true;
  }
  return reach >= L - tol;
}

function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

interface PlanKind {
  /** How many lines at most. */
  lines: number;
  /** Side of the square the lines start in. */
  area: number;
  /** Coordinates are multiples of this (0: any). */
  step: number;
  /** Share of lines derived from an earlier one: copies, reversed copies, shifted or partial copies. */
  derived: number;
  /** Share of lines moved far away, so the cells cover a wide, sparse span. */
  far: number;
  /** Diagonals so long that their boxes meet too many cells, each with short pieces lying on it. */
  diagonals: number;
}

/** A small random plan of walls, polylines and outlines, many of them lying on others. */
function randomPlan(kind: PlanKind, seed: number): Entity[] {
  const rnd = random(seed);
  const snap = (v: number) => (kind.step ? Math.round(v / kind.step) * kind.step : v);
  const out: Line[] = [];
  const add = (points: Point[]) => {
    const closed = rnd() < 0.15;
    out.push(
      line(points, { id: `l${out.length}`, closed, ...(closed && rnd() < 0.3 ? { fill: '#ff0000' } : {}) }),
    );
  };
  /** A piece of a→b from station s0 to s1 (fractions), shifted across and along by up to `shift`. */
  const piece = (a: Point, b: Point, s0: number, s1: number, shift: number): Point[] => {
    const dx = (rnd() - 0.5) * 2 * shift;
    const dy = (rnd() - 0.5) * 2 * shift;
    return [
      { x: snap(a.x + s0 * (b.x - a.x) + dx), y: snap(a.y + s0 * (b.y - a.y) + dy) },
      { x: snap(a.x + s1 * (b.x - a.x) + dx), y: snap(a.y + s1 * (b.y - a.y) + dy) },
    ];
  };
  for (let i = 0; i < kind.diagonals; i++) {
    const a = { x: snap(rnd() * kind.area), y: snap(rnd() * kind.area) };
    const d = kind.area * (60 + rnd() * 40);
    const b = { x: snap(a.x + d), y: snap(a.y + (rnd() < 0.5 ? d : -d)) };
    add([a, b]);
    for (let j = 0; j < 4; j++) {
      const s0 = rnd();
      add(piece(a, b, s0, Math.min(1, s0 + rnd() * 0.005), 0.6));
    }
  }
  const count = out.length + 5 + Math.floor(rnd() * (kind.lines - 5));
  while (out.length < count) {
    const from = out.length > 0 ? out[Math.floor(rnd() * out.length)] : null;
    const r = rnd();
    let points: Point[];
    if (from && r < kind.derived * 0.3) {
      points = from.points.map((p) => ({ ...p }));
    } else if (from && r < kind.derived * 0.5) {
      points = [...from.points].reverse();
    } else if (from && r < kind.derived) {
      const k = Math.floor(rnd() * (from.points.length - 1));
      const s0 = rnd() < 0.3 ? 0 : rnd();
      points = piece(from.points[k], from.points[k + 1], s0, rnd() < 0.3 ? 1 : s0 + rnd() * (1 - s0), 1.5);
    } else {
      let x = snap(rnd() * kind.area);
      let y = snap(rnd() * kind.area);
      points = [{ x, y }];
      for (let j = 1 + Math.floor(rnd() * 3); j > 0; j--) {
        const len = (rnd() * kind.area) / 3;
        const dir = Math.floor(rnd() * 4);
        if (dir !== 1) x = snap(x + (dir === 2 ? -len : len));
        if (dir !== 0) y = snap(y + (dir === 3 ? len / 3 : len));
        points.push({ x, y });
      }
    }
    if (rnd() < kind.far) points = points.map((p) => ({ x: p.x + 1e7, y: p.y - 3e6 }));
    add(points);
  }
  return out;
}

describe('findDuplicateLines against a plain search over all kept lines', () => {
  it.each([
    [
      'walls on a millimetre grid',
      { lines: 60, area: 2000, step: 1, derived: 0.5, far: 0, diagonals: 0 },
      150,
    ],
    ['walls at any coordinates', { lines: 60, area: 2000, step: 0, derived: 0.5, far: 0, diagonals: 0 }, 150],
    [
      'a tight sketch on a tenth-millimetre grid',
      { lines: 60, area: 60, step: 0.1, derived: 0.6, far: 0, diagonals: 0 },
      150,
    ],
    [
      'a plan with parts far apart',
      { lines: 60, area: 3000, step: 0.5, derived: 0.5, far: 0.1, diagonals: 0 },
      150,
    ],
    [
      'a plan with very long diagonals',
      { lines: 300, area: 500, step: 1, derived: 0.4, far: 0, diagonals: 1 },
      30,
    ],
  ] as [string, PlanKind, number][])('%s', (_name, kind, plans) => {
    let found = 0;
    let identical = 0;
    for (let seed = 1; seed <= plans; seed++) {
      const entities = randomPlan(kind, seed);
      const tol = [1, 0.5, 2.5][seed % 3];
      const expected = plainSearch(entities, tol);
      expect(findDuplicateLines(entities, tol), `seed ${seed}`).toEqual(expected);
      found += expected.ids.length;
      identical += expected.identical;
      // A new line is checked against all lines, filled ones included.
      const last = entities[entities.length - 1] as Line;
      const own = segmentsOf(last);
      const cover = (entities.slice(0, -1) as Line[]).flatMap(segmentsOf);
      expect(isDuplicateOf(last, entities.slice(0, -1), tol), `seed ${seed}`).toBe(
        own.length > 0 && own.every((s) => plainCover(s, cover, tol)),
      );
    }
    // The plans are not trivial: they hold covered lines of both kinds.
    expect(found).toBeGreaterThan(plans);
    expect(identical).toBeGreaterThan(plans / 5);
  });
});

describe('isDuplicateOf', () => {
  it.each([
    [
      'covered by a filled closed line',
      l('n', 0, 0, 10, 0),
      [{ ...rect('a', 0, 0, 10, 0, 10, 5), fill: '#f00' }],
      true,
    ],
    ['only by itself', l('n', 0, 0, 10, 0), [l('n', 0, 0, 10, 0)], false],
    ['partly covered', l('n', 0, 0, 10, 0), [l('a', 0, 0, 5, 0)], false],
    ['not a line', text(), [l('a', 0, 0, 10, 0)], false],
    ['without segments', l('n', 3, 3, 3, 3), [l('a', 0, 0, 10, 0)], false],
  ] as [string, Entity, Entity[], boolean][])('%s', (_name, e, existing, dup) => {
    expect(isDuplicateOf(e, existing)).toBe(dup);
  });
});
