// Maps keyed by texts of many megabytes: a picture's base64 text and its data address. A map of the
// engine hashes its whole key on every lookup by a text it has not hashed before, and a data address
// is a new text each time it is put together: tens of milliseconds a photo, on the main thread, at
// every open. Here a long key is looked up by its length and a few dozen of its characters, and only
// the keys that share those are compared whole (at once when it is the very same text).

/** From this length on, a key is looked up by a sample of it. */
const SAMPLED_FROM = 4096;
const SAMPLES = 48;
const SAMPLE_CHARS = 8;

function sampleOf(key: string): string {
  if (key.length < SAMPLED_FROM) return key;
  const n = key.length;
  let s = `${n}:`;
  for (let i = 0; i < SAMPLES; i++) {
    const at = Math.floor((i * (n - SAMPLE_CHARS)) / (SAMPLES - 1));
    s += key.slice(at, at + SAMPLE_CHARS);
  }
  return s;
}

/**
 * A map by text keys, in the order they were last set (a key set anew counts as newest when it is the
 * only one of its sample, as always for all but a vanishing few).
 */
export class TextKeyMap<V> {
  private buckets = new Map<string, [string, V][]>();
  private count = 0;

  get size(): number {
    return this.count;
  }

  private find(key: string): { bucket: [string, V][] | undefined; at: number; sample: string } {
    const sample = sampleOf(key);
    const bucket = this.buckets.get(sample);
    if (bucket === undefined) return { bucket, at: -1, sample };
    return { bucket, at: bucket.findIndex(([k]) => k === key), sample };
  }

  get(key: string): V | undefined {
    const { bucket, at } = this.find(key);
    return at < 0 ? undefined : bucket![at][1];
  }

  has(key: string): boolean {
    return this.find(key).at >= 0;
  }

  set(key: string, value: V): this {
    const { bucket, at, sample } = this.find(key);
    if (bucket === undefined) this.buckets.set(sample, [[key, value]]);
    else if (at >= 0) {
      bucket[at][1] = value;
      if (bucket.length === 1) {
        this.buckets.delete(sample);
        this.buckets.set(sample, bucket);
      }
      return this;
    } else bucket.push([key, value]);
    this.count++;
    return this;
  }

  delete(key: string): boolean {
    const { bucket, at, sample } = this.find(key);
    if (at < 0) return false;
    if (bucket!.length === 1) this.buckets.delete(sample);
    else bucket!.splice(at, 1);
    this.count--;
    return true;
  }

  /** The keys, oldest first; the map may be changed while they are gone through. */
  *keys(): IterableIterator<string> {
    for (const bucket of [...this.buckets.values()]) for (const [k] of [...bucket]) yield k;
  }
}
