import { useRef } from 'react';
import { useDismiss } from './useDismiss';

export type ContextItem =
  { label: string; shortcut?: string; disabled?: boolean; onSelect: () => void } | 'separator';

export interface ContextMenuProps {
  x: number;
  y: number;
  items: ContextItem[];
  onClose: () => void;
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

export function ContextMenu({ x, y, items, onClose }: ContextMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  useDismiss(ref, onClose);
  const { left, top } = contextMenuPosition(x, y, items.length, window);
  return (
    <div
      ref={ref}
      role="menu"
      aria-label="Kontextmenü"
      className="menu-list context-menu"
      style={{ left, top }}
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
