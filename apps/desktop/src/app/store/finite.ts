// JSON carries no NaN or infinity, so a document holding one could never be saved. The check walks
// only what a change made new: records shared with the previous document were checked when they came in.

type Node = unknown;

/** The path of the first non-finite number in `next` that is not shared with `prev`, or null. */
export function findNonFinite(next: Node, prev: Node): string | null {
  // An explicit stack instead of recursion: documents nest deeply (groups in groups) and the walk
  // must never exhaust the call stack.
  const stack: [Node, Node, string][] = [[next, prev, '']];
  while (stack.length > 0) {
    const [value, before, path] = stack.pop()!;
    if (value === before) continue;
    if (typeof value === 'number') {
      if (!Number.isFinite(value)) return path || '(Wert)';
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
        stack.push([item, inPlace ? old[i] : undefined, `${path}[${i}]`]);
      }
      continue;
    }
    const old = typeof before === 'object' && before !== null && !Array.isArray(before) ? before : null;
    for (const key of Object.keys(value)) {
      const child = (value as Record<string, unknown>)[key];
      const oldChild = old ? (old as Record<string, unknown>)[key] : undefined;
      stack.push([child, oldChild, path ? `${path}.${key}` : key]);
    }
  }
  return null;
}
