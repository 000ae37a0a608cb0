import { describe, expect, it } from 'vitest';
import type { Entity, Point } from '@/app/types';
import {
  cornerOf,
  cutStations,
  extendAt,
  MSG_NOT_ADJACENT,
  MSG_NOT_CHAINS,
  MSG_PARALLEL,
  MSG_RADIUS_TOO_LARGE,
  project,
  roundCorner,
  roundVertex,
  snapAngle,
  splitAt,
  subChain,
  trimAt,
  type Chain,
  type RoundResult,
} from './modify';
import { idMaker, line, pt, pts, text, wall } from './testing';

const ptsOf = (r: Entity[] | Entity | null) =>
  r === null ? null : (Array.isArray(r) ? r : [r]).map((e) => ({ id: e.id, points: (e as Chain).points }));
const round = (ps: Point[]) =>
  ps.map((p) => pt(Math.round(p.x * 1e6) / 1e6 + 0, Math.round(p.y * 1e6) / 1e6 + 0));
const vertical = (x: number, id: string) => line(pts(x, -50, x, 150), { id });
const square = line(pts(0, 0, 100, 0, 100, 100, 0, 100), { id: 'sq', closed: true });

describe('stations', () => {
  it('project finds the nearest point, its station and its segment', () => {
    expect(project(pts(0, 0, 10, 0, 10, 10), pt(12, 4))).toEqual({
      s: 14,
      point: pt(10, 4),
      distance: 2,
      segment: 1,
    });
  });

  it('subChain takes the inner points strictly between the stations', () => {
    expect(subChain(pts(0, 0, 10, 0, 10, 10), 5, 15)).toEqual(pts(5, 0, 10, 0, 10, 5));
  });
});

describe('splitAt', () => {
  const l = line(pts(0, 0, 100, 0), { id: 'l' });
  it.each([
    [
      'an open line at (40, 5)',
      l,
      pt(40, 5),
      [
        { id: 'l', points: pts(0, 0, 40, 0) },
        { id: 'n1', points: pts(40, 0, 100, 0) },
      ],
    ],
    ['an open line 0.0005 from its start', l, pt(0.0005, 0), null],
    [
      'a closed rectangle on its first side',
      square,
      pt(30, 0),
      [{ id: 'sq', points: pts(30, 0, 100, 0, 100, 100, 0, 100, 0, 0, 30, 0) }],
    ],
    ['a text', text(), pt(0, 0), null],
  ] as [string, Entity, Point, object | null][])('%s', (_name, e, p, want) => {
    const r = splitAt(e, p, idMaker());
    expect(ptsOf(r)).toEqual(want);
    if (r)
      for (const c of r)
        expect((c as Chain).type === 'line' && (c as { closed: boolean }).closed).toBe(false);
  });
});

