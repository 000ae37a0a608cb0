import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Point } from '@/app/types';
import type { Op, Style } from '../ops';
import { compile, Painter, type Batch, type OpBox } from './paint';

// Paths are kept as the shapes traced into them, so a batch tells which operations it holds.
class TracedPath {
  starts: number[] = [];
  moveTo(x: number) {
    this.starts.push(x);
  }
  lineTo() {}
  closePath() {}
  rect(x: number) {
    this.starts.push(x);
  }
  ellipse() {}
}

const STROKE: Style = { fill: 'none', stroke: '#1e293b', strokeWidth: 1 };
const OTHER: Style = { fill: 'none', stroke: '#b91c1c', strokeWidth: 1 };
/** The same colour as STROKE, thicker. */
const THICK: Style = { fill: 'none', stroke: '#1e293b', strokeWidth: 3 };
const SEEN_THROUGH: Style = { fill: '#94a3b8', fillOpacity: 0.35, stroke: '#94a3b8', strokeWidth: 0.3 };

/** A square of edge 10 at x, in a style; its box is the square. */
const square = (x: number, st: Style): Op => ({
  k: 'poly',
  closed: true,
  pts: [0, 1, 2, 3].map((i): Point => ({ x: x + (i === 1 || i === 2 ? 10 : 0), y: i >= 2 ? 10 : 0 })),
  st,
});
const boxOfSquare = (op: Op): OpBox => {
  const x = (op as Extract<Op, { k: 'poly' }>).pts[0].x;
  return [x, 0, x + 10, 10];
};

/** Each path batch as the x of the squares it holds, texts as 'T'. */
const shape = (batches: Batch[]) =>
  batches.map((b) =>
    b.k === 'path' ? (b.path as unknown as TracedPath).starts : b.k === 'text' ? 'T' : b.k,
  );

describe('batches of operations', () => {
  beforeAll(() => vi.stubGlobal('Path2D', TracedPath));
  afterAll(() => vi.unstubAllGlobals());

  it.each<[string, Op[], (number[] | string)[]]>([
    [
      'a stroke joins its style over a shape it does not touch',
      [square(0, STROKE), square(20, OTHER), square(40, STROKE)],
      [[0, 40], [20]],
    ],
    [
      'a stroke stays after a shape it touches',
      [square(0, STROKE), square(20, OTHER), square(25, STROKE)],
      [[0], [20], [25]],
    ],
    [
      'a stroke joins its style over a shape it touches that is painted in its colour',
      [square(0, STROKE), square(5, THICK), square(8, STROKE)],
      [[0, 8], [5]],
    ],
    [
      'a text in the colour of the shape it touches joins the texts before',
      [
        { k: 'text', x: 0, y: 0, text: 'a', st: { fill: '#1e293b' } },
        square(5, THICK),
        { k: 'text', x: 8, y: 0, text: 'b', st: { fill: '#1e293b' } },
      ],
      ['T', [5]],
    ],
    [
      'a text of another colour stays after the shape it touches',
      [
        { k: 'text', x: 0, y: 0, text: 'a', st: { fill: '#1e293b' } },
        square(5, THICK),
        { k: 'text', x: 8, y: 0, text: 'b', st: { fill: '#b91c1c' } },
      ],
      ['T', [5], 'T'],
    ],
    [
      'shapes seen through join where they do not touch',
      [square(0, SEEN_THROUGH), square(20, SEEN_THROUGH)],
      [[0, 20]],
    ],
    [
      'shapes seen through stay apart where they overlap',
      [square(0, SEEN_THROUGH), square(5, SEEN_THROUGH)],
      [[0], [5]],
    ],
    [
      'a text joins the texts before a shape it does not touch',
      [
        { k: 'text', x: 0, y: 0, text: 'a', st: {} },
        square(20, STROKE),
        { k: 'text', x: 40, y: 0, text: 'b', st: {} },
      ],
      ['T', [20]],
    ],
  ])('%s', (_name, ops, want) => {
    const boxes = ops.map((o) => (o.k === 'text' ? ([o.x, 0, o.x + 10, 10] as OpBox) : boxOfSquare(o)));
    expect(shape(compile(ops, [], (i) => boxes[i]))).toEqual(want);
  });

  it('keeps the order where it is not told what operations paint on', () => {
    const ops = [square(0, STROKE), square(20, OTHER), square(40, STROKE), square(60, STROKE)];
    expect(shape(compile(ops))).toEqual([[0], [20], [40, 60]]);
    const seen = [square(0, SEEN_THROUGH), square(20, SEEN_THROUGH)];
    expect(shape(compile(seen))).toEqual([[0], [20]]);
  });

  it('sets on the canvas only what changes from one path to the next', () => {
    const calls: string[] = [];
    const ctx = new Proxy({} as Record<string | symbol, unknown>, {
      get:
        (_t, key) =>
        (...args: unknown[]) =>
          void calls.push(`${String(key)}(${args.length})`),
      set: (_t, key, value) => {
        calls.push(`${String(key)}=${String(value)}`);
        return true;
      },
    }) as unknown as CanvasRenderingContext2D;
    const painter = new Painter({ paintLayer: () => {}, *layerPieces() {} });
    const ops = [square(0, SEEN_THROUGH), square(5, SEEN_THROUGH), square(20, STROKE)];
    painter.paintBatches(ctx, compile(ops), [1, 0, 0, 1, 0, 0], null);
    expect(calls.filter((c) => c.startsWith('setTransform'))).toHaveLength(1);
    expect(calls.filter((c) => c.startsWith('fillStyle='))).toEqual(['fillStyle=#94a3b8']);
    expect(calls.filter((c) => c.startsWith('strokeStyle='))).toEqual([
      'strokeStyle=#94a3b8',
      'strokeStyle=#1e293b',
    ]);
    expect(calls.filter((c) => c.startsWith('fill(') || c.startsWith('stroke('))).toHaveLength(5);
    // The canvas is left at full opacity for what paints next.
    expect(calls.filter((c) => c.startsWith('globalAlpha=')).at(-1)).toBe('globalAlpha=1');
  });
});
