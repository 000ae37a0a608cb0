// The building blocks of the sign drawings, all in the unit square (0, 0)–(1, 1), y down. Pictograms
// are small shapes in their own ±0.5 box, placed by a centre and a scale factor, so one flame serves
// the prohibition, warning, hazard and fire signs alike. These are our own simplified designs in the
// colours and frame shapes of the sign families, not the normative graphics.

import { createElement, type ReactElement, type ReactNode, type SVGProps } from 'react';

export type El = ReactElement;
type Attrs = SVGProps<SVGElement> & Record<string, unknown>;

/** Children are passed as arguments, never as arrays, so that React needs no keys. */
export function el(tag: string, attrs: Attrs | null, ...children: ReactNode[]): El {
  return createElement(tag, attrs, ...children);
}

export const g = (attrs: Attrs | null, ...children: ReactNode[]): El => el('g', attrs, ...children);

/** Colours of the first eighteen entries, kept from the first edition of the catalogue. */
export const OLD = { green: '#15803d', red: '#b91c1c', blue: '#1d4ed8' } as const;

/** The colour set of every later entry. */
export const C = {
  green: '#1f7a43',
  red: '#b3121d',
  blue: '#1d5aa6',
  yellow: '#f4b400',
  black: '#111827',
  white: '#ffffff',
} as const;

const ARIAL = 'Arial, sans-serif';

/** Stroke attributes of a pictogram line: no fill, round caps and joins. */
export function line(color: string, width: number): Attrs {
  return { fill: 'none', stroke: color, strokeWidth: width, strokeLinecap: 'round', strokeLinejoin: 'round' };
}

/** A pictogram drawn in its own box: `draw` gets the colour and returns the shapes about (0, 0). */
function picto(draw: (c: string) => ReactNode[]) {
  return (cx: number, cy: number, s: number, c: string): El =>
    g({ transform: `translate(${cx} ${cy}) scale(${s})` }, ...draw(c));
}

const path = (d: string, attrs: Attrs): El => el('path', { d, ...attrs });
const filled = (d: string, c: string): El => path(d, { fill: c });
const stroked = (d: string, c: string, w: number): El => path(d, line(c, w));
const dot = (cx: number, cy: number, r: number, c: string): El => el('circle', { cx, cy, r, fill: c });
const ring = (cx: number, cy: number, r: number, c: string, w: number): El =>
  el('circle', { cx, cy, r, ...line(c, w) });
const box = (x: number, y: number, w: number, h: number, attrs: Attrs): El =>
  el('rect', { x, y, width: w, height: h, ...attrs });

export const person = picto((c) => [
  dot(0, -0.28, 0.08, c),
  stroked('M0 -0.18 V0.08 M-0.17 -0.02 L0 -0.14 L0.17 -0.02 M-0.13 0.34 L0 0.08 L0.13 0.34', c, 0.08),
]);

export const runner = picto((c) => [
  dot(0.08, -0.3, 0.08, c),
  stroked(
    'M0.03 -0.19 L-0.05 0.06 M-0.2 -0.04 L-0.03 -0.15 L0.1 -0.02 L0.22 -0.08 ' +
      'M-0.24 0.22 L-0.12 0.15 L-0.05 0.06 L0.1 0.17 L0.07 0.33',
    c,
    0.08,
  ),
]);

/** The runner heading left: the drawing itself is mirrored, the sign entity never is. */
export function runnerLeft(cx: number, cy: number, s: number, c: string): El {
  return g({ transform: `translate(${cx} ${cy}) scale(-1 1)` }, runner(0, 0, s, c));
}

export const flame = picto((c) => [
  filled(
    'M0 -0.32 C0.06 -0.16 0.24 -0.08 0.22 0.1 C0.21 0.25 0.1 0.32 0 0.32 C-0.13 0.32 -0.23 0.22 -0.22 0.07 ' +
      'C-0.21 -0.06 -0.11 -0.09 -0.08 -0.2 C-0.02 -0.13 0 -0.22 0 -0.32 Z',
    c,
  ),
]);

export const extinguisher = picto((c) => [
  box(-0.12, -0.16, 0.24, 0.48, { rx: 0.08, fill: c }),
  box(-0.05, -0.27, 0.1, 0.12, { fill: c }),
  stroked('M0.04 -0.23 Q0.26 -0.23 0.26 0.06 M-0.04 -0.25 L-0.2 -0.32', c, 0.05),
]);

