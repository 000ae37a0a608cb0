import { useEffect, useRef, useState } from 'react';
import { useDocumentStore } from '@/app/store/documentStore';
import { DEFAULT_TRACE_OPACITY } from '@/app/store/queries';
import { ContextMenu } from '@/shared/ui/ContextMenu';
import type { PromptOptions } from '@/shared/ui/usePrompt';
import { blankName } from '../panels/LayersPanel';

type Ask = (o: PromptOptions) => Promise<string | null>;

export const TAB_DRAG_PX = 6;

/** Where a tab dropped at `slot` (0…n, the gap before tab `slot`) goes; null when it stays. */
export function dropIndex(from: number, slot: number): number | null {
  if (slot === from || slot === from + 1) return null;
  return slot > from ? slot - 1 : slot;
}

export function PageTabs({ ask }: { ask: Ask }) {
  const doc = useDocumentStore((s) => s.doc);
  const pageIndex = useDocumentStore((s) => s.pageIndex);
  const [menu, setMenu] = useState<{ x: number; y: number; index: number; keyboard: boolean } | null>(null);
  const [drag, setDrag] = useState<{ from: number; slot: number } | null>(null);
  const swallow = useRef(false);
  const tabs = useRef<(HTMLDivElement | null)[]>([]);
  // Set when the keyboard switched the page: the new page's tab then takes the focus.
  const focusActive = useRef(false);
  const count = doc?.pages.length ?? 0;
  // With more pages than room the tabs scroll; the current page's tab is kept in view, also after
  // adding a page or switching to one from elsewhere.
  useEffect(() => {
    const tab = tabs.current[pageIndex];
    tab?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    if (focusActive.current) tab?.focus();
    focusActive.current = false;
  }, [pageIndex, count]);
  if (!doc) return null;
  const st = useDocumentStore.getState;
  const n = doc.pages.length;

  // The prompt's field had the focus; once it closes the focus goes back to the tab it was asked
  // for, so that the tab's keys work on (a removed page hands it to the page shown next).
  const rename = async (i: number) => {
    const v = await ask({
      title: 'Seite umbenennen',
      label: 'Name',
      defaultValue: doc.pages[i].name,
      validate: blankName,
    });
    if (v !== null) st().renamePage(i, v);
    tabs.current[i]?.focus();
  };
  const remove = async (i: number) => {
    const v = await ask({
      title: 'Seite löschen',
      label: `„${doc.pages[i].name}“ mit allen Objekten löschen?`,
      options: [{ value: 'yes', label: 'Ja, Seite löschen' }],
      confirmLabel: 'Löschen',
    });
    if (v !== 'yes') {
      tabs.current[i]?.focus();
      return;
    }
    focusActive.current = true;
    st().removePage(i);
  };
  const slotAt = (x: number) =>
    tabs.current.slice(0, n).filter((el) => {
      if (!el) return false;
      const r = el.getBoundingClientRect();
      return r.left + r.width / 2 < x;
    }).length;
  const onDown = (i: number) => (e: React.PointerEvent) => {
    if (e.button !== 0 || (e.target as HTMLElement).closest('button.ws-tab-close')) return;
    const sx = e.clientX;
    let active = false;
    const move = (ev: PointerEvent) => {
      if (!active && Math.abs(ev.clientX - sx) < TAB_DRAG_PX) return;
      active = true;
      setDrag({ from: i, slot: slotAt(ev.clientX) });
    };
    const up = (ev: PointerEvent) => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      setDrag(null);
      if (!active) return;
      swallow.current = true;
      const to = dropIndex(i, slotAt(ev.clientX));
      if (to !== null) st().movePage(i, to);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };
  const marker = drag && dropIndex(drag.from, drag.slot) !== null ? drag.slot : -1;
  const menuAtTab = (i: number) => {
    const r = tabs.current[i]?.getBoundingClientRect();
    setMenu({ x: r?.left ?? 0, y: r ? r.top - 4 : 0, index: i, keyboard: true });
  };
  // The tab list's own keys, as desktop programs have them; they go no further, so the drawing area
  // behind does not move or delete the selection as well.
  const onKey = (i: number) => (e: React.KeyboardEvent) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const go = (j: number) => {
      focusActive.current = true;
      if (j === pageIndex) tabs.current[j]?.focus();
      else st().setPage(j);
    };
    switch (e.key) {
      case 'ArrowLeft':
        go((i - 1 + n) % n);
        break;
      case 'ArrowRight':
        go((i + 1) % n);
        break;
      case 'Home':
        go(0);
        break;
      case 'End':
        go(n - 1);
        break;
      case 'Enter':
      case ' ':
        go(i);
        break;
      case 'F2':
        void rename(i);
        break;
      case 'Delete':
        if (n > 1) void remove(i);
        break;
      case 'ContextMenu':
        menuAtTab(i);
        break;
      case 'F10':
        if (!e.shiftKey) return;
        menuAtTab(i);
        break;
      default:
        return;
    }
    e.preventDefault();
    e.stopPropagation();
  };
  return (
    <div className="ws-tabrow">
      <div className="ws-tabs" role="tablist" aria-label="Seiten">
        {doc.pages.map((p, i) => (
          <div
            key={p.id}
            ref={(el) => {
              tabs.current[i] = el;
            }}
            role="tab"
            tabIndex={i === pageIndex ? 0 : -1}
            aria-selected={i === pageIndex}
            aria-current={i === pageIndex ? 'page' : undefined}
            className={`ws-tab${i === pageIndex ? ' is-active' : ''}${marker === i ? ' marker-before' : ''}${marker === n && i === n - 1 ? ' marker-after' : ''}`}
            style={{ opacity: drag?.from === i ? 0.5 : 1 }}
            title="Doppelklick: umbenennen · Ziehen: verschieben · Rechtsklick: kopieren, verschieben, löschen"
            aria-keyshortcuts="F2 Delete Shift+F10"
            onPointerDown={onDown(i)}
            onKeyDown={onKey(i)}
            onClick={() => {
              if (swallow.current) {
                swallow.current = false;
                return;
              }
              st().setPage(i);
            }}
            onDoubleClick={() => void rename(i)}
            onContextMenu={(e) => {
              e.preventDefault();
              // The context-menu key fires this with no pointer position: open at the tab instead.
              if (e.clientX === 0 && e.clientY === 0) menuAtTab(i);
              else setMenu({ x: e.clientX, y: e.clientY, index: i, keyboard: false });
            }}
          >
            <span>{p.name}</span>
            {n > 1 && (
              <button
                type="button"
                className="ws-tab-close"
                tabIndex={-1}
                aria-label={`${p.name} löschen`}
                onClick={(e) => {
                  e.stopPropagation();
                  void remove(i);
                }}
              >
                ×
              </button>
            )}
          </div>
        ))}
      </div>
      {/* Beside the tabs, not among them: with many pages the tabs scroll, the button stays in view. */}
      <button
        type="button"
        className="btn btn-ghost ws-add-page"
        title="Leere Seite mit gleicher Blatteinrichtung hinzufügen – die aktuelle Seite scheint als Pause durch"
        onClick={() => st().addPage()}
      >
        + Seite
      </button>
      <TraceControl />
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          focusFirst={menu.keyboard}
          onClose={() => setMenu(null)}
          items={[
            { label: 'Umbenennen …', onSelect: () => void rename(menu.index) },
            { label: 'Seite kopieren', onSelect: () => st().duplicatePage(menu.index) },
            'separator',
            {
              label: 'Nach links',
              disabled: menu.index === 0,
              onSelect: () => st().movePage(menu.index, menu.index - 1),
            },
            {
              label: 'Nach rechts',
              disabled: menu.index === n - 1,
              onSelect: () => st().movePage(menu.index, menu.index + 1),
            },
            {
              label: 'An den Anfang',
              disabled: menu.index === 0,
              onSelect: () => st().movePage(menu.index, 0),
            },
            {
              label: 'Ans Ende',
              disabled: menu.index === n - 1,
              onSelect: () => st().movePage(menu.index, n - 1),
            },
            'separator',
            { label: 'Löschen …', disabled: n <= 1, onSelect: () => void remove(menu.index) },
          ]}
        />
      )}
    </div>
  );
}

