// Stepping through a page's entities from the keyboard, one at a time in drawing order, as Tab walks
// the controls of a form.

/**
 * The entity to select next: forward, the one after the last selected (the first when nothing is
 * selected); backward, the one before the first selected (the last when nothing is). Null past
 * either end, so that Tab can leave the drawing area there instead of holding the focus.
 * `order` holds the selectable entities' ids in drawing order; selected ids not among them count
 * as nothing selected.
 */
export function stepEntity(
  order: readonly string[],
  selection: readonly string[],
  forward: boolean,
): string | null {
  if (order.length === 0) return null;
  const chosen = new Set(selection);
  let first = -1;
  let last = -1;
  order.forEach((id, i) => {
    if (!chosen.has(id)) return;
    if (first < 0) first = i;
    last = i;
  });
  if (first < 0) return forward ? order[0] : order[order.length - 1];
  const next = forward ? last + 1 : first - 1;
  return next >= 0 && next < order.length ? order[next] : null;
}
