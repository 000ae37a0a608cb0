// The editor window's keyboard shortcuts. File and find keys work while typing; the rest do not.

import type { Tool } from '@/app/store/editing';
import { toolForKey } from '../tools/toolTable';

/** The key that brings the focus to the input line's free coordinate field, from anywhere. */
export const COORDINATE_FIELD_KEY = 'F6';

export type ShortcutAction =
  | 'save'
  | 'saveAs'
  | 'open'
  | 'newPlan'
  | 'print'
  | 'find'
  | 'replace'
  | 'redo'
  | 'undo'
  | 'copy'
  | 'cut'
  | 'paste'
  | 'duplicate'
  | 'selectAll'
  | 'group'
  | 'ungroup'
  | 'coordinates'
  | { tool: Tool };

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

/** Whether a key event went to a text field, a text area or a selection list. */
export function isTyping(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || !el.tagName) return false;
  const tag = el.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || el.isContentEditable === true;
}

/**
 * Whether a modal dialog is open. Its keys are its own: the drawing area takes none of them, and of
 * the editor's shortcuts only those that also work while typing apply.
 */
export function modalDialogOpen(): boolean {
  return typeof document !== 'undefined' && document.querySelector('[aria-modal="true"]') !== null;
}

export function shortcutFor(e: KeyLike, typing: boolean): ShortcutAction | null {
  const ctrl = e.ctrlKey || e.metaKey;
  // The coordinate field is reached from any field too, as a desktop program's command line is.
  if (e.key === COORDINATE_FIELD_KEY) return ctrl || e.altKey || e.shiftKey ? null : 'coordinates';
  const k = e.key.toLowerCase();
  if (ctrl && !e.altKey) {
    switch (k) {
      case 's':
        return e.shiftKey ? 'saveAs' : 'save';
      case 'o':
        return 'open';
      case 'n':
        return 'newPlan';
      case 'p':
        return 'print';
      case 'f':
        return 'find';
      case 'h':
        return 'replace';
    }
    if (typing) return null;
    switch (k) {
      case 'y':
        return 'redo';
      case 'z':
        return e.shiftKey ? 'redo' : 'undo';
      case 'c':
        return 'copy';
      case 'x':
        return 'cut';
      case 'v':
        return 'paste';
      case 'd':
        return 'duplicate';
      case 'a':
        return 'selectAll';
      case 'g':
        return e.shiftKey ? 'ungroup' : 'group';
    }
    return null;
  }
  if (ctrl || e.altKey || typing || k.length !== 1) return null;
  const tool = toolForKey(k);
  return tool ? { tool } : null;
}
