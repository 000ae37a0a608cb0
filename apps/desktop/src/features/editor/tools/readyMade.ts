// The ready-made groups the drawing tools place (furniture, seating, revision cloud, callout, custom
// symbols). Kept small and self-contained here until the shared library of ready-made objects is
// available; the builders only depend on these signatures.

import type { CustomSymbol, Entity, Point } from '@/app/types';
import { rotation, transformEntity, translation, compose, unionBounds } from '@/lib/geometry';

export interface FurnitureDef {
  id: string;
  name: string;
  category: string;
  /** World mm. */
  width: number;
  depth: number;
  parts: (makeId: () => string) => Entity[];
}

const outline = (id: string, w: number, d: number): Entity => ({
  type: 'line',
  id,
  points: [
    { x: -w / 2, y: -d / 2 },
    { x: w / 2, y: -d / 2 },
    { x: w / 2, y: d / 2 },
    { x: -w / 2, y: d / 2 },
  ],
  closed: true,
  stroke: '#1f2937',
  width: 0.25,
  dash: 'solid',
  fill: null,
});

function box(id: string, name: string, category: string, width: number, depth: number): FurnitureDef {
  return { id, name, category, width, depth, parts: (makeId) => [outline(makeId(), width, depth)] };
}

export const FURNITURE: readonly FurnitureDef[] = [
  box('chair', 'Stuhl', 'Sitzen', 450, 450),
  box('table', 'Tisch', 'Tische', 1200, 800),
  box('desk', 'Schreibtisch', 'Büro', 1600, 800),
  box('cabinet', 'Schrank', 'Lagern', 1000, 600),
  box('bed', 'Bett', 'Schlafen', 1000, 2000),
];

export const FURNITURE_BY_ID: ReadonlyMap<string, FurnitureDef> = new Map(FURNITURE.map((f) => [f.id, f]));

function placed(children: Entity[], at: Point, deg: number): Entity[] {
  const m = compose(translation(at.x, at.y), rotation(deg, { x: 0, y: 0 }));
  return children.map((c) => transformEntity(c, m));
}

export function furnitureGroup(
  def: FurnitureDef,
  at: Point,
  deg: number,
  makeId: () => string,
  id: string,
): Entity {
  return {
    type: 'group',
    id,
    name: def.name,
    category: def.category,
    children: placed(def.parts(makeId), at, deg),
  };
}

export function customSymbolGroup(
  sym: CustomSymbol,
  at: Point,
  deg: number,
  makeId: () => string,
  id: string,
): Entity {
  const b = unionBounds(sym.children);
  const centre = { x: b.x + b.w / 2, y: b.y + b.h / 2 };
  const shifted = sym.children.map((c) =>
    transformEntity({ ...c, id: makeId() } as Entity, translation(-centre.x, -centre.y)),
  );
  const g: Entity = { type: 'group', id, name: sym.name, children: placed(shifted, at, deg) };
  if (sym.info) g.info = sym.info;
  return g;
}

function chair(makeId: () => string, at: Point, deg: number, w: number): Entity {
  const [c] = placed([outline(makeId(), w * 0.8, w * 0.8)], at, deg);
  return c;
}

/** Rows of chairs filling the rectangle, facing up. */
export function seatingInRect(
  a: Point,
  b: Point,
  seatWidth: number,
  rowDistance: number,
  makeId: () => string,
  id: string,
): Entity | null {
  const x0 = Math.min(a.x, b.x);
  const y0 = Math.min(a.y, b.y);
  const cols = Math.floor(Math.abs(b.x - a.x) / seatWidth);
  const rows = Math.floor(Math.abs(b.y - a.y) / rowDistance);
  if (cols < 1 || rows < 1 || cols * rows > 5000) return null;
  const children: Entity[] = [];
  for (let r = 0; r < rows; r++)
    for (let c = 0; c < cols; c++)
      children.push(
        chair(makeId, { x: x0 + (c + 0.5) * seatWidth, y: y0 + (r + 0.5) * rowDistance }, 0, seatWidth),
      );
  return { type: 'group', id, name: 'Reihenbestuhlung', category: 'Bestuhlung', children };
}

/** Chairs on the circle through p around the centre, with a round table inside. */
export function seatingInCircle(
  centre: Point,
  p: Point,
  seatWidth: number,
  makeId: () => string,
  id: string,
): Entity | null {
  const r = Math.hypot(p.x - centre.x, p.y - centre.y);
  const n = Math.floor((2 * Math.PI * r) / seatWidth);
  if (!(r > seatWidth / 2) || n < 2 || n > 1000) return null;
  const children: Entity[] = [];
  for (let i = 0; i < n; i++) {
    const t = (2 * Math.PI * i) / n;
    const at = { x: centre.x + r * Math.cos(t), y: centre.y + r * Math.sin(t) };
    children.push(chair(makeId, at, (t * 180) / Math.PI + 90, seatWidth));
  }
  children.push({
    type: 'ellipse',
    id: makeId(),
    center: centre,
    rx: r - seatWidth * 0.6,
    ry: r - seatWidth * 0.6,
    rotation: 0,
    startAngle: 0,
    endAngle: 360,
    stroke: '#1f2937',
    width: 0.25,
    dash: 'solid',
    fill: null,
  });
  return { type: 'group', id, name: 'Runde Bestuhlung', category: 'Bestuhlung', children };
}

/** A closed line of scallops around the rectangle, each about `arc` world mm long. */
export function revisionCloud(a: Point, b: Point, arc: number, id: string): Entity | null {
  const x0 = Math.min(a.x, b.x);
  const y0 = Math.min(a.y, b.y);
  const w = Math.abs(b.x - a.x);
  const h = Math.abs(b.y - a.y);
  if (!(w > 0) || !(h > 0) || !(arc > 0)) return null;
  const corners = [
    { x: x0, y: y0 },
    { x: x0 + w, y: y0 },
    { x: x0 + w, y: y0 + h },
    { x: x0, y: y0 + h },
  ];
  const points: Point[] = [];
  for (let i = 0; i < 4; i++) {
    const p = corners[i];
    const q = corners[(i + 1) % 4];
    const len = Math.hypot(q.x - p.x, q.y - p.y);
    const n = Math.max(1, Math.min(500, Math.round(len / arc)));
    // Each scallop bulges outwards: its middle is pushed away from the rectangle's inside.
    const nx = (q.y - p.y) / len;
    const ny = -(q.x - p.x) / len;
    for (let k = 0; k < n; k++) {
      const t0 = k / n;
      const tm = (k + 0.5) / n;
      points.push({ x: p.x + (q.x - p.x) * t0, y: p.y + (q.y - p.y) * t0 });
      const bulge = (len / n) * 0.35;
      points.push({ x: p.x + (q.x - p.x) * tm + nx * bulge, y: p.y + (q.y - p.y) * tm + ny * bulge });
    }
  }
  return {
    type: 'line',
    id,
    points,
    closed: true,
    stroke: '#dc2626',
    width: 0.35,
    dash: 'solid',
    fill: null,
  };
}

/** A leader from the target to the text, and the text. */
export function callout(
  target: Point,
  at: Point,
  text: string,
  size: number,
  makeId: () => string,
  id: string,
): Entity {
  return {
    type: 'group',
    id,
    name: 'Positionslinie',
    children: [
      {
        type: 'line',
        id: makeId(),
        points: [target, at],
        closed: false,
        stroke: '#1f2937',
        width: 0.25,
        dash: 'solid',
        fill: null,
      },
      { type: 'text', id: makeId(), position: at, text, size, rotation: 0 },
    ],
  };
}
