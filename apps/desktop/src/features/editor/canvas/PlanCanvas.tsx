// The drawing area: the page at rest painted on a canvas (StaticLayer), and above it the interactive
// SVG layer with guides, the entities being moved, previews, frames, the band and the snap marker.
// Pointer and key input go to the input state machine.

import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { useDocumentStore } from '@/app/store/documentStore';
import {
  selectedEntities,
  selectionFrame,
  selectionIds,
  selectPage,
  tracePageOf,
  DEFAULT_TRACE_OPACITY,
} from '@/app/store/queries';
import { useCamera, viewOf } from '@/app/store/camera';
import type { Layer, Point, Rect } from '@/app/types';
import { entityBounds, fmtM, fmtM2, guideEnds, guideReach, measurePoints } from '@/lib/geometry';
import { EntityShape, LayerShapes, PAGE_FONT, SvgDefs, WorldGroup, mmPerUnitOf } from '@/lib/render';
import { fitView, sheetSize } from '@/lib/sheet';
import { FindingPins, pinRadius } from '@/features/tavo/FindingPins';
import { isTyping, modalDialogOpen } from '../workspace/shortcuts';
import { isDrawingTool } from '../tools/toolTable';
import { CanvasInput, bandRect, pressCount, type CanvasCallbacks, type LastPress } from './input';
import { Rulers } from './Rulers';
import { StaticLayer } from './StaticLayer';
import { useRulers } from './rulersStore';

export type PlanCanvasProps = CanvasCallbacks & {
  /** Keys pressed while the drawing area itself has the focus (it is one stop of the Tab walk). */
  onKeyDown?: (e: React.KeyboardEvent<SVGSVGElement>) => void;
};

function frame(r: Rect, m: number, stroke: string, width: number, dash: string, key?: string) {
  return (
    <rect
      key={key}
      x={r.x - m}
      y={r.y - m}
      width={r.w + 2 * m}
      height={r.h + 2 * m}
      fill="none"
      stroke={stroke}
      strokeWidth={width}
      strokeDasharray={dash}
    />
  );
}

