import { useEffect } from 'react';

/**
 * Escape calls `onEscape` wherever the focus is (a dialog opened from a menu does not have it) and
 * goes no further, so the drawing's tools and the editor's keys behind the dialog never see it.
 */
export function useEscape(onEscape: () => void): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.stopPropagation();
        onEscape();
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onEscape]);
}
