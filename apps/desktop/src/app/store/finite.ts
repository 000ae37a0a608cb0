// JSON carries no NaN or infinity, so a document holding one could never be saved. The check walks
// only what a change made new: records shared with the previous document were checked when they came in.

type Node = unknown;

/** Where a value sits: its key under the value it sits in. The path is only written out when needed. */
interface Where {
  up: Where | null;
  key: string | number;
}

function pathOf(w: Where | null): string {
  const parts: string[] = [];
  for (let at = w; at !== null; at = at.up)
    parts.push(typeof at.key === 'number' ? `[${at.key}]` : at.up === null ? at.key : `.${at.key}`);
  return parts.reverse().join('');
}

/** The path of the first non-finite number in `next` that is not shared with `prev`, or null. */
export function findNonFinite(next: Node, prev: Node): string | null {
  // An explicit stack instead of recursion: documents nest deeply (groups in groups) and the walk
  // must never exhaust the call stack. What a change kept is never put on it.
  const stack: [Node, Node, Where | null][] = [];
  if (next !== prev) stack.push([next, prev, null]);
  while (stack.length > 0) {
    const [value, before, where] = stack.pop()!;
    if (typeof value === 'number') {
      if (!Number.isFinite(value)) return pathOf(where) || '(Wert)';
      continue;
    }
    if (typeof value !== 'object' || value === null) continue;
    if (Array.isArray(value)) {
      // An array of the same length was mostly changed in place: elements are compared by position,
      // so a nudge of a few entities in a large layer checks those few. Otherwise elements may have
      // moved (an insertion shifts the rest), so shared elements are found by identity.
      const old = Array.isArray(before) ? (before as unknown[]) : null;
      const inPlace = old !== null && old.length === value.length;
      const shared = old !== null && !inPlace ? new Set<unknown>(old) : null;
      for (let i = value.length - 1; i >= 0; i--) {
        const item = value[i];
        if (inPlace ? old[i] === item : shared?.has(item)) continue;
        // In place, the element it replaced is its own earlier version: a changed layer is then
        // checked against the layer it was, not walked whole.
        stack.push([item, inPlace ? old[i] : undefined, { up: where, key: i }]);
      }
      continue;
    }
    const old = typeof before === 'object' && before !== null && !Array.isArray(before) ? before : null;
    for (const key of Object.keys(value)) {
      const child = (value as Record<string, unknown>)[key];
      const oldChild = old ? (old as Record<string, unknown>)[key] : undefined;
      if (child === oldChild) continue;
      if (typeof child === 'number') {
        if (!Number.isFinite(child)) return pathOf({ up: where, key });
        continue;
      }
      if (typeof child === 'object' && child !== null) stack.push([child, oldChild, { up: where, key }]);
    }
  }
  return null;
}
