// The views of the dock layout: two columns, the floating layer above the canvas, the label that
// follows a dragged panel, and each panel's frame with its header.

import { useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { ChevronDown, ChevronRight, GripVertical, MoreVertical, X } from 'lucide-react';
import { create } from 'zustand';
import { ContextMenu } from '@/shared/ui/ContextMenu';
import {
  FLOAT_H,
  FLOAT_MIN_H,
  FLOAT_MIN_W,
  FLOAT_W,
  PANEL_TITLES,
  locate,
  useLayout,
  type DropTarget,
  type PanelId,
  type Side,
} from './layout';

export interface PanelDef {
  render: () => ReactNode;
  grow: boolean;
}
export type PanelDefs = Record<PanelId, PanelDef>;

interface DragState {
  panel: PanelId | null;
  pointer: { x: number; y: number };
  grab: { x: number; y: number };
  target: DropTarget | null;
}

export const useDrag = create<DragState>()(() => ({
  panel: null,
  pointer: { x: 0, y: 0 },
  grab: { x: 0, y: 0 },
  target: null,
}));

export const DRAG_THRESHOLD = 5;

/** The drop target under a screen point: a dock column with an insertion index, or the floating area. */
export function targetAt(
  x: number,
  y: number,
  _panel: PanelId,
  grab: { x: number; y: number },
): DropTarget | null {
  const els = typeof document.elementsFromPoint === 'function' ? document.elementsFromPoint(x, y) : [];
  for (const el of els) {
    const col = (el as HTMLElement).closest?.('[data-dock-side]') as HTMLElement | null;
    if (col) {
      const side = col.dataset.dockSide as Side;
      const frames = [...col.querySelectorAll<HTMLElement>('[data-panel-frame]')];
      const shownIndex = frames.filter((f) => {
        const r = f.getBoundingClientRect();
        return r.top + r.height / 2 < y;
      }).length;
      return { side, index: fullIndex(useLayout.getState().layout[side].panels, frames, shownIndex) };
    }
    const area = (el as HTMLElement).closest?.('[data-float-area]') as HTMLElement | null;
    if (area) {
      const r = area.getBoundingClientRect();
      return { float: { x: x - r.left - grab.x, y: y - r.top - grab.y } };
    }
  }
  return null;
}

/**
 * The place in the column's whole list (hidden panels included) for an index among its shown panels:
 * before the shown panel at that index, or after the last shown one.
 */
export function fullIndex(
  panels: readonly PanelId[],
  frames: readonly HTMLElement[],
  shownIndex: number,
): number {
  const ids = frames.map((f) => f.dataset.panelFrame as PanelId);
  if (shownIndex < ids.length) return Math.max(0, panels.indexOf(ids[shownIndex]));
  const lastShown = ids.length > 0 ? panels.indexOf(ids[ids.length - 1]) : -1;
  return lastShown + 1;
}

function startPanelDrag(e: ReactPointerEvent, panel: PanelId, frame: HTMLElement | null): void {
  if (e.button !== 0 || (e.target as HTMLElement).closest('button')) return;
  const r = frame?.getBoundingClientRect() ?? { left: e.clientX, top: e.clientY };
  const start = { x: e.clientX, y: e.clientY };
  const grab = { x: e.clientX - r.left, y: e.clientY - r.top };
  let active = false;
  const move = (ev: PointerEvent) => {
    if (!active && Math.hypot(ev.clientX - start.x, ev.clientY - start.y) < DRAG_THRESHOLD) return;
    active = true;
    useDrag.setState({
      panel,
      grab,
      pointer: { x: ev.clientX, y: ev.clientY },
      target: targetAt(ev.clientX, ev.clientY, panel, grab),
    });
  };
  const up = () => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', up);
    const { target } = useDrag.getState();
    if (active && target) useLayout.getState().move(panel, target);
    useDrag.setState({ panel: null, target: null });
  };
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', up);
}

