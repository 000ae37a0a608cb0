import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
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
  /** Given by a menu bar, which then owns whether the list is open and walks between its menus. */
  bar?: MenuBarSlot;
}

/** What a menu bar tells one of its menus, and how the menu answers. */
export interface MenuBarSlot {
  open: boolean;
  /** The one menu button of the bar that Tab reaches. */
  tabStop: boolean;
  /** Opened from the keyboard: the first entry takes the focus. */
  focusFirst: boolean;
  setOpen(open: boolean, fromKeyboard: boolean): void;
  /** Left or Right from the button or an entry. */
  step(delta: 1 | -1): void;
  /** Escape on the closed button: the bar hands the focus back. */
  leave(): void;
  focused(): void;
  buttonRef(el: HTMLButtonElement | null): void;
}

type Where = 'first' | 'last' | 1 | -1;

/** The entries of a menu list that can take the focus (disabled ones are passed over). */
export function focusableEntries(list: HTMLElement | null): HTMLButtonElement[] {
  return list ? [...list.querySelectorAll<HTMLButtonElement>('.menu-item:not(:disabled)')] : [];
}

/** The entry to go to from the focused one. */
function entryTo(list: HTMLElement | null, where: Where): HTMLButtonElement | null {
  const entries = focusableEntries(list);
  if (entries.length === 0) return null;
  if (where === 'first') return entries[0];
  if (where === 'last') return entries[entries.length - 1];
  const at = entries.indexOf(document.activeElement as HTMLButtonElement);
  if (at < 0) return entries[where === 1 ? 0 : entries.length - 1];
  return entries[(at + where + entries.length) % entries.length];
}

/**
 * Keys that an open list or a menu button uses go no further: the drawing area and the editor's
 * shortcuts listen on the whole window and would move the selection or switch the tool as well.
 */
const OWN_KEYS = new Set([
  'ArrowUp',
  'ArrowDown',
  'ArrowLeft',
  'ArrowRight',
  'Home',
  'End',
  'Enter',
  ' ',
  'Escape',
]);