describe('trimAt', () => {
  const l = line(pts(0, 0, 100, 0), { id: 'l' });
  const cutters = [vertical(30, 'a'), vertical(70, 'b')];
  it.each([
    [
      'between two cuts',
      l,
      pt(50, 0),
      cutters,
      [
        { id: 'l', points: pts(0, 0, 30, 0) },
        { id: 'n1', points: pts(70, 0, 100, 0) },
      ],
    ],
    ['before the first cut', l, pt(10, 0), cutters, [{ id: 'l', points: pts(30, 0, 100, 0) }]],
    ['with no cut', l, pt(10, 0), [], null],
    [
      'an end lying on another line (no cut there)',
      line(pts(30, 0, 100, 0), { id: 'l' }),
      pt(50, 0),
      [vertical(30, 'a')],
      null,
    ],
    [
      'a closed square on a middle piece',
      square,
      pt(75, 0),
      [vertical(50, 'v')],
      [{ id: 'sq', points: pts(50, 100, 0, 100, 0, 0, 50, 0) }],
    ],
    [
      'a closed square on the piece spanning its first point',
      square,
      pt(0, 50),
      [vertical(50, 'v')],
      [{ id: 'sq', points: pts(50, 0, 100, 0, 100, 100, 50, 100) }],
    ],
  ] as [string, Entity, Point, Entity[], object | null][])('%s', (_name, e, p, others, want) => {
    expect(ptsOf(trimAt(e, p, others, idMaker()))).toEqual(want);
  });

  it('never uses the chain itself as a cutting edge', () => {
    expect(trimAt(l, pt(50, 0), [l, { ...l }], idMaker())).toBeNull();
  });

  it('cuts a polyline that crosses itself on both of its passes', () => {
    const z = line(pts(0, 0, 100, 0, 100, 50, 50, 50, 50, -50), { id: 'z' });
    expect(cutStations(z, [])).toEqual([50, 250]);
  });

  it('finds every self-crossing of a long zigzag crossed by its own return stroke', () => {
    const n = 2000;
    const zig = [];
    for (let i = 0; i < n; i++) zig.push(pt(10 * i, 0), pt(10 * i + 5, 10));
    zig.push(pt(10 * n, 5), pt(-5, 5));
    const cuts = cutStations(line(zig, { id: 'z' }), []);
    expect(cuts).toHaveLength(2 * (2 * n - 1));
    const pieceLength = Math.hypot(5, 10) / 2;
    expect(cuts[0]).toBeCloseTo(pieceLength, 9);
  });

  it('finds the crossings of many cutting lines along a long chain', () => {
    const cutters = Array.from({ length: 3000 }, (_, i) => vertical(i + 0.5, `v${i}`));
    const cuts = cutStations(line(pts(0, 0, 3000, 0), { id: 'l' }), cutters);
    expect(cuts).toHaveLength(3000);
    expect(cuts[2999]).toBeCloseTo(2999.5, 9);
  });

  it('a wall cuts other chains along its axis, not its faces', () => {
    expect(cutStations(line(pts(0, 0, 100, 0)), [wall(pts(40, -100, 40, 100), 300)])).toEqual([40]);
  });
});

describe('extendAt', () => {
  const l = line(pts(0, 0, 10, 0), { id: 'l' });
  const cutters = [vertical(30, 'a'), vertical(70, 'b')];
  it.each([
    ['clicked nearer its end point', pt(9, 0), [{ id: 'l', points: pts(0, 0, 30, 0) }]],
    ['clicked nearer its start point', pt(1, 0), null],
    ['clicked halfway: the last point extends', pt(5, 0), [{ id: 'l', points: pts(0, 0, 30, 0) }]],
  ])('%s', (_name, p, want) => {
    expect(ptsOf(extendAt(l, p, cutters))).toEqual(want);
  });

  it('a closed line does not extend', () => {
    expect(extendAt(square, pt(0, 0), cutters)).toBeNull();
  });
});

describe('cornerOf', () => {
  const second = line(pts(60, 10, 60, 80), { id: 'b' });
  it.each([
    ['lengthens a short first line', line(pts(0, 0, 50, 0), { id: 'a' })],
    ['shortens a long first line', line(pts(0, 0, 100, 0), { id: 'a' })],
  ])('%s', (_name, first) => {
    expect(ptsOf(cornerOf(first, pt(10, 0), second, pt(60, 50)))).toEqual([
      { id: 'a', points: pts(0, 0, 60, 0) },
      { id: 'b', points: pts(60, 0, 60, 80) },
    ]);
  });

  it('parallel lines and a chain with itself give null', () => {
    const a = line(pts(0, 0, 50, 0), { id: 'a' });
    expect(cornerOf(a, pt(1, 0), line(pts(0, 5, 50, 5), { id: 'c' }), pt(1, 5))).toBeNull();
    expect(cornerOf(a, pt(1, 0), a, pt(40, 0))).toBeNull();
  });
});

describe('snapAngle', () => {
  it.each([
    [pt(10, 1), 15, pt(10, 0)],
    [pt(0, 0), 15, pt(0, 0)],
    [pt(10, 10), 0, pt(10, 10)],
  ])('snapAngle to %o in %d° steps', (p, step, q) => {
    const r = snapAngle(pt(0, 0), p, step);
    expect(r.x).toBeCloseTo(q.x === 10 && step === 15 ? Math.hypot(10, 1) : q.x, 9);
    expect(r.y).toBeCloseTo(q.y, 9);
  });
});

