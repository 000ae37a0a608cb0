// Small entity makers for the geometry tests: every field a kind needs, with plain defaults.

import type { Entity, Point } from '@/app/types';

type Of<T extends Entity['type']> = Extract<Entity, { type: T }>;
type Over<T extends Entity['type']> = Partial<Omit<Of<T>, 'type'>>;

export const pt = (x: number, y: number): Point => ({ x, y });
export const pts = (...xy: number[]): Point[] => {
  const out: Point[] = [];
  for (let i = 0; i + 1 < xy.length; i += 2) out.push({ x: xy[i], y: xy[i + 1] });
  return out;
};

export const line = (points: Point[], over: Over<'line'> = {}): Of<'line'> => ({
  type: 'line',
  id: 'l',
  points,
  closed: false,
  stroke: '#000000',
  width: 0.35,
  ...over,
});

export const wall = (points: Point[], thickness = 240, over: Over<'wall'> = {}): Of<'wall'> => ({
  type: 'wall',
  id: 'w',
  points,
  thickness,
  ...over,
});

export const area = (points: Point[], over: Over<'area'> = {}): Of<'area'> => ({
  type: 'area',
  id: 'a',
  points,
  fill: '#cccccc',
  ...over,
});

export const ellipse = (over: Over<'ellipse'> = {}): Of<'ellipse'> => ({
  type: 'ellipse',
  id: 'e',
  center: pt(0, 0),
  rx: 100,
  ry: 100,
  rotation: 0,
  startAngle: 0,
  endAngle: 360,
  stroke: '#000000',
  width: 0.35,
  ...over,
});

export const text = (over: Over<'text'> = {}): Of<'text'> => ({
  type: 'text',
  id: 't',
  position: pt(0, 0),
  text: 'ab',
  size: 10,
  ...over,
});

export const symbol = (over: Over<'symbol'> = {}): Of<'symbol'> => ({
  type: 'symbol',
  id: 's',
  position: pt(0, 0),
  symbolId: 'exit',
  size: 100,
  rotation: 0,
  ...over,
});

export const group = (children: Entity[], over: Over<'group'> = {}): Of<'group'> => ({
  type: 'group',
  id: 'g',
  children,
  ...over,
});

export const opening = (over: Over<'opening'> = {}): Of<'opening'> => ({
  type: 'opening',
  id: 'o',
  kind: 'door',
  position: pt(0, 0),
  width: 1000,
  depth: 240,
  rotation: 0,
  flipHinge: false,
  flipSwing: false,
  ...over,
});

export const stair = (over: Over<'stair'> = {}): Of<'stair'> => ({
  type: 'stair',
  id: 'st',
  kind: 'stair',
  start: pt(0, 0),
  end: pt(3000, 0),
  width: 1200,
  steps: 10,
  ...over,
});

export const scaleBar = (over: Over<'scaleBar'> = {}): Of<'scaleBar'> => ({
  type: 'scaleBar',
  id: 'sb',
  position: pt(0, 0),
  length: 5000,
  divisions: 5,
  height: 200,
  ...over,
});

export const fireGrid = (over: Over<'fireGrid'> = {}): Of<'fireGrid'> => ({
  type: 'fireGrid',
  id: 'fg',
  origin: pt(0, 0),
  cell: 1000,
  cols: 2,
  rows: 1,
  stroke: '#dc2626',
  ...over,
});

export const dimension = (points: Point[], over: Over<'dimension'> = {}): Of<'dimension'> => ({
  type: 'dimension',
  id: 'd',
  kind: 'aligned',
  points,
  offset: 500,
  textSize: 250,
  ...over,
});

export const underlay = (over: Over<'underlay'> = {}): Of<'underlay'> => ({
  type: 'underlay',
  id: 'u',
  assetId: 'img',
  rect: { x: 0, y: 0, w: 100, h: 50 },
  opacity: 1,
  ...over,
});

/** A counter-based id maker, so that tests can tell which ids are fresh. */
export function idMaker(prefix = 'n'): () => string {
  let i = 0;
  return () => `${prefix}${++i}`;
}
