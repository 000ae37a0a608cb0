import { useState, type PointerEvent as ReactPointerEvent } from 'react';
import type { Guide, PageSetup, Point, Rect } from '@/app/types';
import { niceStep, rulerLabel, rulerTicks } from '@/lib/geometry';
import { mmPerUnitOf } from '@/lib/render';
import { newId } from '@/lib/sheet';
import { RULER, rulerMapping } from './rulersStore';

export interface RulersProps {
  view: Rect;
  size: { width: number; height: number };
  setup: PageSetup;
  cursor: Point | null;
  onGuide: (guide: Guide) => void;
}

/** The guide that a pull released at (px, py) of the drawing area creates, or none. */
export function guideFromPull(
  axis: 'h' | 'v',
  px: number,
  py: number,
  view: Rect,
  size: { width: number; height: number },
  setup: PageSetup,
  id: string,
): Guide | null {
  if (!(px > RULER && py > RULER && px < size.width && py < size.height)) return null;
  const m = rulerMapping(view, size, setup);
  return axis === 'h'
    ? { id, point: { x: m.toWorldX(size.width / 2), y: m.toWorldY(py) }, angle: 0 }
    : { id, point: { x: m.toWorldX(px), y: m.toWorldY(size.height / 2) }, angle: 90 };
}

export function Rulers({ view, size, setup, cursor, onGuide }: RulersProps) {
  const [pull, setPull] = useState<{ axis: 'h' | 'v'; offset: number } | null>(null);
  const m = rulerMapping(view, size, setup);
  const unit = setup.units?.length ?? 'mm';
  const mmPerUnit = mmPerUnitOf(unit);
  const step = niceStep(m.pxPerWorldMm);
  const top = rulerTicks(m.toWorldX(RULER), m.toWorldX(size.width), m.pxPerWorldMm, m.toPxX).filter(
    (t) => t.pos >= RULER && t.pos <= size.width,
  );
  const left = rulerTicks(m.toWorldY(RULER), m.toWorldY(size.height), m.pxPerWorldMm, m.toPxY).filter(
    (t) => t.pos >= RULER && t.pos <= size.height,
  );
  const cx = cursor ? m.toPxX(cursor.x) : -1;
  const cy = cursor ? m.toPxY(cursor.y) : -1;

  const start = (axis: 'h' | 'v') => (e: ReactPointerEvent<SVGSVGElement>) => {
    if (e.button !== 0) return;
    e.preventDefault();
    const area = (e.currentTarget.parentElement as HTMLElement).getBoundingClientRect();
    const offsetOf = (ev: PointerEvent | ReactPointerEvent) =>
      axis === 'h' ? ev.clientY - area.top : ev.clientX - area.left;
    setPull({ axis, offset: offsetOf(e) });
    const move = (ev: PointerEvent) => setPull({ axis, offset: offsetOf(ev) });
    const up = (ev: PointerEvent) => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      setPull(null);
      const g = guideFromPull(
        axis,
        ev.clientX - area.left,
        ev.clientY - area.top,
        view,
        size,
        setup,
        newId(),
      );
      if (g) onGuide(g);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  return (
    <>
      <svg
        className="ws-ruler ws-ruler-top"
        width={size.width}
        height={RULER}
        role="img"
        aria-label="Lineal oben – ziehen für waagerechte Hilfslinie"
        style={{ cursor: 'ns-resize' }}
        shapeRendering="crispEdges"
        onPointerDown={start('h')}
      >
        <line x1={0} y1={RULER - 0.5} x2={size.width} y2={RULER - 0.5} className="ws-ruler-border" />
        {top.map((t) => (
          <g key={t.value}>
            <line
              x1={t.pos}
              x2={t.pos}
              y1={t.major ? 0 : RULER * 0.65}
              y2={RULER}
              className="ws-ruler-tick"
            />
            {t.major && (
              <text
                x={t.pos + 3}
                y={10}
                fontSize={10}
                fontFamily="Segoe UI, sans-serif"
                className="ws-ruler-text"
              >
                {rulerLabel(t.value, mmPerUnit, step)}
              </text>
            )}
          </g>
        ))}
        {cursor && cx >= RULER && (
          <line x1={cx} x2={cx} y1={0} y2={RULER} stroke="#0284c7" strokeWidth={1.5} />
        )}
      </svg>
      <svg
        className="ws-ruler ws-ruler-left"
        width={RULER}
        height={size.height}
        role="img"
        aria-label="Lineal links – ziehen für senkrechte Hilfslinie"
        style={{ cursor: 'ew-resize' }}
        shapeRendering="crispEdges"
        onPointerDown={start('v')}
      >
        <line x1={RULER - 0.5} y1={0} x2={RULER - 0.5} y2={size.height} className="ws-ruler-border" />
        {left.map((t) => (
          <g key={t.value}>
            <line
              y1={t.pos}
              y2={t.pos}
              x1={t.major ? 0 : RULER * 0.65}
              x2={RULER}
              className="ws-ruler-tick"
            />
            {t.major && (
              <text
                x={14}
                y={t.pos + 3}
                fontSize={10}
                textAnchor="end"
                fontFamily="Segoe UI, sans-serif"
                transform={`rotate(-90 14 ${t.pos + 3})`}
                className="ws-ruler-text"
              >
                {rulerLabel(t.value, mmPerUnit, step)}
              </text>
            )}
          </g>
        ))}
        {cursor && cy >= RULER && (
          <line y1={cy} y2={cy} x1={0} x2={RULER} stroke="#0284c7" strokeWidth={1.5} />
        )}
      </svg>
      <div
        className="ws-ruler-corner"
        title={`Lineale in ${unit} – Nullpunkt ist die linke obere Ecke des Zeichenbereichs`}
      >
        {unit}
      </div>
      {pull && (
        <div
          className={`ws-pull-line ws-pull-${pull.axis}`}
          style={pull.axis === 'h' ? { top: pull.offset } : { left: pull.offset }}
        />
      )}
    </>
  );
}
