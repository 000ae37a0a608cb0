// One affine matrix carries every change of position, orientation or size. Each entity kind takes it
// by its own rule; a kind that cannot follow a matrix returns the very same object, and callers detect
// the refusal by that identity.

import type { Entity, ObjectInfo, Point } from '@/app/types';
import { DEG, nz } from './basics';
import { MAX_GROUP_DEPTH } from './counts';
import { entityBounds, rectCenter } from './entityGeometry';
import { dimensionAxis } from './fach';

/** (x, y) maps to (a·x + c·y + e, b·x + d·y + f). */
export interface Mat {
  a: number;
  b: number;
  c: number;
  d: number;
  e: number;
  f: number;
}

export const IDENTITY: Readonly<Mat> = Object.freeze({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 });

export type MirrorAxis = 'vertical' | 'horizontal';

type LockFlags = Pick<ObjectInfo, 'noMirror' | 'noRotate' | 'noScale'>;

/** First m1, then m2. */
export function compose(m2: Mat, m1: Mat): Mat {
  return {
    a: m2.a * m1.a + m2.c * m1.b,
    b: m2.b * m1.a + m2.d * m1.b,
    c: m2.a * m1.c + m2.c * m1.d,
    d: m2.b * m1.c + m2.d * m1.d,
    e: m2.a * m1.e + m2.c * m1.f + m2.e,
    f: m2.b * m1.e + m2.d * m1.f + m2.f,
  };
}

export function translation(dx: number, dy: number): Mat {
  return { a: 1, b: 0, c: 0, d: 1, e: dx, f: dy };
}

/** Positive degrees turn clockwise on screen (y points down). */
export function rotation(deg: number, o: Point): Mat {
  const r = deg * DEG;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  return compose(
    translation(o.x, o.y),
    compose({ a: cos, b: sin, c: -sin, d: cos, e: 0, f: 0 }, translation(-o.x, -o.y)),
  );
}

export function scaling(sx: number, sy: number, o: Point): Mat {
  return compose(
    translation(o.x, o.y),
    compose({ a: sx, b: 0, c: 0, d: sy, e: 0, f: 0 }, translation(-o.x, -o.y)),
  );
}

/** "vertical" swaps left and right about the vertical line through o; "horizontal" top and bottom. */
export function mirroring(axis: MirrorAxis, o: Point): Mat {
  return axis === 'vertical' ? scaling(-1, 1, o) : scaling(1, -1, o);
}

/** The image of p; p itself when the image would not be finite. */
export function apply(m: Mat, p: Point): Point {
  const q = { x: m.a * p.x + m.c * p.y + m.e, y: m.b * p.x + m.d * p.y + m.f };
  return Number.isFinite(q.x) && Number.isFinite(q.y) ? q : p;
}

function map(m: Mat, p: Point): Point {
  return { x: m.a * p.x + m.c * p.y + m.e + 0, y: m.b * p.x + m.d * p.y + m.f + 0 };
}

export function det(m: Mat): number {
  return m.a * m.d - m.b * m.c;
}

/** The mean length factor of the matrix. */
export function lengthScale(m: Mat): number {
  return Math.sqrt(Math.abs(det(m)));
}

/** Into [0, 360), rounded to nine decimals so that a full turn reads as 0. */
export function normDeg(deg: number): number {
  const r = ((deg % 360) + 360) % 360;
  if (Math.abs(r - 360) < 1e-9) return 0;
  const v = Math.round(r * 1e9) / 1e9;
  return v >= 360 ? 0 : v + 0;
}

export function mapAngle(m: Mat, deg: number): number {
  const r = deg * DEG;
  const x = m.a * Math.cos(r) + m.c * Math.sin(r);
  const y = m.b * Math.cos(r) + m.d * Math.sin(r);
  return normDeg(Math.atan2(y, x) / DEG);
}

export function violatesLock(info: LockFlags, m: Mat): boolean {
  const dt = det(m);
  if (info.noMirror && dt < 0) return true;
  if (
    info.noScale &&
    (Math.abs(Math.hypot(m.a, m.b) - 1) > 1e-9 || Math.abs(Math.hypot(m.c, m.d) - 1) > 1e-9)
  ) {
    return true;
  }
  return !!info.noRotate && dt > 0 && Math.abs(Math.atan2(m.b, m.a)) > 1e-9;
}

export function axisAligned(m: Mat): boolean {
  return Math.abs(m.b) < 1e-12 && Math.abs(m.c) < 1e-12 && m.a > 0 && m.d > 0;
}

/** Every number reachable from v is finite (the rule that no transformed coordinate overflows). */
function allNumbersFinite(v: unknown, depth = 0): boolean {
  if (typeof v === 'number') return Number.isFinite(v);
  if (v === null || typeof v !== 'object' || depth > MAX_GROUP_DEPTH * 4) return true;
  if (Array.isArray(v)) return v.every((x) => allNumbersFinite(x, depth + 1));
  for (const k in v) if (!allNumbersFinite((v as Record<string, unknown>)[k], depth + 1)) return false;
  return true;
}

