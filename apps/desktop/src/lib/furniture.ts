// Ready-made objects built from ordinary entities: furniture in real size, seating in rows or round a
// table, the revision cloud, the callout and placed copies of own symbols. Nothing here is drawn
// specially; the renderer and the evaluation see plain groups, lines, ellipses and texts.

import type { CustomSymbol, Entity, ObjectInfo, Point } from '@/app/types';
import { cloneWithNewIds, compose, rotation, transformEntity, translation } from '@/lib/geometry';

type Line = Extract<Entity, { type: 'line' }>;
type Ellipse = Extract<Entity, { type: 'ellipse' }>;
type Group = Extract<Entity, { type: 'group' }>;
type Text = Extract<Entity, { type: 'text' }>;

export type IdSource = () => string;

export type FurnitureCategory = 'Stühle' | 'Tische' | 'Büro' | 'Wohnen' | 'Sanitär';

/** A member before it gets its id. */
type Member = Omit<Line, 'id'> | Omit<Ellipse, 'id'>;

export interface FurnitureDef {
  id: string;
  name: string;
  category: FurnitureCategory;
  w: number;
  h: number;
  /** Members centred on (0, 0), front facing up (−y). */
  build: () => Member[];
}

export const FURNITURE_PEN = { stroke: '#334155', width: 0.18, dash: 'solid' as const };

function boxShape(x: number, y: number, w: number, h: number, fill: string | null): Member {
  const points = [
    { x, y },
    { x: x + w, y },
    { x: x + w, y: y + h },
    { x, y: y + h },
  ];
  return { type: 'line', points, closed: true, ...FURNITURE_PEN, ...(fill ? { fill } : {}) };
}

function stroke(...points: Point[]): Member {
  return { type: 'line', points, closed: false, ...FURNITURE_PEN };
}

function oval(cx: number, cy: number, rx: number, ry: number, fill: string | null): Member {
  return {
    type: 'ellipse',
    center: { x: cx, y: cy },
    rx,
    ry,
    rotation: 0,
    startAngle: 0,
    endAngle: 360,
    ...FURNITURE_PEN,
    ...(fill ? { fill } : {}),
  };
}

const P = (x: number, y: number): Point => ({ x, y });

/** The sitter looks up; the backrest is at the bottom. */
const chairMembers = (): Member[] => [
  boxShape(-225, -225, 450, 400, '#f8fafc'),
  boxShape(-225, 175, 450, 70, '#cbd5e1'),
];

function withId<T extends Member>(m: T, id: string): Entity {
  return { ...m, id } as Entity;
}

/** Members rotated about (0, 0) clockwise on screen, then moved to the point. */
export function place<T extends Entity>(members: readonly T[], at: Point, deg = 0): Entity[] {
  const m = compose(translation(at.x, at.y), rotation(deg, P(0, 0)));
  return members.map((e) => transformEntity(e, m));
}

/** Chair members placed inside another piece; they get ids only when the piece is built. */
function chairAt(at: Point, deg: number): Member[] {
  const placed = place(
    chairMembers().map((m) => withId(m, '')),
    at,
    deg,
  );
  return placed.map(({ id: _id, ...rest }) => rest as Member);
}

