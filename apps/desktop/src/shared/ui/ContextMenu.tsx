import { useLayoutEffect, useRef, type KeyboardEvent } from 'react';
import { focusableEntries } from './Menu';
import { useDismiss } from './useDismiss';

export type ContextItem =
  { label: string; shortcut?: string; disabled?: boolean; onSelect: () => void } | 'separator';

export interface ContextMenuProps {
  x: number;
  y: number;
  items: ContextItem[];
  onClose: () => void;
  /** Opened from the keyboard: the first entry takes the focus at once. */
  focusFirst?: boolean;
}

const MENU_WIDTH_ROOM = 240;
const ITEM_HEIGHT = 30;

export function contextMenuPosition(
  x: number,
  y: number,
  itemCount: number,
  win: { innerWidth: number; innerHeight: number },
): { left: number; top: number } {
  return {
    left: Math.min(x, win.innerWidth - MENU_WIDTH_ROOM),
    top: Math.max(8, Math.min(y, win.innerHeight - ITEM_HEIGHT * itemCount - 16)),
  };
}

export function ContextMenu({ x, y, items, onClose, focusFirst = false }: ContextMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  useDismiss(ref, onClose);
  const { left, top } = contextMenuPosition(x, y, items.length, window);
  // The menu takes the focus so that the arrow keys walk it, and gives it back to where it was (the
  // page tab, the drawing area) when it closes while holding it. A dialog opened by an entry takes
  // the focus only after this, so it keeps it.
  useLayoutEffect(() => {
    const menu = ref.current;
    const opener = document.activeElement as HTMLElement | null;
    (focusFirst ? (focusableEntries(menu)[0] ?? menu) : menu)?.focus({ preventScroll: true });
    return () => {
      if (menu?.contains(document.activeElement) && opener?.isConnected)
        opener.focus({ preventScroll: true });
    };
    // Only when shown: the entries change while it is open, the opener does not.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const onKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.ctrlKey || e.metaKey) return;
    // Its keys are its own: the drawing area behind it must not move or delete the selection.
    e.stopPropagation();
    const list = focusableEntries(ref.current);
    const at = list.indexOf(document.activeElement as HTMLButtonElement);
    const go = (i: number) => list[(i + list.length) % list.length]?.focus();
    switch (e.key) {
      case 'ArrowDown':
        e.preventDefault();
        go(at < 0 ? 0 : at + 1);
        break;
      case 'ArrowUp':
        e.preventDefault();
        go(at < 0 ? -1 : at - 1);
        break;
      case 'Home':
        e.preventDefault();
        go(0);
        break;
      case 'End':
        e.preventDefault();
        go(-1);
        break;
      case 'Escape':
      case 'Tab':
        e.preventDefault();
        onClose();
        break;
    }
  };
  return (
    <div
      ref={ref}
      role="menu"
      aria-label="Kontextmenü"
      className="menu-list context-menu"
      tabIndex={-1}
      style={{ left, top }}
      onKeyDown={onKey}
    >
      {items.map((item, i) =>
        item === 'separator' ? (
          <div key={i} className="menu-separator" role="separator" />
        ) : (
          <button
            key={i}
            type="button"
            role="menuitem"
            className="menu-item"
            tabIndex={-1}
            disabled={item.disabled}
            onClick={() => {
              onClose();
              item.onSelect();
            }}
          >
            <span className="menu-item-line">
              <span className="menu-item-label">{item.label}</span>
              {item.shortcut && <span className="menu-shortcut">{item.shortcut}</span>}
            </span>
          </button>
        ),
      )}
    </div>
  );
}