export const hoseReel = picto((c) => [
  ring(0, 0, 0.27, c, 0.07),
  ring(0, 0, 0.13, c, 0.05),
  dot(0, 0, 0.05, c),
  stroked('M0.27 0 C0.3 0.22 0.38 0.3 0.44 0.38', c, 0.06),
]);

export const handset = picto((c) => [
  filled(
    'M-0.3 -0.18 C-0.32 -0.3 -0.2 -0.32 -0.14 -0.3 L-0.08 -0.16 C-0.1 -0.1 -0.18 -0.1 -0.16 -0.04 ' +
      'C-0.1 0.08 -0.04 0.14 0.06 0.18 C0.12 0.18 0.12 0.1 0.18 0.08 L0.3 0.14 C0.32 0.22 0.3 0.32 0.18 0.32 ' +
      'C-0.06 0.3 -0.28 0.08 -0.3 -0.18 Z',
    c,
  ),
]);

export const ladder = picto((c) => [
  stroked('M-0.15 -0.36 V0.36 M0.15 -0.36 V0.36 M-0.15 -0.2 H0.15 M-0.15 0 H0.15 M-0.15 0.2 H0.15', c, 0.06),
]);

export const cross = picto((c) => [
  filled('M-0.1 -0.3 H0.1 V-0.1 H0.3 V0.1 H0.1 V0.3 H-0.1 V0.1 H-0.3 V-0.1 H-0.1 Z', c),
]);

export const heart = picto((c) => [
  filled(
    'M0 0.3 C-0.2 0.15 -0.34 0.02 -0.34 -0.12 C-0.34 -0.26 -0.2 -0.32 -0.1 -0.28 C-0.05 -0.26 -0.02 -0.22 0 -0.18 ' +
      'C0.02 -0.22 0.05 -0.26 0.1 -0.28 C0.2 -0.32 0.34 -0.26 0.34 -0.12 C0.34 0.02 0.2 0.15 0 0.3 Z',
    c,
  ),
]);

export const bolt = picto((c) => [
  filled('M0.06 -0.36 L-0.16 0.04 L0 0.04 L-0.08 0.36 L0.18 -0.06 L0.02 -0.06 Z', c),
]);

/** The right-pointing block arrow of the direction signs, centred on the origin. */
export const ARROW_OUTLINE = '-0.32,-0.07 0.06,-0.07 0.06,-0.2 0.32,0 0.06,0.2 0.06,0.07 -0.32,0.07';

export function arrow(cx: number, cy: number, s: number, angle: number, c: string): El {
  return g(
    { transform: `translate(${cx} ${cy}) rotate(${angle}) scale(${s})` },
    el('polygon', { points: ARROW_OUTLINE, fill: c }),
  );
}

/** A door outline standing on its lower edge, placed by its upper left corner and height. */
export function door(x: number, y: number, h: number, c: string): El {
  return g(null, box(x, y, 0.42 * h, h, line(c, 0.05)), dot(x + 0.32 * h, y + 0.55 * h, 0.03, c));
}

export const hand = picto((c) => [
  filled(
    'M-0.18 0.32 L-0.2 -0.02 L-0.28 -0.12 C-0.3 -0.16 -0.25 -0.2 -0.21 -0.17 L-0.14 -0.08 L-0.14 -0.3 ' +
      'C-0.14 -0.35 -0.07 -0.35 -0.07 -0.3 L-0.07 -0.08 L-0.04 -0.36 C-0.04 -0.41 0.03 -0.41 0.03 -0.36 ' +
      'L0.03 -0.08 L0.07 -0.32 C0.08 -0.37 0.14 -0.36 0.14 -0.31 L0.12 -0.06 L0.17 -0.24 C0.18 -0.29 0.24 -0.28 ' +
      '0.24 -0.23 L0.2 0.1 C0.18 0.22 0.14 0.28 0.12 0.32 Z',
    c,
  ),
]);

export const drop = picto((c) => [
  filled(
    'M0 -0.32 C0.1 -0.14 0.22 0 0.22 0.1 C0.22 0.24 0.12 0.32 0 0.32 C-0.12 0.32 -0.22 0.24 -0.22 0.1 ' +
      'C-0.22 0 -0.1 -0.14 0 -0.32 Z',
    c,
  ),
]);

export const cigarette = picto((c) => [
  box(-0.34, 0.04, 0.5, 0.1, { fill: c }),
  box(0.2, 0.04, 0.12, 0.1, { fill: c }),
  stroked('M0.26 -0.02 C0.2 -0.1 0.32 -0.16 0.26 -0.28', c, 0.04),
]);