export const FURNITURE: readonly FurnitureDef[] = [
  { id: 'chair', name: 'Stuhl', category: 'Stühle', w: 450, h: 470, build: chairMembers },
  {
    id: 'armchair',
    name: 'Sessel',
    category: 'Stühle',
    w: 800,
    h: 800,
    build: () => [
      boxShape(-400, -400, 800, 800, '#f8fafc'),
      boxShape(-400, 250, 800, 150, '#cbd5e1'),
      boxShape(-400, -400, 120, 650, null),
      boxShape(280, -400, 120, 650, null),
    ],
  },
  {
    id: 'table-rect',
    name: 'Tisch 120 × 80',
    category: 'Tische',
    w: 1200,
    h: 800,
    build: () => [boxShape(-600, -400, 1200, 800, '#fafaf9')],
  },
  {
    id: 'table-square',
    name: 'Tisch 80 × 80',
    category: 'Tische',
    w: 800,
    h: 800,
    build: () => [boxShape(-400, -400, 800, 800, '#fafaf9')],
  },
  {
    id: 'table-round',
    name: 'Tisch rund Ø 120',
    category: 'Tische',
    w: 1200,
    h: 1200,
    build: () => [oval(0, 0, 600, 600, '#fafaf9')],
  },
  {
    id: 'conference',
    name: 'Konferenztisch mit 8 Stühlen',
    category: 'Tische',
    w: 3500,
    h: 2100,
    build: () => [
      boxShape(-1200, -500, 2400, 1000, '#fafaf9'),
      ...[-800, 0, 800].flatMap((x) => [...chairAt(P(x, -800), 180), ...chairAt(P(x, 800), 0)]),
      ...chairAt(P(-1500, 0), 90),
      ...chairAt(P(1500, 0), -90),
    ],
  },
  {
    id: 'desk',
    name: 'Schreibtisch 160 × 80',
    category: 'Büro',
    w: 1600,
    h: 800,
    build: () => [boxShape(-800, -400, 1600, 800, '#fafaf9'), boxShape(-700, -380, 500, 300, null)],
  },
  {
    id: 'workplace',
    name: 'Arbeitsplatz mit Stuhl',
    category: 'Büro',
    w: 1600,
    h: 1400,
    build: () => [boxShape(-800, -700, 1600, 800, '#fafaf9'), ...chairAt(P(0, 450), 180)],
  },
  {
    id: 'cabinet',
    name: 'Schrank 100 × 60',
    category: 'Büro',
    w: 1000,
    h: 600,
    build: () => [
      boxShape(-500, -300, 1000, 600, '#f1f5f9'),
      stroke(P(-500, -300), P(500, 300)),
      stroke(P(-500, 300), P(500, -300)),
    ],
  },
  {
    id: 'shelf',
    name: 'Regal 100 × 40',
    category: 'Büro',
    w: 1000,
    h: 400,
    build: () => [boxShape(-500, -200, 1000, 400, '#f1f5f9'), stroke(P(-500, 0), P(500, 0))],
  },
  {
    id: 'sofa',
    name: 'Sofa 3-Sitzer',
    category: 'Wohnen',
    w: 2100,
    h: 900,
    build: () => [
      boxShape(-1050, -450, 2100, 900, '#f8fafc'),
      boxShape(-1050, 250, 2100, 200, '#cbd5e1'),
      boxShape(-1050, -450, 200, 700, null),
      boxShape(850, -450, 200, 700, null),
    ],
  },
  {
    id: 'bed',
    name: 'Bett 90 × 200',
    category: 'Wohnen',
    w: 900,
    h: 2000,
    build: () => [
      boxShape(-450, -1000, 900, 2000, '#f8fafc'),
      boxShape(-350, -950, 700, 350, '#e2e8f0'),
      stroke(P(-450, -500), P(450, -500)),
    ],
  },
  {
    id: 'wc',
    name: 'WC',
    category: 'Sanitär',
    w: 400,
    h: 650,
    build: () => [boxShape(-200, 125, 400, 200, '#f1f5f9'), oval(0, -60, 180, 230, '#ffffff')],
  },
  {
    id: 'basin',
    name: 'Waschbecken',
    category: 'Sanitär',
    w: 600,
    h: 450,
    build: () => [boxShape(-300, -225, 600, 450, '#f1f5f9'), oval(0, -20, 220, 150, '#ffffff')],
  },
  {
    id: 'shower',
    name: 'Dusche 90 × 90',
    category: 'Sanitär',
    w: 900,
    h: 900,
    build: () => [
      boxShape(-450, -450, 900, 900, '#f1f5f9'),
      stroke(P(-450, -450), P(450, 450)),
      stroke(P(-450, 450), P(450, -450)),
      oval(0, 0, 50, 50, null),
    ],
  },
];

export const FURNITURE_BY_ID: ReadonlyMap<string, FurnitureDef> = new Map(FURNITURE.map((f) => [f.id, f]));

export const CATEGORY_FURNITURE = 'Möblierung';
export const CATEGORY_SEATING = 'Bestuhlung';
export const CATEGORY_CALLOUT = 'Beschriftung';
export const CATEGORY_OWN_SYMBOL = 'Eigenes Symbol';

export function furnitureGroup(def: FurnitureDef, at: Point, deg: number, ids: IdSource): Group {
  const id = ids();
  const members = def.build().map((m) => withId(m, ids()));
  return {
    type: 'group',
    id,
    name: def.name,
    category: CATEGORY_FURNITURE,
    children: place(members, at, deg),
  };
}

export interface SeatingOptions {
  seatWidth: number;
  rowDistance: number;
}

export const MAX_ROW_SEATS = 5000;
export const MAX_ROUND_SEATS = 500;

export function seatingInRect(a: Point, b: Point, opts: SeatingOptions, ids: IdSource): Group | null {
  const x0 = Math.min(a.x, b.x);
  const y0 = Math.min(a.y, b.y);
  const w = Math.abs(a.x - b.x);
  const h = Math.abs(a.y - b.y);
  if (!(opts.seatWidth > 0) || !(opts.rowDistance > 0)) return null;
  const cols = Math.floor(w / opts.seatWidth);
  const rows = Math.floor(h / opts.rowDistance);
  if (!(cols >= 1) || !(rows >= 1) || cols * rows > MAX_ROW_SEATS) return null;
  const ox = x0 + (w - cols * opts.seatWidth) / 2 + opts.seatWidth / 2;
  const oy = y0 + (h - rows * opts.rowDistance) / 2 + opts.rowDistance / 2;
  const id = ids();
  const chair = FURNITURE_BY_ID.get('chair')!;
  const children: Entity[] = [];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      children.push(furnitureGroup(chair, P(ox + c * opts.seatWidth, oy + r * opts.rowDistance), 0, ids));
    }
  }
  return {
    type: 'group',
    id,
    name: `Reihenbestuhlung ${rows} × ${cols}`,
    category: CATEGORY_SEATING,
    children,
  };
}