export function TraceControl() {
  const doc = useDocumentStore((s) => s.doc);
  const pageIndex = useDocumentStore((s) => s.pageIndex);
  if (!doc || doc.pages.length < 2) return null;
  const page = doc.pages[pageIndex];
  const trace = page?.trace ?? null;
  const others = doc.pages.filter((p) => p.id !== page?.id);
  const value = trace && others.some((p) => p.id === trace.pageId) ? trace.pageId : '';
  const st = useDocumentStore.getState;
  return (
    <div role="group" aria-label="Pause" className="ws-trace">
      <span>Pause:</span>
      <select
        className="input ws-select"
        value={value}
        title="Andere Seite blass im Hintergrund zeigen, um sie nachzuzeichnen (wird nicht gedruckt)"
        onChange={(e) => {
          const id = e.target.value;
          if (!id) st().setTrace(null);
          else
            st().setTrace(
              trace
                ? { pageId: id, opacity: trace.opacity, snap: trace.snap }
                : { pageId: id, opacity: DEFAULT_TRACE_OPACITY, snap: true },
            );
        }}
      >
        <option value="">Keine</option>
        {others.map((p) => (
          <option key={p.id} value={p.id}>
            {p.name}
          </option>
        ))}
      </select>
      {trace && (
        <>
          <input
            type="range"
            aria-label="Deckkraft der Pause"
            min={10}
            max={80}
            step={5}
            value={Math.round(trace.opacity * 100)}
            onChange={(e) => st().setTrace({ ...trace, opacity: Number(e.target.value) / 100 })}
          />
          <span className="xsmall">{Math.round(trace.opacity * 100)} %</span>
          <label className="xsmall" title="Beim Zeichnen an Punkten der Pause fangen">
            <input
              type="checkbox"
              checked={trace.snap}
              onChange={(e) => st().setTrace({ ...trace, snap: e.target.checked })}
            />{' '}
            Fangen
          </label>
        </>
      )}
    </div>
  );
}
