// The drawing of entities and layers in world millimetres. Lengths that must look the same on paper
// at every scale (pen widths, dashes, the escape-route band) are sheet mm × ratio.

import { memo, type ReactElement } from 'react';
import type { Asset, Dash, Entity, Layer, Pen, Point } from '@/app/types';
import {
  ellipsePoints,
  fachParts,
  isClosedEllipse,
  isFach,
  MAX_GROUP_DEPTH,
  type Part,
} from '@/lib/geometry';
import { SymbolGlyph } from '@/lib/symbols';
import { penProps } from './pen';
import { imageDataUri, safeColor, xmlText } from './safety';

export const PAGE_FONT = 'Segoe UI, sans-serif';
export const WALL_COLOR = '#1e293b';
export const ROUTE_COLOR = '#16a34a';
export const TEXT_COLOR = '#0f172a';
export const MERGE_THRESHOLD = 500;

export type AssetMap = Readonly<Record<string, Asset>>;

/** Unit factor of dimension texts by the page's length unit. */
export const MM_PER_UNIT: Readonly<Record<string, number>> = { mm: 1, cm: 10, m: 1000 };

export function mmPerUnitOf(unit: string | undefined): number {
  return unit !== undefined && Object.hasOwn(MM_PER_UNIT, unit) ? MM_PER_UNIT[unit] : 1000;
}

const pts = (points: readonly Point[]): string => points.map((p) => `${p.x},${p.y}`).join(' ');

/** React keys from entity ids, made unique so that a plan with repeated ids still draws every entity. */
export function uniqueKeys(entities: readonly { id: string }[]): string[] {
  const seen = new Set<string>();
  return entities.map((e, i) => {
    const k = seen.has(e.id) ? `${e.id}#${i}` : e.id;
    seen.add(k);
    return k;
  });
}

function PartShape({ part }: { part: Part }): ReactElement {
  switch (part.kind) {
    case 'mask':
      return <polygon points={pts(part.points)} fill="#ffffff" stroke="none" />;
    case 'poly': {
      const attrs = {
        points: pts(part.points),
        stroke: safeColor(part.stroke, WALL_COLOR),
        strokeWidth: part.width,
        fill: part.fill ? safeColor(part.fill, 'none') : 'none',
        strokeLinejoin: 'round' as const,
        strokeLinecap: 'round' as const,
      };
      return part.closed ? <polygon {...attrs} /> : <polyline {...attrs} />;
    }
    case 'text': {
      const { x, y } = part.position;
      return (
        <text
          x={x}
          y={y}
          fontSize={part.size}
          fontWeight={part.bold ? 700 : 400}
          textAnchor={part.anchor}
          fill={safeColor(part.color, TEXT_COLOR)}
          fontFamily={PAGE_FONT}
          transform={part.rotation ? `rotate(${part.rotation} ${x} ${y})` : undefined}
        >
          {xmlText(part.text)}
        </text>
      );
    }
  }
}

function TextShape({ e, opacity }: { e: Extract<Entity, { type: 'text' }>; opacity: number }) {
  const { x, y } = e.position;
  const lines = xmlText(e.text).split('\n');
  return (
    <text
      x={x}
      y={y}
      fontSize={e.size}
      fontWeight={400}
      fill={TEXT_COLOR}
      fontFamily={PAGE_FONT}
      opacity={opacity}
      transform={e.rotation ? `rotate(${e.rotation} ${x} ${y})` : undefined}
    >
      {lines.length === 1
        ? lines[0]
        : lines.map((l, i) => (
            <tspan key={i} x={x} dy={i === 0 ? 0 : 1.2 * e.size}>
              {l === '' ? '\u00a0' : l}
            </tspan>
          ))}
    </text>
  );
}

export interface EntityShapeProps {
  entity: Entity;
  ratio: number;
  ghost?: boolean;
  assets?: AssetMap;
  mmPerUnit?: number;
  /** Nesting depth of groups; deeper nesting than any plan file may hold draws nothing. */
  depth?: number;
}