export function seatingInCircle(
  center: Point,
  onCircle: Point,
  opts: SeatingOptions,
  ids: IdSource,
): Group | null {
  const r = Math.hypot(onCircle.x - center.x, onCircle.y - center.y);
  if (!(opts.seatWidth > 0)) return null;
  const count = Math.floor((2 * Math.PI * r) / opts.seatWidth);
  if (!(count >= 3) || count > MAX_ROUND_SEATS) return null;
  const id = ids();
  const children: Entity[] = [];
  const t = r - 380;
  if (t >= 300) children.push(withId(oval(center.x, center.y, t, t, '#fafaf9'), ids()));
  const chair = FURNITURE_BY_ID.get('chair')!;
  for (let i = 0; i < count; i++) {
    const a = (i / count) * 360;
    const rad = (a * Math.PI) / 180;
    const at = P(center.x + r * Math.cos(rad), center.y + r * Math.sin(rad));
    children.push(furnitureGroup(chair, at, a - 90, ids));
  }
  return {
    type: 'group',
    id,
    name: `Bestuhlung rund, ${count} Plätze`,
    category: CATEGORY_SEATING,
    children,
  };
}

/** Half circles along the sides, bulging outwards, walked clockwise from the upper left corner. */
export function revisionCloud(a: Point, b: Point, bump: number, id: string): Line | null {
  const x0 = Math.min(a.x, b.x);
  const y0 = Math.min(a.y, b.y);
  const x1 = Math.max(a.x, b.x);
  const y1 = Math.max(a.y, b.y);
  if (!(bump > 0) || x1 - x0 < bump || y1 - y0 < bump) return null;
  const corners = [P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1)];
  const points: Point[] = [];
  for (let s = 0; s < 4; s++) {
    const from = corners[s];
    const to = corners[(s + 1) % 4];
    const len = Math.hypot(to.x - from.x, to.y - from.y);
    // Halves round up, as the rule for the count of bumps says.
    const n = Math.max(1, Math.floor(len / bump + 0.5));
    const d = P((to.x - from.x) / n, (to.y - from.y) / n);
    const rad = Math.hypot(d.x, d.y) / 2;
    for (let k = 0; k < n; k++) {
      const start = P(from.x + k * d.x, from.y + k * d.y);
      const mid = P(start.x + d.x / 2, start.y + d.y / 2);
      const a0 = Math.atan2(start.y - mid.y, start.x - mid.x);
      for (let j = 0; j < 8; j++) {
        // From the piece's start, growing angles turn clockwise on screen and, since the sides are
        // walked clockwise, pass through the outward side.
        const ang = a0 + ((j * 180) / 8) * (Math.PI / 180);
        points.push(P(mid.x + rad * Math.cos(ang), mid.y + rad * Math.sin(ang)));
      }
    }
  }
  return { type: 'line', id, points, closed: true, stroke: '#dc2626', width: 0.35, dash: 'solid' };
}

export function callout(
  target: Point,
  textAt: Point,
  text: string,
  size: number,
  ids: IdSource,
): Group | null {
  if (Math.hypot(textAt.x - target.x, textAt.y - target.y) < size) return null;
  const p = 0.35 * size;
  const bw = Math.max(1, [...text].length) * 0.62 * size + 2 * p;
  const bh = 1.4 * size;
  const left = textAt.x >= target.x ? textAt.x : textAt.x - bw;
  const top = textAt.y - bh / 2;
  const pen = { stroke: '#1e293b', width: 0.18, dash: 'solid' as const };
  const id = ids();
  const dot: Ellipse = {
    type: 'ellipse',
    id: ids(),
    center: target,
    rx: 0.25 * size,
    ry: 0.25 * size,
    rotation: 0,
    startAngle: 0,
    endAngle: 360,
    ...pen,
    fill: '#1e293b',
  };
  const leader: Line = { type: 'line', id: ids(), points: [target, textAt], closed: false, ...pen };
  const frame: Line = {
    type: 'line',
    id: ids(),
    points: [P(left, top), P(left + bw, top), P(left + bw, top + bh), P(left, top + bh)],
    closed: true,
    ...pen,
    fill: '#ffffff',
  };
  const label: Text = {
    type: 'text',
    id: ids(),
    position: P(left + p, textAt.y + 0.35 * size),
    text,
    size,
    rotation: 0,
  };
  return {
    type: 'group',
    id,
    name: 'Positionslinie',
    category: CATEGORY_CALLOUT,
    children: [dot, leader, frame, label],
  };
}

export function customSymbolGroup(
  symbol: Pick<CustomSymbol, 'name' | 'children'> & { info?: ObjectInfo },
  at: Point,
  deg: number,
  ids: IdSource,
): Group {
  const id = ids();
  const members = place(
    symbol.children.map((c) => cloneWithNewIds(c, ids)),
    at,
    deg,
  );
  const group: Group = {
    type: 'group',
    id,
    name: symbol.name,
    category: CATEGORY_OWN_SYMBOL,
    children: members,
  };
  if (symbol.info) group.info = structuredClone(symbol.info);
  return group;
}
