import type { ReactNode } from 'react';

/**
 * Where a view shows the shell's notice or error box: placed right below the view's own bars, it
 * takes no room and lets the box float top-centre over the content without covering any bar.
 */
export function ToastSlot({ children }: { children?: ReactNode }) {
  return children ? <div className="toast-slot">{children}</div> : null;
}