function Shape({
  entity: e,
  ratio,
  ghost = false,
  assets,
  mmPerUnit = 1000,
  depth = 0,
}: EntityShapeProps): ReactElement | null {
  const opacity = ghost ? 0.5 : 1;
  if (isFach(e)) {
    return (
      <g opacity={opacity}>
        {fachParts(e, ratio, mmPerUnit).map((p, i) => (
          <PartShape key={i} part={p} />
        ))}
      </g>
    );
  }
  switch (e.type) {
    case 'wall':
      return (
        <polyline
          points={pts(e.points)}
          fill="none"
          stroke={WALL_COLOR}
          strokeWidth={e.thickness}
          strokeLinejoin="miter"
          strokeLinecap="square"
          opacity={opacity}
        />
      );
    case 'escapeRoute':
      return (
        <polyline
          points={pts(e.points)}
          fill="none"
          stroke={ROUTE_COLOR}
          strokeWidth={1.2 * ratio}
          strokeDasharray={`${4 * ratio} ${1.5 * ratio}`}
          markerEnd="url(#arrow)"
          opacity={opacity}
        />
      );
    case 'area': {
      const fill = safeColor(e.fill, '#94a3b8');
      const style = { fill, fillOpacity: 0.35, stroke: fill, strokeWidth: 0.3 * ratio, opacity };
      const holes = e.holes ?? [];
      if (holes.length === 0) return <polygon points={pts(e.points)} {...style} />;
      const ring = (r: readonly Point[]) =>
        r.map((p, i) => `${i === 0 ? 'M' : 'L'}${p.x},${p.y}`).join(' ') + ' Z';
      return <path d={[e.points, ...holes].map(ring).join(' ')} fillRule="evenodd" {...style} />;
    }
    case 'text':
      return <TextShape e={e} opacity={opacity} />;
    case 'symbol':
      return (
        <g opacity={opacity}>
          <SymbolGlyph
            id={e.symbolId}
            x={e.position.x}
            y={e.position.y}
            size={e.size}
            rotation={e.rotation}
          />
        </g>
      );
    case 'line': {
      const p = penProps(e, ratio, e.closed, ghost);
      return e.closed ? (
        <polygon points={pts(e.points)} {...p} />
      ) : (
        <polyline points={pts(e.points)} {...p} />
      );
    }
    case 'ellipse': {
      const closed = isClosedEllipse(e);
      const p = penProps(e, ratio, closed, ghost);
      if (!closed) return <polyline points={pts(ellipsePoints(e))} {...p} />;
      const { x, y } = e.center;
      return (
        <ellipse
          cx={x}
          cy={y}
          rx={e.rx}
          ry={e.ry}
          transform={e.rotation ? `rotate(${e.rotation} ${x} ${y})` : undefined}
          {...p}
        />
      );
    }
    case 'group': {
      if (depth >= MAX_GROUP_DEPTH) return null;
      const keys = uniqueKeys(e.children);
      return (
        <g opacity={opacity}>
          {e.children.map((c, i) => (
            <EntityShape
              key={keys[i]}
              entity={c}
              ratio={ratio}
              assets={assets}
              mmPerUnit={mmPerUnit}
              depth={depth + 1}
            />
          ))}
        </g>
      );
    }
    case 'underlay': {
      const { x, y, w, h } = e.rect;
      const asset = assets && Object.hasOwn(assets, e.assetId) ? assets[e.assetId] : undefined;
      const href = asset ? imageDataUri(asset.mime, asset.data) : null;
      if (href === null) {
        return (
          <rect
            x={x}
            y={y}
            width={w}
            height={h}
            fill="#fee2e2"
            stroke="#b91c1c"
            strokeWidth={0.3 * ratio}
            opacity={opacity}
          />
        );
      }
      return (
        <image
          href={href}
          x={x}
          y={y}
          width={w}
          height={h}
          preserveAspectRatio="none"
          opacity={e.opacity * opacity}
        />
      );
    }
    default:
      return null;
  }
}

/** One entity in world coordinates; records are immutable, so identity tells when to draw again. */
export const EntityShape = memo(Shape);

export interface MergedPath {
  key: string;
  pen: Pen;
  d: string;
}

/** Unfilled lines of one pen become one path each; everything else stays an entity of its own. */
export function mergeLines(
  entities: readonly Entity[],
  hiddenIds?: ReadonlySet<string>,
): { merged: MergedPath[]; rest: Entity[] } {
  type Slot = { pen: Pen; parts: string[] };
  const byKey = new Map<string, Slot>();
  const rest: Entity[] = [];
  // Neighbouring lines mostly share their pen: the last one's slot is taken without a key.
  let last: { stroke: string; width: number; dash: Dash; slot: Slot } | null = null;
  for (const e of entities) {
    if (hiddenIds?.has(e.id)) continue;
    if (e.type !== 'line' || e.points.length < 2 || (e.closed && e.fill)) {
      rest.push(e);
      continue;
    }
    const dash: Dash = e.dash ?? 'solid';
    let slot: Slot;
    if (last && last.stroke === e.stroke && last.width === e.width && last.dash === dash) {
      slot = last.slot;
    } else {
      const key = `${e.stroke}|${e.width}|${dash}`;
      let found = byKey.get(key);
      if (!found) {
        found = { pen: { stroke: e.stroke, width: e.width, dash }, parts: [] };
        byKey.set(key, found);
      }
      slot = found;
      last = { stroke: e.stroke, width: e.width, dash, slot };
    }
    const pts = e.points;
    let d = 'M' + pts[0].x + ' ' + pts[0].y;
    for (let i = 1; i < pts.length; i++) d += 'L' + pts[i].x + ' ' + pts[i].y;
    if (e.closed) d += 'Z';
    slot.parts.push(d);
  }
  const merged = [...byKey].map(([key, s]) => ({ key, pen: s.pen, d: s.parts.join('') }));
  return { merged, rest };
}

export interface LayerShapesProps {
  layer: Layer;
  ratio: number;
  assets?: AssetMap;
  mmPerUnit?: number;
  hiddenIds?: ReadonlySet<string>;
}

function Shapes({ layer, ratio, assets, mmPerUnit = 1000, hiddenIds }: LayerShapesProps) {
  const name = xmlText(layer.name);
  if (layer.entities.length >= MERGE_THRESHOLD) {
    const { merged, rest } = mergeLines(layer.entities, hiddenIds);
    const keys = uniqueKeys(rest);
    return (
      <g data-layer={name}>
        {merged.map((m) => (
          <path key={m.key} d={m.d} {...penProps({ ...m.pen, fill: null }, ratio, false)} />
        ))}
        {rest.map((e, i) => (
          <EntityShape key={keys[i]} entity={e} ratio={ratio} assets={assets} mmPerUnit={mmPerUnit} />
        ))}
      </g>
    );
  }
  const shown = hiddenIds ? layer.entities.filter((e) => !hiddenIds.has(e.id)) : layer.entities;
  const keys = uniqueKeys(shown);
  return (
    <g data-layer={name}>
      {shown.map((e, i) => (
        <EntityShape key={keys[i]} entity={e} ratio={ratio} assets={assets} mmPerUnit={mmPerUnit} />
      ))}
    </g>
  );
}

export const LayerShapes = memo(Shapes);