/** The exclamation mark: its origin sits 0.12 below the middle of the stroke. */
export const exclamation = picto((c) => [stroked('M0 -0.2 V0.06', c, 0.1), dot(0, 0.17, 0.055, c)]);

export const wheelchair = picto((c) => [
  dot(0.02, -0.3, 0.07, c),
  stroked('M0 -0.2 L-0.02 0.04 H0.16 L0.22 0.26 H0.3 M-0.02 -0.1 H0.14', c, 0.07),
  path('M-0.12 0.02 A0.17 0.17 0 1 0 0.12 0.22', line(c, 0.06)),
]);

// ---------------------------------------------------------------------------------------------------
// Further pictograms built from the same shapes

export const eye = picto((c) => [
  path('M-0.34 0 Q0 -0.28 0.34 0 Q0 0.28 -0.34 0 Z', line(c, 0.05)),
  dot(0, 0, 0.09, c),
]);

export const skull = picto((c) => [
  filled(
    'M-0.2 -0.02 C-0.24 -0.3 0.24 -0.3 0.2 -0.02 C0.2 0.08 0.12 0.1 0.12 0.16 H-0.12 C-0.12 0.1 -0.2 0.08 -0.2 -0.02 Z',
    c,
  ),
  dot(-0.08, -0.06, 0.05, C.white),
  dot(0.08, -0.06, 0.05, C.white),
  stroked('M-0.3 0.22 L0.3 0.38 M0.3 0.22 L-0.3 0.38', c, 0.06),
]);

export const cylinder = picto((c) => [
  box(-0.11, -0.22, 0.22, 0.56, { rx: 0.1, fill: c }),
  box(-0.05, -0.34, 0.1, 0.12, { fill: c }),
]);

export const burst = picto((c) => [
  filled(
    'M0 -0.34 L0.08 -0.12 L0.3 -0.2 L0.16 0 L0.32 0.16 L0.1 0.14 L0.06 0.34 L-0.06 0.16 L-0.28 0.24 L-0.16 0.04 L-0.32 -0.1 L-0.1 -0.1 Z',
    c,
  ),
]);

export const circleFlame = (cx: number, cy: number, s: number, c: string): El =>
  g(null, flame(cx, cy - 0.06 * s, 0.8 * s, c), ring(cx, cy + 0.2 * s, 0.12 * s, c, 0.05 * s));

export const trefoil = picto((c) => [
  dot(0, 0, 0.06, c),
  filled('M0.09 -0.05 L0.2 -0.27 A0.32 0.32 0 0 1 0.32 -0.02 L0.1 0 Z', c),
  filled('M-0.09 -0.05 L-0.2 -0.27 A0.32 0.32 0 0 0 -0.32 -0.02 L-0.1 0 Z', c),
  filled('M-0.06 0.09 L-0.12 0.3 A0.32 0.32 0 0 0 0.12 0.3 L0.06 0.09 Z', c),
]);

export const forklift = picto((c) => [
  box(-0.3, -0.08, 0.34, 0.22, { fill: c }),
  stroked('M-0.16 -0.08 V-0.26 H0.02 V-0.08 M0.12 -0.34 V0.2 H0.32', c, 0.05),
  dot(-0.22, 0.2, 0.07, c),
  dot(-0.02, 0.2, 0.07, c),
]);

export const boxes = picto((c) => [
  box(-0.3, 0.02, 0.28, 0.28, line(c, 0.05)),
  box(0.02, 0.02, 0.28, 0.28, line(c, 0.05)),
  box(-0.14, -0.28, 0.28, 0.28, line(c, 0.05)),
]);

export const mobile = picto((c) => [
  box(-0.14, -0.3, 0.28, 0.6, { rx: 0.04, ...line(c, 0.05) }),
  dot(0, 0.22, 0.035, c),
  stroked('M-0.07 -0.22 H0.07', c, 0.04),
]);

export const book = picto((c) => [
  path(
    'M0 -0.2 Q-0.18 -0.3 -0.34 -0.22 V0.26 Q-0.18 0.18 0 0.28 Q0.18 0.18 0.34 0.26 V-0.22 Q0.18 -0.3 0 -0.2 Z',
    line(c, 0.05),
  ),
  stroked('M0 -0.2 V0.28', c, 0.05),
]);

export const helmet = picto((c) => [
  filled('M-0.3 0.08 C-0.3 -0.28 0.3 -0.28 0.3 0.08 Z', c),
  box(-0.36, 0.08, 0.72, 0.08, { rx: 0.03, fill: c }),
]);