export function PanelFrame({ id, def, style }: { id: PanelId; def: PanelDef; style?: React.CSSProperties }) {
  const title = PANEL_TITLES[id];
  const layout = useLayout((s) => s.layout);
  const dragging = useDrag((s) => s.panel === id);
  const collapsed = layout.collapsed.includes(id);
  const ref = useRef<HTMLElement>(null);
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  const L = useLayout.getState;
  const at = locate(layout, id);
  const docked = 'side' in at;
  const colLen = docked ? layout[at.side].panels.length : 0;
  return (
    <section
      ref={ref}
      aria-label={title}
      data-panel-frame={id}
      className={`ws-panel${def.grow && !collapsed ? ' grows' : ''}`}
      style={{ opacity: dragging ? 0.5 : 1, ...style }}
    >
      <header
        className="ws-panel-header"
        title="Zum Verschieben ziehen – links, rechts oder frei auf der Zeichenfläche ablegen. Doppelklick klappt ein/aus."
        onPointerDown={(e) => startPanelDrag(e, id, ref.current)}
        onDoubleClick={() => L().toggleCollapsed(id)}
      >
        <GripVertical size={12} aria-hidden="true" className="muted" />
        <button
          type="button"
          className="ws-panel-btn"
          aria-label={`${title} ${collapsed ? 'aufklappen' : 'einklappen'}`}
          onClick={() => L().toggleCollapsed(id)}
        >
          {collapsed ? <ChevronRight size={12} /> : <ChevronDown size={12} />}
        </button>
        <span className="ws-panel-title">{title}</span>
        <button
          type="button"
          className="ws-panel-btn"
          aria-label={`${title}: Fenster verschieben`}
          title="Andocken, frei schwebend, Reihenfolge"
          onClick={(e) => setMenu({ x: e.clientX, y: e.clientY })}
        >
          <MoreVertical size={12} />
        </button>
        <button
          type="button"
          className="ws-panel-btn"
          aria-label={`${title} schließen`}
          title="Schließen (über „Fenster“ wieder einblenden)"
          onClick={() => L().togglePanel(id)}
        >
          <X size={12} />
        </button>
      </header>
      {!collapsed && <div className="ws-panel-body">{def.render()}</div>}
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          onClose={() => setMenu(null)}
          items={[
            {
              label: 'Links andocken',
              disabled: docked && at.side === 'left',
              onSelect: () => L().move(id, { side: 'left', index: layout.left.panels.length }),
            },
            {
              label: 'Rechts andocken',
              disabled: docked && at.side === 'right',
              onSelect: () => L().move(id, { side: 'right', index: layout.right.panels.length }),
            },
            {
              label: 'Frei schwebend',
              disabled: !docked,
              onSelect: () => L().move(id, { float: { x: 60, y: 40 } }),
            },
            'separator',
            {
              label: 'Nach oben',
              disabled: !docked || at.index === 0,
              onSelect: () => docked && L().move(id, { side: at.side, index: at.index - 1 }),
            },
            {
              label: 'Nach unten',
              disabled: !docked || at.index >= colLen - 1,
              onSelect: () => docked && L().move(id, { side: at.side, index: at.index + 2 }),
            },
            'separator',
            { label: collapsed ? 'Aufklappen' : 'Einklappen', onSelect: () => L().toggleCollapsed(id) },
            { label: 'Schließen', onSelect: () => L().togglePanel(id) },
          ]}
        />
      )}
    </section>
  );
}