export function Menu({ label, items, bar }: MenuProps) {
  const [ownOpen, setOwnOpen] = useState(false);
  const open = bar ? bar.open : ownOpen;
  const ref = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement | null>(null);
  // Where the focus goes once the list is shown; set by the keyboard only, so a click leaves it alone.
  const want = useRef<Where | null>(null);
  const [left, setLeft] = useState(0);
  const setOpen = useCallback(
    (o: boolean, fromKeyboard = false) => (bar ? bar.setOpen(o, fromKeyboard) : setOwnOpen(o)),
    [bar],
  );
  const close = useCallback(() => setOpen(false), [setOpen]);
  useDismiss(ref, close, open);
  // A list as wide as its longest entry opens further left when it would leave the window.
  useLayoutEffect(() => {
    if (!open || !list.current || !ref.current) return;
    const over = list.current.getBoundingClientRect().right - left - window.innerWidth;
    const room = ref.current.getBoundingClientRect().left;
    setLeft(over > 0 ? -Math.min(over, room) : 0);
  }, [open, left]);
  const focusFirst = bar?.focusFirst ?? false;
  useLayoutEffect(() => {
    if (!open) return;
    const where = want.current ?? (focusFirst ? 'first' : null);
    want.current = null;
    if (where !== null) (entryTo(list.current, where) ?? list.current)?.focus();
  }, [open, focusFirst]);

  const openAt = (where: Where) => {
    if (open) {
      entryTo(list.current, where)?.focus();
      return;
    }
    want.current = where;
    setOpen(true, true);
  };
  const backToButton = () => {
    button.current?.focus();
    setOpen(false);
  };

  const onButtonKey = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (e.ctrlKey || e.metaKey || e.altKey || !OWN_KEYS.has(e.key)) return;
    e.stopPropagation();
    switch (e.key) {
      case 'ArrowDown':
        e.preventDefault();
        openAt('first');
        break;
      case 'ArrowUp':
        e.preventDefault();
        openAt('last');
        break;
      case 'ArrowLeft':
      case 'ArrowRight':
        e.preventDefault();
        bar?.step(e.key === 'ArrowLeft' ? -1 : 1);
        break;
      case 'Escape':
        if (open) setOpen(false);
        else bar?.leave();
        break;
      // Enter and Space press the button; its click tells a key from the mouse.
    }
  };

  const onListKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.ctrlKey || e.metaKey) return;
    // Letters typed into an open list are not tool shortcuts either.
    e.stopPropagation();
    switch (e.key) {
      case 'ArrowDown':
      case 'ArrowUp':
        e.preventDefault();
        entryTo(list.current, e.key === 'ArrowDown' ? 1 : -1)?.focus();
        break;
      case 'Home':
      case 'End':
        e.preventDefault();
        entryTo(list.current, e.key === 'Home' ? 'first' : 'last')?.focus();
        break;
      case 'ArrowLeft':
      case 'ArrowRight':
        e.preventDefault();
        if (bar) bar.step(e.key === 'ArrowLeft' ? -1 : 1);
        break;
      case 'Escape':
        e.preventDefault();
        backToButton();
        break;
      case 'Tab':
        // From the button the focus goes on to what follows the menu bar.
        backToButton();
        break;
    }
  };

  return (
    <div ref={ref} role={bar ? 'none' : undefined} style={{ position: 'relative', display: 'inline-block' }}>
      <button
        ref={(el) => {
          button.current = el;
          bar?.buttonRef(el);
        }}
        type="button"
        // In a bar the button is one of the bar's entries; a button that only opens a list would be
        // announced as a combo box.
        role={bar ? 'menuitem' : undefined}
        className="menu-button"
        aria-haspopup="menu"
        aria-expanded={open}
        tabIndex={bar && !bar.tabStop ? -1 : undefined}
        onFocus={bar?.focused}
        onKeyDown={onButtonKey}
        onClick={(e) => {
          // detail 0: pressed with Enter or Space, so the list opens with the focus on its first entry.
          if (e.detail === 0 && !open) openAt('first');
          else setOpen(!open);
        }}
      >
        {label}
      </button>
      {open && (
        <div
          ref={list}
          role="menu"
          aria-label={label}
          className="menu-list"
          tabIndex={-1}
          style={{ left, top: '100%' }}
          onKeyDown={onListKey}
        >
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
                tabIndex={-1}
                disabled={item.disabled}
                onClick={(e) => {
                  // Chosen with the keyboard: the focus goes back to the menu's button, not to the
                  // page; a dialog that the entry opens takes it from there.
                  if (e.detail === 0) button.current?.focus();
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

/** Alt pressed and let go with no other key between, as desktop programs take it. */
function useAltAlone(onAlt: () => void): void {
  useEffect(() => {
    let armed = false;
    const down = (e: globalThis.KeyboardEvent) => {
      armed = e.key === 'Alt' && !e.ctrlKey && !e.shiftKey && !e.metaKey && !e.repeat;
    };
    const up = (e: globalThis.KeyboardEvent) => {
      if (e.key === 'Alt' && armed) {
        e.preventDefault();
        onAlt();
      }
      armed = false;
    };
    // Alt+Tab to another window, or Alt held while clicking, is no Alt alone.
    const disarm = () => {
      armed = false;
    };
    window.addEventListener('keydown', down, true);
    window.addEventListener('keyup', up, true);
    window.addEventListener('blur', disarm);
    window.addEventListener('pointerdown', disarm, true);
    return () => {
      window.removeEventListener('keydown', down, true);
      window.removeEventListener('keyup', up, true);
      window.removeEventListener('blur', disarm);
      window.removeEventListener('pointerdown', disarm, true);
    };
  }, [onAlt]);
}

export interface MenuBarProps {
  /** The bar's accessible name. */
  label: string;
  menus: { label: string; items: MenuProps['items'] }[];
  /** Whether F10 and Alt may take the focus now (not while a modal dialog has it). */
  enabled?: () => boolean;
}

/**
 * The menus of a desktop menu bar: one Tab stop for all of them, Left and Right walk between the
 * menus (open or closed), F10 or Alt alone brings the focus to the bar and takes it back to where it
 * came from, as does Escape on a closed menu.
 */
export function MenuBar({ label, menus, enabled }: MenuBarProps) {
  const [openAt, setOpenAt] = useState<number | null>(null);
  const [focusFirst, setFocusFirst] = useState(false);
  const [stop, setStop] = useState(0);
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const cameFrom = useRef<HTMLElement | null>(null);
  const count = menus.length;

  const inBar = () =>
    buttons.current.some((b) => b !== null && b.parentElement?.contains(document.activeElement));
  const leave = useCallback(() => {
    const back = cameFrom.current;
    cameFrom.current = null;
    setOpenAt(null);
    if (back && back.isConnected && back !== document.body) back.focus();
    else (document.activeElement as HTMLElement | null)?.blur();
  }, []);
  const toggleFocus = useCallback(() => {
    if (enabled && !enabled()) return;
    if (inBar()) {
      leave();
      return;
    }
    cameFrom.current = document.activeElement as HTMLElement | null;
    buttons.current[Math.min(stop, count - 1)]?.focus();
  }, [enabled, leave, stop, count]);
  useAltAlone(toggleFocus);
  useEffect(() => {
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key !== 'F10' || e.shiftKey || e.ctrlKey || e.altKey || e.metaKey) return;
      e.preventDefault();
      toggleFocus();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [toggleFocus]);

  return (
    <div role="menubar" aria-label={label} className="menubar">
      {menus.map((m, i) => (
        <Menu
          key={m.label}
          label={m.label}
          items={m.items}
          bar={{
            open: openAt === i,
            tabStop: stop === i,
            focusFirst,
            setOpen: (o, fromKeyboard) => {
              setFocusFirst(fromKeyboard);
              setOpenAt((at) => (o ? i : at === i ? null : at));
            },
            step: (delta) => {
              const j = (i + delta + count) % count;
              if (openAt === i) {
                setFocusFirst(true);
                setOpenAt(j);
              }
              setStop(j);
              buttons.current[j]?.focus();
            },
            leave,
            focused: () => setStop(i),
            buttonRef: (el) => {
              buttons.current[i] = el;
            },
          }}
        />
      ))}
    </div>
  );
}
