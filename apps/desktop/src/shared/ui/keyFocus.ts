// Marks the element that the keyboard brought the focus to, for the styles to ring it as they ring
// :focus-visible. WebKitGTK gives :focus-visible only to a focus that Tab moved itself: a focus that a
// key handler moves with focus() (F10 and the arrows in the menu bar, the page tabs' arrows, a closing
// prompt handing the focus back) stays unmarked there, though Chromium marks it.

export const KEY_FOCUS = 'data-key-focus';

/** Starts marking; answers the function that stops it. */
export function markKeyboardFocus(doc: Document = document): () => void {
  let byKeys = false;
  const key = () => {
    byKeys = true;
  };
  const pointer = () => {
    byKeys = false;
  };
  const focusIn = (e: FocusEvent) => {
    if (byKeys && e.target instanceof Element) e.target.setAttribute(KEY_FOCUS, '');
  };
  const focusOut = (e: FocusEvent) => {
    if (e.target instanceof Element) e.target.removeAttribute(KEY_FOCUS);
  };
  // Capturing, so that a handler that stops a key or a press still counts it.
  doc.addEventListener('keydown', key, true);
  doc.addEventListener('pointerdown', pointer, true);
  doc.addEventListener('focusin', focusIn, true);
  doc.addEventListener('focusout', focusOut, true);
  return () => {
    doc.removeEventListener('keydown', key, true);
    doc.removeEventListener('pointerdown', pointer, true);
    doc.removeEventListener('focusin', focusIn, true);
    doc.removeEventListener('focusout', focusOut, true);
  };
}
