// A document that comes back from the host (after saving) is equal to the one sent but for a few
// fields: the modification time, the program version, pruned images. Taking it as it is would give
// every page, layer and entity a new identity, and everything keyed on identity (memoised shapes,
// bounds, drawing caches) would be made anew for 100,000 entities that did not change.

/**
 * `next` with every part that equals the same part of `previous` replaced by the previous object,
 * so only what really changed is new. The result is deep-equal to `next`; one walk over both.
 */
export function keepUnchanged<T>(previous: unknown, next: T): T {
  return keep(previous, next) as T;
}

function keep(previous: unknown, next: unknown): unknown {
  if (previous === next) return previous;
  if (typeof next !== 'object' || next === null || typeof previous !== 'object' || previous === null) {
    return Object.is(previous, next) ? previous : next;
  }
  if (Array.isArray(next)) {
    if (!Array.isArray(previous)) return next;
    let same = previous.length === next.length;
    const out = new Array<unknown>(next.length);
    for (let i = 0; i < next.length; i++) {
      out[i] = i < previous.length ? keep(previous[i], next[i]) : next[i];
      if (out[i] !== previous[i]) same = false;
    }
    return same ? previous : out;
  }
  if (Array.isArray(previous)) return next;
  const prev = previous as Record<string, unknown>;
  const nextRecord = next as Record<string, unknown>;
  const keys = Object.keys(nextRecord);
  let same = keys.length === Object.keys(prev).length;
  const out: Record<string, unknown> = {};
  for (const key of keys) {
    const had = Object.prototype.hasOwnProperty.call(prev, key);
    out[key] = had ? keep(prev[key], nextRecord[key]) : nextRecord[key];
    if (!had || out[key] !== prev[key]) same = false;
  }
  return same ? previous : out;
}
