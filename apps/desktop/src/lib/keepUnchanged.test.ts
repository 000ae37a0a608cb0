import { describe, expect, it } from 'vitest';
import { keepUnchanged } from './keepUnchanged';

const sent = () => ({
  meta: { title: 'EG', modified: '2026-01-01T00:00:00Z' },
  pages: [
    {
      id: 'p1',
      layers: [
        {
          id: 'l1',
          entities: [
            { id: 'a', x: 1 },
            { id: 'b', x: 2 },
          ],
        },
      ],
    },
    { id: 'p2', layers: [] as unknown[] },
  ],
  assets: { img: { mime: 'image/png', data: 'AAAA' }, old: { mime: 'image/png', data: 'BBBB' } },
});

describe('keepUnchanged', () => {
  it('keeps every unchanged part of a saved document and takes only what the host changed', () => {
    const before = sent();
    const answer = JSON.parse(JSON.stringify(before));
    answer.meta.modified = '2026-12-31T12:00:00Z';
    delete answer.assets.old;
    const kept = keepUnchanged(before, answer);
    expect(kept).toEqual(answer);
    expect(kept.pages).toBe(before.pages);
    expect(kept.assets.img).toBe(before.assets.img);
    expect(kept.assets).not.toBe(before.assets);
    expect(kept.meta).not.toBe(before.meta);
  });

  it.each([
    [
      'a changed number',
      (d: ReturnType<typeof sent>) =>
        ((d.pages[0].layers[0] as { entities: { x: number }[] }).entities[1].x = 3),
    ],
    [
      'an added entity',
      (d: ReturnType<typeof sent>) =>
        (d.pages[0].layers[0] as { entities: unknown[] }).entities.push({ id: 'c' }),
    ],
    ['an added key', (d: ReturnType<typeof sent>) => Object.assign(d.pages[1], { name: 'OG' })],
  ])('renews the path to %s and nothing beside it', (_what, change) => {
    const before = sent();
    const answer = JSON.parse(JSON.stringify(before));
    change(answer);
    const kept = keepUnchanged(before, answer);
    expect(kept).toEqual(answer);
    expect(kept.pages).not.toBe(before.pages);
    expect(kept.meta).toBe(before.meta);
  });

  it('returns the previous document itself when nothing changed', () => {
    const before = sent();
    expect(keepUnchanged(before, JSON.parse(JSON.stringify(before)))).toBe(before);
  });
});