export const earMuffs = picto((c) => [
  path('M-0.24 0 C-0.24 -0.4 0.24 -0.4 0.24 0', line(c, 0.06)),
  box(-0.32, -0.04, 0.14, 0.26, { rx: 0.06, fill: c }),
  box(0.18, -0.04, 0.14, 0.26, { rx: 0.06, fill: c }),
]);

export const boot = picto((c) => [
  filled('M-0.12 -0.3 H0.08 V0.08 L0.3 0.14 C0.34 0.16 0.34 0.3 0.3 0.3 H-0.12 Z', c),
]);

export const goggles = picto((c) => [
  box(-0.32, -0.1, 0.28, 0.2, { rx: 0.08, fill: c }),
  box(0.04, -0.1, 0.28, 0.2, { rx: 0.08, fill: c }),
  stroked('M-0.04 0 H0.04', c, 0.05),
]);

export const stairsPicto = picto((c) => [
  stroked('M-0.32 0.3 H-0.16 V0.14 H0 V-0.02 H0.16 V-0.18 H0.32 V0.3 Z', c, 0.05),
]);

export const battery = picto((c) => [
  box(-0.3, -0.16, 0.56, 0.32, line(c, 0.06)),
  box(0.26, -0.07, 0.06, 0.14, { fill: c }),
  stroked('M-0.2 0 H-0.08 M-0.14 -0.06 V0.06 M0.06 0 H0.16', c, 0.04),
]);

export const panel = picto((c) => [
  path('M-0.32 0.26 L-0.2 -0.06 H0.32 L0.2 0.26 Z', line(c, 0.04)),
  stroked('M-0.26 0.1 H0.26 M0.06 -0.06 L-0.06 0.26', c, 0.03),
  dot(-0.2, -0.24, 0.07, c),
]);

export const speaker = picto((c) => [
  filled('M-0.3 -0.1 H-0.16 L0.04 -0.28 V0.28 L-0.16 0.1 H-0.3 Z', c),
  stroked('M0.14 -0.12 Q0.22 0 0.14 0.12 M0.22 -0.22 Q0.36 0 0.22 0.22', c, 0.04),
]);

export const lamp = picto((c) => [
  filled('M-0.16 0.2 V0 C-0.16 -0.2 0.16 -0.2 0.16 0 V0.2 Z', c),
  box(-0.22, 0.2, 0.44, 0.08, { fill: c }),
  stroked('M0 -0.26 V-0.36 M-0.22 -0.18 L-0.3 -0.26 M0.22 -0.18 L0.3 -0.26', c, 0.05),
]);

export const sprinklerHead = picto((c) => [
  stroked('M0 -0.3 V0 M-0.22 0 H0.22', c, 0.06),
  dot(-0.18, 0.16, 0.04, c),
  dot(0, 0.2, 0.04, c),
  dot(0.18, 0.16, 0.04, c),
]);

export const bell = picto((c) => [
  filled('M-0.2 0.14 C-0.2 -0.24 0.2 -0.24 0.2 0.14 L0.26 0.2 H-0.26 Z', c),
  dot(0, 0.26, 0.05, c),
]);

export const tree = picto((c) => [
  filled('M-0.2 0.06 L-0.02 -0.32 L0.16 0.06 Z', c),
  stroked('M-0.02 0.06 V0.22 M-0.34 0.22 H0.34', c, 0.05),
  filled('M0.08 0.3 Q0.2 0.18 0.32 0.3 Q0.2 0.4 0.08 0.3 Z', c),
]);

export const healthPerson = (cx: number, cy: number, s: number, c: string): El =>
  g(
    null,
    dot(cx, cy - 0.26 * s, 0.08 * s, c),
    filled(
      `M${cx - 0.2 * s} ${cy + 0.32 * s} V${cy - 0.04 * s} Q${cx} ${cy - 0.2 * s} ${cx + 0.2 * s} ${cy - 0.04 * s} V${cy + 0.32 * s} Z`,
      c,
    ),
    filled(
      `M${cx} ${cy - 0.02 * s} L${cx + 0.04 * s} ${cy + 0.06 * s} L${cx + 0.12 * s} ${cy + 0.08 * s} L${cx + 0.05 * s} ${cy + 0.13 * s} L${cx + 0.08 * s} ${cy + 0.22 * s} L${cx} ${cy + 0.17 * s} L${cx - 0.08 * s} ${cy + 0.22 * s} L${cx - 0.05 * s} ${cy + 0.13 * s} L${cx - 0.12 * s} ${cy + 0.08 * s} L${cx - 0.04 * s} ${cy + 0.06 * s} Z`,
      C.white,
    ),
  );

