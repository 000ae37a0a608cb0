import { describe, expect, it } from 'vitest';
import { TextKeyMap } from './textKeys';

describe('maps by long texts', () => {
  // Two long texts that agree in length and in every sampled character, and differ elsewhere.
  const long = 'A'.repeat(100_000);
  const twin = long.slice(0, 50_001) + 'B' + long.slice(50_002);

  it('tells apart long keys that share their sample, and finds equal texts that are other strings', () => {
    const m = new TextKeyMap<number>();
    m.set(long, 1).set(twin, 2).set('kurz', 3);
    expect(m.size).toBe(3);
    expect([m.get(long), m.get(twin), m.get('kurz')]).toEqual([1, 2, 3]);
    expect(m.get('A'.repeat(100_000))).toBe(1);
    expect(m.has('A'.repeat(99_999))).toBe(false);
    expect(m.delete(twin)).toBe(true);
    expect(m.delete(twin)).toBe(false);
    expect([m.size, m.get(long), m.has(twin)]).toEqual([2, 1, false]);
  });

  it('goes through its keys oldest first, a key set anew counting as newest, while they are deleted', () => {
    const m = new TextKeyMap<number>();
    const c = 'C'.repeat(5000);
    m.set('a', 1).set(long, 2).set(c, 3).set('a', 4);
    const seen: string[] = [];
    for (const k of m.keys()) {
      seen.push(k.slice(0, 1));
      m.delete(k);
    }
    expect(seen).toEqual(['A', 'C', 'a']);
    expect(m.size).toBe(0);
  });
});
