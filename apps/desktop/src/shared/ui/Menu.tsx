import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { useDismiss } from './useDismiss';

export type MenuItem = {
  label: string;
  hint?: string;
  shortcut?: string;
  disabled?: boolean;
  /** Present makes the entry a toggle. */
  checked?: boolean;
  onSelect: () => void;
};

export interface MenuProps {
  label: string;
  items: (MenuItem | 'separator')[];
}

export function Menu({ label, items }: MenuProps) {
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const [left, setLeft] = useState(0);
  const close = useCallback(() => setOpen(false), []);
  useDismiss(ref, close, open);
  // A list as wide as its longest entry opens further left when it would leave the window.
  useLayoutEffect(() => {
    if (!open || !list.current || !ref.current) return;
    const over = list.current.getBoundingClientRect().right - left - window.innerWidth;
    const room = ref.current.getBoundingClientRect().left;
    setLeft(over > 0 ? -Math.min(over, room) : 0);
  }, [open, left]);
  return (
    <div ref={ref} style={{ position: 'relative', display: 'inline-block' }}>
      <button
        type="button"
        className="menu-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        {label}
      </button>
      {open && (
        <div ref={list} role="menu" aria-label={label} className="menu-list" style={{ left, top: '100%' }}>
          {items.map((item, i) =>
            item === 'separator' ? (
              <div key={i} className="menu-separator" role="separator" />
            ) : (
              <button
                key={i}
                type="button"
                role={item.checked !== undefined ? 'menuitemcheckbox' : 'menuitem'}
                aria-checked={item.checked}
                className="menu-item"
                disabled={item.disabled}
                onClick={() => {
                  setOpen(false);
                  item.onSelect();
                }}
              >
                <span className="menu-item-line">
                  {item.checked !== undefined && (
                    <span className="menu-check">{item.checked ? '✓' : ''}</span>
                  )}
                  <span className="menu-item-label">{item.label}</span>
                  {item.shortcut && <span className="menu-shortcut">{item.shortcut}</span>}
                </span>
                {item.hint && <span className="menu-hint">{item.hint}</span>}
              </button>
            ),
          )}
        </div>
      )}
    </div>
  );
}