function transformed(e: Entity, m: Mat, depth: number): Entity {
  if ((e.type === 'symbol' || e.type === 'group') && e.info && violatesLock(e.info, m)) {
    const o = e.type === 'symbol' ? e.position : rectCenter(entityBounds(e));
    const t = map(m, o);
    const bare = { ...e, info: undefined };
    delete bare.info;
    const moved = transformed(bare, translation(t.x - o.x, t.y - o.y), depth);
    return moved === bare ? e : ({ ...moved, info: e.info } as Entity);
  }
  const k = lengthScale(m);
  const mirror = det(m) < 0;
  const pts = (ps: readonly Point[]): Point[] => ps.map((p) => map(m, p));
  switch (e.type) {
    case 'wall':
      return { ...e, points: pts(e.points), thickness: e.thickness * k };
    case 'area': {
      const out = { ...e, points: pts(e.points) };
      if (e.holes) out.holes = e.holes.map(pts);
      return out;
    }
    case 'line':
    case 'escapeRoute':
      return { ...e, points: pts(e.points) };
    case 'opening':
      return {
        ...e,
        position: map(m, e.position),
        width: e.width * k,
        depth: e.depth * k,
        rotation: mapAngle(m, e.rotation),
        flipHinge: mirror ? !e.flipHinge : e.flipHinge,
      };
    case 'stair':
      return { ...e, start: map(m, e.start), end: map(m, e.end), width: e.width * k };
    case 'scaleBar':
      return { ...e, position: map(m, e.position), length: e.length * k, height: e.height * k };
    case 'dimension': {
      const points = pts(e.points);
      const textSize = e.textSize * k;
      if (e.kind === 'angle') return { ...e, points, textSize, offset: e.offset * k };
      if (e.points.length === 0) return { ...e, points, textSize };
      const { n } = dimensionAxis(e);
      const p0 = e.points[0];
      const q = map(m, { x: p0.x + e.offset * n.x, y: p0.y + e.offset * n.y });
      const kind =
        e.kind === 'aligned' || (Math.abs(m.b) < 1e-9 && Math.abs(m.c) < 1e-9) ? e.kind : 'aligned';
      const moved = { ...e, kind, points, textSize };
      const n2 = dimensionAxis(moved).n;
      moved.offset = (q.x - points[0].x) * n2.x + (q.y - points[0].y) * n2.y;
      return moved;
    }
    case 'fireGrid':
      if (!axisAligned(m) || Math.abs(m.a - m.d) > 1e-9) return e;
      return { ...e, origin: map(m, e.origin), cell: e.cell * m.a };
    case 'text':
      return {
        ...e,
        position: map(m, e.position),
        size: e.size * k,
        rotation: mirror ? (e.rotation ?? 0) : mapAngle(m, e.rotation ?? 0),
      };
    case 'symbol':
      return {
        ...e,
        position: map(m, e.position),
        size: e.size * k,
        rotation: mirror ? e.rotation : mapAngle(m, e.rotation),
      };
    case 'ellipse':
      return {
        ...e,
        center: map(m, e.center),
        rx: e.rx * k,
        ry: e.ry * k,
        rotation: mapAngle(m, e.rotation),
        startAngle: mirror ? nz(-e.endAngle) : e.startAngle,
        endAngle: mirror ? nz(-e.startAngle) : e.endAngle,
      };
    case 'group':
      if (depth >= MAX_GROUP_DEPTH) return e;
      return { ...e, children: e.children.map((c) => transformOne(c, m, depth + 1)) };
    case 'underlay':
      if (!axisAligned(m)) return e;
      return {
        ...e,
        rect: { ...map(m, { x: e.rect.x, y: e.rect.y }), w: e.rect.w * m.a, h: e.rect.h * m.d },
      };
  }
}

function transformOne(e: Entity, m: Mat, depth: number): Entity {
  const out = transformed(e, m, depth);
  if (out === e) return e;
  // A matrix that would carry the entity beyond the float range is refused like any other.
  if (e.type === 'group') return out;
  return allNumbersFinite(out) ? out : e;
}

/** The entity under m, or e itself when its kind refuses m (or the result would not be finite). */
export function transformEntity(e: Entity, m: Mat): Entity {
  return transformOne(e, m, 0);
}

function cloneAt(e: Entity, newId: () => string, depth: number): Entity {
  if (e.type === 'group' && depth < MAX_GROUP_DEPTH) {
    const { children, ...rest } = e;
    const copy = JSON.parse(JSON.stringify(rest)) as Omit<typeof e, 'children'>;
    return { ...copy, id: newId(), children: children.map((c) => cloneAt(c, newId, depth + 1)) };
  }
  // Through the JSON form: the copy holds no reference into an editor draft it may have come from.
  const copy = JSON.parse(JSON.stringify(e)) as Entity;
  copy.id = newId();
  return copy;
}

/** A deep copy with a fresh id from newId at every level of groups. */
export function cloneWithNewIds(e: Entity, newId: () => string): Entity {
  return cloneAt(e, newId, 0);
}