export function PlanCanvas(props: PlanCanvasProps) {
  const page = useDocumentStore(selectPage);
  const doc = useDocumentStore((s) => s.doc);
  const tool = useDocumentStore((s) => s.tool);
  const selection = useDocumentStore((s) => s.selection);
  const showGuides = useDocumentStore((s) => s.showGuides);
  const rulers = useRulers((s) => s.show);
  const camera = useCamera();
  const latest = useRef(props);
  useEffect(() => {
    latest.current = props;
  });
  const input = useMemo(
    () =>
      new CanvasInput({
        onStatus: (s) => latest.current.onStatus?.(s),
        onCalibrate: (a, b) => latest.current.onCalibrate?.(a, b),
        onContextMenu: (x, y) => latest.current.onContextMenu?.(x, y),
        onMeasure: (m) => latest.current.onMeasure?.(m),
        onNotice: (m) => latest.current.onNotice?.(m),
      }),
    [],
  );
  const version = useRef(0);
  useSyncExternalStore(
    (fn) =>
      input.subscribe(() => {
        version.current += 1;
        fn();
      }),
    () => version.current,
  );
  const box = useRef<HTMLDivElement>(null);
  const hasPage = page !== null;
  const [size, setSize] = useState({ width: 800, height: 600 });
  // Without an observer (the unit tests' document) the default size stands.
  const [measured, setMeasured] = useState(() => typeof ResizeObserver === 'undefined');
  // Sizes come from the observer, which reports after layout: asking the element for its width here
  // would make the browser lay out the whole editor before it is shown.
  useEffect(() => {
    const el = box.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver((entries) => {
      const r = entries[entries.length - 1]?.contentRect;
      if (!r) return;
      const width = Math.round(r.width) || 800;
      const height = Math.round(r.height) || 600;
      setSize((old) => (old.width === width && old.height === height ? old : { width, height }));
      setMeasured(true);
    });
    ro.observe(el);
    return () => ro.disconnect();
  }, [hasPage]);
  input.size = size;

  useEffect(() => {
    const st = useDocumentStore.getState();
    st.setCoordinateHandler((text) => input.submit(text));
    return () => useDocumentStore.getState().setCoordinateHandler(null);
  }, [input]);

  useEffect(() => input.report(), [input, tool]);

  useEffect(() => {
    const onKey = (type: 'down' | 'up') => (e: KeyboardEvent) => {
      if (isTyping(e.target)) return;
      // A press while a modal dialog is open is the dialog's; a release still ends a held space bar.
      if (type === 'down' && modalDialogOpen()) return;
      const used = input.key({ key: e.key, shift: e.shiftKey, ctrl: e.ctrlKey || e.metaKey, type });
      if (used && (e.key === ' ' || e.key.startsWith('Arrow') || e.key === 'Backspace')) e.preventDefault();
    };
    const down = onKey('down');
    const up = onKey('up');
    window.addEventListener('keydown', down);
    window.addEventListener('keyup', up);
    return () => {
      window.removeEventListener('keydown', down);
      window.removeEventListener('keyup', up);
    };
  }, [input]);

  const svg = useRef<SVGSVGElement | null>(null);
  // The wheel listener must not be passive, to keep the web view from scrolling, so it is added by
  // hand; once per element: the web view recomputes its event regions over the whole window whenever
  // a wheel listener comes or goes, which cost two frames per zoom or pan step when it was renewed
  // on every drawing.
  const onWheel = useRef<(e: WheelEvent) => void>(() => {});
  const svgRef = useCallback((el: SVGSVGElement | null) => {
    svg.current = el;
    if (!el) return;
    const wheel = (e: WheelEvent) => onWheel.current(e);
    el.addEventListener('wheel', wheel, { passive: false });
    return () => {
      el.removeEventListener('wheel', wheel);
      svg.current = null;
    };
  }, []);
  const lastPress = useRef<LastPress | null>(null);
  const view = page
    ? fitView(viewOf(page, camera), size.width / Math.max(1, size.height), 0)
    : { x: 0, y: 0, w: 1, h: 1 };

  useEffect(() => {
    onWheel.current = (e: WheelEvent) => {
      e.preventDefault();
      input.wheel(e.deltaY, sheetAt(e.clientX, e.clientY));
    };
  });

  const tracePage = page && doc ? tracePageOf(doc, page) : null;
  const traceOpacityNow = page?.trace?.opacity ?? DEFAULT_TRACE_OPACITY;
  // One object per trace page and opacity, so the painter sees a change only when there is one.
  const traceOf = useMemo(
    () => (tracePage ? { page: tracePage, opacity: traceOpacityNow } : undefined),
    [tracePage, traceOpacityNow],
  );

  // The selection's entities and frame, found once per page and selection: a pan or zoom step draws
  // the same ones again without walking the page.
  const chosen = useMemo(() => {
    // The panels ask for the same entities in this drawing: they are found once.
    const entities = selectedEntities(page, selection);
    const bounds = entities.length > 0 ? selectionFrame(page, selection) : null;
    return { entities, bounds };
  }, [page, selection]);
  // While they are dragged they are drawn as a layer of their own, the same one at every step; it
  // is made only then, so a selection of 100,000 is not copied for nothing.
  const dragged = input.drag?.kind === 'move' && (input.drag.delta.x !== 0 || input.drag.delta.y !== 0);
  const movingLayer = useMemo<Layer | null>(
    () =>
      dragged
        ? { id: 'moving', name: 'Verschieben', visible: true, locked: false, entities: [...chosen.entities] }
        : null,
    [dragged, chosen.entities],
  );

  if (!page || !doc) return null;
  const ratio = page.setup.scale.ratio;
  function sheetAt(clientX: number, clientY: number): Point {
    const r = svg.current?.getBoundingClientRect();
    const left = r?.left ?? 0;
    const top = r?.top ?? 0;
    const w = r && r.width > 0 ? r.width : size.width;
    return { x: view.x + ((clientX - left) * view.w) / w, y: view.y + ((clientY - top) * view.w) / w };
  }
  const ptr = (e: React.PointerEvent | React.MouseEvent) => ({
    sheet: sheetAt(e.clientX, e.clientY),
    screen: { x: e.clientX, y: e.clientY },
    button: e.button,
    shift: e.shiftKey,
    detail: e.detail,
    // Read at the event, not while drawing: the width of a freshly drawn plan would make the
    // browser lay out all of it before it is shown.
    sheetPerPx: view.w / (svg.current?.clientWidth || size.width),
  });

  const drag = input.drag;
  const moving = drag?.kind === 'move' && (drag.delta.x !== 0 || drag.delta.y !== 0) ? drag : null;
  const selected = chosen.entities;
  const pts = input.points();
  const cursor = input.cursor;
  const preview = input.preview();
  const mm = mmPerUnitOf(page.setup.units?.length);
  const dash = `${1.5 * ratio} ${1 * ratio}`;
  const panning = drag?.kind === 'pan' || tool === 'pan' || input.space;
  const pointer = panning
    ? 'grab'
    : drag?.kind === 'move'
      ? 'move'
      : tool === 'select'
        ? 'default'
        : 'crosshair';
  const [sw, sh] = sheetSize(page.setup.format, page.setup.orientation);

  let construction: React.ReactNode = null;
  if (cursor && pts.length > 0) {
    const color =
      tool === 'calibrate'
        ? '#db2777'
        : ['circle', 'polygon', 'arc', 'ellipse', 'guide'].includes(tool)
          ? '#0ea5e9'
          : null;
    if (color)
      construction = (
        <line
          x1={pts[0].x}
          y1={pts[0].y}
          x2={cursor.x}
          y2={cursor.y}
          stroke={color}
          strokeWidth={0.25 * ratio}
          strokeDasharray={dash}
        />
      );
  }
  let measuring: React.ReactNode = null;
  if (cursor && pts.length > 0 && (tool === 'measure' || tool === 'measureArea')) {
    const all = [...pts, cursor];
    const area = tool === 'measureArea';
    const m = measurePoints(area ? 'area' : 'length', all);
    const label = area ? `${fmtM2(m.area)} m² · U ${fmtM(m.length)} m` : `${fmtM(m.length)} m`;
    const d = all.map((p, i) => `${i === 0 ? 'M' : 'L'}${p.x} ${p.y}`).join(' ') + (area ? ' Z' : '');
    measuring = (
      <g>
        <path
          d={d}
          fill={area ? '#f0abfc' : 'none'}
          fillOpacity={area ? 0.35 : undefined}
          stroke="#c026d3"
          strokeWidth={0.35 * ratio}
          strokeDasharray={dash}
        />
        <text
          x={cursor.x + 2 * ratio}
          y={cursor.y - 2 * ratio}
          fontFamily={PAGE_FONT}
          fontSize={3 * ratio}
          fill="#86198f"
          stroke="#fff"
          strokeWidth={0.6 * ratio}
          paintOrder="stroke"
        >
          {label}
        </text>
      </g>
    );
  }
  const band =
    drag?.kind === 'band'
      ? { a: drag.start, b: drag.current }
      : tool === 'zoomWindow' && pts.length === 1 && cursor
        ? { a: pts[0], b: cursor }
        : null;
  let bandEl: React.ReactNode = null;
  if (band) {
    const r = bandRect(band.a, band.b);
    const crossing = drag?.kind === 'band' && band.b.x < band.a.x;
    bandEl = (
      <rect
        x={r.x}
        y={r.y}
        width={r.w}
        height={r.h}
        fill={crossing ? 'rgba(34,197,94,0.08)' : 'rgba(14,165,233,0.08)'}
        stroke={crossing ? '#16a34a' : '#0284c7'}
        strokeDasharray={crossing ? dash : undefined}
        strokeWidth={0.25 * ratio}
      />
    );
  }
  const offset = moving ? moving.delta : { x: 0, y: 0 };
  const sel = chosen.bounds;

  return (
    <div ref={box} className="ws-canvas">
      {measured && (
        <StaticLayer
          page={page}
          view={view}
          size={size}
          assets={doc.assets}
          hiddenIds={moving ? selectionIds(selection) : undefined}
          trace={traceOf}
        />
      )}
      <svg
        ref={svgRef}
        className="ws-canvas-layer ws-canvas-live"
        role="application"
        aria-label="Zeichenfläche"
        tabIndex={0}
        onKeyDown={props.onKeyDown}
        viewBox={`${view.x} ${view.y} ${view.w} ${view.h}`}
        style={{ cursor: pointer, touchAction: 'none' }}
        onPointerDown={(e) => {
          if (e.button !== 2) (e.currentTarget as Element).setPointerCapture?.(e.pointerId);
          const last = e.button === 0 ? lastPress.current : null;
          const press = pressCount(e.detail, e.timeStamp, e.clientX, e.clientY, last);
          lastPress.current = e.button === 0 ? press : null;
          input.press({ ...ptr(e), detail: press.count });
        }}
        onPointerMove={(e) => input.move(ptr(e))}
        onPointerUp={(e) => input.release(e.shiftKey)}
        onPointerLeave={() => {
          if (!input.drag) input.leave();
        }}
        onDoubleClick={(e) => input.doubleClick(sheetAt(e.clientX, e.clientY))}
        onContextMenu={(e) => {
          e.preventDefault();
          input.contextMenu(sheetAt(e.clientX, e.clientY), { x: e.clientX, y: e.clientY });
        }}
      >
        <SvgDefs />
        <WorldGroup page={page}>
          {showGuides &&
            (page.guides ?? []).map((g) => {
              const [a, b] = guideEnds(g, guideReach(page));
              return (
                <line
                  key={g.id}
                  x1={a.x}
                  y1={a.y}
                  x2={b.x}
                  y2={b.y}
                  stroke="#06b6d4"
                  strokeWidth={0.25 * ratio}
                  strokeDasharray={`${2 * ratio} ${1.2 * ratio}`}
                  pointerEvents="none"
                />
              );
            })}
          {movingLayer && (
            <g transform={`translate(${offset.x} ${offset.y})`}>
              <LayerShapes layer={movingLayer} ratio={ratio} assets={doc.assets} mmPerUnit={mm} />
            </g>
          )}
          {preview && (
            <g opacity={0.5}>
              <EntityShape entity={preview} ratio={ratio} ghost assets={doc.assets} mmPerUnit={mm} />
            </g>
          )}
          {construction}
          {measuring}
          {!moving &&
            selected.length >= 2 &&
            selected.length <= 300 &&
            selected.map((e) => frame(entityBounds(e), 0.5 * ratio, '#7dd3fc', 0.2 * ratio, dash, e.id))}
          {sel && (
            <g transform={`translate(${offset.x} ${offset.y})`}>
              {frame(sel, 1.5 * ratio, '#0ea5e9', 0.35 * ratio, dash)}
            </g>
          )}
          {bandEl}
          {input.snapHit && (
            <rect
              x={input.snapHit.point.x - 1.2 * ratio}
              y={input.snapHit.point.y - 1.2 * ratio}
              width={2.4 * ratio}
              height={2.4 * ratio}
              fill="none"
              stroke="#ea580c"
              strokeWidth={0.35 * ratio}
            />
          )}
          {cursor && isDrawingTool(tool) && (
            <g stroke="#0ea5e9" strokeWidth={0.2 * ratio}>
              <line x1={cursor.x - 3 * ratio} y1={cursor.y} x2={cursor.x + 3 * ratio} y2={cursor.y} />
              <line x1={cursor.x} y1={cursor.y - 3 * ratio} x2={cursor.x} y2={cursor.y + 3 * ratio} />
            </g>
          )}
        </WorldGroup>
        <FindingPins pageId={page.id} r={pinRadius(view.w)} />
      </svg>
      {rulers && (
        <Rulers
          view={view}
          size={size}
          setup={page.setup}
          cursor={cursor}
          onGuide={(g) => useDocumentStore.getState().addGuide(g)}
        />
      )}
      <button
        type="button"
        className="btn btn-secondary ws-whole-sheet"
        onClick={() =>
          useDocumentStore
            .getState()
            .zoomTo(fitView({ x: 0, y: 0, w: sw, h: sh }, size.width / Math.max(1, size.height)))
        }
      >
        Ganzes Blatt
      </button>
    </div>
  );
}