export const window_ = (x: number, y: number, w: number, h: number, c: string): El =>
  g(null, box(x, y, w, h, line(c, 0.05)), stroked(`M${x + w / 2} ${y} V${y + h}`, c, 0.03));

export { box, dot, ring, filled, stroked, path };

// ---------------------------------------------------------------------------------------------------
// Frames of the sign families

export function oldTile(color: string, ...kids: ReactNode[]): El {
  return g(null, box(0, 0, 1, 1, { rx: 0.06, fill: color }), ...kids);
}

export function oldLabel(text: string, size = 0.32): El {
  return el(
    'text',
    {
      x: 0.5,
      y: 0.5 + 0.38 * size,
      fontSize: size,
      fontWeight: 700,
      textAnchor: 'middle',
      fontFamily: 'sans-serif',
      fill: C.white,
    },
    text,
  );
}

export const squareSign =
  (color: string) =>
  (...kids: ReactNode[]): El =>
    g(null, box(0, 0, 1, 1, { rx: 0.05, fill: color }), ...kids);

export const rescue = squareSign(C.green);
export const fire = squareSign(C.red);
export const blue = squareSign(C.blue);

export function prohibition(...kids: ReactNode[]): El {
  return g(
    null,
    el('circle', { cx: 0.5, cy: 0.5, r: 0.45, fill: C.white, stroke: C.red, strokeWidth: 0.09 }),
    ...kids,
    el('line', { x1: 0.2, y1: 0.2, x2: 0.8, y2: 0.8, stroke: C.red, strokeWidth: 0.09 }),
  );
}

export function warning(...kids: ReactNode[]): El {
  return g(
    null,
    el('polygon', {
      points: '0.5,0.06 0.96,0.9 0.04,0.9',
      fill: C.yellow,
      stroke: C.black,
      strokeWidth: 0.06,
      strokeLinejoin: 'round',
    }),
    ...kids,
  );
}

export function mandatory(...kids: ReactNode[]): El {
  return g(null, el('circle', { cx: 0.5, cy: 0.5, r: 0.47, fill: C.blue }), ...kids);
}

export function ghs(...kids: ReactNode[]): El {
  return g(
    null,
    el('polygon', {
      points: '0.5,0.03 0.97,0.5 0.5,0.97 0.03,0.5',
      fill: C.white,
      stroke: C.red,
      strokeWidth: 0.07,
      strokeLinejoin: 'round',
    }),
    ...kids,
  );
}

export function detectorFrame(...kids: ReactNode[]): El {
  return g(
    null,
    el('circle', { cx: 0.5, cy: 0.5, r: 0.44, fill: C.white, stroke: C.red, strokeWidth: 0.08 }),
    ...kids,
  );
}

function markText(text: string, x: number, y: number, size: number, color: string): El {
  return el(
    'text',
    { x, y, fontSize: size, fontWeight: 700, textAnchor: 'middle', fontFamily: ARIAL, fill: color },
    text,
  );
}

/** A bold mark centred at x; y is the middle of the letters. */
export function textMark(text: string, color: string, size = 0.3, y = 0.5, x = 0.5): El {
  return markText(text, x, y + 0.36 * size, size, color);
}

export function smallTag(text: string, color: string): El {
  return markText(text, 0.5, 0.93, 0.13, color);
}

export function detector(mark: string): El {
  return detectorFrame(textMark(mark, C.red, [...mark].length > 2 ? 0.24 : 0.34));
}

/** Characters as the eye counts them: "H₂O" is three, whatever its UTF-16 length. */
export function charCount(s: string): number {
  return [...s].length;
}

export function textSignSize(lines: readonly string[]): number {
  const longest = Math.max(1, ...lines.map(charCount));
  return Math.min(0.34, 0.9 / longest / 0.58, 0.8 / Math.max(1, lines.length));
}

export function textOn(
  ground: string,
  lines: readonly string[],
  color: string = C.white,
  border?: string,
  size?: number,
): El {
  const t = size ?? textSignSize(lines);
  const first = 0.5 - ((lines.length - 1) * t * 1.1) / 2 + 0.36 * t;
  return g(
    null,
    box(
      0,
      0,
      1,
      1,
      border ? { rx: 0.05, fill: ground, stroke: border, strokeWidth: 0.06 } : { rx: 0.05, fill: ground },
    ),
    ...lines.map((text, i) => markText(text, 0.5, first + i * 1.1 * t, t, color)),
  );
}
