import { LENGTH_UNIT_LABELS } from '@/app/labels';
import type { Page } from '@/app/types';
import { formatGerman } from '@/lib/geometry';
import type { CanvasStatus } from '../canvas/status';

/** A cursor value in the page's unit: thousands points, at most 2 decimals in m, none in cm or mm. */
export function cursorText(worldMm: number, unit: 'mm' | 'cm' | 'm'): string {
  const f = unit === 'm' ? 1000 : unit === 'cm' ? 10 : 1;
  return formatGerman(worldMm / f, 0, unit === 'm' ? 2 : 0, true);
}

export function StatusLine({ status, page, count }: { status: CanvasStatus; page: Page; count: number }) {
  const unit = page.setup.units?.length ?? 'mm';
  const c = status.cursorWorld;
  return (
    <div className="ws-status">
      {/* Hint and count are read out when they change, without interrupting; the cursor position,
          which changes with every move of the pointer, is not. Each live region holds its text
          directly: WebKitGTK passes on no text of a live region whose text lies in the items of a
          flex row inside it. */}
      <span className="ws-status-hint ellipsis" role="status" aria-live="polite" aria-atomic="true">
        {status.hint || 'Bereit'}
      </span>
      {count > 0 && (
        <span role="status" aria-live="polite" aria-atomic="true">
          {count} ausgewählt
        </span>
      )}
      <span className="ws-status-cursor">
        {c ? `x ${cursorText(c.x, unit)}  y ${cursorText(c.y, unit)} ${unit}` : ''}
      </span>
      <span className="ws-status-sep" />
      <span>
        {page.setup.format} · 1:{page.setup.scale.ratio} · {LENGTH_UNIT_LABELS[unit]}
      </span>
    </div>
  );
}