export function DockColumn({ side, panels }: { side: Side; panels: PanelDefs }) {
  const layout = useLayout((s) => s.layout);
  const drag = useDrag();
  const col = layout[side];
  const shown = col.visible ? col.panels.filter((p) => !layout.hidden.includes(p)) : [];
  const isTarget = drag.target !== null && 'side' in drag.target && drag.target.side === side;
  const name = side === 'left' ? 'Andockbereich links' : 'Andockbereich rechts';
  if (shown.length === 0) {
    if (!drag.panel) return null;
    return (
      <div data-dock-side={side} aria-label={name} className={`ws-dock-strip${isTarget ? ' is-target' : ''}`}>
        <span>hier andocken</span>
      </div>
    );
  }
  const marker = isTarget && drag.target && 'side' in drag.target ? drag.target.index : -1;
  const onResize = (e: ReactPointerEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    const startX = e.clientX;
    const startW = col.width;
    const move = (ev: PointerEvent) => {
      const dx = ev.clientX - startX;
      useLayout.getState().setDockWidth(side, startW + (side === 'left' ? dx : -dx));
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };
  return (
    <aside
      data-dock-side={side}
      aria-label={name}
      className={`ws-dock ws-dock-${side}${isTarget ? ' is-target' : ''}`}
      style={{ width: col.width }}
    >
      {shown.map((id, i) => (
        <div
          key={id}
          className={`ws-dock-slot${panels[id].grow && !layout.collapsed.includes(id) ? ' grows' : ''}`}
        >
          {marker === i && <div className="ws-drop-line" />}
          <PanelFrame id={id} def={panels[id]} />
        </div>
      ))}
      {marker >= shown.length && <div className="ws-drop-line" />}
      <div
        role="separator"
        aria-orientation="vertical"
        aria-label={side === 'left' ? 'Breite des linken Bereichs' : 'Breite des rechten Bereichs'}
        className={`ws-dock-handle ws-dock-handle-${side}`}
        onPointerDown={onResize}
      />
    </aside>
  );
}

export function FloatingLayer({ panels }: { panels: PanelDefs }) {
  const layout = useLayout((s) => s.layout);
  const drag = useDrag();
  const ids = (Object.keys(layout.floating) as PanelId[]).filter((id) => !layout.hidden.includes(id));
  const preview =
    drag.panel && drag.target && 'float' in drag.target
      ? {
          ...drag.target.float,
          w: layout.floating[drag.panel]?.w ?? FLOAT_W,
          h: layout.floating[drag.panel]?.h ?? FLOAT_H,
        }
      : null;
  return (
    <div
      data-float-area=""
      className="ws-float-layer"
      style={{ pointerEvents: drag.panel ? 'auto' : 'none' }}
    >
      {ids.map((id) => {
        const r = layout.floating[id]!;
        const collapsed = layout.collapsed.includes(id);
        return (
          <div
            key={id}
            className="ws-float"
            style={{ left: r.x, top: r.y, width: r.w, height: collapsed ? undefined : r.h }}
          >
            <PanelFrame id={id} def={panels[id]} style={{ height: '100%' }} />
            {!collapsed && (
              <div
                className="ws-float-grip"
                aria-hidden="true"
                onPointerDown={(e) => {
                  if (e.button !== 0) return;
                  e.preventDefault();
                  const sx = e.clientX;
                  const sy = e.clientY;
                  const move = (ev: PointerEvent) =>
                    useLayout.getState().setFloatRect(id, {
                      ...r,
                      w: Math.max(FLOAT_MIN_W, r.w + ev.clientX - sx),
                      h: Math.max(FLOAT_MIN_H, r.h + ev.clientY - sy),
                    });
                  const up = () => {
                    window.removeEventListener('pointermove', move);
                    window.removeEventListener('pointerup', up);
                  };
                  window.addEventListener('pointermove', move);
                  window.addEventListener('pointerup', up);
                }}
              />
            )}
          </div>
        );
      })}
      {preview && (
        <div
          className="ws-float-preview"
          style={{ left: preview.x, top: preview.y, width: preview.w, height: preview.h }}
        />
      )}
    </div>
  );
}

export function DragGhost() {
  const drag = useDrag();
  if (!drag.panel) return null;
  const t = drag.target;
  const where = !t
    ? ''
    : 'float' in t
      ? '→ frei schwebend'
      : t.side === 'left'
        ? '→ links andocken'
        : '→ rechts andocken';
  return (
    <div className="ws-drag-ghost" style={{ left: drag.pointer.x + 12, top: drag.pointer.y + 12 }}>
      {PANEL_TITLES[drag.panel]} {where}
    </div>
  );
}