describe('fillet and chamfer', () => {
  const corner = line(pts(0, 0, 100, 0, 100, 100), { id: 'c' });
  it.each([
    ['fillet 20', 'fillet', 20, { first: pt(80, 0), last: pt(100, 20), n: 10 }],
    ['chamfer 20', 'chamfer', 20, { first: pt(80, 0), last: pt(100, 20), n: 2 }],
    ['fillet 120', 'fillet', 120, MSG_RADIUS_TOO_LARGE],
    ['size 0', 'chamfer', 0, 'Radius bzw. Abstand muss größer als 0 sein.'],
  ] as const)('%s at (100, 0)', (_name, mode, size, want) => {
    const r = roundVertex(pt(0, 0), pt(100, 0), pt(100, 100), mode, size);
    if (typeof want === 'string') expect(r).toBe(want);
    else {
      const ps = r as Point[];
      expect([...round([ps[0], ps[ps.length - 1]]), ps.length]).toEqual([want.first, want.last, want.n]);
    }
  });

  it.each([
    [95, 10],
    [150, 5],
  ])('a corner of %d° gets an arc of %i points', (deg, n) => {
    const r = (deg * Math.PI) / 180;
    const ps = roundVertex(
      pt(100, 0),
      pt(0, 0),
      pt(100 * Math.cos(r), 100 * Math.sin(r)),
      'fillet',
      5,
    ) as Point[];
    expect(ps).toHaveLength(n);
  });

  it('fillets a single chain at its inner corner, keeping id and fields', () => {
    const r = roundCorner(corner, pt(50, 0), corner, pt(100, 50), 'fillet', 20, idMaker()) as RoundResult;
    expect(r.changes).toHaveLength(1);
    const out = r.changes[0].with[0] as Chain;
    expect(out.id).toBe('c');
    expect(round(out.points).slice(0, 2)).toEqual(pts(0, 0, 80, 0));
    expect(round(out.points).slice(-2)).toEqual(pts(100, 20, 100, 100));
  });

  it('rounding a rectangle at its first point puts the arc at the beginning; it stays closed', () => {
    const rect = line(pts(0, 0, 100, 0, 100, 50, 0, 50), { id: 'r', closed: true });
    const r = roundCorner(rect, pt(0, 25), rect, pt(50, 0), 'chamfer', 10, idMaker()) as RoundResult;
    const out = r.changes[0].with[0] as Extract<Entity, { type: 'line' }>;
    expect(out.closed).toBe(true);
    expect(round(out.points)).toEqual(pts(0, 10, 10, 0, 100, 0, 100, 50, 0, 50));
  });

  it('clicks on two sides that do not meet ask for adjacent sides', () => {
    const rect = line(pts(0, 0, 100, 0, 100, 50, 0, 50), { id: 'r', closed: true });
    expect(roundCorner(rect, pt(50, 0), rect, pt(50, 50), 'fillet', 5, idMaker())).toBe(MSG_NOT_ADJACENT);
  });

  it('two lines meeting at 180° are parallel', () => {
    const a = line(pts(0, 0, 50, 0), { id: 'a' });
    const b = line(pts(50, 0, 100, 0), { id: 'b' });
    expect(roundVertex(pt(0, 0), pt(50, 0), pt(100, 0), 'fillet', 5)).toBe(MSG_PARALLEL);
    expect(roundCorner(a, pt(10, 0), b, pt(90, 0), 'fillet', 5, idMaker())).toBe(
      'Keine Ecke möglich (parallel oder geschlossene Form).',
    );
  });

  it('fillets two separate lines with a new connecting chain', () => {
    const a = line(pts(0, 0, 50, 0), { id: 'a', stroke: '#ff0000' });
    const b = line(pts(60, 10, 60, 80), { id: 'b' });
    const r = roundCorner(a, pt(10, 0), b, pt(60, 50), 'chamfer', 10, idMaker()) as RoundResult;
    expect(r.changes.map((c) => [c.id, ptsOf(c.with)])).toEqual([
      [
        'a',
        [
          { id: 'a', points: pts(0, 0, 50, 0) },
          { id: 'n1', points: pts(50, 0, 60, 10) },
        ],
      ],
      ['b', [{ id: 'b', points: pts(60, 10, 60, 80) }]],
    ]);
    expect((r.changes[0].with[1] as Extract<Entity, { type: 'line' }>).stroke).toBe('#ff0000');
  });

  it('anything but chains is refused', () => {
    expect(roundCorner(text(), pt(0, 0), text(), pt(0, 0), 'fillet', 5, idMaker())).toBe(MSG_NOT_CHAINS);
  });
});
