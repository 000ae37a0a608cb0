// A plan is shown as soon as its drawing is read, its pictures from the host's reductions; their
// bytes may still be on their way. Until they are in, the plan is only looked at: the cover takes
// every pointer, and keys are held back before anything else hears them, so nothing changes,
// saves, copies or exports a plan that still lacks its pictures.

import { useEffect } from 'react';

const HELD_KEYS = ['keydown', 'keypress', 'keyup'] as const;

export function PicturesArriving() {
  useEffect(() => {
    const hold = (e: Event) => {
      e.preventDefault();
      e.stopImmediatePropagation();
    };
    for (const kind of HELD_KEYS) window.addEventListener(kind, hold, true);
    return () => {
      for (const kind of HELD_KEYS) window.removeEventListener(kind, hold, true);
    };
  }, []);
  return (
    <div className="ws-pictures-arriving" data-testid="pictures-arriving">
      <span role="status">Bilder werden geladen …</span>
    </div>
  );
}
